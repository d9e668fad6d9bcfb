/*
 * Runs a modal dialog that lets the user pick one of a fixed table of colour-balance samples,
 * starting from the balance of a crop or of a thumbnail's crop. The factories just store that
 * starting balance; createDialog must then build the window, the tiles and the right panel before
 * showDialog marks the matching tile and enters the modal loop. A click on a tile and a click on a
 * colour button both end in select, which moves the selection, keeps the new balance and refreshes
 * the right panel. OK and Cancel close through closeWithCode, whose code becomes showDialog's
 * result. A separate function at the top loads an installed plug-in from a dictionary entry.
 */
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"

#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "ui/controls/display_manager.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/os10x_plugin_manager.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/widget_names.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace colourpattern;

namespace {

using Dialog = ZEZ1800_ColorPatternDialog;

// One colour button of the adjustment group: its place, its caption and its pictures.
struct ButtonLayout {
    // Also the button's index in mBtn and mBtnTitle.
    Colour colour;
    // Places in the group's content view, with y growing upwards. The captions of the upper row
    // lie above their buttons and those of the lower row below them.
    double x, y, titleX, titleY;
    // Column 0 grows to the right, 1 to both sides, and 2 to both sides up to a right limit.
    int column;  // of the caption's widening rule
    const char* titleKey;
    const char* picture;       // isVer1500Later; "_G" is the disabled one
    const char* olderPicture;  // older models; "_d" is the disabled one
    const char* toolTip;
};

// In the order the buttons are added: green, yellow, red above, cyan, blue, magenta below.
constexpr ButtonLayout kButtons[kColourCount] = {
    {kGreen, 15, 185, 0, 216, 0, "COLOR_BALANCE_GREEN", "BT_GREEN", "green_arrow", "TT_CLRPTN_BTN_GREEEN"},
    {kYellow, 90, 185, 75, 226, 1, "COLOR_BALANCE_YELLOW", "BT_YELLOW", "yellow_arrow", "TT_CLRPTN_BTN_YELLOW"},
    {kRed, 165, 185, 150, 216, 2, "COLOR_BALANCE_RED", "BT_RED", "red_arrow", "TT_CLRPTN_BTN_RED"},
    {kCyan, 15, 33, 0, 10, 0, "COLOR_BALANCE_CYAN", "BT_CYAN", "cyan_arrow", "TT_CLRPTN_BTN_CYAN"},
    {kBlue, 90, 33, 75, 0, 1, "COLOR_BALANCE_BLUE", "BT_BLUE", "blue_arrow", "TT_CLRPTN_BTN_BLUE"},
    {kMagenta, 165, 33, 150, 10, 2, "COLOR_BALANCE_MAGENTA", "BT_MAGENTA", "magenta_arrow", "TT_CLRPTN_BTN_MAGENTA"},
};

// The balance group's rows: red (cyan-red), green (magenta-green), blue (yellow-blue).
struct BalanceRow {
    double y;
    const char* chip;
    const char* olderChip;
    const char* labelKey;
};
// The order must stay that of the values array in updateColorBalanceArea, since the row index is
// all that links a chip and its label to a number.
constexpr BalanceRow kBalanceRows[3] = {
    {70, "ADJ_RED.tiff", "colorchip_red.icns", kClrPtnLabelRed},
    {35, "ADJ_GREEN.tiff", "colorchip_green.icns", kClrPtnLabelGreen},
    {0, "ADJ_BLUE.tiff", "colorchip_blue.icns", kClrPtnLabelBlue},
};

constexpr double kCaptionWidth = 60, kCaptionHeight = 22;
// The right edge that a widened caption of the last column may not pass; the group's box is 225
// wide.
constexpr double kCaptionRightLimit = 215;

// The older models' pictures are icon files whose largest picture has 128 pixels; the button shows
// them at its own size, as the system takes the icon's picture that fits.
class ColourButton : public ZEZ1800_IconBezelButton {
public:
    using ZEZ1800_IconBezelButton::ZEZ1800_IconBezelButton;
    // Works on the pictures the button holds now, so it has to follow setImage. The size is set on
    // the image object itself, and a picture that wasn't found is skipped.
    void fitImages() {
        for (std::shared_ptr<ui::Image>* image : {&mEnterImage, &mExitImage, &mDisableImage}) {
            if (*image) (*image)->setSize(frame().size);
        }
    }
};

std::shared_ptr<NoFocusTextFieldC1400> label(const ui::Rect& frame, const std::string& text,
                                             std::optional<ui::Font> font = std::nullopt) {
    auto f = zez1800::widgets::plainLabel(font);
    f->setFrame(frame);
    f->setStringValue(text);
    return f;
}

// A group of the right panel: its caption (system font 13) just above a box with a line border,
// both added to panel; answers the box's content view.
ui::View& addGroup(ui::View& panel, const ui::Rect& frame, const std::string& caption,
                   std::shared_ptr<NoFocusTextFieldC1400>& title, std::shared_ptr<ui::Box>& box) {
    // The caption starts at the box's upper edge: the balance group's box runs from 130 to 245, so
    // its caption takes 245 to 267 and ends below the next box at 275.
    title = label(ui::Rect(frame.minX(), frame.maxY(), frame.width(), 22), caption, ui::Font::systemFontOfSize(13));
    panel.addSubview(title);
    box = std::make_shared<ui::Box>(frame);
    box->setTitlePosition(ui::NoTitle);
    box->setBorderType(ui::LineBorder);
    panel.addSubview(box);
    return *box->contentView();
}

}  // namespace

