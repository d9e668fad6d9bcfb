// The frame picker's window: creation with the right panel of the model's generation, showing,
// closing, the application's activity, resizing, and the thumbnails with their layout.
#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "platform/ui/window.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/framepicker/frame_geometry.h"
#include "ui/module/scantime/framepicker/frame_picker_names.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/scantime/progress/progress_window.h"
#include "ui/module/views/color_button.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/ui_off_color_view.h"

using namespace framepicker;

namespace {

// Height of the upper part of the right panel of the newer layouts.
constexpr double kSubViewHeight = 280;
// The check box of a thumbnail, below its image.
const ui::Rect kThumbnailCheckBox(0, 10, 40, 20);
// Line height of the step texts of the 1300 layout.
constexpr double kLine = 17;

// The field is made with an empty frame; the caller measures the text and then places it. Wrapping
// has to be on, or the height measured for a narrow column would be that of a single line.
std::shared_ptr<NoFocusTextFieldC1400> label(const std::string& text) {
    auto field = std::make_shared<NoFocusTextFieldC1400>(ui::Rect());
    field->setStringValue(text);
    field->setBezeled(false);
    field->setBordered(false);
    field->setDrawsBackground(false);
    field->setEditable(false);
    field->setSelectable(false);
    field->textFieldCell()->setWraps(true);
    return field;
}

// The text's height in a column of that width, at most 100 points.
double measuredHeight(const ui::Control& c, double width) {
    // The height is rounded up so that a fraction of a point does not cut off the last line. The
    // text, and for a heading the font, must be set before this is called, because the cell
    // measures what it holds at that moment.
    return std::ceil(c.cell()->cellSizeForBounds(ui::Rect(0, 0, width, 100)).height);
}

std::shared_ptr<SeparatorC1400> separator(const ui::Rect& frame) {
    auto line = std::make_shared<SeparatorC1400>(frame);
    line->setBoxType(ui::BoxSeparator);
    line->setTitlePosition(ui::NoTitle);
    return line;
}

// The image may be null, since picture() returns null when the framework's bundle is not found. It
// is handed on unchecked, and the view still takes its place in the layout.
std::shared_ptr<NoFocusImageViewC1400> imageView(const ui::Rect& frame, std::shared_ptr<ui::Image> image) {
    auto v = std::make_shared<NoFocusImageViewC1400>(frame);
    v->setImage(std::move(image));
    return v;
}

}  // namespace

class ZEZ1800_UILessScanMode::Delegate final : public ui::WindowDelegate {
public:
    explicit Delegate(ZEZ1800_UILessScanMode* owner) : mOwner(owner) {}
    bool windowShouldClose(ui::Window*) override { return mOwner->windowShouldClose(); }
    void windowDidResize(ui::Window*) override { mOwner->windowDidResize(); }
    bool windowShouldZoom(ui::Window*, const ui::Rect&) override { return mOwner->windowShouldZoom(); }
    // The size returned here replaces the proposed one, so the picker can refuse a resize by
    // answering with the size the window already has.
    ui::Size windowWillResize(ui::Window*, const ui::Size& proposed) override {
        return mOwner->windowWillResize(proposed);
    }

private:
    // This is a plain pointer because the picker holds the delegate in mDelegate; a shared pointer
    // back would form a cycle and neither would be released. The picker therefore has to outlive
    // any call that comes through here.
    ZEZ1800_UILessScanMode* mOwner;
};

// Without the framework's bundle the result is null, so a missing picture does not stop the window
// from being built.
std::shared_ptr<ui::Image> ZEZ1800_UILessScanMode::picture(const char* name) const {
    const auto bundle = uim::frameworkBundle();
    return bundle ? ui::imageNamed(*bundle, name) : nullptr;
}

// Without scanner information the model counts as older. The answer selects which variant of the
// tile rectangles makeThumbnailRect works out.
bool ZEZ1800_UILessScanMode::generation1500() const { return mScannerInfo && mScannerInfo->isVer1500Later(); }

// The layouts use different buttons for the same action: the 1300 and 1400 panels fill mScanBtn,
// the 1200 panel fills mNextBtn. Before createDialog() both are empty and the result is null. The
// casts give the two branches one type.
ui::View* ZEZ1800_UILessScanMode::scanButton() const {
    return mScanBtn ? static_cast<ui::View*>(mScanBtn.get()) : static_cast<ui::View*>(mNextBtn.get());
}
ui::View* ZEZ1800_UILessScanMode::backButton() const { return mBackBtn.get(); }
// The newer layouts put their controls in a box, the 1200 layout in a plain view, so just one of
// the two members is set.
ui::View* ZEZ1800_UILessScanMode::rightPanel() const {
    return mRightBox ? static_cast<ui::View*>(mRightBox.get()) : mRightView.get();
}

