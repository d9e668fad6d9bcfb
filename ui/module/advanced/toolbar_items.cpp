// The advanced tab's buttons of the shared preview toolbar, in the older layout (25-point buttons
// with .icns pictures and three text buttons) and the newer one from generation 1500 (40-point
// buttons with .tiff pictures), and its preview area in the shared preview frame: the preview
// widget and the hidden pair of thumbnail buttons.
//
// The toolbar object keeps the buttons; the builders only hold them until they are handed over,
// laid into the toolbar view, put in their starting states and wired.
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/notification_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/view_down_gate.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/widget_names.h"

namespace {

using Handler = ZEZ1800_ExtendMode::NotificationHandler;
using ToolButton = std::shared_ptr<ZEZ1800_UI_ToolButton>;
using ThumbnailButton = std::shared_ptr<ZEZ1800_UI_Tool_ThumbnailButton>;
using Toolbar = ZEZ1800_Toolbar;

using namespace zez1800::widgets;
// Tool buttons and text buttons announce a press under different names. The builders observe the
// one that fits the button, so that a pending number is entered before the button's own action is
// handled.
constexpr const char* kToolbarBTDown = zez1800::kToolButtonDown;
constexpr const char* kTextButtonDown = qlcommon::kButtonDown;
// The uiMode passed to the toolbar setters that take one; it marks these buttons as the advanced
// tab's.
constexpr std::int32_t kAdvancedSet = 1;

// Text buttons of the older layout: the frame they get first, and the least width.
constexpr double kTextButtonX = 60, kTextButtonY = -2, kTextButtonMinWidth = 130, kTextButtonHeight = 25;
// Added only to a title at least as wide as the minimum; see sizeTextButton.
constexpr double kTextButtonPadding = 10;

// One tool button of a layout: its notification, whether it stays pressed after a click, its
// picture stem and the toolbar setter it goes to.
struct ToolRow {
    // The name the button posts when clicked and the name its handler is registered under. Both
    // are taken from this one field, so they cannot drift apart.
    const char* post;
    bool keptPressed;
    const char* stem;
    // Exactly one of shared and single is set in each row. handToolbar tests shared and otherwise
    // calls through single without a check, so a row with neither would call through a null member
    // pointer.
    void (Toolbar::*shared)(Toolbar::ToolButton, std::int32_t);  // the setters with a uiMode
    void (Toolbar::*single)(Toolbar::ToolButton);                // the advanced-only slots
    Handler handler;
    bool showAllCrop = false;  // created with initWithShowAllCropBT
};

// The stems of the older layout, rows 2 to 15.
const std::vector<ToolRow>& olderToolRows() {
    // The order of the rows is the order in which the buttons are handed to the toolbar and laid
    // into its view, so moving a row moves its place in that sequence. The film thumbnail comes
    // before these rows and the three text buttons after them.
    static const std::vector<ToolRow> rows = {
        {"ToolShowAllCropButtonPost", false, "ToolShowAllCropS", nullptr, &Toolbar::setShowAllCropButton,
         &ZEZ1800_ExtendMode::toolShowAllCropButtonClick, true},
        {"ToolClearPrevButtonPost", false, "ToolClearPrev", nullptr, &Toolbar::setClearPrevButton,
         &ZEZ1800_ExtendMode::toolClearPrevButtonClick},
        {"ToolCropButtonPost", true, "ToolCreateCrop", nullptr, &Toolbar::setCropButton,
         &ZEZ1800_ExtendMode::toolCropButtonClick},
        {"ToolHandButtonPost", true, "ToolHand", nullptr, &Toolbar::setHandButton,
         &ZEZ1800_ExtendMode::toolHandButtonClick},
        // The older zoom tool acts once per click.
        {"ToolZoomButtonPost", false, "ToolZoom", nullptr, &Toolbar::setZoomButton,
         &ZEZ1800_ExtendMode::toolZoomButtonClick},
        {"ToolMirrorButtonPost", false, "ToolMirror", &Toolbar::setMirrorButton, nullptr,
         &ZEZ1800_ExtendMode::toolMirrorButtonClick},
        {"ToolLeftRotateButtonPost", false, "ToolLeftRotate", &Toolbar::setLeftRotateButton, nullptr,
         &ZEZ1800_ExtendMode::toolLeftRotateButtonClick},
        {"ToolRightRotateButtonPost", false, "ToolRightRotate", &Toolbar::setRightRotateButton, nullptr,
         &ZEZ1800_ExtendMode::toolRightRotateButtonClick},
        {"ToolAllCheckButtonPost", false, "ToolCheckOnS", &Toolbar::setAllCheckButton, nullptr,
         &ZEZ1800_ExtendMode::toolAllCheckButtonClick},
        {"ToolAllCheckResetButtonPost", false, "ToolCheckOffS", &Toolbar::setAllCheckResetButton, nullptr,
         &ZEZ1800_ExtendMode::toolAllCheckResetButtonClick},
        {"ToolScanInfoButtonPost", false, "ToolScanInfo", &Toolbar::setScanInfoButton, nullptr,
         &ZEZ1800_ExtendMode::toolScanInfoButtonClick},
        {"ToolHelpButtonPost", false, "ToolHelp", &Toolbar::setHelpButton, nullptr,
         &ZEZ1800_ExtendMode::toolHelpButtonClick},
        {"ToolAutoCropButtonPost", false, "ToolAutoCrop", &Toolbar::setAutoCropButton, nullptr,
         &ZEZ1800_ExtendMode::toolAutoCropButtonClick},
        {"ToolDeleteCropButtonPost", false, "ToolDeleteCrop", &Toolbar::setDeleteCropButton, nullptr,
         &ZEZ1800_ExtendMode::toolDeleteCropButtonClick},
    };
    return rows;
}

// The stems of the newer layout, rows 3 to 18.
const std::vector<ToolRow>& newerToolRows() {
    // Same order and handlers as the older rows up to the delete button. The two select-all
    // entries at the end are picture buttons here, where the older layout has text buttons, and
    // there is no multi-crop button.
    static const std::vector<ToolRow> rows = {
        {"ToolShowAllCropButtonPost", false, "TB_CLOP_AUTO", nullptr, &Toolbar::setShowAllCropButton,
         &ZEZ1800_ExtendMode::toolShowAllCropButtonClick, true},
        {"ToolClearPrevButtonPost", false, "TB_PRE_CLEAR", nullptr, &Toolbar::setClearPrevButton,
         &ZEZ1800_ExtendMode::toolClearPrevButtonClick},
        {"ToolCropButtonPost", true, "TB_CLOP_MANUAL", nullptr, &Toolbar::setCropButton,
         &ZEZ1800_ExtendMode::toolCropButtonClick},
        {"ToolHandButtonPost", true, "TB_GRAB", nullptr, &Toolbar::setHandButton,
         &ZEZ1800_ExtendMode::toolHandButtonClick},
        // The newer zoom tool is a mode: it stays pressed until the toolbar logic releases it.
        {"ToolZoomButtonPost", true, "TB_HANDGRASS", nullptr, &Toolbar::setZoomButton,
         &ZEZ1800_ExtendMode::toolZoomButtonClick},
        {"ToolMirrorButtonPost", false, "TB_INVERT", &Toolbar::setMirrorButton, nullptr,
         &ZEZ1800_ExtendMode::toolMirrorButtonClick},
        {"ToolLeftRotateButtonPost", false, "TB_TURN_LEFT", &Toolbar::setLeftRotateButton, nullptr,
         &ZEZ1800_ExtendMode::toolLeftRotateButtonClick},
        {"ToolRightRotateButtonPost", false, "TB_TURN_RIGHT", &Toolbar::setRightRotateButton, nullptr,
         &ZEZ1800_ExtendMode::toolRightRotateButtonClick},
        {"ToolAllCheckButtonPost", false, "TB_SEL_ALL", &Toolbar::setAllCheckButton, nullptr,
         &ZEZ1800_ExtendMode::toolAllCheckButtonClick},
        {"ToolAllCheckResetButtonPost", false, "TB_SEL_ALLDEL", &Toolbar::setAllCheckResetButton, nullptr,
         &ZEZ1800_ExtendMode::toolAllCheckResetButtonClick},
        {"ToolScanInfoButtonPost", false, "TB_INFO", &Toolbar::setScanInfoButton, nullptr,
         &ZEZ1800_ExtendMode::toolScanInfoButtonClick},
        {"ToolHelpButtonPost", false, "TB_HELP", &Toolbar::setHelpButton, nullptr,
         &ZEZ1800_ExtendMode::toolHelpButtonClick},
        {"ToolAutoCropButtonPost", false, "TB_SEL_FIT", &Toolbar::setAutoCropButton, nullptr,
         &ZEZ1800_ExtendMode::toolAutoCropButtonClick},
        {"ToolDeleteCropButtonPost", false, "TB_SEL_DEL", &Toolbar::setDeleteCropButton, nullptr,
         &ZEZ1800_ExtendMode::toolDeleteCropButtonClick},
        {"ToolSelectAllCropButtonPost", false, "TB_SELECT_CLOP", &Toolbar::setSelectAllCropButton, nullptr,
         &ZEZ1800_ExtendMode::toolSelectAllCropButtonClick},
        {"ToolSelectAllFrameButtonPost", false, "TB_SELECT_KOMA", &Toolbar::setSelectAllFrameButton, nullptr,
         &ZEZ1800_ExtendMode::toolSelectAllFrameButtonClick},
    };
    return rows;
}

// The pictures of a stem: (pointer over, normal, disabled); "" for none.
struct Pictures {
    std::string enter, normal, disabled;
};
Pictures olderPictures(const std::string& stem, bool withDisabled) {
    // For example, "ToolHand" gives ToolHand_on.icns, ToolHand_off.icns and ToolHand_dis.icns, or
    // an empty third name when the generation has no disabled pictures.
    return {stem + "_on.icns", stem + "_off.icns", withDisabled ? stem + "_dis.icns" : std::string()};
}
// This layout has a disabled picture for every stem: "TB_GRAB" gives TB_GRAB_S.tiff,
// TB_GRAB_N.tiff and TB_GRAB_G.tiff.
Pictures newerPictures(const std::string& stem) { return {stem + "_S.tiff", stem + "_N.tiff", stem + "_G.tiff"}; }

// Builds a button from its row but neither hands it to the toolbar nor wires it; handToolbar and
// layWireAndRelease do that afterwards. The side is 25 or 40 points depending on the layout.
ToolButton makeToolButton(const ToolRow& row, const Pictures& p, double side) {
    auto button = std::make_shared<ZEZ1800_UI_ToolButton>(
        row.showAllCrop ? ZEZ1800_UI_ToolButton::Init::initWithShowAllCropBT : ZEZ1800_UI_ToolButton::Init::init);
    button->setToolBTRect(ui::Rect(0, 0, side, side));
    // The overload with a second argument is the one for buttons that stay pressed after a click;
    // the other is for buttons that act once.
    if (row.keptPressed)
        button->setToolbarBTActionPostNtf(row.post, 0);
    else
        button->setToolbarBTActionPostNtf(row.post);
    button->setToolBTImage(p.enter, p.normal, p.disabled);
    return button;
}

// A thumbnail button carries two full sets of pictures, one for each thumbnail mode. The builders
// choose the starting mode with setThumbnailMode before the button is laid into the view.
ThumbnailButton makeThumbnailButton(const Pictures& on, const Pictures& off, double side) {
    auto button = std::make_shared<ZEZ1800_UI_Tool_ThumbnailButton>();
    button->setToolBTRect(ui::Rect(0, 0, side, side));
    button->setThumbnailOnImage(on.enter, on.normal, on.disabled);
    button->setThumbnailOffImage(off.enter, off.normal, off.disabled);
    return button;
}

// A text button's title, first frame, then its width from the title's natural width.
void sizeTextButton(ZEZ1800_UI_PushButton& button) {
    button.setPushBTRect(kTextButtonX, kTextButtonY, kTextButtonMinWidth, kTextButtonHeight);
    // Measures the title, so the title has to be set before this function is called. A natural
    // width of 129 gives a button of 130, while 130 gives 140 and 150 gives 160: the padding is
    // added only from the minimum upwards.
    const double w = button.getPushBT()->cell()->cellSize().width;
    ui::Rect frame = button.getPushBTRect();
    frame.size.width = w < kTextButtonMinWidth ? kTextButtonMinWidth : w + kTextButtonPadding;
    button.setPushBTRect(frame);
}

// One button of the builders: what goes into the toolbar view, its wiring, and the reference the
// builder holds until the end.
struct BuiltToolbarItem {
    // The object is the raw pointer of this same view, used as the sender to observe. The
    // reference keeps the widget around that view alive while the builder works, and its type is
    // erased so that tool, thumbnail and text buttons fit in one list.
    std::shared_ptr<ui::View> view;
    const void* object = nullptr;
    const char* post = nullptr;
    const char* down = nullptr;
    std::function<void(const ns::Notification&)> handler;
    std::shared_ptr<void> reference;
};

// Steps 1, 3 and 4 of both layouts; items without a button (nullptr reference) are skipped.
void layWireAndRelease(ZEZ1800_ExtendMode& mode, std::vector<BuiltToolbarItem>& items) {
    // Without a toolbar or a view, the laying is skipped but the wiring still happens. The
    // conditional yields a temporary pointer, whose life the const reference extends to the end of
    // the function.
    const auto& toolbarView = mode.mToolbar ? mode.mToolbar->getToolbarView() : nullptr;
    // All views are laid in before any observer is registered, in list order. The starting states,
    // such as hidden, must be set before this call, as both builders do.
    for (const BuiltToolbarItem& item : items)
        if (item.reference && toolbarView) toolbarView->setItem(item.view);
    for (const BuiltToolbarItem& item : items) {
        if (!item.reference) continue;
        // Each button gets two observers: its own action, and the press, which enters a pending
        // number field value. The handlers refer to the mode without owning it, so the mode must
        // outlive the registrations.
        mode.registObserver(item.object, item.handler, item.post);
        mode.registObserver(
            item.object, [&mode](const ns::Notification& n) { mode.enterTextFByOtherControls(n); }, item.down);
    }
    // From here on the toolbar object has to keep the widgets, so each button must have been given
    // to its setter before this point.
    for (BuiltToolbarItem& item : items) item.reference.reset();
}

BuiltToolbarItem toolItem(ZEZ1800_ExtendMode& mode, const ToolButton& b, const char* post, Handler handler) {
    // An empty item has a null reference, which is what layWireAndRelease tests to skip it.
    if (!b) return {};
    return {b->getToolBT(),
            b->getToolBT().get(),
            post,
            kToolbarBTDown,
            [&mode, handler](const ns::Notification& n) { (mode.*handler)(n); },
            b};
}

template <class Button>
BuiltToolbarItem textItem(const std::shared_ptr<Button>& b, const char* post,
                          std::function<void(const ns::Notification&)> handler) {
    // As for tool items, a missing button gives an item that is skipped. The sender is the inner
    // push button, not the widget around it.
    if (!b) return {};
    return {b->getPushBT(), b->getPushBT().get(), post, kTextButtonDown, std::move(handler), b};
}

void handToolbar(Toolbar& toolbar, const ToolRow& row, const ToolButton& button) {
    // The shared setters also take the uiMode, as the toolbar serves more than one tab; the
    // advanced-only slots need none.
    if (row.shared)
        (toolbar.*row.shared)(button, kAdvancedSet);
    else
        (toolbar.*row.single)(button);
}

}  // namespace