// ---- the plug-ins

PlugInInfoPtr colourpattern::loadInstalledPlugIn(const cf::Value& entry) {
    // Answers null for an entry that isn't a dictionary, a path that isn't accepted, a reader that
    // reports an error and a plug-in without an interface, so the caller has one failure to test
    // for.
    const cf::Dictionary d = entry.dictionary();
    if (!d) return nullptr;
    std::string bundle;
    // The path is checked before the reader sees the entry, and the reader then gets the bundle
    // path that came out of the check in place of the entry's own text.
    if (!uim::acceptPlugInPath(d.get(kPlugInKeyPlugin).stringValue(), uim::installedPlugInFolder(), &bundle))
        return nullptr;
    // A deep copy, so that replacing the path leaves the caller's entry as it was.
    cf::Dictionary checked = d.deepCopy();
    checked.set(kPlugInKeyPlugin, bundle);
    PlugInInfo* info = nullptr;
    const std::int32_t result = getPluginInfo(cf::Value(checked), &info, {}, PlugInEntryReader::UserInterface);
    // The holder takes the raw pointer before the result is looked at, so an info that comes back
    // along with an error code isn't dropped by the early return.
    PlugInInfoPtr held(info);
    if (result != 0 || !held || !held->interface) return nullptr;
    return held;
}

// ---- creation

ZEZ1800_ColorPatternDialog::ZEZ1800_ColorPatternDialog(std::shared_ptr<ZEZ1800_CropInfo> crop,
                                                       std::shared_ptr<ZEZ1800_ThumbnailInfo> thumbnail,
                                                       const ZEZ1800_UIScannerInfo* scannerInfo, std::int32_t scanMode)
    : mScannerInfo(scannerInfo), mThumbnailMode(thumbnail != nullptr), mScanMode(scanMode),
      mFocusCrop(thumbnail ? thumbnail->getCropInfo() : std::move(crop)), mFocusThumbnail(std::move(thumbnail)) {
    // A thumbnail takes precedence: its crop is used and the crop argument is ignored. Members are
    // initialised in the order the class declares them, so mFocusThumbnail, which moves from the
    // argument, must be declared after the two members that read it.
    if (mFocusCrop) {
        const ColorBalanceValues v = mFocusCrop->getColorBalance();
        // The saturation isn't taken over; the samples differ in the three balances alone.
        mBaseColorBalance = makeColorBalance_R(v.cyanRed, v.magentaGreen, v.yellowBlue);
    }
    // Until another tile is chosen the new balance equals the base, so OK without a choice means
    // no change.
    mNewColorBalance = mBaseColorBalance;
}

// The dialog has to be owned by a shared_ptr, because buildWindow and closeWithCode call
// shared_from_this. The factories therefore go through make_shared.
std::shared_ptr<ZEZ1800_ColorPatternDialog> ZEZ1800_ColorPatternDialog::initWithCropInfo(
    std::shared_ptr<ZEZ1800_CropInfo> crop, const ZEZ1800_UIScannerInfo* scannerInfo, std::int32_t scanMode) {
    return std::make_shared<Dialog>(std::move(crop), nullptr, scannerInfo, scanMode);
}

