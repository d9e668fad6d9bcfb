// The responder chain: views, windows and the application pass events up until one handles them.
//
// Objects of the toolkit are owned by shared_ptr. Back pointers (superview, window, first
// responder, delegates) never own; a ResponderRef notices when its target is gone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/event.h"

namespace ui {

class Responder;

// An action: the selector's name (what finders and dumps show) and the code it runs.
struct Action {
    std::string name;
    std::function<void(Responder* sender)> fn;
    explicit operator bool() const { return static_cast<bool>(fn); }
};

class Responder : public std::enable_shared_from_this<Responder> {
public:
    Responder() = default;
    virtual ~Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool acceptsFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Each passes the event on to the next responder.
    virtual void mouseDown(const Event& e);
    virtual void mouseDragged(const Event& e);
    virtual void mouseUp(const Event& e);
    virtual void rightMouseDown(const Event& e);
    virtual void rightMouseUp(const Event& e);
    virtual void mouseMoved(const Event& e);
    virtual void mouseEntered(const Event& e);
    virtual void mouseExited(const Event& e);
    virtual void keyDown(const Event& e);
    virtual void keyUp(const Event& e);
    virtual void flagsChanged(const Event& e);
    virtual void scrollWheel(const Event& e);

    // The demangled class name (dumps and finders).
    virtual std::string className() const;

    // Keeps this object alive for the caller's scope when it is shared-owned (handlers that may
    // drop their own last owner); empty otherwise.
    std::shared_ptr<Responder> keepAlive() { return weak_from_this().lock(); }
};

// A non-owning reference that answers nullptr once a shared-owned target is destroyed. A target
// that is not shared-owned is taken on trust (its owner clears the reference).
template <class T>
class ResponderRef {
public:
    ResponderRef() = default;
    ResponderRef(T* p) { reset(p); }  // NOLINT: implicit by design
    void reset(T* p = nullptr) {
        raw_ = p;
        weak_.reset();
        shared_ = false;
        if (p) {
            weak_ = static_cast<Responder*>(p)->weak_from_this();
            shared_ = !weak_.expired();
        }
    }
    T* get() const {
        if (!raw_) return nullptr;
        if (shared_ && weak_.expired()) return nullptr;
        return raw_;
    }
    std::shared_ptr<Responder> lock() const { return weak_.lock(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* raw_ = nullptr;
    std::weak_ptr<Responder> weak_;
    bool shared_ = false;
};

}  // namespace ui
