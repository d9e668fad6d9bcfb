// The mouse-down gate shared by the library's controls.
//
// A click is announced first, synchronously, with the control as object, so that an owner can
// close the gate from its observer (to hold the user in a field whose entry it rejected). When the
// post returns the gate decides: open, the base control handles the click; closed, the click is
// swallowed, the gate opens again and the swallow is posted. A closed gate swallows exactly one
// click.
#pragma once

#include <functional>

namespace qlcommon {

class MouseDownGate {
public:
    // What a click posts besides the announcement.
    enum class After {
        OnSwallow,   // the swallow name only when the click was swallowed
        EveryClick,  // the swallow name after every click (the "SET_VALUE" pop-ups)
    };

    // Open from creation.
    void set(bool open) { open_ = open; }
    bool isOpen() const { return open_; }

    // One mouse-down: posts announcement (none when null) with control as object, then runs base
    // or swallows, then posts swallowName as `after` says.
    void mouseDown(const void* control, const char* announcement, const char* swallowName, After after,
                   const std::function<void()>& base);

private:
    bool open_ = true;
};

}  // namespace qlcommon