std::shared_ptr<ZEZ1800_ColorPatternDialog> ZEZ1800_ColorPatternDialog::initWithThumbnailInfo(
    std::shared_ptr<ZEZ1800_ThumbnailInfo> thumbnail, const ZEZ1800_UIScannerInfo* scannerInfo, std::int32_t scanMode) {
    return std::make_shared<Dialog>(nullptr, std::move(thumbnail), scannerInfo, scanMode);
}

// Without a crop or a thumbnail the base balance keeps its default value.
std::shared_ptr<ZEZ1800_ColorPatternDialog> ZEZ1800_ColorPatternDialog::init() {
    return initWithCropInfo(nullptr, nullptr, 0);
}

ZEZ1800_ColorPatternDialog::~ZEZ1800_ColorPatternDialog() {
    // The observer was registered under this address, so it has to go before the object does.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // The buttons are shared and may live longer than the dialog, so their actions are emptied.
    // The pointers are null when createDialog never ran, hence the tests.
    for (auto& b : mBtn) {
        if (b) b->setAction({});
    }
    if (mOkBtn) mOkBtn->setAction({});
    if (mCancelBtn) mCancelBtn->setAction({});
    if (mWindow) {
        mWindow->setDelegate(nullptr);
        if (mWindow->isVisible()) mWindow->orderOut();
    }
}

void ZEZ1800_ColorPatternDialog::setTWAINObject(const void* twObject, const void* uimObject) {
    mTwObject = twObject;
    mUIMObject = uimObject;
}

std::string ZEZ1800_ColorPatternDialog::getUILocalizedString(const char* key) {
    // The lookup is made on first use. createDialog drops it when the texts are in place, so a
    // later call has to be able to make it again.
    if (!mQLLocalizedString) mQLLocalizedString.emplace().adopt(this);
    return (*mQLLocalizedString)(key, uim::names::kUserInterfaceTable);
}

std::string ZEZ1800_ColorPatternDialog::getToolTipString(const char* key) {
    if (!mQLLocalizedString) mQLLocalizedString.emplace().adopt(this);
    return (*mQLLocalizedString)(key, zez1800::widgets::kToolTipsTable);
}

std::shared_ptr<ui::Image> ZEZ1800_ColorPatternDialog::allocImage(const std::string& name) const {
    return adjust::panelImage(name);
}

// The order of the steps is fixed: the areas are added to the window's content view, the pictures
// come after the tiles in mPatternList, and the tool tips need the colour buttons.
void ZEZ1800_ColorPatternDialog::createDialog(const cf::Dictionary& pluginInfo) {
    mPluginInfoDic = pluginInfo;
    buildWindow();
    createThumbnailArea();
    // With a plug-in dictionary the sample pictures come from createThumbnailImages, without one
    // from createThumbnailImagesCallSM.
    if (mPluginInfoDic) {
        createThumbnailImages();
    } else {
        createThumbnailImagesCallSM();
    }
    mRightView = std::make_shared<ui::Box>(ui::Rect(597, 5, 250, 580));
    mRightView->setTitlePosition(ui::NoTitle);
    mWindow->contentView()->addSubview(mRightView);
    ui::View& panel = *mRightView->contentView();
    createColorAdjustmentArea(panel);
    createColorBalanceArea(panel);
    createButtons(panel);

    // The handlers keep a weak pointer. A strong one in the notification centre would keep the
    // dialog alive, and the destructor that removes the observer would never run. The pointer is
    // of the delegate's type, hence the casts back to Dialog.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    // No sender is named, so clicks on any tile arrive here; getInfoAtFrameView then finds out
    // which tile it was.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, zez1800::kMouseClickOnColorPatternFrameViewPost, nullptr, [weak](const ns::Notification& n) {
            if (auto held = weak.lock()) static_cast<Dialog*>(held.get())->mouseClickOnFrameView(n);
        });
    setToolTips();
    // Made again on demand.
    mQLLocalizedString.reset();
}

