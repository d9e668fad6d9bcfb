/*
 * Reads and writes property lists; a save renders the text first, so an oversized list is refused
 * before the file is touched.
 */
#include "scan_module/files/plist_files.h"

#include "platform/cf/plist.h"

std::optional<cf::Value> LoadPlist(const std::string& path) { return cf::readPlistFile(path); }

std::int32_t SavePlist(const cf::Value& list, const std::string& path) {
    const std::optional<std::string> text = cf::writePlist(list);
    if (!text || text->size() >= kSavePlistTextLimit) return -1;
    return cf::writePlistFile(path, list) ? 0 : -1;
}
