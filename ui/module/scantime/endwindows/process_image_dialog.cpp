/*
 * Shows how far a run of image corrections has come, as a percentage text and a bar, driven by
 * direct calls or by three notifications. setDivideCount fixes the step rules; a percentage post
 * then works out the next value and hands it to setProcessImagePercentage, which limits, stores
 * and draws it. The panel is built on the first show, and until then only the stored value moves.
 * Closing leaves the panel object and its controls in place.
 */
#include "ui/module/scantime/endwindows/process_image_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/endwindows/end_window_names.h"
#include "ui/module/scantime/messages/mes_format.h"

using namespace endwin;

namespace endwin {

namespace {
constexpr std::int32_t kFullCount = 100;
}

// Whole-number division can leave step x n short of 100, and the maximum records where the steps
// really end: 7 items give step 14 and maximum 98, so the seventh post arrives at 98 and is shown
// as 100. A count of 0 or less becomes 1 first, which also rules out a division by zero.
ProcessSteps ProcessSteps::of(std::int32_t n) {
    ProcessSteps s;
    s.count = std::max<std::int32_t>(n, 1);
    if (s.count <= kFullCount) {
        s.step = static_cast<std::int16_t>(kFullCount / s.count);
        s.maximum = static_cast<std::int16_t>(s.step * s.count);
    } else {
        // A whole-number step would be 0 here and adding it would never move the bar, so afterPost
        // works from the number of the post instead.
        s.step = 0;
        s.maximum = kFullCount;
    }
    return s;
}

std::int16_t ProcessSteps::afterPost(std::int32_t i) const {
    if (count <= kFullCount) return static_cast<std::int16_t>(std::min<std::int64_t>(std::int64_t{step} * i, 30000));
    // The product is taken in 64 bits because i x 100 leaves 32 bits once i passes about 21
    // million. With 250 items post 3 gives 300 / 250 = 1 and post 250 gives 100; later posts are
    // held at 100.
    const std::int64_t v = std::int64_t{i} * kFullCount / count;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, 0, kFullCount));
}

}  // namespace endwin

ZEZ1800_ProcessImageDialog::ZEZ1800_ProcessImageDialog() {
    // The handlers capture a bare this, so the destructor must take them out of the centre before
    // the object goes.
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kShowProcessImageDialogPost, nullptr,
                       [this](const ns::Notification& n) { showProcessImageDialogNC(n); });
    center.addObserver(this, kSetProcessImagePercentagePost, nullptr,
                       [this](const ns::Notification& n) { setProcessImagePercentageNC(n); });
    center.addObserver(this, kCloseProcessImageDialogPost, nullptr,
                       [this](const ns::Notification& n) { closeProcessImageDialogNC(n); });
}

ZEZ1800_ProcessImageDialog::~ZEZ1800_ProcessImageDialog() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (mWindow) mWindow->setDelegate(nullptr);
}

void ZEZ1800_ProcessImageDialog::setDivideCount(std::int32_t n) {
    mSteps = ProcessSteps::of(n);
    mIncrementPercentage = mSteps.step;
    mMaxPercentage = mSteps.maximum;
    mPosts = 0;
}

void ZEZ1800_ProcessImageDialog::setParentWindow(const ui::Window* window) {
    if (window) mParentRect = window->frame();
}

