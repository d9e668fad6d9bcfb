/*
 * Keeps a control and its cell linked both ways and turns a press into an action. mouseDown hands
 * the event to the cell's tracking, and a true answer leads through performActionAfterTracking to
 * sendAction. Values and the action live in the cell, so replacing the cell replaces them too.
 */
#include "platform/ui/control.h"

#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"

namespace ui {

Control::Control(const Rect& frame, std::shared_ptr<Cell> cell) : View(frame) {
    // A virtual call in a constructor stays in this class, so a subclass's setCell does not run
    // here.
    setCell(cell ? std::move(cell) : std::make_shared<Cell>());
}

Control::~Control() {
    if (cell_ && cell_->controlView() == this) cell_->setControlView(nullptr);
}

void Control::setCell(std::shared_ptr<Cell> cell) {
    if (!cell) return;
    // Unlinks the old cell only if it still points here; a cell since taken by another control
    // keeps that link.
    if (cell_ && cell_->controlView() == this) cell_->setControlView(nullptr);
    cell_ = std::move(cell);
    cell_->setControlView(this);
    setNeedsDisplay(true);
}

const Action* Control::action() const { return cell_->action() ? &cell_->action() : nullptr; }

void Control::setAction(Action action) { cell_->setAction(std::move(action)); }

bool Control::sendAction(const Action& action, Responder*) {
    if (!action) return false;
    const Action running = action;  // the action may clear the cell's own copy
    std::shared_ptr<Responder> keep = keepAlive();
    running.fn(this);
    return true;
}

EventMask Control::sendActionOn(EventMask mask) {
    const EventMask old = actionMask_;
    actionMask_ = mask;
    return old;
}

void Control::takeIntValueFrom(Control* sender) {
    if (sender) setIntValue(sender->intValue());
}

void Control::takeDoubleValueFrom(Control* sender) {
    if (sender) setDoubleValue(sender->doubleValue());
}

void Control::takeStringValueFrom(Control* sender) {
    if (sender) setStringValue(sender->stringValue());
}

void Control::sizeToFit() { setFrameSize(cell_->cellSize()); }

void Control::mouseDown(const Event& e) {
    if (!isEnabled()) return;
    if (ignoresMultiClick_ && e.clickCount() > 1) return;
    std::shared_ptr<Responder> keep = keepAlive();
    // Holds the tracked cell even if an action calls setCell meanwhile.
    std::shared_ptr<Cell> cell = cell_;
    if (cell->trackMouse(e, bounds(), this, cell->prefersTrackingUntilMouseUp())) performActionAfterTracking();
}

void Control::performActionAfterTracking() {
    // Without the mouse-up bit a completed press sends nothing from here.
    if (actionMask_ & LeftMouseUpMask) sendAction(cell_->action(), cell_->target());
}

void Control::drawRect(const Rect&) { cell_->drawWithFrame(bounds(), this); }

}  // namespace ui
