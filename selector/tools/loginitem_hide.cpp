#include "selector/tools/loginitem_hide.h"

#include <cctype>

#include "platform/launch/login_items.h"

namespace loginitem_hide {

namespace {

bool equalWithoutCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string folderURL(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return "file://" + p + (p == "/" ? "" : "/");
}

int addLoginItem(const std::string& appPath, bool hide) {
    launch::insertLoginItem(appPath, hide);
    return 0;
}

int removeLoginItem(const std::string& appPath) {
    const std::string url = folderURL(appPath);
    int status = 0;
    for (const launch::LoginItem& item : launch::loginItemsSnapshot()) {
        status = item.path.empty() ? kFnfErr : 0;
        if (status != 0 || !equalWithoutCase(folderURL(item.path), url)) continue;
        return launch::removeLoginItem(item) ? 0 : kIoErr;
    }
    return status;
}

int run(int argc, char** argv) {
    if (argc < 3) return 0;
    const std::string option = argv[1];
    const std::string app = argv[2];
    if (option == "-r") return removeLoginItem(app);
    return addLoginItem(app, option == "-h");
}

}  // namespace loginitem_hide
