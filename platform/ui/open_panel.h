// The open panel: a modal panel of the toolkit's own controls that lists one folder at a time.
//
// From the top: the folder pop-up (the folder shown and the folders above it), the file list,
// the accessory view when there is one, and the buttons: New Folder (only when
// canCreateDirectories answers YES), Cancel (Escape) and OK (Return, action "ok:", which a
// subclass may retitle and enable). Every listed item passes the delegate's shouldShowFilename
// and then shouldEnableURL (disabled items are shown but cannot be chosen), each time the list is
// made: at each navigation and at validateVisibleColumns. Every navigation tells the delegate
// directoryDidChange. Folders with a bundle extension are packages: listed as files, never
// entered. Hidden names (a leading ".") are not listed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/panel.h"

namespace ui {

class Button;
class PopUpButton;
class ScrollView;
class TableView;
class OpenPanel;

// The panel's delegate: not owned. URLs are file URLs ("file://" and the path).
class OpenPanelDelegate {
public:
    virtual ~OpenPanelDelegate() = default;
    virtual bool panelShouldShowFilename(OpenPanel*, const std::string& /*path*/) { return true; }
    virtual bool panelShouldEnableURL(OpenPanel*, const std::string& /*url*/) { return true; }
    virtual void panelDirectoryDidChange(OpenPanel*, const std::string& /*path*/) {}
};

class OpenPanel : public Panel {
public:
    OpenPanel();
    ~OpenPanel() override;

    void setCanChooseFiles(bool on) { canChooseFiles_ = on; }
    bool canChooseFiles() const { return canChooseFiles_; }
    void setCanChooseDirectories(bool on) { canChooseDirectories_ = on; }
    bool canChooseDirectories() const { return canChooseDirectories_; }
    void setAllowsMultipleSelection(bool on);
    bool allowsMultipleSelection() const;
    // nullopt: every file; else only files whose extension (after the last ".") is listed.
    void setAllowedFileTypes(std::optional<std::vector<std::string>> types) { types_ = std::move(types); }
    // Before runModal: the folder shown first; while running: shows that folder.
    void setDirectory(const std::string& path);
    const std::string& directory() const { return directory_; }
    virtual bool canCreateDirectories() { return canCreate_; }
    void setCanCreateDirectories(bool on) { canCreate_ = on; }
    using Window::setDelegate;
    void setDelegate(OpenPanelDelegate* delegate) { delegate_ = delegate; }
    OpenPanelDelegate* panelDelegate() const { return delegate_; }
    // Placed under the file list; the panel grows to hold it.
    void setAccessoryView(std::shared_ptr<View> view);
    View* accessoryView() const { return accessory_.get(); }

    // Runs the panel modally: kOKButton (1) when a choice was made, kCancelButton (0) otherwise.
    int runModal();
    // The chosen paths (after OK).
    const std::vector<std::string>& filenames() const { return filenames_; }
    // Makes the list again, asking the delegate about every item.
    void validateVisibleColumns();

    // OK's action: the selected items (or the folder shown, when folders may be chosen and
    // nothing is selected) become filenames and the session ends with OK; a selected folder
    // that cannot be chosen is entered instead. An override vetoes by not calling it.
    virtual void ok(Responder* sender);
    virtual void cancel(Responder* sender);

    // What the list shows now (tests, and the subclass's own checks).
    struct Item {
        std::string name;
        std::string path;
        bool folder = false;  // entered on a double click (packages are not folders here)
        bool enabled = true;
    };
    const std::vector<Item>& items() const { return items_; }
    // Selects the listed item of that name (false: none); double: as a double click.
    bool selectItemNamed(const std::string& name, bool extend = false);
    bool openItemNamed(const std::string& name);
    static bool isFilePackageAtPath(const std::string& path);
    static std::string fileURLWithPath(const std::string& path) { return "file://" + path; }
    // The path of a file URL; empty for other URLs or one without a path.
    static std::string pathOfFileURL(const std::string& url);

    std::string className() const override { return "OpenPanel"; }

private:
    struct Source;
    void layout();
    void navigate(const std::string& path);
    void reload();
    void openRow(int row);
    void newFolder();

    bool canChooseFiles_ = true;
    bool canChooseDirectories_ = false;
    bool canCreate_ = false;
    std::optional<std::vector<std::string>> types_;
    std::string directory_;
    OpenPanelDelegate* delegate_ = nullptr;
    std::vector<std::string> filenames_;
    std::vector<Item> items_;
    std::unique_ptr<Source> source_;
    std::shared_ptr<PopUpButton> folders_;
    std::shared_ptr<ScrollView> scroll_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<View> accessory_;
    std::shared_ptr<Button> okButton_, cancelButton_, newFolderButton_;
};

}  // namespace ui