void ZEZ1800_ColorPatternDialog::buildWindow() {
    mWindow = std::make_shared<ZEZ1800_ColorPatternDlgWindow>(ui::Rect(400, 200, 850, 590), ui::TitledWindowMask,
                                                              ui::BackingStoreBuffered, false);
    mWindow->setTitle(getUILocalizedString(kClrPtnDlgCaption));
    mWindow->setLevel(kPatternWindowLevel);
    // The window belongs to the shared pointer, so closing it mustn't release it as well.
    mWindow->setReleasedWhenClosed(false);
    mWindow->setDelegate(shared_from_this());
    // Stays false while the dialog is open; closeWithCode sets it just before the window is
    // closed.
    mWindow->setCloseFlg(false);
    mController = std::make_shared<ui::WindowController>(mWindow);
}

void ZEZ1800_ColorPatternDialog::createThumbnailArea() {
    mLeftView = std::make_shared<ZEZ1800_PreviewFrameView>(ui::Rect(5, 5, 590, 580));
    mLeftView->setPostNotification(false);
    mLeftView->setDrawFocusRing(false);
    mWindow->contentView()->addSubview(mLeftView);
    // Starts from an empty list, so that a position in it is also the row in kPatternSamples.
    // colorButtonClick relies on this when it passes the index from nextIndex to select.
    mPatternList.clear();
    for (int i = 0; i < kSampleCount; ++i) {
        const SampleRow& row = kPatternSamples[static_cast<std::size_t>(i)];
        auto frame = std::make_shared<ZEZ1800_ColorPatternFrameView>(ui::Rect(row.x, row.y, kTileSide, kTileSide));
        auto image = std::make_shared<ZEZ1800_ColorPatternImageView>(ui::Rect(kImageInset, kImageInset,
                                                                              ZEZ1800_ColorPatternImageView::kBoxSide,
                                                                              ZEZ1800_ColorPatternImageView::kBoxSide));
        frame->addSubview(image);
        mLeftView->addSubview(frame);
        std::unique_ptr<ZEZ1800_ColorPatternInfo> info = ZEZ1800_ColorPatternInfo::fromTable(i);
        info->setFrameView(frame);
        info->setImageView(image);
        mPatternList.push_back(std::move(info));
    }
}

void ZEZ1800_ColorPatternDialog::createColorAdjustmentArea(ui::View& panel) {
    ui::View& box = addGroup(panel, ui::Rect(5, 275, 225, 265), getUILocalizedString(kClrPtnTitleAdjustment),
                             mAdjustmentBoxTitle, mAdjustmentBox);

    mPrevFrameView = std::make_shared<NoFocusImageViewC1400>(ui::Rect(48, 68, 115, 115));
    mPrevFrameView->setImageFrameStyle(ui::ImageFrameGrayBezel);
    mPrevImageView = std::make_shared<ZEZ1800_ColorPatternImageView>(ui::Rect(5, 5, 100, 100));
    mPrevImageView->setPostNotification(false);
    mPrevFrameView->addSubview(mPrevImageView);
    box.addSubview(mPrevFrameView);

    const std::string bundle(uim::frameworkBundleIdentifier());
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    for (const ButtonLayout& l : kButtons) {
        auto b = std::make_shared<ColourButton>(ui::Rect(l.x, l.y, 32, 32));
        // The two sets differ in file type and in the suffix of the disabled picture. The normal
        // picture is used for both of the first two states.
        if (is1500()) {
            b->setImage(std::string(l.picture) + ".tiff", std::string(l.picture) + ".tiff",
                        std::string(l.picture) + "_G.tiff", bundle);
        } else {
            b->setImage(std::string(l.olderPicture) + ".icns", std::string(l.olderPicture) + ".icns",
                        std::string(l.olderPicture) + "_d.icns", bundle);
        }
        b->fitImages();
        // A plain pointer, since the button itself holds the action: capturing the shared pointer
        // would make the button own itself and never be freed.
        ZEZ1800_IconBezelButton* sender = b.get();
        b->setAction({"colorButtonClick:", [weak, sender](ui::Responder*) {
                          if (auto held = weak.lock()) static_cast<Dialog*>(held.get())->colorButtonClick(sender);
                      }});
        auto caption =
            label(ui::Rect(l.titleX, l.titleY, kCaptionWidth, kCaptionHeight), getUILocalizedString(l.titleKey));
        caption->setAlignment(ui::CenterTextAlignment);
        setColorAdjustmentAreaButtonTitle(*caption, l.column);
        box.addSubview(caption);
        box.addSubview(b);
        // Filed under the colour and not under the loop's position, because kButtons lists the
        // buttons by their place on the panel.
        mBtn[l.colour] = b;
        mBtnTitle[l.colour] = caption;
    }
}

