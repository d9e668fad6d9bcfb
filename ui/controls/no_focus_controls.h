// Controls and views that never take the keyboard focus, with the mouse-down gate of
// mouse_down_gate.h where the control acts on a click.
//
// Only the editable fields (number_fields.h) and the subclasses of ResponderViewC1400 that choose
// to take the focus; every class here answers NO to acceptsFirstResponder.
#pragma once

#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/matrix.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "ui/controls/mouse_down_gate.h"

// ---- gated controls: announcement, then the base control or a swallowed click

class NoFocusButtonC1400 : public ui::Button {
public:
    explicit NoFocusButtonC1400(const ui::Rect& frame = ui::Rect()) : ui::Button(frame) {}
    void setDownOnOff(bool on) { mDownOnOffFlg.set(on); }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

private:
    qlcommon::MouseDownGate mDownOnOffFlg;
};

class NoFocusRadioC1400 : public ui::Matrix {
public:
    explicit NoFocusRadioC1400(const ui::Rect& frame = ui::Rect()) : ui::Matrix(frame, ui::RadioModeMatrix, {}, 0, 0) {}
    // The matrix initialisers with a cell class or a prototype both become the factory here.
    NoFocusRadioC1400(const ui::Rect& frame, ui::MatrixMode mode, CellFactory factory, int rows, int columns)
        : ui::Matrix(frame, mode, std::move(factory), rows, columns) {}
    void setDownOnOff(bool on) { mDownOnOffFlg.set(on); }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

private:
    qlcommon::MouseDownGate mDownOnOffFlg;
};

class NoFocusStepperC1400 : public ui::Stepper {
public:
    explicit NoFocusStepperC1400(const ui::Rect& frame = ui::Rect()) : ui::Stepper(frame) {}
    void setDownOnOff(bool on) { mDownOnOffFlg.set(on); }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

private:
    qlcommon::MouseDownGate mDownOnOffFlg;
};

class NoFocusTabViewC1400 : public ui::TabView {
public:
    explicit NoFocusTabViewC1400(const ui::Rect& frame = ui::Rect()) : ui::TabView(frame) {}
    void setChangeOnOff(bool on) { mChangeOnOffFlg.set(on); }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

private:
    qlcommon::MouseDownGate mChangeOnOffFlg;
};

class SliderC1400 : public ui::Slider {
public:
    explicit SliderC1400(const ui::Rect& frame = ui::Rect()) : ui::Slider(frame) {}
    void setMoveOnOff(bool on) { mMoveFlg.set(on); }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

private:
    qlcommon::MouseDownGate mMoveFlg;
};

// A check box whose gate has no announcement; a swallowed click posts "CONTROL_SET_YES".
class MouseDownChkBtnC1400 : public ui::Button {
public:
    explicit MouseDownChkBtnC1400(const ui::Rect& frame = ui::Rect()) : ui::Button(frame) {}
    void setBtnOnOff(bool on) { mBtnOnOffFlg.set(on); }
    bool acceptsFirstResponder() override { return false; }
    void mouseDown(const ui::Event& e) override;

private:
    qlcommon::MouseDownGate mBtnOnOffFlg;
};

// ---- no gate

// Labels.
class NoFocusTextFieldC1400 : public ui::TextField {
public:
    explicit NoFocusTextFieldC1400(const ui::Rect& frame = ui::Rect()) : ui::TextField(frame) {}
    bool acceptsFirstResponder() override { return false; }
};

// Containers.
class NoFocusViewC1400 : public ui::View {
public:
    explicit NoFocusViewC1400(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    bool acceptsFirstResponder() override { return false; }
};

class NoFocusProgressIndC1400 : public ui::ProgressIndicator {
public:
    explicit NoFocusProgressIndC1400(const ui::Rect& frame = ui::Rect()) : ui::ProgressIndicator(frame) {}
    bool acceptsFirstResponder() override { return false; }
};

// Veiled with white at alpha 0.4 while disabled, unless told not to.
class NoFocusImageViewC1400 : public ui::ImageView {
public:
    explicit NoFocusImageViewC1400(const ui::Rect& frame = ui::Rect()) : ui::ImageView(frame) {}
    void setGrayoutWhenDisable(bool on);
    bool acceptsFirstResponder() override { return false; }
    void drawRect(const ui::Rect& dirtyRect) override;

protected:
    // The veil is the only mark of a disabled view, so that without it the view draws as enabled.
    bool dimsImageWhenDisabled() const override { return false; }

private:
    bool mGrayoutWhenDisable = true;
};

// Takes the first click; any click posts "CONTROL_YES".
class ToolViewC1400 : public ui::View {
public:
    explicit ToolViewC1400(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
};

// Takes the first click; any click posts "CONTROL_YES", then "DLG_MOUSE_DOWN".
class DlgBackViewC1400 : public ui::View {
public:
    explicit DlgBackViewC1400(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
};

class DlgImageViewC1400 : public ui::ImageView {
public:
    explicit DlgImageViewC1400(const ui::Rect& frame = ui::Rect()) : ui::ImageView(frame) {}
    bool acceptsFirstResponder() override { return false; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
};

// A mouse-down reaching the window is posted as "mouseDown" instead of being handled.
class WindowC1400 : public ui::Window {
public:
    using ui::Window::Window;
    void mouseDown(const ui::Event& e) override;
};

// An overlay that eats the clicks meant for what lies below it; draws nothing.
class DisabledViewC1400 : public ui::View {
public:
    explicit DisabledViewC1400(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    void setAlphaComponent(float alpha) { mAlphaComponent = alpha; }
    float alphaComponent() const { return mAlphaComponent; }
    void mouseDown(const ui::Event&) override {}

private:
    float mAlphaComponent = 0;
};

// Base of the views that take the focus: redraws the whole content view at once when the focus
// comes or goes, so that focus marks drawn by the subclass appear without waiting for the pass.
// Whether to take the focus is the subclass's decision.
class ResponderViewC1400 : public ui::View {
public:
    explicit ResponderViewC1400(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    bool isFirstResponder() const { return mFirstResponder; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

private:
    void redisplayContent();
    bool mFirstResponder = false;
};

class AlertCancelBtnC1400 : public ui::Button {
public:
    explicit AlertCancelBtnC1400(const ui::Rect& frame = ui::Rect()) : ui::Button(frame) {}
};

class ScrollViewC1400 : public ui::ScrollView {
public:
    explicit ScrollViewC1400(const ui::Rect& frame = ui::Rect()) : ui::ScrollView(frame) {}
};

class SeparatorC1400 : public ui::Box {
public:
    explicit SeparatorC1400(const ui::Rect& frame = ui::Rect()) : ui::Box(frame) {}
};