// ---- creation

void ZEZ1800_UILessScanMode::createDialog() {
    // A second call changes nothing, which also keeps the progress observer from being registered
    // twice. The order below matters: the strings come before the first text() call, and the
    // preview frame is laid out before the right panel, which takes its place from it. The window
    // stays hidden until showDialog().
    if (mWindow) return;
    // 1.
    mLSobj = std::make_unique<ZEZ1800_QLLocalizedString>(uim::askModuleBundleIdentifier(this).value_or(""));
    // 2.
    ui::Size size{kContentWidth, kContentHeight};
    // The factor is applied to the size before the frame is chosen, so the minimum size set below
    // grows with it.
    if (mUserSpaceScaleFactor != 1.0) size = {size.width * mUserSpaceScaleFactor, size.height * mUserSpaceScaleFactor};
    const ui::Rect frame = CUIM_DisplayManagerC1400().getDefaultWindowFrame(size);
    // 3.
    mWindow =
        std::make_shared<ui::Window>(frame, ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask,
                                     ui::BackingStoreBuffered, false);
    // The shared pointer owns the window. Without this, closing would release the window while the
    // picker still holds it, and it could not be shown again.
    mWindow->setReleasedWhenClosed(false);
    mWindow->setTitle(text(kWindowCaption, kUserInterface));
    // The starting size is also the smallest one. The right panel has a fixed width, so a narrower
    // window would take the missing room from the preview frame alone.
    mWindow->setMinSize(size);
    mDelegate = std::make_shared<Delegate>(this);
    mWindow->setDelegate(mDelegate);
    mWindow->setLevel(kWindowLevel);
    mWindowCtrl = std::make_shared<ui::WindowController>(mWindow);
    // 4.
    mPreviewFrame = std::make_shared<ZEZ1800_PreviewFrameView>(ui::Rect());
    mWindow->contentView()->addSubview(mPreviewFrame);
    // This has to come before the right panel is made: each of the layouts reads
    // mPreviewFrame->frame() for its position and width, and the view was created with an empty
    // rectangle.
    layoutPreviewFrame();
    // 5.
    if (mScannerInfo && mScannerInfo->isVer1400Later())
        createRightAreaForVer1400();
    else if (mScannerInfo && mScannerInfo->isVer1300Later())
        createRightAreaForVer1300();
    else
        createRightAreaForVer1200();
    // 6.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, progress_window::kProgressStatusPost, nullptr, [this](const ns::Notification& n) {
            // The observer is registered for any sender, so the sender is first tested for being a
            // progress window and others are ignored. The result is stored here for later reading;
            // closeDialog() does not remove this observer.
            if (auto* window = ZEZ1800_ProgressWindowObject::fromSender(n.object))
                mProgressStatus = window->resultProgressWindow();
        });
}

// The delegate is set before the preview frame exists, so a resize may arrive early; the check
// covers that. The frame keeps 10 points of margin at the left, bottom and top. Rounding to whole
// points keeps the edges sharp when the window size is fractional.
void ZEZ1800_UILessScanMode::layoutPreviewFrame() {
    if (!mPreviewFrame || !mWindow) return;
    const ui::Size content = mWindow->contentView()->frame().size;
    mPreviewFrame->setFrame(ui::IntegralRect(ui::Rect(10, 10, content.width - kRightPanelWidth, content.height - 20)));
}

// The box fills the room to the right of the preview frame. With a content width of 850 the
// preview ends at 510, so the box starts at 515, is 850 - 500 - 20 = 330 wide and ends 5 points
// before the window's edge. It shares the preview's lower edge and height.
std::shared_ptr<ui::Box> ZEZ1800_UILessScanMode::rightBox() {
    const ui::Size content = mWindow->contentView()->frame().size;
    const ui::Rect area = mPreviewFrame->frame();
    auto box = std::make_shared<ui::Box>(
        ui::Rect(area.maxX() + 5, area.minY(), content.width - area.size.width - 20, area.size.height));
    box->setBorderType(ui::GrooveBorder);
    box->setTitlePosition(ui::NoTitle);
    // With a flexible left margin and a flexible height the box keeps its width, follows the right
    // edge and grows in height, matching what layoutPreviewFrame() does to its neighbour.
    box->setAutoresizingMask(ui::ViewMinXMargin | ui::ViewHeightSizable);
    mWindow->contentView()->addSubview(box);
    // The inside is measured after the border and the title position are set, because a box
    // derives the size of its content view from them.
    ui::View* inside = box->contentView();
    const ui::Size room = inside->frame().size;
    mRightSubView = std::make_shared<ui::View>(ui::Rect(0, room.height - kSubViewHeight, room.width, kSubViewHeight));
    // The flexible bottom margin holds the upper part at the top of the box as the window grows.
    // The step pictures, the texts and the scan button live in it, while the cancel row is added
    // to the box itself.
    mRightSubView->setAutoresizingMask(ui::ViewMinYMargin);
    inside->addSubview(mRightSubView);
    return box;
}

