// A view for the toolkit's own tests: logs what reaches it and answers as configured.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui::testing {

using Log = std::vector<std::string>;

// Probes given the same Log interleave their entries in call order, so a test can check the
// sequence across several views and a delegate.
class ProbeView : public View {
public:
    // The log is held by reference and must outlive the view.
    ProbeView(const Rect& frame, Log& log, std::string name) : View(frame), log_(log), name_(std::move(name)) {}

    // The answers are read at each call, so a test may change them between events.
    bool acceptsFirstResponderAnswer = false;
    bool becomeAnswer = true;
    bool resignAnswer = true;
    bool firstMouseAnswer = false;
    bool flipped = false;
    int drawCount = 0;
    std::function<void(const Event&)> onMouseDown;
    std::function<void(const Rect&)> onDraw;

    bool acceptsFirstResponder() override {
        log_.push_back(name_ + " accepts?");
        return acceptsFirstResponderAnswer;
    }
    bool becomeFirstResponder() override {
        log_.push_back(name_ + " become");
        return becomeAnswer;
    }
    bool resignFirstResponder() override {
        // Logged before answering, so a refused resign leaves an entry too.
        log_.push_back(name_ + " resign");
        return resignAnswer;
    }
    bool acceptsFirstMouse(const Event*) override { return firstMouseAnswer; }
    bool isFlipped() const override { return flipped; }
    void mouseDown(const Event& e) override {
        // The note is taken on arrival, which shows whether the view was already first responder
        // when the press reached it. Logging precedes the callback, so entries the callback causes
        // come after this one.
        log_.push_back(name_ + " down" + firstResponderNote());
        if (onMouseDown) onMouseDown(e);
    }
    void mouseDragged(const Event&) override { log_.push_back(name_ + " dragged"); }
    void mouseUp(const Event&) override { log_.push_back(name_ + " up"); }
    void mouseMoved(const Event&) override { log_.push_back(name_ + " moved"); }
    void mouseEntered(const Event& e) override {
        // The tracking number tells apart several tracking areas of one view.
        log_.push_back(name_ + " entered " + std::to_string(e.trackingNumber()));
    }
    void mouseExited(const Event& e) override {
        log_.push_back(name_ + " exited " + std::to_string(e.trackingNumber()));
    }
    void keyDown(const Event& e) override { log_.push_back(name_ + " key " + e.characters()); }
    void drawRect(const Rect& r) override {
        // Draws are counted and not logged, so repaints do not disturb an expected event sequence.
        ++drawCount;
        if (onDraw) onDraw(r);
    }

private:
    std::string firstResponderNote() const {
        // A view outside a window gets an empty note.
        return window() && window()->firstResponder() == this ? " (first responder)" : "";
    }
    Log& log_;
    std::string name_;
};

// A delegate that logs the window calls.
class ProbeDelegate : public WindowDelegate {
public:
    explicit ProbeDelegate(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    bool shouldClose = true;
    bool shouldZoom = true;
    Rect zoomFrame;
    // Left empty, the proposed size is accepted; otherwise its result replaces that size, for
    // instance to impose a minimum.
    std::function<Size(const Size&)> willResize;

    bool windowShouldClose(Window*) override {
        log_.push_back(name_ + " shouldClose");
        return shouldClose;
    }
    void windowWillClose(Window*) override { log_.push_back(name_ + " willClose"); }
    Size windowWillResize(Window*, const Size& s) override {
        log_.push_back(name_ + " willResize");
        return willResize ? willResize(s) : s;
    }
    void windowDidResize(Window*) override { log_.push_back(name_ + " didResize"); }
    bool windowShouldZoom(Window*, const Rect& r) override {
        // Keeps the latest proposed frame, even when shouldZoom then refuses it.
        zoomFrame = r;
        log_.push_back(name_ + " shouldZoom");
        return shouldZoom;
    }
    void windowDidBecomeKey(Window*) override { log_.push_back(name_ + " becomeKey"); }
    void windowDidResignKey(Window*) override { log_.push_back(name_ + " resignKey"); }
    void windowDidUpdate(Window*) override { log_.push_back(name_ + " update"); }

private:
    // Held by reference, as in ProbeView, so the log has to outlive the delegate.
    Log& log_;
    std::string name_;
};

}  // namespace ui::testing