void ZEZ1800_ExtendMode::createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) {
    log("createToolBarItem");
    // The toolbar is stored before the layout is chosen, because both builders and
    // layWireAndRelease read it from the member. A null toolbar clears the member and builds
    // nothing.
    mToolbar = std::move(toolbar);
    if (!mToolbar) return;
    // Without a scanner record the older layout is built.
    if (mScannerInfo && mScannerInfo->isVer1500Later())
        createToolBarItem_V15();
    else
        createToolBarItem_V14();
}

void ZEZ1800_ExtendMode::createToolBarItem_V14() {
    if (!mToolbar) return;
    // Generations before 1400, and a missing scanner record, get an empty name for the disabled
    // picture throughout this layout.
    const bool disabledPictures = mScannerInfo && mScannerInfo->isVer1400Later();
    std::vector<BuiltToolbarItem> items;
    // 1. The film thumbnail.
    const ThumbnailButton film = makeThumbnailButton(olderPictures("ToolThmbOn", disabledPictures),
                                                     olderPictures("ToolThmbOff", disabledPictures), 25);
    // The order for each button is to create it, hand it to the toolbar, then list it. The list
    // fixes the place in the toolbar view, so the film thumbnail comes first.
    mToolbar->setFilmThumbnailButton(film, kAdvancedSet);
    items.push_back({film->getToolBT(), film->getToolBT().get(), kToolThumbnailButtonPost, kToolbarBTDown,
                     [this](const ns::Notification& n) { toolFilmThumbnailButtonClick(n); }, film});
    // 2. to 15.
    for (const ToolRow& row : olderToolRows()) {
        const ToolButton button = makeToolButton(row, olderPictures(row.stem, disabledPictures), 25);
        handToolbar(*mToolbar, row, button);
        items.push_back(toolItem(*this, button, row.post, row.handler));
    }
    // 16. to 18. The text buttons.
    auto allCrop = std::make_shared<ZEZ1800_UI_Tool_AllCropPushButton>();
    // The title comes before sizeTextButton, which reads the title's natural width; the other way
    // round the width would not fit this text.
    allCrop->setPushBTTitle(uiText("TOOL_BTN_SELALLCROP"));
    sizeTextButton(*allCrop);
    mToolbar->setSelectAllCropPushButton(allCrop);
    items.push_back(textItem(allCrop, kToolSelectAllCropButtonPost,
                             [this](const ns::Notification& n) { toolSelectAllCropButtonClick(n); }));
    auto allFrame = std::make_shared<ZEZ1800_UI_Tool_AllFramePushButton>();
    allFrame->setPushBTTitle(uiText("TOOL_BTN_SELALLFRAME_1200"));
    sizeTextButton(*allFrame);
    mToolbar->setSelectAllFramePushButton(allFrame);
    items.push_back(textItem(allFrame, kToolSelectAllFrameButtonPost,
                             [this](const ns::Notification& n) { toolSelectAllFrameButtonClick(n); }));
    auto multiCrop = std::make_shared<ZEZ1800_UI_Tool_MultiCropButton>();
    // This button has two titles, one for each state. The state is set to off before sizing, so
    // the width is measured in the state the button starts in.
    multiCrop->setPushBTTitle(uiText("TOOL_BTN_MULTICROP_RESET"), uiText("TOOL_BTN_MULTICROP_1200"));
    multiCrop->setState(false);
    sizeTextButton(*multiCrop);
    mToolbar->setMultiCropButton(multiCrop);
    items.push_back(textItem(multiCrop, kToolMultiCropButtonPost,
                             [this](const ns::Notification& n) { toolMultiCropButtonClick(&n); }));
    // The starting states; the buttons go into the toolbar view and are wired after.
    film->setThumbnailMode(true);
    // The select-all-frames button starts hidden but is still laid in and wired, so showing it
    // later needs no further setup. The newer layout does the same with its picture button.
    allFrame->setHidden(true);
    multiCrop->setState(false);
    layWireAndRelease(*this, items);
}