// The box comes back with an empty frame; each layout measures it and places it. The action
// captures the picker as a plain pointer, which works because the picker owns the control.
std::shared_ptr<NoFocusButtonC1400> ZEZ1800_UILessScanMode::selectAllCheckBox(const std::string& key) {
    auto box = std::make_shared<NoFocusButtonC1400>(ui::Rect());
    box->setButtonType(ui::SwitchButton);
    box->setTitle(text(key, kUserInterface));
    box->setTarget(this);
    box->setAction({"clickSelectAllCheckBox", [this](ui::Responder*) { clickSelectAllCheckBox(); }});
    return box;
}

std::shared_ptr<NoFocusButtonC1400> ZEZ1800_UILessScanMode::pushButton(const ui::Rect& frame, const std::string& title,
                                                                       bool next) {
    auto b = std::make_shared<NoFocusButtonC1400>(frame);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setTitle(title);
    b->setTarget(this);
    // Both buttons share one look and differ only in the action. Next leads to the same
    // clickNextBtn() as the coloured scan button, so the layouts have one path to the scan.
    if (next)
        b->setAction({"clickNextBtn", [this](ui::Responder*) { clickNextBtn(); }});
    else
        b->setAction({"clickBackBtn", [this](ui::Responder*) { clickBackBtn(); }});
    return b;
}

// Needs mRightSubView, so rightBox() must have run. All rectangles except g.view are relative to
// g.view, which lets a layout move the whole group by changing one rectangle. The dot picture is
// used for both steps.
void ZEZ1800_UILessScanMode::createStepGraphics(const StepGraphics& g) {
    mStepImageView = std::make_shared<ui::View>(g.view);
    mLineView = imageView(g.line, picture(g.linePicture));
    mImageView_1 = imageView(g.number1, picture(g.number1Picture));
    mDotView_1 = imageView(g.dot1, picture(g.dotPicture));
    mImageView_2 = imageView(g.number2, picture(g.number2Picture));
    mDotView_2 = imageView(g.dot2, picture(g.dotPicture));
    // The order is the drawing order: the line goes in first so that the numbers and dots lie on
    // top of it.
    for (const auto& v : {mLineView, mImageView_1, mDotView_1, mImageView_2, mDotView_2}) mStepImageView->addSubview(v);
    mRightSubView->addSubview(mStepImageView);
}

// The font is set here, before the caller measures, because bold text is wider and may need
// another line. The heading is returned without a frame.
std::shared_ptr<NoFocusTextFieldC1400> ZEZ1800_UILessScanMode::stepHeading(const char* key,
                                                                           const ui::Color& colour) const {
    auto heading = label(text(key, kUserInterface));
    heading->setFont(ui::Font::boldSystemFontOfSize(12));
    heading->setTextColor(colour);
    return heading;
}

// Once mScanBtn is set, scanButton() returns it instead of the Next button. The enter and exit
// pictures may be the same, as in the 1400 layout, where the button then looks alike with and
// without the mouse over it.
void ZEZ1800_UILessScanMode::createScanButton(const ui::Rect& frame, const ui::Color& enabled,
                                              const ui::Color& disabled, const char* enter, const char* exit,
                                              const char* down) {
    mScanBtn = std::make_shared<ZEZ1800_ColorButton>(frame);
    mScanBtn->setTitle(text(kScanCaption, kUserInterface), enabled, disabled, ui::Font::boldSystemFontOfSize(13));
    mScanBtn->setImage(picture(enter), picture(exit), picture(down), nullptr);
    mScanBtn->setToolTip(text(kScanTip, kToolTips));
    // A double click on the button is to count as one click, so that a quick second press does not
    // start a second request.
    mScanBtn->setIgnoresMultiClick(true);
    mScanBtn->setTarget(this);
    mScanBtn->setAction({"clickNextBtn", [this](ui::Responder*) { clickNextBtn(); }});
    mRightSubView->addSubview(mScanBtn);
}

