// A window controller: owns its window and shows or closes it.
#pragma once

#include <memory>

#include "platform/ui/window.h"

namespace ui {

class WindowController : public Responder {
public:
    WindowController() = default;
    explicit WindowController(std::shared_ptr<Window> window) : window_(std::move(window)) {}

    Window* window() const { return window_.get(); }
    void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }
    // Makes the window key and front.
    virtual void showWindow(Responder* sender);
    virtual void close();

private:
    std::shared_ptr<Window> window_;
};

}  // namespace ui
