// The property-list members of smif_files_5, apart so that users of the other helpers do not pull
// in the property-list layer.
#include <unistd.h>

#include "scan_module/files/plist_files.h"
#include "scan_module/files/smif_files.h"

cf::Array smif_files_5::NewNSArrayFromPropertyListFile(std::string_view name) const {
    const std::optional<std::string> path = CopyPrefernceFileName(name);
    if (!path) return cf::Array::null();
    const std::optional<cf::Value> list = LoadPlist(*path);
    // A file holding another kind of list still loads; array() then supplies the null handle, so
    // callers see one result for both failures.
    return list ? list->array() : cf::Array::null();
}

cf::Dictionary smif_files_5::NewNSDictionaryFromPropertyListFile(std::string_view name) const {
    const std::optional<std::string> path = CopyPrefernceFileName(name);
    if (!path) return cf::Dictionary::null();
    const std::optional<cf::Value> list = LoadPlist(*path);
    return list ? list->dictionary() : cf::Dictionary::null();
}

std::int32_t smif_files_5::SavePropertyListToPreferences(std::string_view name, const cf::Value& list) const {
    const std::optional<std::string> path = CopyPrefernceFileName(name);
    if (!path) return -1;
    // The name is checked before this, so a null list with an empty name answers -1 and removes
    // nothing. The result of unlink is ignored, so removing a file that isn't there also answers
    // 0.
    if (list.isNull()) {
        ::unlink(path->c_str());
        return 0;
    }
    return SavePlist(list, *path);
}