// The bottom of the box of the newer layouts: the separator and Cancel.
void ZEZ1800_UILessScanMode::createCancelRow() {
    // These controls go straight into the box and not into mRightSubView, so they stay at the
    // bottom when the box grows. The button takes 10 to 42 and the separator 50 to 55, counted
    // from the lower edge.
    ui::View* inside = mRightBox->contentView();
    mSeparator = separator(ui::Rect(5, 50, inside->frame().size.width - 10, 5));
    inside->addSubview(mSeparator);
    mBackBtn = pushButton(ui::Rect(0, 10, 163, 32), text(kCancelButton, kUserInterface), false);
    mBackBtn->setToolTip(text(kCancelTip, kToolTips));
    inside->addSubview(mBackBtn);
}

// Chosen first in createDialog(), before the 1300 test. The texts are stacked from the top by
// measured height, so a longer translation pushes what follows down. The second step has fixed
// positions at the bottom and does not move with them.
void ZEZ1800_UILessScanMode::createRightAreaForVer1400() {
    mRightBox = rightBox();
    // 85 is also the left edge of the texts, so the column runs from there to the right edge of
    // the box's inside.
    const double column = mRightBox->contentView()->frame().size.width - 85;
    createStepGraphics({ui::Rect(20, 45, 64, 220), ui::Rect(13, 30, 4, 160), ui::Rect(0, 180, 32, 32),
                        ui::Rect(32, 180, 32, 32), ui::Rect(0, 10, 32, 32), ui::Rect(32, 10, 32, 32), kStepLine,
                        kStepNumber1, kDotLine, kStepNumber2});
    // Texts, each measured in a column of the panel's width less 85, from the top down.
    const ui::Color gray = ui::Color::colorWithCalibratedWhite(0.27, 1.0);
    mStep1Title = stepHeading(kSelectFrameTitle, gray);
    double h = measuredHeight(*mStep1Title, column);
    // The origin is at the bottom left, so y is the lower edge of the text last placed and falls
    // as the texts go down. A heading 15 high gets y = 280 - 45 = 235; a message 51 high then gets
    // 235 - 71 = 164, and a check box 18 high 164 - 38 = 126.
    double y = kSubViewHeight - (h + 30);
    mStep1Title->setFrame(ui::Rect(85, y, column, h));
    mMsgTxtF = label(text(kMessageText1300, kUserInterface));
    h = measuredHeight(*mMsgTxtF, column);
    y -= 20 + h;
    mMsgTxtF->setFrame(ui::Rect(85, y, column, h));
    mAllSelectCbx = selectAllCheckBox(kSelectAll1300);
    mAllSelectCbx->setToolTip(text(kSelectAllTip, kToolTips));
    h = measuredHeight(*mAllSelectCbx, column);
    y -= 20 + h;
    mAllSelectCbx->setFrame(ui::Rect(85, y, column, h));
    mStep2Title = stepHeading(kScanStepTitle, gray);
    // Fixed at 64 to stay beside the second number, which spans 45 + 10 = 55 to 87. The scan
    // button below runs from 20 to 54, leaving 10 points between them.
    mStep2Title->setFrame(ui::Rect(85, 64, column, measuredHeight(*mStep2Title, column)));
    for (const auto& v : {mStep1Title, mMsgTxtF, mStep2Title}) mRightSubView->addSubview(v);
    mRightSubView->addSubview(mAllSelectCbx);
    // The scan button below the step 2 heading.
    createScanButton(ui::Rect(87, 64 - 44, 201, 34), ui::Color::colorWithCalibratedWhite(0.157, 1.0),
                     ui::Color::colorWithCalibratedWhite(0.521, 1.0), kScanNormal, kScanNormal, kScanPressed);
    createCancelRow();
}

