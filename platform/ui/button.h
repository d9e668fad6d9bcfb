// Buttons: push buttons, check boxes, radio buttons and on/off buttons with their bezels, titles,
// pictures, states and key equivalents.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/control.h"

namespace ui {

class Window;

enum ButtonType {
    MomentaryLightButton = 0,
    PushOnPushOffButton = 1,
    ToggleButton = 2,
    SwitchButton = 3,  // check box
    RadioButton = 4,
    MomentaryChangeButton = 5,
    OnOffButton = 6,
    MomentaryPushInButton = 7,
};

enum BezelStyle {
    RoundedBezelStyle = 1,
    RegularSquareBezelStyle = 2,
    ThickSquareBezelStyle = 3,
    ThickerSquareBezelStyle = 4,
    ShadowlessSquareBezelStyle = 6,
};

enum CellImagePosition {
    NoImage = 0,
    ImageOnly = 1,
    ImageLeft = 2,
    ImageRight = 3,
    ImageBelow = 4,
    ImageAbove = 5,
    ImageOverlaps = 6,
};

class ButtonCell : public Cell {
public:
    explicit ButtonCell(std::string title = "Button");

    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type);
    BezelStyle bezelStyle() const { return bezel_; }
    void setBezelStyle(BezelStyle style);
    bool isBordered() const { return bordered_; }
    void setBordered(bool on);
    const std::string& alternateTitle() const { return alternateTitle_; }
    void setAlternateTitle(const std::string& title);
    const std::shared_ptr<Image>& alternateImage() const { return alternateImage_; }
    void setAlternateImage(std::shared_ptr<Image> image);
    CellImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(CellImagePosition p);
    // "\r" (Return), "\x1b" (Escape) or a character; with its modifier mask.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const std::string& key) { keyEquivalent_ = key; }
    unsigned keyEquivalentModifierMask() const { return keyModifiers_; }
    void setKeyEquivalentModifierMask(unsigned mask) { keyModifiers_ = mask; }

    // Check boxes, radio buttons and the on/off kinds change state when clicked; radio buttons
    // stay on.
    bool changesState() const;
    int nextState() const override;

    Size cellSize() const override;
    bool prefersTrackingUntilMouseUp() const override { return true; }
    bool highlightsWhileTracking() const override { return true; }
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;

    // The window's default button (Return) draws in the accent colour while its window is key.
    bool isDefaultButton() const;

private:
    void drawBezel(const Rect& frame, View* controlView) const;
    void drawCheckBox(const Rect& frame, View* controlView) const;
    void drawRadio(const Rect& frame, View* controlView) const;
    const std::string& shownTitle() const;

    ButtonType type_ = MomentaryPushInButton;
    BezelStyle bezel_ = RoundedBezelStyle;
    bool bordered_ = true;
    std::string alternateTitle_;
    std::shared_ptr<Image> alternateImage_;
    CellImagePosition imagePosition_ = NoImage;
    std::string keyEquivalent_;
    unsigned keyModifiers_ = 0;
};

class Button : public Control {
public:
    explicit Button(const Rect& frame = Rect());

    ButtonCell* buttonCell() const { return static_cast<ButtonCell*>(cell()); }
    void setCell(std::shared_ptr<Cell> cell) override;  // a button takes button cells only

    void setButtonType(ButtonType type) { buttonCell()->setButtonType(type); }
    void setBezelStyle(BezelStyle style) { buttonCell()->setBezelStyle(style); }
    BezelStyle bezelStyle() const { return buttonCell()->bezelStyle(); }
    void setBordered(bool on) { buttonCell()->setBordered(on); }
    void setTitle(const std::string& title) { cell()->setTitle(title); }
    void setAlternateTitle(const std::string& title) { buttonCell()->setAlternateTitle(title); }
    const std::string& alternateTitle() const { return buttonCell()->alternateTitle(); }
    void setImage(std::shared_ptr<Image> image) { cell()->setImage(std::move(image)); }
    const std::shared_ptr<Image>& image() const { return cell()->image(); }
    void setAlternateImage(std::shared_ptr<Image> image) { buttonCell()->setAlternateImage(std::move(image)); }
    void setImagePosition(CellImagePosition p) { buttonCell()->setImagePosition(p); }
    int state() const { return cell()->state(); }
    void setState(int state) { cell()->setState(state); }
    void setAllowsMixedState(bool on) { cell()->setAllowsMixedState(on); }
    void setNextState() { cell()->setNextState(); }
    const std::string& keyEquivalent() const { return buttonCell()->keyEquivalent(); }
    void setKeyEquivalent(const std::string& key) { buttonCell()->setKeyEquivalent(key); }
    void setKeyEquivalentModifierMask(unsigned mask) { buttonCell()->setKeyEquivalentModifierMask(mask); }

    // Pressed in code: shown highlighted, the state changes, the action is sent. Nothing when
    // disabled.
    void performClick(Responder* sender = nullptr);
    // Key equivalents of this button (Return, Escape, a character with its modifiers).
    bool performKeyEquivalent(const Event& e);

protected:
    void performActionAfterTracking() override;
};

}  // namespace ui
