// Controls: a view with a replaceable cell, a target and an action.
//
// mouseDown is the override point of every control: a subclass decides there whether to call the
// base, and only the base starts the cell's tracking, so a click that the override swallows
// changes nothing and sends nothing. Disabled controls are still hit (their override runs); the
// base does nothing for them.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/cell.h"
#include "platform/ui/event.h"
#include "platform/ui/view.h"

namespace ui {

class Control : public View {
public:
    explicit Control(const Rect& frame = Rect(), std::shared_ptr<Cell> cell = nullptr);
    ~Control() override;

    Cell* cell() const { return cell_.get(); }
    const std::shared_ptr<Cell>& sharedCell() const { return cell_; }
    virtual void setCell(std::shared_ptr<Cell> cell);

    // Target and action (kept by the cell).
    const Action* action() const override;
    void setAction(Action action);
    Responder* target() const { return cell_->target(); }
    void setTarget(Responder* target) { cell_->setTarget(target); }
    // Runs action with this control as sender; answers whether there was one. The action is
    // copied first, so that it may clear itself.
    bool sendAction(const Action& action, Responder* target);
    // Event kinds that send the action during tracking (left-mouse-up by default); answers the old mask.
    EventMask sendActionOn(EventMask mask);
    EventMask actionMask() const { return actionMask_; }
    bool isContinuous() const { return cell_->isContinuous(); }
    void setContinuous(bool on) { cell_->setContinuous(on); }
    bool ignoresMultiClick() const { return ignoresMultiClick_; }
    void setIgnoresMultiClick(bool on) { ignoresMultiClick_ = on; }

    // Values, through the cell.
    std::string stringValue() const { return cell_->stringValue(); }
    void setStringValue(const std::string& s) { cell_->setStringValue(s); }
    int intValue() const { return cell_->intValue(); }
    void setIntValue(int v) { cell_->setIntValue(v); }
    double doubleValue() const { return cell_->doubleValue(); }
    void setDoubleValue(double v) { cell_->setDoubleValue(v); }
    void takeIntValueFrom(Control* sender);
    void takeDoubleValueFrom(Control* sender);
    void takeStringValueFrom(Control* sender);
    bool isEnabled() const { return cell_->isEnabled(); }
    void setEnabled(bool on) { cell_->setEnabled(on); }
    const Font& font() const { return cell_->font(); }
    void setFont(const Font& f) { cell_->setFont(f); }
    TextAlignment alignment() const { return cell_->alignment(); }
    void setAlignment(TextAlignment a) { cell_->setAlignment(a); }
    int tag() const override { return cell_->tag(); }
    void setTag(int tag) { cell_->setTag(tag); }
    std::string title() const override { return cell_->title(); }

    // The cell's natural size.
    void sizeToFit();

    void mouseDown(const Event& e) override;
    void drawRect(const Rect& dirtyRect) override;

protected:
    // After a press that ended inside: the state change and the action (buttons).
    virtual void performActionAfterTracking();

private:
    std::shared_ptr<Cell> cell_;
    EventMask actionMask_ = LeftMouseUpMask;
    bool ignoresMultiClick_ = false;
};

}  // namespace ui