// Reached when the model is not of the 1400 generation. Unlike there, heights are counted in whole
// lines of 17 points rather than taken from the measurement.
void ZEZ1800_UILessScanMode::createRightAreaForVer1300() {
    mRightBox = rightBox();
    const double column = mRightBox->contentView()->frame().size.width - 85;
    createStepGraphics({ui::Rect(20, 45, 70, 220), ui::Rect(17, 30, 15, 160), ui::Rect(0, 170, 45, 50),
                        ui::Rect(45, 191, 18, 6), ui::Rect(0, 0, 45, 50), ui::Rect(45, 21, 18, 6), kVerticalLine,
                        kStep1, kDot3, kStep2});
    // Each text starts one line high and grows downwards by a line for each further line.
    const ui::Color blue = ui::Color::colorWithCalibratedRed(0.192, 0.388, 0.612, 1.0);
    // The top edge stays at top + 20 while further lines extend the frame downwards; the lower
    // edge is returned so the next text can hang from it. A height of 34 gives 34 / 17 - 0.2 =
    // 1.8, so 2 lines, 17 extra points and, from 228, a lower edge of 211. The 0.2 forgives a few
    // points of padding: 20 still counts as one line. An empty text counts as one line too.
    const auto place = [&](ui::Control& c, double top) {
        const double lines = std::max(1.0, std::ceil(measuredHeight(c, column) / kLine - 0.2));
        const double extra = (lines - 1) * kLine;
        c.setFrame(ui::Rect(85, top - extra, column, 20 + extra));
        return top - extra;
    };
    mStep1Title = stepHeading(kSelectFrameTitle, blue);
    const double headingY = place(*mStep1Title, 228);
    mMsgTxtF = label(text(kMessageText1300, kUserInterface));
    // For a heading of one line the message starts at 198 and ends at 218, 10 points below the
    // heading. With two heading lines it moves down by 17, because headingY already contains the
    // extra line.
    const double msgY = place(*mMsgTxtF, headingY - 30);
    mAllSelectCbx = selectAllCheckBox(kSelectAll1300);
    mAllSelectCbx->setToolTip(text(kSelectAllTip, kToolTips));
    // The lower edge at msgY - 40 and the height of 30 leave 10 points below the message, however
    // many lines that took.
    mAllSelectCbx->setFrame(ui::Rect(85, msgY - 40, column, 30));
    mStep2Title = stepHeading(kScanStepTitle, blue);
    // Fixed like the pictures beside it. The scan button ends at 20 + 28 = 48, 10 points below
    // this heading.
    mStep2Title->setFrame(ui::Rect(85, 58, column, 20));
    for (const auto& v : {mStep1Title, mMsgTxtF, mStep2Title}) mRightSubView->addSubview(v);
    mRightSubView->addSubview(mAllSelectCbx);
    createScanButton(ui::Rect(85, 20, 196, 28), ui::Color::whiteColor(), ui::Color::whiteColor(), kScanIn, kScanOut,
                     kScanDown);
    createCancelRow();
}

// The fallback for older models, and also for a picker without scanner information. It creates
// neither the box nor mRightSubView, so the helpers that draw into them must not be used here.
void ZEZ1800_UILessScanMode::createRightAreaForVer1200() {
    const ui::Size content = mWindow->contentView()->frame().size;
    const ui::Rect area = mPreviewFrame->frame();
    // For a content width of 850 and a preview of 500 this is 325. The view starts at 520, 10
    // points after the preview, and ends at 845.
    const double panelWidth = content.width - area.size.width - 25;
    mRightView =
        std::make_shared<ZEZ1800_UIOffColorView>(ui::Rect(area.maxX() + 10, area.maxY() - 250, panelWidth, 230));
    // Flexible margins at the left and the bottom keep the view's size and hold it at the upper
    // right corner while the window is resized.
    mRightView->setAutoresizingMask(ui::ViewMinXMargin | ui::ViewMinYMargin);
    mWindow->contentView()->addSubview(mRightView);
    mMsgTxtF = label(text(kMessageText, kUserInterface));
    mMsgTxtF->setFrame(ui::Rect(20, 120, panelWidth - 20, 60));
    mRightView->addSubview(mMsgTxtF);
    mAllSelectCbx = selectAllCheckBox(kSelectAll);
    mAllSelectCbx->setFrame(ui::Rect(20, 95, panelWidth - 40, 30));
    mRightView->addSubview(mAllSelectCbx);
    mSeparator = separator(ui::Rect(20, 80, panelWidth - 40, 5));
    mRightView->addSubview(mSeparator);
    // Placed from the right: with a width of 325 it covers 185 to 305, which leaves the same 20
    // points at the edge that Back has on the left.
    mNextBtn = pushButton(ui::Rect(panelWidth - 140, 15, 120, 30), text(kNextButton, kUserInterface), true);
    mRightView->addSubview(mNextBtn);
    mBackBtn = pushButton(ui::Rect(20, 15, 120, 30), text(kBackButton, kUserInterface), false);
    mRightView->addSubview(mBackBtn);
}

// ---- showing and closing

