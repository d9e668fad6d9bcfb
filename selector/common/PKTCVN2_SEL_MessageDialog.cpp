#include "selector/common/PKTCVN2_SEL_MessageDialog.h"

#include <cmath>
#include <mutex>

#include "platform/launch/launch.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"

namespace {

struct AppBundle {
    bool chosen = false;
    std::shared_ptr<cf::Bundle> bundle;
};
AppBundle& appBundle() {
    static AppBundle b;
    return b;
}

// The field's starting width and the room around it.
constexpr double kFieldX = 100, kFieldY = 60, kFieldWidth = 300, kFieldHeight = 340;
constexpr double kSideRoom = 120;
constexpr double kMinFieldHeight = 68, kMinWindowHeight = 145;

}  // namespace

std::shared_ptr<cf::Bundle> selectorAppBundle() {
    AppBundle& b = appBundle();
    if (!b.chosen) {
        b.chosen = true;
        const std::string path = launch::mainBundlePath();
        if (!path.empty()) b.bundle = cf::Bundle::open(path);
    }
    return b.bundle;
}

void setSelectorAppBundle(std::shared_ptr<cf::Bundle> bundle) {
    appBundle().chosen = true;
    appBundle().bundle = std::move(bundle);
}

std::string selectorLocalizedString(std::string_view key, std::string_view table) {
    if (const auto bundle = selectorAppBundle()) return bundle->localizedString(key, table);
    return std::string(key);
}

ui::Rect PKTCVN2_displayManager::getDisplayFrame() {
    const ui::Screen* screen = ui::Screen::mainScreen();
    return screen ? screen->frame() : ui::Rect();
}

ui::Rect PKTCVN2_displayManager::getVisibleDisplayFrame() {
    const ui::Screen* screen = ui::Screen::mainScreen();
    return screen ? screen->visibleFrame() : ui::Rect();
}

PKTCVN2_SEL_MessageDialog::PKTCVN2_SEL_MessageDialog()
    : ui::Window(ui::Rect(0, 0, 100, 100), ui::TitledWindowMask, ui::BackingStoreBuffered, false) {
    setReleasedWhenClosed(false);
}

std::shared_ptr<PKTCVN2_SEL_MessageDialog> PKTCVN2_SEL_MessageDialog::make(const std::string& message,
                                                                           std::int32_t cancel) {
    auto dialog = std::make_shared<PKTCVN2_SEL_MessageDialog>();
    dialog->initWithMessage(message, cancel);
    return dialog;
}

void PKTCVN2_SEL_MessageDialog::initWithMessage(const std::string& message, std::int32_t cancel) {
    messageStr = message;
    cancelBut = cancel;

    // Without a main screen W is negative; the field then keeps its starting width.
    const double maxWidth = 0.9 * PKTCVN2_displayManager::getVisibleDisplayFrame().width() - kSideRoom;

    mMsgTextF = std::make_shared<ui::TextField>(ui::Rect(kFieldX, kFieldY, kFieldWidth, kFieldHeight));
    mMsgTextF->setDrawsBackground(false);
    mMsgTextF->setBezeled(false);
    mMsgTextF->setBordered(false);
    mMsgTextF->setSelectable(false);
    mMsgTextF->setEditable(false);
    mMsgTextF->setFont(ui::Font::messageFontOfSize(0));
    mMsgTextF->setStringValue(messageStr);

    const double lineWidth = ui::TextMetrics::shared().width(messageStr, mMsgTextF->font());
    double fieldWidth = kFieldWidth;
    if (maxWidth > 0 && lineWidth >= maxWidth) {
        const double lines = std::floor(lineWidth / maxWidth + 1);
        fieldWidth = lineWidth / lines;
    } else if (maxWidth > 0 && lineWidth > kFieldWidth) {
        fieldWidth = lineWidth;
    }
    const double windowWidth = fieldWidth + kSideRoom;

    const double needed = mMsgTextF->cell()->cellSizeForBounds(ui::Rect(0, 0, fieldWidth, 100000)).height;
    double fieldHeight = needed, windowHeight = needed - kMinFieldHeight + kMinWindowHeight;
    if (needed < kMinFieldHeight) {
        fieldHeight = kMinFieldHeight;
        windowHeight = kMinWindowHeight;
    }
    mMsgTextF->setFrame(ui::Rect(kFieldX, kFieldY, fieldWidth, fieldHeight));

    const double fieldTop = kFieldY + fieldHeight;
    mImageView1 = std::make_shared<ui::ImageView>(ui::Rect(10, fieldTop - 64, 64, 64));
    mImageView1->setImageScaling(ui::ImageScaleProportionallyUpOrDown);
    mImageView1->setImage(ui::iconForFileType("caut"));
    mImageView2 = std::make_shared<ui::ImageView>(ui::Rect(42, fieldTop - 64, 32, 32));
    mImageView2->setImageScaling(ui::ImageScaleProportionallyUpOrDown);
    const auto bundle = selectorAppBundle();
    mImageView2->setImage(bundle ? ui::iconForFile(bundle->path()) : ui::genericApplicationIcon());

    auto makeButton = [](double x, const std::string& title, ui::Action action) {
        auto b = std::make_shared<ui::Button>(ui::Rect(x, 12, 100, 32));
        b->setBezelStyle(ui::RoundedBezelStyle);
        b->setButtonType(ui::MomentaryPushInButton);
        b->setTitle(title);
        b->setAction(std::move(action));
        return b;
    };
    mOkBtn = makeButton(windowWidth - 115, selectorLocalizedString("UI_OK_MAC"),
                        ui::Action{"clickOkBtn:", [this](ui::Responder*) { clickOkBtn(); }});
    mOkBtn->setKeyEquivalent("\r");
    mCancelBtn = makeButton(windowWidth - 220, selectorLocalizedString("UI_CANCEL_MAC"),
                            ui::Action{"clickCancelBtn:", [this](ui::Responder*) { clickCancelBtn(); }});

    setContentSize(ui::Size{windowWidth, windowHeight});
    contentView()->addSubview(mMsgTextF);
    contentView()->addSubview(mImageView1);
    contentView()->addSubview(mImageView2);
    contentView()->addSubview(mOkBtn);
    if (cancelBut == 1) contentView()->addSubview(mCancelBtn);
}

void PKTCVN2_SEL_MessageDialog::clickOkBtn() {
    mOkBtn->setTarget(nullptr);
    mOkBtn->setAction({});
    ui::App().stopModalWithCode(ui::kOKButton);
}

void PKTCVN2_SEL_MessageDialog::clickCancelBtn() {
    mCancelBtn->setTarget(nullptr);
    mCancelBtn->setAction({});
    ui::App().stopModalWithCode(ui::kCancelButton);
}

std::int64_t PKTCVN2_SEL_ShowMessage::ShowMessage(std::int32_t cancel, const std::string& key) {
    auto dialog = PKTCVN2_SEL_MessageDialog::make(selectorLocalizedString(key), cancel);
    dialog->center();
    const int code = ui::App().runModalForWindow(dialog.get());
    dialog->close();
    if (cancel != 1) return 1;
    return code == ui::kOKButton ? 1 : 0;
}
