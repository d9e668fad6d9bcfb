// The folder picker of the temporary folder: an open panel that lists and accepts only folders on
// fixed local volumes, retitles its OK button and may refuse a folder whose volume has less than
// 10 MiB free. Its own delegate; texts from the data source's bundle.
//
// What the volume holding a path is (removable, unmountable, networked, its free space) comes from
// one replaceable provider, so that tests can stand in for disks they cannot attach.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/open_panel.h"

namespace ui {
class Button;
class View;
}  // namespace ui

namespace uim::settings {

inline constexpr std::int32_t kMessageTooLittleSpace = 1640;
// Below this many free bytes a temporary folder is refused.
inline constexpr std::uint64_t kMinimumFreeBytes = 10ull * 1024 * 1024;

// What the file system tells of the volume holding a path.
struct VolumeFacts {
    bool removable = false;
    bool unmountable = false;
};

class VolumeInfo {
public:
    virtual ~VolumeInfo() = default;
    // nullopt: the file system information cannot be read (no mount holds the path). Removable as
    // the block device says; unmountable when the mount lies under /media or /run/media.
    virtual std::optional<VolumeFacts> facts(const std::string& path);
    virtual bool isRemovable(const std::string& path);
    virtual bool isNetwork(const std::string& path);
    // The bytes an unprivileged user may still write (f_bavail × f_frsize); nullopt when unknown.
    virtual std::optional<std::uint64_t> freeBytes(const std::string& path);

    // The provider in use; null puts the system's back.
    static VolumeInfo& current();
    static void setCurrent(std::shared_ptr<VolumeInfo> provider);
};

// The usable-folder rule of the picker (also its OK-button rule).
bool isUsableFolder(const std::string& path);

}  // namespace uim::settings

class ZEZ1800_FolderOpenDialog : public ui::OpenPanel, public ui::OpenPanelDelegate {
public:
    ZEZ1800_FolderOpenDialog();
    ~ZEZ1800_FolderOpenDialog() override;

    void setCheckFreeSize(bool on) { mCheckFreeSize = on; }
    bool checkFreeSize() const { return mCheckFreeSize; }
    // The first button below view whose action is "ok:", depth first; null when there is none.
    static ui::Button* searchOkButton(ui::View* view);

    bool panelShouldShowFilename(ui::OpenPanel* panel, const std::string& path) override;
    bool panelShouldEnableURL(ui::OpenPanel* panel, const std::string& url) override;
    void panelDirectoryDidChange(ui::OpenPanel* panel, const std::string& path) override;
    bool canCreateDirectories() override { return true; }
    void ok(ui::Responder* sender) override;

    const std::optional<std::string>& selectPath() const { return mSelectPath; }
    ui::Button* okButton() const { return mOkBtn; }

private:
    std::optional<std::string> mSelectPath;
    bool mCheckFreeSize = false;
    ui::Button* mOkBtn = nullptr;
};