void ZEZ1800_UILessScanMode::showDialog() {
    // Calling this for a visible window does nothing, so the size is not changed and the window
    // does not jump to the front again.
    if (!mWindow || mWindow->isVisible()) return;
    // One point more in each direction runs the resize layout.
    ui::Rect frame = mWindow->frame();
    // The size must really change for the delegate to hear of a resize. That call lays out the
    // preview frame and then the tiles, which may have been created while the window was hidden.
    frame.size.width += 1;
    frame.size.height += 1;
    mWindow->setFrame(frame, false);
    // Only the 1200 layout has this button; there the Return key now triggers it. The coloured
    // scan button of the newer layouts is not made the default.
    if (mNextBtn) mWindow->setDefaultButtonCell(mNextBtn->buttonCell());
    auto& center = ns::NotificationCenter::defaultCenter();
    // The flag keeps the two observers from being added twice. closeDialog() removes them and
    // clears it, so the next showing registers them again.
    if (!mObservingApplication) {
        center.addObserver(this, ui::kApplicationDidBecomeActiveNotification, nullptr,
                           [this](const ns::Notification&) { applicationDidBecomeActive(); });
        center.addObserver(this, ui::kApplicationWillResignActiveNotification, nullptr,
                           [this](const ns::Notification&) { applicationWillResignActive(); });
        mObservingApplication = true;
    }
    // If another application is in front, the window starts at the normal level so that it does
    // not float above that application. applicationDidBecomeActive() raises it later. The level is
    // set before showing, so the window never appears at the wrong one.
    if (!ui::App().isActive()) mWindow->setLevel(ui::NormalWindowLevel);
    mWindowCtrl->showWindow(this);
}

void ZEZ1800_UILessScanMode::closeDialog() {
    // Closing twice, or before the window was shown, has no effect. The window object is kept, so
    // showDialog() can bring it back.
    if (!mWindow || !mWindow->isVisible()) return;
    auto& center = ns::NotificationCenter::defaultCenter();
    // Only the two activity observers go. Those for the progress window and for the tiles stay
    // registered while the window is closed.
    center.removeObserver(this, ui::kApplicationDidBecomeActiveNotification, nullptr);
    center.removeObserver(this, ui::kApplicationWillResignActiveNotification, nullptr);
    mObservingApplication = false;
    mWindowCtrl->close();
}

void ZEZ1800_UILessScanMode::applicationDidBecomeActive() {
    // Without this check orderFront() would bring a closed window back to the screen.
    if (!mWindow || !mWindow->isVisible()) return;
    mWindow->setLevel(kWindowLevel);
    mWindow->orderFront();
}

void ZEZ1800_UILessScanMode::applicationWillResignActive() {
    if (!mWindow || !mWindow->isVisible()) return;
    // At its raised level the window would cover the application the user has just switched to. At
    // the normal level that application's windows can come in front of it.
    mWindow->setLevel(ui::NormalWindowLevel);
    mWindow->orderFront();
}

// ---- resizing

void ZEZ1800_UILessScanMode::windowDidResize() {
    // The order matters: the tiles are placed by the preview frame's size, so that has to be up to
    // date before they are laid out.
    layoutPreviewFrame();
    resizeThumbnailFrame();
    if (mPreviewFrame) mPreviewFrame->setNeedsDisplay(true);
}

// mDisabledView is the cover laid over the window while it is blocked. Answering with the current
// size holds the window still, so the cover needs no new layout. Otherwise the proposal is
// accepted unchanged.
ui::Size ZEZ1800_UILessScanMode::windowWillResize(const ui::Size& proposed) const {
    if (mDisabledView && mWindow) return mWindow->frame().size;
    return proposed;
}

// ---- thumbnails

void ZEZ1800_UILessScanMode::createThumbnail(ZEZ1800_PreviewInfo* model, const cf::Array& frames, std::int32_t filmSize,
                                             std::int32_t filmType) {
    // 1. and 2.
    mTemplateCrop->setPaperSize(filmPaperSize(filmSize));
    // The input source, like the paper size in the template above, is set before the tiles are
    // made. The paper size has to come first because each crop copies it from the template and the
    // turn decision reads it from that copy.
    mInputSource = filmInputSource(filmType);
    // 3. to 5.
    if (frames && model) {
        const SSizeDouble film{mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height};
        // The frames are given in preview pixels and come back scaled to the film area. A frame 36
        // wide in a preview of 400 over a film area of 800 becomes 36 * 800 / 400 = 72.
        const std::vector<SRectDouble> rects =
            frameRects(frames, model->getPreviewWidth(), model->getPreviewHeight(), film);
        // The count is stored before the loop because each new tile is placed at once, and its
        // rectangle depends on how many tiles there will be. A count that grew with the loop would
        // place the first ones as if they were alone.
        mThumbnailCount = static_cast<std::int32_t>(rects.size());
        for (std::int32_t i = 0; i < mThumbnailCount; ++i) createThumbnailInfo(i, rects[i], true);
    }
    // 6.
    if (mAllSelectCbx) mAllSelectCbx->setState(mThumbnailCount == 1 ? 1 : 0);
}

