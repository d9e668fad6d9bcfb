/*
 * Builds button widgets that each own a control, most with a caption label beside it, and that
 * leave placing to their creator. In the push button and the colour/gray button, a click runs the
 * control's action, which calls a member that posts the stored name with the inner control as
 * object. The other two set no action here. The actions capture a raw pointer to the widget while
 * the controls are shared with the view tree, so each destructor detaches its control first.
 */
#include "ui/module/views/widgets/button_widgets.h"

#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

// ---- ZEZ1800_UI_PushButton ----

ZEZ1800_UI_PushButton::ZEZ1800_UI_PushButton(Init variant)
    : mPushBT(std::make_shared<NoFocusButtonC1400>(rect(10, 10, 30, 25))),
      mTitleTxt(plainLabel(variant == Init::init ? std::optional(ui::Font::systemFontOfSize(13)) : std::nullopt)) {
    mPushBT->setBezelStyle(ui::RoundedBezelStyle);
    mPushBT->setButtonType(ui::MomentaryPushInButton);
    // A quick double click runs the action once, so it makes one post and not two.
    mPushBT->setIgnoresMultiClick(true);
    mPushBT->setTarget(this);
    // The action is wired before a name is known. The name is read when the click comes, so a
    // creator can set or change it at any time after construction.
    mPushBT->setAction({"pushBTAction", [this](ui::Responder*) { pushBTAction(); }});
}

// The view tree may still hold the button after this object is gone, so the button is released
// while the widget is still whole.
ZEZ1800_UI_PushButton::~ZEZ1800_UI_PushButton() { release(*mPushBT); }

void ZEZ1800_UI_PushButton::setPushBTRect(double x, double y, double width, double height) {
    mPushBT->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_PushButton::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

// Caption and button are hidden together, whereas setEnabled reaches the button alone.
void ZEZ1800_UI_PushButton::setHidden(bool hidden) {
    mPushBT->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

// The object is the inner button, so an observer compares it with getPushBT() and not with the
// widget.
void ZEZ1800_UI_PushButton::pushBTAction() { post(mActionPostName, mPushBT.get()); }

// ---- ZEZ1800_UI_ColorPushButton ----

ZEZ1800_UI_ColorPushButton::ZEZ1800_UI_ColorPushButton()
    : mPushBT(std::make_shared<ZEZ1800_ColorButton>(rect(10, 10, 30, 25))), mTitleTxt(plainLabel()) {
    // Neither target nor action is set here; until a subclass sets them, a click posts nothing.
    mPushBT->setIgnoresMultiClick(true);
}

ZEZ1800_UI_ColorPushButton::~ZEZ1800_UI_ColorPushButton() {
    // Clears what a subclass may have set. An action that captured the widget would otherwise stay
    // in a button that outlives it.
    mPushBT->setTarget(nullptr);
    mPushBT->setAction({});
}

void ZEZ1800_UI_ColorPushButton::setColorPushBTRect(double x, double y, double width, double height) {
    mPushBT->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_ColorPushButton::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_ColorPushButton::setColorPushBTTitle(const std::string& title, std::optional<ui::Color> enabledColor,
                                                     std::optional<ui::Color> disabledColor,
                                                     std::optional<ui::Font> font) {
    mPushBT->setTitle(title, enabledColor, disabledColor, font);
}

void ZEZ1800_UI_ColorPushButton::setImage(const std::string& enter, const std::string& exit, const std::string& down,
                                          const std::string& disabled) {
    // The names are turned into pictures here, in the order enter, exit, down, disabled. The
    // redraw request makes a new set show at once on a button already on screen.
    mPushBT->setImage(picture(enter), picture(exit), picture(down), picture(disabled));
    mPushBT->setNeedsDisplay(true);
}

void ZEZ1800_UI_ColorPushButton::setHidden(bool hidden) {
    mPushBT->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

// ---- ZEZ1800_UI_IconBezelButton ----

ZEZ1800_UI_IconBezelButton::ZEZ1800_UI_IconBezelButton()
    : mIconBT(std::make_shared<ZEZ1800_IconBezelButton>(rect(10, 10, 30, 25))), mTitleTxt(plainLabel()) {}

// Released although this class sets no action, because a subclass may have set one that leads back
// to the widget.
ZEZ1800_UI_IconBezelButton::~ZEZ1800_UI_IconBezelButton() { release(*mIconBT); }

void ZEZ1800_UI_IconBezelButton::setIconBTRect(double x, double y, double width, double height) {
    mIconBT->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_IconBezelButton::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_IconBezelButton::setIconBTImage(const std::string& enter, const std::string& exit,
                                                const std::string& disabled) {
    // The names are passed on as names, with the bundle to look in, where the colour button's
    // setImage looks the pictures up itself.
    mIconBT->setImage(enter, exit, disabled, frameworkIdentifier());
}

void ZEZ1800_UI_IconBezelButton::setHidden(bool hidden) {
    mIconBT->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

// ---- ZEZ1800_UI_IconBezelCGButton ----

ZEZ1800_UI_IconBezelCGButton::ZEZ1800_UI_IconBezelCGButton()
    : mIconCGBT(std::make_shared<ZEZ1800_IconBezelCGButton>(rect(10, 10, 30, 25))) {
    // Wired as in the push button, but without the multi-click setting.
    mIconCGBT->setTarget(this);
    mIconCGBT->setAction({"IconBezelCGBTAction", [this](ui::Responder*) { IconBezelCGBTAction(); }});
}

ZEZ1800_UI_IconBezelCGButton::~ZEZ1800_UI_IconBezelCGButton() { release(*mIconCGBT); }

void ZEZ1800_UI_IconBezelCGButton::setIconCGBTRect(double x, double y, double width, double height) {
    mIconCGBT->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_IconBezelCGButton::setIconCGBTColorImage(const std::string& enter, const std::string& exit,
                                                         const std::string& disabled) {
    // Fills the colour set only. The gray set has its own setter, so a creator that switches modes
    // has to supply both.
    mIconCGBT->setColorImage(enter, exit, disabled, frameworkIdentifier());
}

void ZEZ1800_UI_IconBezelCGButton::setIconCGBTGrayImage(const std::string& enter, const std::string& exit,
                                                        const std::string& disabled) {
    mIconCGBT->setGrayImage(enter, exit, disabled, frameworkIdentifier());
}

void ZEZ1800_UI_IconBezelCGButton::IconBezelCGBTAction() { post(mActionPostName, mIconCGBT.get()); }
