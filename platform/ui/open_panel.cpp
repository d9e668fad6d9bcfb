/*
 * Shows one folder at a time in a table and runs as a modal session that ends with the chosen
 * paths or a cancel. Going to a folder passes through navigate, which settles the path, rebuilds
 * the pop-up of enclosing folders and calls reload; that makes items_, the list whose indexes are
 * the table's rows. The table reads items_ through Source, and ok turns the selected rows into
 * filenames_ before it stops the session. Because reload replaces items_ and clears the selection,
 * no row index or item reference may be kept across it.
 */
#include "platform/ui/open_panel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/cell.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

namespace fs = std::filesystem;

namespace ui {

namespace {
constexpr double kWidth = 480;
constexpr double kBaseHeight = 340;
constexpr double kMargin = 20;
constexpr double kButtonRow = 60;  // the buttons and the space above them

// Folders with these extensions are bundles: the panel treats them as files.
const char* const kBundleExtensions[] = {"app", "bundle", "framework", "plugin", "ds", "kext", "pkg", "mpkg", "rtfd"};

std::string lower(std::string s) {
    // The cast is needed because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string extensionOf(const std::string& name) {
    // "a.tar.gz" gives "gz"; a name without a dot, or with its only dot in front such as
    // ".profile", gives an empty string.
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}
}  // namespace

// Adapts items_ to the table. The panel owns it through source_, so the plain back pointer stays
// valid; rows out of range answer an empty value or false.
struct OpenPanel::Source : TableViewDataSource, TableViewDelegate {
    OpenPanel* panel;
    explicit Source(OpenPanel* p) : panel(p) {}
    int numberOfRowsInTableView(TableView*) override { return static_cast<int>(panel->items_.size()); }
    cf::Value objectValueForTableColumn(TableView*, TableColumn*, int row) override {
        if (row < 0 || row >= static_cast<int>(panel->items_.size())) return cf::Value();
        return cf::Value(panel->items_[static_cast<std::size_t>(row)].name);
    }
    void willDisplayCell(TableView*, Cell* cell, TableColumn*, int row) override {
        if (cell && row >= 0 && row < static_cast<int>(panel->items_.size())) {
            cell->setEnabled(panel->items_[static_cast<std::size_t>(row)].enabled);
        }
    }
    bool shouldSelectRow(TableView*, int row) override {
        return row >= 0 && row < static_cast<int>(panel->items_.size()) &&
               panel->items_[static_cast<std::size_t>(row)].enabled;
    }
};

OpenPanel::OpenPanel()
    : Panel(Rect(0, 0, kWidth, kBaseHeight), TitledWindowMask | ClosableWindowMask),
      source_(std::make_unique<Source>(this)) {
    setTitle("Open");
    folders_ = std::make_shared<PopUpButton>(Rect());
    folders_->setTarget(this);
    folders_->setAction({"changeDirectory:", [this](Responder*) {
                             MenuItem* item = folders_->selectedItem();
                             // navigate empties this very pop-up, so item must not be used after
                             // the call.
                             if (item) navigate(item->representedObject().stringValue());
                         }});
    table_ = std::make_shared<TableView>(Rect());
    table_->addTableColumn(std::make_shared<TableColumn>("name"));
    table_->setHeaderView(nullptr);
    table_->setDataSource(source_.get());
    table_->setDelegate(source_.get());
    table_->setAllowsEmptySelection(true);
    table_->setDoubleAction({"openItem:", [this](Responder*) { openRow(table_->clickedRow()); }});
    scroll_ = std::make_shared<ScrollView>(Rect());
    scroll_->setHasVerticalScroller(true);
    scroll_->setBorderType(BezelBorder);
    scroll_->setDocumentView(table_);
    okButton_ = std::make_shared<Button>(Rect());
    okButton_->setTitle("Open");
    okButton_->setKeyEquivalent("\r");
    okButton_->setTarget(this);
    okButton_->setAction({"ok:", [this](Responder* sender) { ok(sender); }});
    cancelButton_ = std::make_shared<Button>(Rect());
    cancelButton_->setTitle("Cancel");
    cancelButton_->setKeyEquivalent(std::string(1, kEscapeCharacter));
    cancelButton_->setTarget(this);
    cancelButton_->setAction({"cancel:", [this](Responder* sender) { cancel(sender); }});
    newFolderButton_ = std::make_shared<Button>(Rect());
    newFolderButton_->setTitle("New Folder");
    newFolderButton_->setTarget(this);
    newFolderButton_->setAction({"newFolder:", [this](Responder*) { newFolder(); }});
    for (auto v : {std::static_pointer_cast<View>(folders_), std::static_pointer_cast<View>(scroll_),
                   std::static_pointer_cast<View>(newFolderButton_), std::static_pointer_cast<View>(cancelButton_),
                   std::static_pointer_cast<View>(okButton_)}) {
        contentView()->addSubview(v);
    }
    std::error_code ec;
    directory_ = fs::current_path(ec).string();
    layout();
}

OpenPanel::~OpenPanel() {
    // The table is shared and may outlive the panel, whereas source_ goes with it; the table's
    // plain pointers to it are cleared first.
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
}

void OpenPanel::setAllowsMultipleSelection(bool on) { table_->setAllowsMultipleSelection(on); }
bool OpenPanel::allowsMultipleSelection() const { return table_->allowsMultipleSelection(); }

void OpenPanel::setAccessoryView(std::shared_ptr<View> view) {
    if (accessory_) accessory_->removeFromSuperview();
    accessory_ = std::move(view);
    if (accessory_) contentView()->addSubview(accessory_);
    layout();
}

// The list keeps its height whatever the accessory: without one it is 340 - 48 - 60 = 232; with
// one 50 high, h is 398, the list starts at 118 and 398 - 48 - 118 is again 232.
void OpenPanel::layout() {
    const double accessoryHeight = accessory_ ? accessory_->frame().height() + 8 : 0;
    const double h = kBaseHeight + accessoryHeight;
    Rect f = frame();
    const Rect content = contentRectForFrameRect(f);
    if (content.height() != h) {
        // Grow downwards: the top edge stays where it is.
        const Rect grown = frameRectForContentRect(Rect(content.minX(), content.maxY() - h, kWidth, h));
        setFrame(grown, false);
    }
    folders_->setFrame(Rect(kMargin + 100, h - 38, kWidth - 2 * kMargin - 200, 26));
    const double listBottom = kButtonRow + accessoryHeight;
    scroll_->setFrame(Rect(kMargin, listBottom, kWidth - 2 * kMargin, h - 48 - listBottom));
    // Must follow the scroll view's new frame, from which the content width is taken.
    table_->setFrame(Rect(Point{}, Size{scroll_->contentSize().width, table_->frame().height()}));
    if (accessory_) {
        const Rect a = accessory_->frame();
        accessory_->setFrameOrigin(Point{std::max(0.0, std::floor((kWidth - a.width()) / 2)), kButtonRow});
    }
    okButton_->setFrame(Rect(kWidth - kMargin - 96, 14, 96, 32));
    cancelButton_->setFrame(Rect(kWidth - kMargin - 96 - 100, 14, 96, 32));
    newFolderButton_->setFrame(Rect(kMargin, 14, 110, 32));
    newFolderButton_->setHidden(!canCreateDirectories());
}

// Only real folders count, so a plain file named "x.app" is no package; case is ignored, so a
// folder "X.APP" is one.
bool OpenPanel::isFilePackageAtPath(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return false;
    const std::string ext = lower(extensionOf(fs::path(path).filename().string()));
    if (ext.empty()) return false;
    return std::find(std::begin(kBundleExtensions), std::end(kBundleExtensions), ext) != std::end(kBundleExtensions);
}

std::string OpenPanel::pathOfFileURL(const std::string& url) {
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0) return {};
    return url.substr(scheme.size());
}