// Widens a caption whose text doesn't fit and leaves the others alone. With 80 wanted in place of
// 60, column 0 stays at x = 0, and column 1 moves from 75 to 65 to keep its middle at 105. Column
// 2 would be centred at 140 but is held at 135, so that it ends at 215.
void ZEZ1800_ColorPatternDialog::setColorAdjustmentAreaButtonTitle(ui::TextField& caption, int column) {
    const ui::Rect f = caption.frame();
    // Measured in a width of 500, far more than the caption has, so that the present frame doesn't
    // limit the result. Rounding up keeps the last letter from being cut.
    const double wanted = std::ceil(caption.cell()->cellSizeForBounds(ui::Rect(0, 0, 500, f.height())).width);
    if (!(wanted > f.width())) return;
    double x = f.minX();
    if (column == 1) {
        x = f.midX() - wanted / 2;
    } else if (column == 2) {
        x = std::min(f.midX() - wanted / 2, kCaptionRightLimit - wanted);
    }
    caption.setFrame(ui::Rect(std::floor(x), f.minY(), wanted, f.height()));
}

void ZEZ1800_ColorPatternDialog::createColorBalanceArea(ui::View& panel) {
    ui::View& box = addGroup(panel, ui::Rect(5, 130, 225, 115), getUILocalizedString(kClrPtnTitleBalance),
                             mBalanceBoxTitle, mBalanceBox);
    for (std::size_t r = 0; r < 3; ++r) {
        const BalanceRow& row = kBalanceRows[r];
        mValueImage[r] = std::make_shared<NoFocusImageViewC1400>(ui::Rect(5, row.y, 32, 32));
        mValueImage[r]->setImageScaling(ui::ImageScaleAxesIndependently);
        mValueImage[r]->setImage(allocImage(is1500() ? row.chip : row.olderChip));
        // The texts sit on the chip's middle line.
        mValueTitle[r] = label(ui::Rect(40, row.y + 5, 80, kCaptionHeight), getUILocalizedString(row.labelKey));
        // Empty for now; updateColorBalanceArea writes the number once a sample is selected.
        mValue[r] = label(ui::Rect(150, row.y + 5, 60, kCaptionHeight), "");
        box.addSubview(mValueImage[r]);
        box.addSubview(mValueTitle[r]);
        box.addSubview(mValue[r]);
    }
}

void ZEZ1800_ColorPatternDialog::createButtons(ui::View& panel) {
    mSeparator = std::make_shared<ui::Box>(ui::Rect(0, 35, 250, 5));
    mSeparator->setBoxType(ui::BoxSeparator);
    panel.addSubview(mSeparator);
    // Rounded down to whole pixels, so the two buttons side by side never exceed the panel: a
    // width of 245 gives 122 each.
    const double half = std::floor(panel.frame().width() / 2);
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    auto push = [&](double x, const char* key, const char* name, void (Dialog::*handler)()) {
        auto b = std::make_shared<NoFocusButtonC1400>(ui::Rect(x, 0, half, 32));
        b->setButtonType(ui::MomentaryPushInButton);
        b->setBezelStyle(ui::RoundedBezelStyle);
        b->setTitle(getUILocalizedString(key));
        // The weak pointer and the handler are captured by value, because the click comes long
        // after createButtons and its locals are gone.
        b->setAction({name, [weak, handler](ui::Responder*) {
                          if (auto held = weak.lock()) (static_cast<Dialog*>(held.get())->*handler)();
                      }});
        panel.addSubview(b);
        return b;
    };
    mCancelBtn = push(0, kCancelTitle, "cancelButtonClick", &Dialog::cancelButtonClick);
    mOkBtn = push(half, kPrefBtnOk, "okButtonClick", &Dialog::okButtonClick);
}

