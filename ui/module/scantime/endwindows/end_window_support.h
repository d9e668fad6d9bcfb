// What the close-select and scan-result windows share: the window that drops every event once it
// has been answered, the answer handshake with the data source's polls, the level above the main
// window, and the texts of the data source's bundle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ns/notification_center.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

class ZEZ1800_progressCancelStatus;

namespace endwin {

// A window of class Base with the stop-event flag: once set, every event it is sent is dropped.
template <class Base>
class StopEventWindow : public Base {
public:
    using Base::Base;
    void setStopEvent(bool on) { mStopEvent = on; }
    bool isStopEvent() const { return mStopEvent; }
    void sendEvent(const ui::Event& e) override {
        if (mStopEvent) return;
        Base::sendEvent(e);
    }

private:
    bool mStopEvent = false;
};

// The answer of a window that the data source may poll: before any poll the user's click is
// posted; once polled, the click is only remembered and the next poll reports it.
class PollHandshake {
public:
    // A poll: the status is set to 0, or to 1 once the user has answered.
    void poll(ZEZ1800_progressCancelStatus* status);
    // The user's click: true when the caller posts the answer (no poll attached yet).
    bool click();
    std::int32_t attachEv() const { return mAttachEv; }
    std::int32_t cancelEv() const { return mCancelEv; }

private:
    std::int32_t mAttachEv = 0;
    std::int32_t mCancelEv = 0;
};

// The status of a poll in either form: under "pCancelSts" of the userInfo (the data source's), or
// as the notification's object.
ZEZ1800_progressCancelStatus* statusOfPoll(const ns::Notification& n, bool asObject);

// The level while the application is active: the parent's plus offset (the window's own level
// without a parent); the normal level otherwise.
void keepAboveParent(ui::Window& window, const ui::Window* parent, int offset);
// The application became active (parent + offset, key and front when visible) or resigned (the
// normal level, front).
void applicationBecameActive(ui::Window& window, const ui::Window* parent, int offset);
void applicationResigned(ui::Window& window);

// frame centred on the parent's frame (the offsets rounded down), or left as it is without one.
ui::Rect centredOn(const ui::Rect& frame, const ui::Rect* parentFrame);
// frame moved into the visible area of its screen.
ui::Rect onScreen(const ui::Rect& frame, const ui::Size& minSize);

// The texts of the data source's bundle, whose identifier the module names when asked with
// "getDSBundleLocalizePost" from sender; "none" for a missing key (or bundle).
class Texts {
public:
    explicit Texts(const void* sender);
    std::string operator()(const char* key, const char* table = nullptr) const;

private:
    std::string mBundle;
};

// A plain label: no background, no border, not editable.
template <class Field>
std::shared_ptr<Field> label(const ui::Rect& frame, const std::string& text) {
    auto f = std::make_shared<Field>(frame);
    f->setDrawsBackground(false);
    f->setBordered(false);
    f->setBezeled(false);
    f->setEditable(false);
    f->setStringValue(text);
    return f;
}

// The height of text wrapped to width in font (measured in a 1000-point-high frame).
double wrappedHeight(const std::string& text, const ui::Font& font, double width);

}  // namespace endwin
