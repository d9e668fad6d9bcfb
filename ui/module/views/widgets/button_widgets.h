// The button widgets: the push button whose click posts the name its creator sets, the colour
// button and the picture button that their subclasses give an action, and the colour/gray
// picture button with a settable name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/color_button.h"
#include "ui/module/views/icon_bezel_button.h"
#include "ui/module/views/icon_bezel_cg_button.h"

// Pairs a push button with a separate caption label. It is a responder, not a view, so its creator
// adds the two controls to a window and keeps the widget alive as the target of the button's
// action.
class ZEZ1800_UI_PushButton : public ui::Responder {
public:
    // The variants differ only in the caption's font: init asks for the system font at 13 points,
    // initWithDefaultFontSize names no font and leaves the choice to the label helper.
    enum class Init { init, initWithDefaultFontSize };
    explicit ZEZ1800_UI_PushButton(Init variant = Init::init);
    ~ZEZ1800_UI_PushButton() override;

    // Returns the shared pointer itself, so that a view tree can share ownership of the button.
    const std::shared_ptr<NoFocusButtonC1400>& getPushBT() const { return mPushBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setPushBTRect(const ui::Rect& frame) { mPushBT->setFrame(frame); }
    void setPushBTRect(double x, double y, double width, double height);
    ui::Rect getPushBTRect() const { return mPushBT->frame(); }
    void setTitleTxtRect(const ui::Rect& frame) { mTitleTxt->setFrame(frame); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    // Sets the label beside the button; the text on the button has its own setter.
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtColor(const ui::Color& color) { mTitleTxt->setTextColor(color); }

    // Takes effect from the next click on, since the name is read each time the action runs.
    void setPushBTActionPostNtf(const std::string& name) { mActionPostName = name; }
    // The button's own caption.
    void setPushBTTitle(const std::string& title) { mPushBT->setTitle(title); }
    // The caption keeps its look when the button is disabled. Subclasses can override this to
    // treat it differently.
    virtual void setEnabled(bool enabled) { mPushBT->setEnabled(enabled); }
    virtual void setHidden(bool hidden);
    // Asks the button only. This answers for both controls as long as hiding goes through
    // setHidden and not through the label.
    bool isHidden() const { return mPushBT->isHidden(); }
    // Public, so it can also be called directly; it then posts without looking at whether the
    // button is enabled or hidden.
    void pushBTAction();

protected:
    std::shared_ptr<NoFocusButtonC1400> mPushBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    // Empty until a creator sets a name; a click before that hands the empty optional to the
    // posting helper.
    std::optional<std::string> mActionPostName;
};

// Holds the colour button and its label but no name to post: what a click does is up to a
// subclass, which sets target and action on mPushBT.
class ZEZ1800_UI_ColorPushButton : public ui::Responder {
public:
    ZEZ1800_UI_ColorPushButton();
    ~ZEZ1800_UI_ColorPushButton() override;

    const std::shared_ptr<ZEZ1800_ColorButton>& getColorPushBT() const { return mPushBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setColorPushBTRect(double x, double y, double width, double height);
    ui::Rect getColorPushBTRect() const { return mPushBT->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    // The label beside the button, not the centred caption drawn on it.
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtColor(const ui::Color& color) { mTitleTxt->setTextColor(color); }

    // A centred caption on the button.
    void setColorPushBTTitle(const std::string& title, std::optional<ui::Color> enabledColor,
                             std::optional<ui::Color> disabledColor, std::optional<ui::Font> font);
    // Pointer inside, pointer outside, pressed, disabled; a name not given or not found leaves
    // that picture empty.
    void setImage(const std::string& enter, const std::string& exit, const std::string& down,
                  const std::string& disabled);
    // Not virtual, unlike the push button's: a subclass version is not reached through a reference
    // to this class.
    void setEnabled(bool enabled) { mPushBT->setEnabled(enabled); }
    void setHidden(bool hidden);
    bool isHidden() const { return mPushBT->isHidden(); }

protected:
    // Shared with the view tree and possibly the longer lived of the two, which is why the
    // destructor empties its target and action.
    std::shared_ptr<ZEZ1800_ColorButton> mPushBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
};

// Same division of work as the colour button: this class places, hides and enables, and a subclass
// supplies the action.
class ZEZ1800_UI_IconBezelButton : public ui::Responder {
public:
    ZEZ1800_UI_IconBezelButton();
    ~ZEZ1800_UI_IconBezelButton() override;

    const std::shared_ptr<ZEZ1800_IconBezelButton>& getIconBT() const { return mIconBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setIconBTRect(const ui::Rect& frame) { mIconBT->setFrame(frame); }
    void setIconBTRect(double x, double y, double width, double height);
    ui::Rect getIconBTRect() const { return mIconBT->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtColor(const ui::Color& color) { mTitleTxt->setTextColor(color); }

    // Pointer inside, pointer outside, disabled picture names of the framework's bundle.
    void setIconBTImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    // Virtual, while setHidden is not: a subclass can extend enabling for callers that hold the
    // base type, but not hiding.
    virtual void setEnabled(bool enabled) { mIconBT->setEnabled(enabled); }
    void setHidden(bool hidden);
    // Reads the button alone, relying on setHidden to keep the label in step.
    bool isHidden() const { return mIconBT->isHidden(); }

protected:
    std::shared_ptr<ZEZ1800_IconBezelButton> mIconBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
};

// The one widget here without a caption label, so hiding and placing concern a single control. It
// posts by itself, like the push button, and adds a second picture set for gray modes.
class ZEZ1800_UI_IconBezelCGButton : public ui::Responder {
public:
    ZEZ1800_UI_IconBezelCGButton();
    ~ZEZ1800_UI_IconBezelCGButton() override;

    const std::shared_ptr<ZEZ1800_IconBezelCGButton>& getIconCGBT() const { return mIconCGBT; }
    void setIconCGBTRect(const ui::Rect& frame) { mIconCGBT->setFrame(frame); }
    void setIconCGBTRect(double x, double y, double width, double height);
    ui::Rect getIconCGBTRect() const { return mIconCGBT->frame(); }

    // Needed before clicks are of use to an observer; nothing in the constructor supplies a name.
    void setIconBezelCGBTActionPostNtf(const std::string& name) { mActionPostName = name; }
    void setIconCGBTColorImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setIconCGBTGrayImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    // Colour-mode code: 1 and 2 (gray) show the gray set.
    void setColorMode(std::int32_t mode) { mIconCGBT->setColorMode(mode); }
    // The mode is kept by the button and not copied here, so the two cannot disagree.
    std::int32_t getColorMode() const { return mIconCGBT->getColorMode(); }
    void setEnabled(bool enabled) { mIconCGBT->setEnabled(enabled); }
    void setHidden(bool hidden) { mIconCGBT->setHidden(hidden); }
    bool isHidden() const { return mIconCGBT->isHidden(); }
    // Runs on each click and, being public, on a direct call; it carries the button as the post's
    // object.
    void IconBezelCGBTAction();

protected:
    // Created in the constructor and not replaced by any method here, so the inline methods use it
    // without a null check.
    std::shared_ptr<ZEZ1800_IconBezelCGButton> mIconCGBT;
    std::optional<std::string> mActionPostName;
};