void OpenPanel::setDirectory(const std::string& path) {
    if (isVisible()) {
        navigate(path);
    } else {
        // While hidden, the path is only remembered; runModal checks it and fills the list from
        // it.
        directory_ = path;
    }
}

void OpenPanel::navigate(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    // A path that cannot be resolved or is not a folder leaves the panel on its present folder,
    // which is then listed again.
    if (ec || !fs::is_directory(p, ec)) p = fs::path(directory_);
    directory_ = p.string();
    // The pop-up: the folder shown first, then each folder above it.
    folders_->removeAllItems();
    // For /home/docs the entries are "docs", "home" and "/". The root has no file name, so its
    // whole path serves as title, and being its own parent it ends the loop.
    for (fs::path at = p;; at = at.parent_path()) {
        std::string title = at.filename().string();
        if (title.empty()) title = at.string();
        // In /a/b/a the outer folder "a" is listed as "/a", since "a" is already taken.
        if (folders_->itemWithTitle(title)) title = at.string();  // two folders of one name
        folders_->addItemWithTitle(title);
        folders_->lastItem()->setRepresentedObject(cf::Value(at.string()));
        if (at == at.parent_path()) break;
    }
    folders_->selectItemAtIndex(0);
    reload();
    // Told last, when the pop-up and the list already match the new folder.
    if (delegate_) delegate_->panelDirectoryDidChange(this, directory_);
}

