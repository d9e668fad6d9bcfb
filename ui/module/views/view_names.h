// The names the buttons, pattern views and widgets of this folder post or load, spelled as their
// observers and the bundle's resources spell them.
#pragma once

namespace zez1800 {

// Announcement of a tool button's press (the other buttons use the common "BUTTON_DOWN").
inline constexpr const char* kToolButtonDown = "TOOLBUTTON_DOWN";

// A click on a colour-pattern tile or on its image (object: the tile).
inline constexpr const char* kMouseClickOnColorPatternFrameViewPost = "MouseClickOnColorPatternFrameViewPost";

// What the tone-curve graph posts (object: the graph view): a point set or dragged, and the
// custom points on mouse-up.
inline constexpr const char* kSetCustomPoint = "SET_CUSTOM_POINT";
inline constexpr const char* kDlgMouseDragged = "DLG_MOUSE_DRAGGED";
inline constexpr const char* kCustumCurveSet = "CustumCurveSet";

// ZEZ1800_UI_TextF_Step.
inline constexpr const char* kStepperPost = "StepperPost";
inline constexpr const char* kSliderPost = "SliderPost";

// End of mouse tracking of the cells (object: the cell).
inline constexpr const char* kSliderCellStopTrackingPost = "SliderCellStopTrackingPost";
inline constexpr const char* kStepperCellStopTrackingPost = "StepperCellStopTrackingPost";
inline constexpr const char* kAdvExposureStepperPost = "AdvExposureStepperPost";

// Pictures of the framework's bundle that this folder loads by a fixed name.
inline constexpr const char* kDragBlkPoint = "DragBlkPoint";

}  // namespace zez1800