void ZEZ1800_ExtendMode::createToolBarItem_V15() {
    if (!mToolbar) return;
    std::vector<BuiltToolbarItem> items;
    // 1. The platen thumbnail, only where the platen offers thumbnails.
    ThumbnailButton platen;
    // Otherwise platen stays null, no item is listed for it, and the film thumbnail becomes the
    // first button.
    if (mScannerInfo && mScannerInfo->platenThumbnail()) {
        platen = makeThumbnailButton(newerPictures("TB_PLATEN"), newerPictures("TB_PHOTO"), 40);
        mToolbar->setPlatenThumbnailButton(platen, kAdvancedSet);
        // The platen and film buttons post the same notification name. The sender registered with
        // each observer tells them apart and leads to the right handler.
        items.push_back({platen->getToolBT(), platen->getToolBT().get(), kToolThumbnailButtonPost, kToolbarBTDown,
                         [this](const ns::Notification& n) { toolPlatenThumbnailButtonClick(n); }, platen});
    }
    // 2.
    const ThumbnailButton film = makeThumbnailButton(newerPictures("TB_MOUNT"), newerPictures("TB_FILM"), 40);
    mToolbar->setFilmThumbnailButton(film, kAdvancedSet);
    items.push_back({film->getToolBT(), film->getToolBT().get(), kToolThumbnailButtonPost, kToolbarBTDown,
                     [this](const ns::Notification& n) { toolFilmThumbnailButtonClick(n); }, film});
    // 3. to 18.
    ToolButton selectAllFrame;
    for (const ToolRow& row : newerToolRows()) {
        const ToolButton button = makeToolButton(row, newerPictures(row.stem), 40);
        handToolbar(*mToolbar, row, button);
        // The button to hide is found by its handler and not by its position, so rows may be
        // reordered freely. Should that row get another handler, the button would start visible.
        if (row.handler == &ZEZ1800_ExtendMode::toolSelectAllFrameButtonClick) selectAllFrame = button;
        items.push_back(toolItem(*this, button, row.post, row.handler));
    }
    // The starting states.
    if (platen) platen->setThumbnailMode(false);
    film->setThumbnailMode(true);
    if (selectAllFrame) selectAllFrame->setHidden(true);
    layWireAndRelease(*this, items);
}

