/*
 * Builds the panel's accessory view and answers the panel's questions about which entries to
 * offer. The pop-up's index goes through setFileType into mEnabledFileTypes, which
 * panelShouldShowFilename reads for each path; panelShouldEnableURL converts its URL and asks the
 * same method. After the user changes the type, the visible columns must be validated again for
 * the new filter to reach entries already listed.
 */
#include "ui/module/settings/sound_open_dialog.h"

#include <unistd.h>

#include <filesystem>

#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/scantime/endwindows/end_window_support.h"
#include "ui/module/views/widgets/widget_support.h"

namespace {

namespace fs = std::filesystem;

// Has to match the cases 0 to 3 of extensionsOf and the SOUND_FILETYPE0 to SOUND_FILETYPE3 texts;
// an item beyond them would switch the filter off.
constexpr int kChoices = 4;
constexpr double kPopupWidth = 250;

}  // namespace

std::optional<std::vector<std::string>> ZEZ1800_SoundOpenDialog::extensionsOf(std::int32_t index) {
    switch (index) {
    case 0: return std::vector<std::string>{"mid", "rmi", "midi", "aiff", "aif", "wav", "mp3"};
    case 1: return std::vector<std::string>{"mid", "rmi", "midi"};
    case 2: return std::vector<std::string>{"aiff", "aif", "wav"};
    case 3: return std::vector<std::string>{"mp3"};
    default: return std::nullopt;
    }
}

ZEZ1800_SoundOpenDialog::ZEZ1800_SoundOpenDialog() {
    // Over the preferences dialog, which steps down to this level while a panel runs.
    setLevel(ui::ModalPanelWindowLevel);
    const endwin::Texts text(this);
    mTextF = std::make_shared<ui::TextField>(ui::Rect(0, 9, 10, 17));
    zez1800::widgets::makePlainLabel(*mTextF);
    mTextF->setStringValue(text("PREF_LABEL_FILETYPE"));
    mTextF->setIdentifier("mTextF");
    // Measured only after the text is set; the first width of 10 is provisional. A label 80 wide
    // puts the pop-up at 90 and makes the view 80 + 10 + 250 = 340 wide.
    const double labelWidth = mTextF->cell()->cellSize().width;
    mTextF->setFrame(ui::Rect(0, 9, labelWidth, 17));
    mPopupBT = std::make_shared<CUIM_PopUpButtonC1400>(ui::Rect(labelWidth + 10, 5, kPopupWidth, 26));
    mPopupBT->setIdentifier("mPopupBT");
    for (int i = 0; i < kChoices; ++i) mPopupBT->addItemWithTitle(text(("SOUND_FILETYPE" + std::to_string(i)).c_str()));
    mPopupBT->setTarget(this);
    mPopupBT->setAction({"changeFileTypePopup", [this](ui::Responder*) { changeFileTypePopup(); }});
    mFileTypeView = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 0, labelWidth + 10 + kPopupWidth, 40));
    mFileTypeView->setIdentifier("mFileTypeView");
    mFileTypeView->addSubview(mTextF);
    mFileTypeView->addSubview(mPopupBT);
    setAccessoryView(mFileTypeView);
    setDelegate(static_cast<ui::OpenPanelDelegate*>(this));
    setCanChooseFiles(true);
    setCanChooseDirectories(false);
    setAllowsMultipleSelection(false);
    // Comes last because it selects an item, so the pop-up must exist and be filled.
    setFileType(0);
}

ZEZ1800_SoundOpenDialog::~ZEZ1800_SoundOpenDialog() {
    // The panel is its own delegate; clearing it keeps the base destructors from calling into a
    // part already destroyed.
    setDelegate(static_cast<ui::OpenPanelDelegate*>(nullptr));
    if (mPopupBT) mPopupBT->setTarget(nullptr);
}

void ZEZ1800_SoundOpenDialog::setFileType(std::int32_t index) {
    mPopupBT->selectItemAtIndex(index);
    mEnabledFileTypes = extensionsOf(index);
}

void ZEZ1800_SoundOpenDialog::changeFileTypePopup() {
    setFileType(mPopupBT->indexOfSelectedItem());
    validateVisibleColumns();
}

bool ZEZ1800_SoundOpenDialog::panelShouldShowFilename(ui::OpenPanel*, const std::string& path) {
    if (!mEnabledFileTypes) return true;
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec) || ::access(path.c_str(), R_OK) != 0) return false;
    // Folders stay visible whatever the filter so that the user can browse into them; file
    // packages are hidden.
    if (fs::is_directory(path, ec)) return !isFilePackageAtPath(path);
    const std::string name = fs::path(path).filename().string();
    // The last dot decides: "a.b.mp3" gives "mp3", and so does ".mp3". A name ending in a dot
    // gives an empty extension, which matches nothing.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = name.substr(dot + 1);
    for (const auto& allowed : *mEnabledFileTypes)
        if (allowed == extension) return true;
    return false;
}

bool ZEZ1800_SoundOpenDialog::panelShouldEnableURL(ui::OpenPanel* panel, const std::string& url) {
    const std::string path = pathOfFileURL(url);
    // The empty path is refused here because, with no filter set, panelShouldShowFilename would
    // accept it.
    return !path.empty() && panelShouldShowFilename(panel, path);
}