void ZEZ1800_ColorPatternDialog::setToolTips() {
    // Uses the buttons without a null test, so createColorAdjustmentArea must have filled mBtn for
    // each colour.
    for (const ButtonLayout& l : kButtons) mBtn[l.colour]->setToolTip(getToolTipString(l.toolTip));
}

// ---- opening

std::int32_t ZEZ1800_ColorPatternDialog::showDialog(ui::Window* parent) {
    // Without createDialog there is no window, and the answer is the same 0 that Cancel gives.
    if (!mWindow) return 0;
    mOkClose = false;
    ui::Rect frame = mWindow->frame();
    if (parent) {
        const ui::Rect p = parent->frame();
        // Centres the window over the parent: with the parent's middle at 600, 500 and a frame of
        // 850 x 612 the origin becomes 175, 194.
        frame.origin = {std::floor(p.midX() - frame.width() / 2), std::floor(p.midY() - frame.height() / 2)};
    } else {
        mWindow->center();
        frame = mWindow->frame();
    }
    // The display manager has the last word on the frame, for the parent's middle as well as for
    // the screen's.
    frame = CUIM_DisplayManagerC1400().getAdjustmentWindowFrame(frame.size, frame);
    mWindow->setFrame(frame, false);

    // Looks for the sample with exactly the base's three balances, from the end, so the last of
    // several equals wins. When none matches, no tile is selected and the right panel isn't filled
    // here; the first colour button pressed then selects sample 0.
    for (auto it = mPatternList.rbegin(); it != mPatternList.rend(); ++it) {
        const ColorBalanceValues& v = (*it)->colorBalance();
        if (v.cyanRed == mBaseColorBalance.cyanRed && v.magentaGreen == mBaseColorBalance.magentaGreen &&
            v.yellowBlue == mBaseColorBalance.yellowBlue) {
            (*it)->setSelected(true);
            (*it)->setBased(true);
            updateColorAdjustmentArea(it->get());
            updateColorBalanceArea(it->get());
            break;
        }
    }
    mWindow->setDefaultButtonCell(mOkBtn->buttonCell());
    // Escape acts as Cancel, and Return as OK through the default button cell.
    mCancelBtn->setKeyEquivalent("\x1b");
    mController->showWindow(nullptr);
    // Blocks until closeWithCode stops the modal loop, then hands its code on: 1 for OK, 0 for
    // Cancel.
    return ui::Application::sharedApplication().runModalForWindow(mWindow.get());
}

void ZEZ1800_ColorPatternDialog::windowDidBecomeKey(ui::Window* w) {
    // Puts the window back on its level if something has moved it. The level is set only when it
    // differs, which matters because windowDidUpdate runs this test again and again.
    if (w && w->isVisible() && w->level() != kPatternWindowLevel) w->setLevel(kPatternWindowLevel);
}

void ZEZ1800_ColorPatternDialog::windowDidUpdate(ui::Window* w) { windowDidBecomeKey(w); }

// ---- choosing

ZEZ1800_ColorPatternInfo* ZEZ1800_ColorPatternDialog::getSelectedInfo() const {
    // select clears the old tile before it marks the new one, so at most one is expected here.
    // Null means that nothing has been selected yet.
    for (auto it = mPatternList.rbegin(); it != mPatternList.rend(); ++it) {
        if ((*it)->isSelected()) return it->get();
    }
    return nullptr;
}

// The pointer is only compared, never followed, so any notification sender may be passed in.
ZEZ1800_ColorPatternInfo* ZEZ1800_ColorPatternDialog::getInfoAtFrameView(const void* frameView) const {
    if (!frameView) return nullptr;
    for (auto it = mPatternList.rbegin(); it != mPatternList.rend(); ++it) {
        if ((*it)->frameView().get() == frameView) return it->get();
    }
    return nullptr;
}

int ZEZ1800_ColorPatternDialog::indexOf(const ZEZ1800_ColorPatternInfo* info) const {
    for (std::size_t i = 0; i < mPatternList.size(); ++i) {
        if (mPatternList[i].get() == info) return static_cast<int>(i);
    }
    // Also the answer for a null info, as the list holds no null entries. Callers use it as "no
    // selection" or "not one of the tiles".
    return -1;
}

void ZEZ1800_ColorPatternDialog::mouseClickOnFrameView(const ns::Notification& n) {
    const int index = indexOf(getInfoAtFrameView(n.object));
    // A sender that isn't one of the tiles gives -1 and is ignored.
    if (index >= 0) select(index);
}