// Called from the first show and not from the constructor: shared_from_this works only once a
// shared_ptr owns the dialog.
void ZEZ1800_ProcessImageDialog::build() {
    mWindow = std::make_shared<ZEZ1800_ProcessImagePanel>(ui::Rect(0, 0, 300, 100), ui::TitledWindowMask,
                                                          ui::BackingStoreBuffered, true);
    mWindow->setDelegate(std::static_pointer_cast<ui::WindowDelegate>(shared_from_this()));
    mWindow->setWorksWhenModal(true);
    mWindow->setLevel(kProcessImageLevel);
    // mWindow still holds the panel after a close, so closing must not release it.
    mWindow->setReleasedWhenClosed(false);
    mWindow->setTitle(Texts(this)(kProcessingCaption));
    mController = std::make_shared<ui::WindowController>(mWindow);
    ui::View* content = mWindow->contentView();
    mTextField = label<NoFocusTextFieldC1400>(ui::Rect(10, 50, 280, 25), "");
    mTextField->setAlignment(ui::CenterTextAlignment);
    content->addSubview(mTextField);
    mIndicator = std::make_shared<NoFocusProgressIndC1400>(ui::Rect(15, 30, 270, 15));
    mIndicator->setStyle(ui::ProgressIndicatorBarStyle);
    mIndicator->setIndeterminate(false);
    mIndicator->setUsesThreadedAnimation(true);
    mIndicator->setMinValue(0);
    mIndicator->setMaxValue(100);
    mIndicator->setDoubleValue(0);
    content->addSubview(mIndicator);

    ui::Rect frame = mWindow->frame();
    // A rectangle of zeros means that no parent was given; one non-zero member is enough to make
    // it count.
    const ui::Rect around = mParentRect.size.width > 0 || mParentRect.size.height > 0 || mParentRect.origin.x != 0 ||
                                    mParentRect.origin.y != 0
                                ? mParentRect
                                : CUIM_DisplayManagerC1400().getVisibleDisplayFrame();
    // Rounding down keeps the panel on whole points: a width difference of 341 moves it by 170,
    // not 170.5.
    frame.origin.x = around.origin.x + std::floor((around.size.width - frame.size.width) / 2);
    frame.origin.y = around.origin.y + std::floor((around.size.height - frame.size.height) / 2);
    mWindow->setFrame(onScreen(frame, mWindow->minSize()), false);
}

void ZEZ1800_ProcessImageDialog::showProcessImageDialogMT() {
    if (!mWindow) build();
    // Fills in the text and the bar before the panel comes up, so it appears with the value stored
    // so far.
    setProcessImagePercentageMT();
    mController->showWindow(nullptr);
    mWindow->makeKeyAndOrderFront();
}

void ZEZ1800_ProcessImageDialog::setProcessImagePercentageMT() {
    // Without a panel the caller has already stored the value, and the first show draws it.
    if (!mWindow) return;
    mTextField->setStringValue(mes::format(kPercentFormat, {std::int32_t{mPercentage}, std::string(kPercentSign)}));
    mIndicator->setDoubleValue(mPercentage);
    // The correction holds the main thread until it is done: draw now, not at the end of the pass.
    mWindow->display();
}

void ZEZ1800_ProcessImageDialog::closeProcessImageDialogMT() {
    if (!mWindow) return;
    mWindow->setStopEvent(true);
    mController->close();
}

void ZEZ1800_ProcessImageDialog::showProcessImageDialog() { showProcessImageDialogMT(); }

void ZEZ1800_ProcessImageDialog::setProcessImagePercentage(std::int16_t p) {
    // Reaching the maximum counts as finished: with 3 items the posts bring 33, 66 and 99, and 99
    // is not below the maximum 99, so 100 is stored. Negative values become 0.
    mPercentage = p < mMaxPercentage && p <= 100 ? std::max<std::int16_t>(p, 0) : std::int16_t{100};
    setProcessImagePercentageMT();
}

void ZEZ1800_ProcessImageDialog::closeProcessImageDialog() { closeProcessImageDialogMT(); }

void ZEZ1800_ProcessImageDialog::showProcessImageDialogNC(const ns::Notification&) { showProcessImageDialog(); }

void ZEZ1800_ProcessImageDialog::closeProcessImageDialogNC(const ns::Notification&) { closeProcessImageDialog(); }

void ZEZ1800_ProcessImageDialog::setProcessImagePercentageNC(const ns::Notification& n) {
    std::int16_t v = mPercentage;
    // The first post of a run shows a moment of progress before the first step.
    if (v == 0) {
        setProcessImagePercentage(1);
        // Back to 0, so that the flash does not count as progress and the first step of 4 items
        // ends at 25, not 26.
        mPercentage = 0;
    }
    if (n.userInfo) {
        const cf::Value given = n.userInfo.get(kPercentage);
        // Clamped before it is narrowed, since 70000 would not fit 16 bits. A value that is not a
        // number leaves v at the current percentage, which is then drawn again.
        if (given.isNumber()) v = static_cast<std::int16_t>(std::clamp<std::int64_t>(given.intValue(), 0, 100));
    } else {
        // Only posts without userInfo are counted, so a post that brings its own value does not
        // shift the even spread used above 100 items.
        ++mPosts;
        v = mSteps.count > 100 ? mSteps.afterPost(mPosts)
                               : static_cast<std::int16_t>(std::min(mPercentage + mIncrementPercentage, 30000));
    }
    setProcessImagePercentage(v);
}