void OpenPanel::reload() {
    items_.clear();
    std::error_code ec;
    std::vector<Item> found;
    // The error-code forms do not throw for file system errors: an unreadable folder gives an
    // empty list, and a failure midway ends the list there.
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        Item item;
        item.name = it->path().filename().string();
        if (item.name.empty() || item.name[0] == '.') continue;
        item.path = it->path().string();
        // A separate code, because ec steers the loop: one entry that cannot be examined would
        // otherwise end the listing.
        std::error_code e2;
        const bool isFolder = fs::is_directory(it->path(), e2);
        // A package counts as a file from here on, so the type filter applies to it; real folders
        // pass whatever the types.
        item.folder = isFolder && !isFilePackageAtPath(item.path);
        if (!item.folder && types_) {
            const std::string ext = extensionOf(item.name);
            if (std::find(types_->begin(), types_->end(), ext) == types_->end()) continue;
        }
        found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) {
        const std::string la = lower(a.name), lb = lower(b.name);
        // Case is ignored first; names that differ only in case fall back to byte order, so
        // "Readme" precedes "readme" in each listing.
        return la != lb ? la < lb : a.name < b.name;
    });
    // Each item asks the delegate, every time the list is made.
    for (Item& item : found) {
        if (delegate_ && !delegate_->panelShouldShowFilename(this, item.path)) continue;
        // Folders stay enabled even when only files can be chosen, so that the user can walk
        // through them. The delegate can disable an item but not enable one.
        item.enabled = item.folder ? true : canChooseFiles_;
        if (delegate_ && !delegate_->panelShouldEnableURL(this, fileURLWithPath(item.path))) item.enabled = false;
        items_.push_back(std::move(item));
    }
    table_->deselectAll();
    table_->reloadData();
}

void OpenPanel::validateVisibleColumns() { reload(); }

void OpenPanel::openRow(int row) {
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    // A copy, since navigate rebuilds items_ and would leave a reference dangling.
    const Item item = items_[static_cast<std::size_t>(row)];
    if (!item.enabled) return;
    if (item.folder) {
        navigate(item.path);
    } else {
        ok(okButton_.get());
    }
}

// Disabled items are not found. Extending the selection takes effect only when several items may
// be selected.
bool OpenPanel::selectItemNamed(const std::string& name, bool extend) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].name == name && items_[i].enabled) {
            table_->selectRow(static_cast<int>(i), extend && allowsMultipleSelection());
            return true;
        }
    }
    return false;
}

bool OpenPanel::openItemNamed(const std::string& name) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].name == name) {
            openRow(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void OpenPanel::ok(Responder*) {
    std::vector<std::string> chosen;
    for (int row : table_->selectedRowIndexes()) {
        if (row < 0 || row >= static_cast<int>(items_.size())) continue;
        const Item& item = items_[static_cast<std::size_t>(row)];
        if (!item.enabled) continue;
        // A selected folder that may not be chosen is opened instead, and the session goes on. The
        // return has to follow at once: navigate has replaced items_, so item and the remaining
        // rows no longer hold.
        if (item.folder && !canChooseDirectories_) {
            navigate(item.path);
            return;
        }
        if (!item.folder && !canChooseFiles_) continue;
        chosen.push_back(item.path);
    }
    // With nothing usable selected, the folder being shown is the answer if folders may be chosen;
    // otherwise the panel just stays open.
    if (chosen.empty()) {
        if (!canChooseDirectories_) return;
        chosen.push_back(directory_);
    }
    filenames_ = std::move(chosen);
    Application::sharedApplication().stopModalWithCode(kOKButton);
}

void OpenPanel::cancel(Responder*) { Application::sharedApplication().stopModalWithCode(kCancelButton); }

void OpenPanel::newFolder() {
    std::error_code ec;
    // Tries "untitled folder", then "untitled folder 2" up to 999, and takes the first name not in
    // use. If creating it fails, it gives up without trying further names.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? "untitled folder" : "untitled folder " + std::to_string(n);
        const fs::path p = fs::path(directory_) / name;
        if (fs::exists(p, ec)) continue;
        if (!fs::create_directory(p, ec)) return;
        reload();
        // Selected only after the reload, which clears the selection.
        selectItemNamed(name);
        return;
    }
}

int OpenPanel::runModal() {
    // Emptied first, so a cancelled run does not leave the paths of an earlier one.
    filenames_.clear();
    // Repeated here so that the New Folder button follows the present canCreateDirectories
    // setting.
    layout();
    center();
    navigate(directory_);
    // Holds the panel until this method returns, even if a handler drops the last other reference
    // during the session.
    std::shared_ptr<Responder> keep = keepAlive();
    const int code = Application::sharedApplication().runModalForWindow(this);
    orderOut();
    // Any code other than OK, such as one from a session stopped elsewhere, is reported as a
    // cancel.
    return code == kOKButton ? kOKButton : kCancelButton;
}

}  // namespace ui
