// The names this library posts on the default notification centre. The spelling is the one the
// owners of the controls observe, so it is kept exactly.
#pragma once

namespace qlcommon {

// Announcements, posted at every mouse-down before the gate is looked at (object: the control).
inline constexpr const char* kButtonDown = "BUTTON_DOWN";
inline constexpr const char* kRadioDown = "RADIO_DOWN";
inline constexpr const char* kStepperDown = "STEPPER_DOWN";
inline constexpr const char* kTabDown = "TAB_DOWN";
inline constexpr const char* kSliderMove = "SLIDER_MOVE";
inline constexpr const char* kPopUpDown = "POPUP_DOWN";
inline constexpr const char* kSetValue = "SET_VALUE";

// After a swallowed click ("CONTROL_YES"), or after every click of the "SET_VALUE" pop-ups.
inline constexpr const char* kControlYes = "CONTROL_YES";
inline constexpr const char* kControlSetYes = "CONTROL_SET_YES";

inline constexpr const char* kDlgMouseDown = "DLG_MOUSE_DOWN";
// WindowC1400's mouse-down (object: the window).
inline constexpr const char* kWindowMouseDown = "mouseDown";

// The floating panels (object: the panel): mouse movement while key, the Option key, and the
// redraw of the final review display asked for by the title-bar band.
inline constexpr const char* kFloatingPanelMouseMovedPost = "FloatingPanelMouseMovedPost";
inline constexpr const char* kFloatingPanelOptionKeyDownPost = "FloatingPanelOptionKeyDownPost";
inline constexpr const char* kFloatingPanelOptionKeyUpPost = "FloatingPanelOptionKeyUpPost";
inline constexpr const char* kFinalReflesh = "FINAL_REFLESH";

// The number field's editing.
inline constexpr const char* kTextBeginEdit = "TEXT_BEGIN_EDIT";
inline constexpr const char* kSetFocus = "SET_FOCUS";

}  // namespace qlcommon