void ZEZ1800_ExtendMode::createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) {
    log("createPreviewAreaItem");
    // A null frame is stored too, and the function then returns without touching an earlier
    // preview or thumbnail pair.
    mPreviewFrame = std::move(frame);
    if (!mPreviewFrame) return;
    // 1.
    mPreview = std::make_shared<ZEZ1800_UI_Preview>(ZEZ1800_UI_Preview::Init::initForExtendMode);
    // These are starting sizes. The scroll view's rectangle has to be set before step 3, which
    // reads it back when handing the view to the frame.
    mPreview->setScrollViewRect(0, 0, 100, 100);
    mPreview->setImageViewRect(ui::Rect(0, 0, 100, 100));
    mPreview->setADFTitle(uiText("ADV_PREVIEW_GUIDE_ADF"));
    mPreview->setTitleRect(0, 0, 280, 340);
    mPreview->setHiddenTitle(true);
    // 2. The four pictures: pointer over, normal, pressed, disabled.
    auto thumbs = std::make_shared<ZEZ1800_UI_Adv_NextThumbnailButton>();
    if (mScannerInfo && mScannerInfo->isVer1500Later()) {
        // Back spans x 10 to 33 and next starts at 35, a gap of 2 points. In the older layout the
        // buttons are 19 wide, so back ends at 29 and the gap is 6.
        thumbs->setBackBTRect(10, 10, 23, 23);
        thumbs->setBackBTImage("BACK_S.tiff", "BACK_N.tiff", "BACK_C.tiff", "BACK_G.tiff");
        thumbs->setNextBTRect(35, 10, 23, 23);
        thumbs->setNextBTImage("NEXT_S.tiff", "NEXT_N.tiff", "NEXT_C.tiff", "NEXT_G.tiff");
    } else {
        thumbs->setBackBTRect(10, 10, 19, 19);
        // The last name is empty because the older pictures have no disabled version, whichever
        // older generation it is.
        thumbs->setBackBTImage("BtnBackThumb_On.tiff", "BtnBackThumb_Off.tiff", "BtnBackThumb_Down.tiff", "");
        thumbs->setNextBTRect(35, 10, 19, 19);
        thumbs->setNextBTImage("BtnNextThumb_On.tiff", "BtnNextThumb_Off.tiff", "BtnNextThumb_Down.tiff", "");
    }
    // The member keeps the pair alive after the local pointer goes, so that later code can show
    // the buttons.
    mNextThumbnailBtn = thumbs;
    // 3.
    mPreviewFrame->setAdvancedPreview(mPreview->getShadowView(), mPreview->getShadowViewRect());
    mPreviewFrame->setAdvancedPreview(mPreview->getScrollView(), mPreview->getScrollViewRect());
    mPreviewFrame->addView(thumbs->getNextBT(), thumbs->getNextBTRect());
    mPreviewFrame->addView(thumbs->getBackBT(), thumbs->getBackBTRect());
    // 4.
    thumbs->setHidden(true);
    // 5.
    const void* image = mPreview->getImageView().get();
    registObserver(
        image, [this](const ns::Notification& n) { deleteKeyDownOnPreview(n); }, uim::kDeleteKeyDownOnPreviewPost);
    registObserver(
        image, [this](const ns::Notification& n) { mouseEventOnPreview(n); }, uim::kMouseEventOnPreviewPost);
    registObserver(
        image, [this](const ns::Notification& n) { mouseExitedOnPreview(n); }, uim::kMouseExitedOnPreviewPost);
    // A press on the preview counts as using another control: it enters a number still being
    // typed, just as a press on a button does.
    registObserver(
        image, [this](const ns::Notification& n) { enterTextFByOtherControls(n); }, uim::kViewDown);
    registObserver(
        image, [this](const ns::Notification& n) { previewViewUpdateCursorRects(n); },
        uim::kPreviewViewUpdateCursorRectsPost);
    const void* next = thumbs->getNextBT().get();
    const void* back = thumbs->getBackBT().get();
    registObserver(
        next, [this](const ns::Notification& n) { nextThumbnail(n); }, zez1800::adv::kAdvNextThumbnailPost);
    // The thumbnail pair posts the text buttons' press name, not the toolbar buttons' one. Each of
    // the two gets this second observer, so a pending value is entered before the tab moves to
    // another thumbnail.
    registObserver(
        next, [this](const ns::Notification& n) { enterTextFByOtherControls(n); }, kTextButtonDown);
    registObserver(
        back, [this](const ns::Notification& n) { backThumbnail(n); }, zez1800::adv::kAdvBackThumbnailPost);
    registObserver(
        back, [this](const ns::Notification& n) { enterTextFByOtherControls(n); }, kTextButtonDown);
}