// The one place where the choice changes once the dialog is open. An index outside the list and
// the tile already selected are both ignored, so a repeated click redraws nothing.
void ZEZ1800_ColorPatternDialog::select(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mPatternList.size()) return;
    ZEZ1800_ColorPatternInfo* target = mPatternList[static_cast<std::size_t>(index)].get();
    ZEZ1800_ColorPatternInfo* old = getSelectedInfo();
    if (target == old) return;
    if (old) {
        old->setSelected(false);
        old->frameView()->setNeedsDisplay(true);
    }
    // Only the selected mark moves. The based mark set by showDialog stays on the starting sample.
    target->setSelected(true);
    mNewColorBalance = target->colorBalance();
    updateColorAdjustmentArea(target);
    updateColorBalanceArea(target);
    target->frameView()->setNeedsDisplay(true);
    if (mLeftView) mLeftView->setNeedsDisplay(true);
}

void ZEZ1800_ColorPatternDialog::colorButtonClick(const ui::Responder* sender) {
    const ZEZ1800_ColorPatternInfo* selected = getSelectedInfo();
    // Without a selection there is no sample to step from, so the first one is taken.
    int target = 0;
    for (int c = 0; c < kColourCount; ++c) {
        if (mBtn[static_cast<std::size_t>(c)].get() == sender) {
            target = selected ? selected->nextIndex(static_cast<Colour>(c)) : 0;
        }
    }
    // nextIndex may answer the present sample, and then nothing happens. With no selection indexOf
    // gives -1, which differs from 0, so sample 0 is selected.
    if (target != indexOf(selected)) select(target);
}

void ZEZ1800_ColorPatternDialog::updateColorAdjustmentArea(const ZEZ1800_ColorPatternInfo* info) {
    // Null stands for the selected sample; if there is none either, the buttons and the preview
    // stay as they are.
    if (!info) info = getSelectedInfo();
    if (!info) return;
    for (int c = 0; c < kColourCount; ++c) {
        // A colour button is enabled only if the sample allows a step in that colour, so this has
        // to run after each change of selection.
        if (mBtn[static_cast<std::size_t>(c)])
            mBtn[static_cast<std::size_t>(c)]->setEnabled(info->isEnableBtn(static_cast<Colour>(c)));
    }
    if (mPrevImageView) mPrevImageView->setImage(info->image(), info->rotation(), info->mirror());
    if (mPrevFrameView) mPrevFrameView->setNeedsDisplay(true);
}

void ZEZ1800_ColorPatternDialog::updateColorBalanceArea(const ZEZ1800_ColorPatternInfo* info) {
    if (!info) info = getSelectedInfo();
    if (!info) return;
    const ColorBalanceValues& v = info->colorBalance();
    // In the order of kBalanceRows: the red row shows cyan-red, the green row magenta-green and
    // the blue row yellow-blue.
    const std::int32_t values[3] = {v.cyanRed, v.magentaGreen, v.yellowBlue};
    for (std::size_t r = 0; r < 3; ++r) {
        if (mValue[r]) mValue[r]->setStringValue(std::to_string(values[r]));
    }
}

// ---- closing

void ZEZ1800_ColorPatternDialog::closeWithCode(std::int32_t code) {
    // Keeps the dialog alive to the end of this method, even if closing the window lets go of the
    // last other reference.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // The flag has to be set before the controller closes the window. The modal loop is stopped
    // last, and showDialog returns the code.
    mWindow->setCloseFlg(true);
    mController->close();
    ui::Application::sharedApplication().stopModalWithCode(code);
}

void ZEZ1800_ColorPatternDialog::okButtonClick() {
    // Nothing is written into the crop here; the choice stays in mNewColorBalance.
    mOkClose = true;
    closeWithCode(1);
}

void ZEZ1800_ColorPatternDialog::cancelButtonClick() {
    // Gives the crop back the rectangle saved in mBaseCropCorRect, provided one was saved. OK
    // leaves the crop's present rectangle in place.
    if (mFocusCrop && mBaseRectSaved) mFocusCrop->setcropCorRect(mBaseCropCorRect);
    mOkClose = false;
    closeWithCode(0);
}