// Adds one tile and one crop, at the same position in both lists. Beyond kMaxThumbnails, or
// without a preview frame to hold the views, nothing is added.
void ZEZ1800_UILessScanMode::createThumbnailInfo(std::int32_t i, const SRectDouble& rect, bool hidden) {
    if (!mPreviewFrame || static_cast<int>(mThumbnailList.size()) >= kMaxThumbnails) return;
    // 1.
    auto thumbnail = ZEZ1800_ThumbnailInfo::initWithNo(i);
    auto frameView = ZEZ1800_ThumbnailFrameView::initWithNo(i);
    auto imageView = ZEZ1800_ThumbnailPreviewView::initWithNo(i);
    // 2.
    auto box = std::make_shared<NoFocusButtonC1400>(ui::IntegralRect(kThumbnailCheckBox));
    box->setButtonType(ui::SwitchButton);
    // The index counts from 0, the number shown to the user from 1.
    box->setTitle(std::to_string(i + 1));
    frameView->addSubview(imageView);
    frameView->addSubview(box);
    mPreviewFrame->addSubview(frameView);
    thumbnail->setFrameView(frameView);
    thumbnail->setPreviewView(imageView);
    thumbnail->setCheckBox(box);
    // One handler serves the boxes of all tiles, so the sender is passed on to tell which of them
    // was clicked.
    box->setTarget(this);
    box->setAction({"clickThumbnailCheckBox:", [this](ui::Responder* sender) { clickThumbnailCheckBox(sender); }});
    // 3.
    thumbnail->setHidden(hidden);
    auto& center = ns::NotificationCenter::defaultCenter();
    // Each observer is tied to one view as its sender, so a notification from another view does
    // not reach it. The address stays valid as the thumbnail in mThumbnailList keeps the view
    // alive.
    center.addObserver(this, uim::kMouseEventOnThumbnailFramePost, frameView.get(),
                       [this](const ns::Notification& n) { clickFrameView(n); });
    center.addObserver(this, uim::kMouseEventOnThumbnailPreviewPost, imageView.get(),
                       [this](const ns::Notification& n) { mouseEventOnThumbnail(n); });
    // 4.
    auto crop = std::make_shared<ZEZ1800_CropInfo>();
    // Each crop gets its own copy so that it can be turned and magnified without changing the
    // template or the other frames.
    copyCrop(*mTemplateCrop, *crop);
    // The preview size is that of the whole film area, while the input size is the frame's own.
    // The frame's position is not stored as the input origin, which is 0; it goes into the preview
    // start point further down.
    crop->setPreviewSize_Pixel96({mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height});
    crop->setInputX_Pixel96(0);
    crop->setInputY_Pixel96(0);
    crop->setInputWidth_Pixel96(rect.width);
    crop->setInputHeight_Pixel96(rect.height);
    // 5.
    const Magnification m = magnificationFor(mTemplateCrop->getInputWidth_Pixel96(), rect.width, rect.height);
    // The magnification is worked out before any turn, from the shorter side: a wanted width of 96
    // and a frame of 72 x 48 give 96 / 48, stored as 200 percent.
    crop->setOutputWidth_Pixel96(m.output.width);
    crop->setOutputHeight_Pixel96(m.output.height);
    crop->setMagnification(m.magnification);
    // 6.
    thumbnail->setCropInfo(crop);
    // The crop has to be attached before these two calls. The visible size is later read back from
    // the crop, and for a frame that is not turned this is the only place here that supplies it.
    thumbnail->setVisiblePreviewSize_Pixel96({rect.width, rect.height});
    thumbnail->setPreviewStartPoint_Pixel96({rect.x, rect.y});
    // 7.
    mThumbnailList.push_back(thumbnail);
    mCropList.push_back(crop);
    // The tile must already be in the list, since the layout looks it up by position. The index
    // comes from the list's size and not from i.
    resizeThumbnailFrame(static_cast<std::int32_t>(mThumbnailList.size()) - 1);
    // 8.
    TurnModel model;
    // Without scanner information the turn is decided with the default model values.
    if (mScannerInfo) model = {mScannerInfo->isMFP(), mScannerInfo->mountRotation90()};
    if (needRotation90(crop->getPaperSize(), rect.width, rect.height, thumbnail->getRotation(), model)) {
        // The tile and its crop must turn together. A crop of 72 x 48 becomes 48 x 72 by one
        // quarter turn to the left; the new visible size is then copied back to the tile, which
        // would otherwise keep the sides of the unturned frame.
        thumbnail->setRotation(1);
        applyCropTurn(leftRotated(cropTurnOf(*crop), 1), *crop);
        thumbnail->setVisiblePreviewSize_Pixel96(crop->getVisiblePreviewSize_Pixel96());
    }
    // 9.
    thumbnail->setSelected(false);
    thumbnail->setFocus(false);
    // The first frame starts checked so that Scan has something to send straight away. The tile's
    // flag and the button's state are separate values and have to be set alike.
    thumbnail->setChecked(i == 0);
    box->setState(i == 0 ? 1 : 0);
    mPreviewFrame->setNeedsDisplay(true);
}

