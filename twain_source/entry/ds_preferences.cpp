#include "twain_source/entry/ds_preferences.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <set>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "twain_source/entry/ds_strings.h"

namespace ds {

namespace {

// Each reason once: the preferences are read for every setting of every scan.
void sayUnreadablePreferences(const std::string& reason) {
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(lock);
    if (said.size() < 64 && said.insert(reason).second)
        std::fprintf(stderr, "twain_source: %s; the preferences' defaults are used\n", reason.c_str());
}

}  // namespace

cf::Dictionary readPreferenceFile(const std::string& prefPath) {
    if (prefPath.empty()) return cf::Dictionary::null();
    std::string folder = prefPath;
    if (folder[0] == '~') folder = sys::homeFolder() + folder.substr(1);
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + std::string(prefs::kPreferenceFile);
    std::string why;
    auto root = cf::readPlistFile(path, &why);
    if (!root) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) sayUnreadablePreferences(why);
        return cf::Dictionary::null();
    }
    return root->dictionary();
}

}  // namespace ds
