// The names the buttons, pattern views and widgets of this folder post or load, spelled as their
// observers and the bundle's resources spell them.
#pragma once

namespace zez1800 {

// Announcement of a tool button's press (the other buttons use the common "BUTTON_DOWN").
inline constexpr const char* kToolButtonDown = "TOOLBUTTON_DOWN";

// A click on a colour-pattern tile or on its image (object: the tile).
inline constexpr const char* kMouseClickOnColorPatternFrameViewPost = "MouseClickOnColorPatternFrameViewPost";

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