void ZEZ1800_UILessScanMode::setThumbnailImage(ZEZ1800_PreviewInfo* model) {
    if (!model) return;
    // The count and the list are both checked because they are filled in different places:
    // createThumbnailInfo() may return without adding a tile, which leaves the list shorter than
    // the count.
    for (std::int32_t i = 0; i < mThumbnailCount && static_cast<std::size_t>(i) < mThumbnailList.size(); ++i) {
        const auto& t = mThumbnailList[i];
        if (!t || !t->getPreviewView()) continue;
        SRectDouble rect{};
        std::shared_ptr<ui::Image> image = model->getThumbnailImageDataAtIndex(i, &rect);
        // The old image is removed first, so a tile for which the model has no image ends up empty
        // instead of showing the previous one.
        t->getPreviewView()->removeImage();
        if (image) t->getPreviewView()->setImage(image);
        // The layout made at creation had no image and came before any turn. It is repeated here,
        // before the tile is shown, so that the tile does not appear with the wrong proportions.
        resizeThumbnailFrame(i);
        t->setHidden(false);
        if (mPreviewFrame) mPreviewFrame->setNeedsDisplay(true);
    }
}

// Safe to call with any index: one out of range, or a tile without its views, is skipped. The
// result depends on the preview frame's size, the zoom, the image and the rotation, so this must
// run again after a change to one of them.
void ZEZ1800_UILessScanMode::resizeThumbnailFrame(std::int32_t i) {
    if (!mPreviewFrame || i < 0 || static_cast<std::size_t>(i) >= mThumbnailList.size()) return;
    const auto& t = mThumbnailList[i];
    if (!t || !t->getFrameView() || !t->getPreviewView() || !t->getCheckBox()) return;
    // 1.
    const ui::Size area = mPreviewFrame->frame().size;
    // A zoomed tile is treated as the only one and gets the place of index 0 of 1. This works
    // because the other tiles are hidden during the zoom; otherwise they would overlap it.
    const ui::Rect r = t->isZoom() ? makeThumbnailRect(0, 1, area, generation1500())
                                   : makeThumbnailRect(i, mThumbnailCount, area, generation1500());
    t->getFrameView()->setFrame(r);
    // 2. to 5.
    const auto& image = t->getPreviewView()->getImage();
    // Left empty until an image has arrived. This is passed on as "no image" and not as a size of
    // 0 x 0, so that layoutTile can tell the two apart.
    std::optional<ui::Size> imageSize;
    if (image) imageSize = image->size();
    const std::int32_t rotation = t->getRotation();
    // The check box's current frame goes in and the new one is written back, so the result of one
    // layout is the starting point of the next.
    const TileLayout l = layoutTile(r.size, t->getCheckBox()->frame(), imageSize, rotation);
    t->getCheckBox()->setFrame(l.checkBox);
    // The frame is set before the transform, which is built from the same image size. The rotation
    // counts quarter turns, so 1 becomes 90 degrees.
    t->getPreviewView()->setFrame(l.image);
    // 6.
    t->getPreviewView()->setTransform(
        std::make_shared<ui::AffineTransform>(makeTransform(rotation * 90.0, false, l.image.size)), rotation);
}

void ZEZ1800_UILessScanMode::resizeThumbnailFrame() {
    // Hidden tiles are laid out too, so they are in the right place when a zoom ends after the
    // window was resized.
    for (std::size_t i = 0; i < mThumbnailList.size(); ++i) resizeThumbnailFrame(static_cast<std::int32_t>(i));
}
