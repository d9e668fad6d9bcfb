/*
 * Builds an open panel that offers a folder only when isUsableFolder accepts it. Listing, URL
 * enabling and the state of the OK button all go through that one rule, which asks the shared
 * VolumeInfo provider and then the file manager helper. A directory change records the path, and
 * ok() later measures free space on that recorded path. The panel is its own delegate, so the
 * constructor sets the link and the destructor clears it.
 */
#include "ui/module/settings/folder_open_dialog.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/ui/button.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/controls/mount_info.h"
#include "ui/module/scantime/endwindows/end_window_support.h"
#include "ui/module/scantime/messages/mes_functions.h"

namespace uim::settings {

namespace {

namespace fs = std::filesystem;

// Returned by reference so that setCurrent can swap the object in place. A reference taken from
// current() may dangle after the next setCurrent, so fetch it anew for each use.
std::shared_ptr<VolumeInfo>& provider() {
    static std::shared_ptr<VolumeInfo> p = std::make_shared<VolumeInfo>();
    return p;
}

// The slash test keeps the match to whole path components: "/media/usb" is under "/media",
// "/mediafiles" is not. The root itself is not under itself either, hence the separate equality
// tests in facts().
bool under(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

std::optional<VolumeFacts> VolumeInfo::facts(const std::string& path) {
    std::ifstream in("/proc/self/mountinfo");
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    // Links are resolved first, so the mount found is the one that really holds the folder. A path
    // that does not exist fails here and ends as nullopt.
    const fs::path resolved = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    const auto mount = qlcommon::mountHolding(qlcommon::parseMountInfo(table), resolved.string());
    if (!mount) return std::nullopt;
    VolumeFacts f;
    f.removable = isRemovable(path);
    f.unmountable = mount->mountPoint == "/media" || mount->mountPoint == "/run/media" ||
                    under(mount->mountPoint, "/media") || under(mount->mountPoint, "/run/media");
    return f;
}

bool VolumeInfo::isRemovable(const std::string& path) { return FileManagerExtC1400().isRemovableDisk(path); }

bool VolumeInfo::isNetwork(const std::string& path) { return FileManagerExtC1400().isNetworkPath(path); }

std::optional<std::uint64_t> VolumeInfo::freeBytes(const std::string& path) {
    struct statvfs s {};
    if (path.empty() || ::statvfs(path.c_str(), &s) != 0) return std::nullopt;
    // Both factors are widened before multiplying, so the product cannot wrap in 32 bits. 2560
    // blocks of 4096 bytes give 10485760, exactly kMinimumFreeBytes.
    return static_cast<std::uint64_t>(s.f_bavail) * static_cast<std::uint64_t>(s.f_frsize);
}

VolumeInfo& VolumeInfo::current() { return *provider(); }

void VolumeInfo::setCurrent(std::shared_ptr<VolumeInfo> p) {
    provider() = p ? std::move(p) : std::make_shared<VolumeInfo>();
}

// Whatever cannot be determined counts as unusable: an error from is_directory or missing facts
// both answer false. is_directory follows links, so a link to a folder passes that test and is
// turned down by the last line.
bool isUsableFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return false;
    if (ui::OpenPanel::isFilePackageAtPath(path)) return false;
    VolumeInfo& volumes = VolumeInfo::current();
    const auto facts = volumes.facts(path);
    if (!facts || facts->removable || facts->unmountable) return false;
    if (volumes.isNetwork(path)) return false;
    FileManagerExtC1400 files;
    if (files.isWritableCDPath(path)) return false;
    return !files.isSymbolicLinkPath(path);
}

}  // namespace uim::settings

using namespace uim::settings;

ZEZ1800_FolderOpenDialog::ZEZ1800_FolderOpenDialog() {
    // Over the preferences dialog, which steps down to this level while a panel runs.
    setLevel(ui::ModalPanelWindowLevel);
    const endwin::Texts text(this);
    setTitle(text("PREF_CAPTION_SELECT_FOLDER"));
    mOkBtn = searchOkButton(contentView());
    if (mOkBtn) mOkBtn->setTitle(text("PREF_BTN_CHOOSE"));
    setDelegate(static_cast<ui::OpenPanelDelegate*>(this));
}

ZEZ1800_FolderOpenDialog::~ZEZ1800_FolderOpenDialog() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    setDelegate(static_cast<ui::OpenPanelDelegate*>(nullptr));
}

// A button that does not match is not searched further; other views are. The result is a plain
// pointer into the view tree, which keeps ownership.
ui::Button* ZEZ1800_FolderOpenDialog::searchOkButton(ui::View* view) {
    if (!view) return nullptr;
    for (const auto& sub : view->subviews()) {
        if (auto* button = dynamic_cast<ui::Button*>(sub.get())) {
            const ui::Action* action = button->action();
            if (action && action->name == "ok:") return button;
            continue;
        }
        if (ui::Button* found = searchOkButton(sub.get())) return found;
    }
    return nullptr;
}

bool ZEZ1800_FolderOpenDialog::panelShouldShowFilename(ui::OpenPanel*, const std::string& path) {
    return isUsableFolder(path);
}

bool ZEZ1800_FolderOpenDialog::panelShouldEnableURL(ui::OpenPanel*, const std::string& url) {
    const std::string path = pathOfFileURL(url);
    return !path.empty() && isUsableFolder(path);
}

void ZEZ1800_FolderOpenDialog::panelDirectoryDidChange(ui::OpenPanel*, const std::string& path) {
    // An empty path switches OK off but leaves mSelectPath at the last real folder.
    if (path.empty()) {
        if (mOkBtn) mOkBtn->setEnabled(false);
        return;
    }
    mSelectPath = path;
    if (mOkBtn) mOkBtn->setEnabled(isUsableFolder(path));
}

void ZEZ1800_FolderOpenDialog::ok(ui::Responder* sender) {
    // Returning without calling the base ok() keeps the panel running. Unknown free space does not
    // block the choice, and exactly kMinimumFreeBytes is enough.
    if (mCheckFreeSize && mSelectPath) {
        const auto free = VolumeInfo::current().freeBytes(*mSelectPath);
        if (free && *free < kMinimumFreeBytes) {
            MES_ShowMessageMainThreadMode(kMessageTooLittleSpace);
            return;
        }
    }
    ui::OpenPanel::ok(sender);
}
