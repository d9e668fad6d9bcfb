// Events as the views see them: a copy of the queued ns::Event with AppKit's accessors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ns/application.h"
#include "platform/ui/geometry.h"

namespace ui {

// Wraps a queued event in a read-only object that views can query for its type, position, keys and
// scroll amounts. The event is copied in, so a view's Event does not depend on the queue's entry.
// The type numbers double as bit positions for the masks that select events, while the static
// calls report the pointer and modifier keys as they are now, not as they were when the event was
// made.
class Window;

enum WindowOrderingMode { WindowAbove = 1, WindowBelow = -1, WindowOut = 0 };

// The values follow AppKit's numbering, gaps included. Changing one also moves its bit in the
// masks below.
enum EventType {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ApplicationDefined = 15,
    Periodic = 16,
    ScrollWheel = 22,
};

using EventMask = std::uint64_t;
// Each mask is one bit at the type's number: type 1 gives 2, type 22 gives 0x400000. The shift is
// done in 32 bits and then widened, which is enough because the highest type is 22.
inline constexpr EventMask LeftMouseDownMask = 1u << LeftMouseDown;
inline constexpr EventMask LeftMouseUpMask = 1u << LeftMouseUp;
inline constexpr EventMask RightMouseDownMask = 1u << RightMouseDown;
inline constexpr EventMask RightMouseUpMask = 1u << RightMouseUp;
inline constexpr EventMask MouseMovedMask = 1u << MouseMoved;
inline constexpr EventMask LeftMouseDraggedMask = 1u << LeftMouseDragged;
inline constexpr EventMask MouseEnteredMask = 1u << MouseEntered;
inline constexpr EventMask MouseExitedMask = 1u << MouseExited;
inline constexpr EventMask KeyDownMask = 1u << KeyDown;
inline constexpr EventMask KeyUpMask = 1u << KeyUp;
inline constexpr EventMask FlagsChangedMask = 1u << FlagsChanged;
inline constexpr EventMask PeriodicMask = 1u << Periodic;
inline constexpr EventMask ScrollWheelMask = 1u << ScrollWheel;
inline constexpr EventMask AnyEventMask = ns::kAnyEventMask;

// Separate bits, to be combined and tested with bitwise operators: shift with command is 0x120000.
enum ModifierFlags : unsigned {
    AlphaShiftKeyMask = 0x10000,
    ShiftKeyMask = 0x20000,
    ControlKeyMask = 0x40000,
    AlternateKeyMask = 0x80000,
    CommandKeyMask = 0x100000,
};

// Keys the views compare characters with.
inline constexpr char kReturnCharacter = '\r';
inline constexpr char kTabCharacter = '\t';
inline constexpr char kEscapeCharacter = 27;
// The code the Mac's backspace key sends, not the backspace character 8.
inline constexpr char kDeleteCharacter = 127;

class Event {
public:
    explicit Event(const ns::Event& raw) : raw_(raw) {}

    int type() const { return raw_.type; }
    Point locationInWindow() const { return Point{raw_.x, raw_.y}; }
    unsigned modifierFlags() const { return raw_.modifierFlags; }
    int clickCount() const { return raw_.clickCount; }
    // Refers to the string inside this event, so copy it if it must outlive the event.
    const std::string& characters() const { return raw_.characters; }
    const std::string& charactersIgnoringModifiers() const { return raw_.characters; }
    unsigned short keyCode() const { return static_cast<unsigned short>(raw_.keyCode); }
    double timestamp() const { return raw_.timestamp; }
    int windowNumber() const { return raw_.windowNumber; }
    Window* window() const;  // nullptr when the window is gone or the event has none
    double deltaX() const { return raw_.deltaX; }
    double deltaY() const { return raw_.deltaY; }
    int trackingNumber() const { return raw_.trackingNumber; }
    void* userData() const { return raw_.userData; }
    std::int64_t data1() const { return raw_.data1; }
    std::int64_t data2() const { return raw_.data2; }
    // Where the pointer was when the event was made; mouseLocation may already have moved on.
    Point screenLocation() const { return Point{raw_.screenX, raw_.screenY}; }
    const ns::Event& raw() const { return raw_; }

    // The pointer on the screen now (kept by the input translator).
    static Point mouseLocation();
    // The modifier keys held now.
    static unsigned currentModifierFlags();

private:
    ns::Event raw_;
};

}  // namespace ui
