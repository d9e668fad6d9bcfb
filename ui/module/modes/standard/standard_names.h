// The basic tab's texts: notification names of its controls and posts, text keys and the model
// file's keys.
#pragma once

namespace uim::standard {

// Posts of the basic mode.
inline constexpr const char* kExecuteCalibrationPost = "ExecuteCalibrationPost";
inline constexpr const char* kCalibrationMode = "CalibrationMode";

// Check boxes of the image-correction step (their creator names them).
inline constexpr const char* kRemoveDustCheckPost = "RemoveDustCheckPost";
inline constexpr const char* kReduceDustFAUCheckPost = "ReduceDustFAUCheckPost";
inline constexpr const char* kFadingCorrectCheckPost = "FadingCorrectCheckPost";
inline constexpr const char* kLightCorrectCheckPost = "LightCorrectCheckPost";
inline constexpr const char* kBookCorrectCheckPost = "BookCorrectCheckPost";
inline constexpr const char* kAutoDocumentCorrectCheckPost = "AutoDocumentCorrectCheckPost";
inline constexpr const char* kAutoPhotoCorrectCheckPost = "AutoPhotoCorrectCheckPost";

// The preview image view's posts.
inline constexpr const char* kDeleteKeyDownOnPreviewPost = "deleteKeyDownOnPreviewPost";
inline constexpr const char* kMouseEventOnPreviewPost = "MouseEventOnPreviewPost";
inline constexpr const char* kMouseExitedOnPreviewPost = "MouseExitedOnPreviewPost";
inline constexpr const char* kPreviewViewUpdateCursorRectsPost = "PreviewViewUpdateCursorRectsPost";

// Tool buttons.
inline constexpr const char* kToolMirrorButtonPost = "ToolMirrorButtonPost";
inline constexpr const char* kToolLeftRotateButtonPost = "ToolLeftRotateButtonPost";
inline constexpr const char* kToolRightRotateButtonPost = "ToolRightRotateButtonPost";
inline constexpr const char* kToolAllCheckButtonPost = "ToolAllCheckButtonPost";
inline constexpr const char* kToolAllCheckResetButtonPost = "ToolAllCheckResetButtonPost";
inline constexpr const char* kToolScanInfoButtonPost = "ToolScanInfoButtonPost";
inline constexpr const char* kToolHelpButtonPost = "ToolHelpButtonPost";
inline constexpr const char* kToolAutoCropButtonPost = "ToolAutoCropButtonPost";
inline constexpr const char* kToolDeleteCropButtonPost = "ToolDeleteCropButtonPost";

// Text keys ("UserInterface").
inline constexpr const char* kCaption = "SIM_CAPTION";
inline constexpr const char* kCaption1400 = "SIM_CAPTION_1400";
inline constexpr const char* kSourceTitle = "SIM_TXT_SOURCESELECT";
inline constexpr const char* kPreviewTitle = "SIM_TXT_PREVIEW";
inline constexpr const char* kDestinationTitle = "DESTINATION";
inline constexpr const char* kOutputSizeTitle = "SIM_TXT_OUTPUTSIZE";
inline constexpr const char* kAdjustCropTitle = "SIM_TXT_ADJUST_CROP";
inline constexpr const char* kImageCorrectTitle = "SIM_TXT_IMAGECORRECT";
inline constexpr const char* kScanTitle = "SIM_TXT_SCAN_1200";
inline constexpr const char* kPreviewCaption = "PREVIEW";
inline constexpr const char* kScanCaption = "SCAN";
inline constexpr const char* kAspectTitle = "SIM_TXT_ASPECTRATIO";
inline constexpr const char* kColorPatternTitle = "CLRPTN_BTN";
inline constexpr const char* kDocCorrectTitle = "SIM_CHK_DOCUMENTCORRECT";
inline constexpr const char* kBookTitle = "SIM_CHK_BOOKSHADOWCORRECT";
inline constexpr const char* kBacklightTitle = "SIM_CHK_BACKLIGHTCORRECT";
inline constexpr const char* kFadingTitle = "SIM_CHK_FADINGCORRECT_1200";
inline constexpr const char* kRemoveDustTitle = "SIM_CHK_REMOVEDUST";
inline constexpr const char* kReduceDustTitle = "SIM_CHK_REDUCEDUST";
// Not looked up: the same in every language.
inline constexpr const char* kAutoPhotoCorrectTitle = "Auto photo correction";
inline constexpr const char* kPreviewGuide = "SIM_PREVIEW_GUIDE";
inline constexpr const char* kPreviewGuideADF = "SIM_PREVIEW_GUIDE_ADF";
inline constexpr const char* kSourceItemKey = "SIMS%d";
inline constexpr const char* kDestinationItemKey = "DST%d";
inline constexpr const char* kDestinationItemKeyOld = "SDST%d";
inline constexpr const char* kFlexibleItem = "Flexible";
inline constexpr const char* kAddDeleteItem = "Add/Delete";

// Tool tips ("ToolTips").
inline constexpr const char* kTTSource = "TT_SP_CMB_SOURCESELECT";
inline constexpr const char* kTTPreview = "TT_SP_PREVIEW";
inline constexpr const char* kTTDestination = "TT_SP_CMB_SELECT_PURPOSE";
inline constexpr const char* kTTOutputSize = "TT_SP_CMB_OUTPUTSIZE";
inline constexpr const char* kTTDirection = "TT_SP_SWAPASPECT_BTN";
inline constexpr const char* kTTDocCorrect = "TT_SP_CHK_DOCUMENT_CORRECT";
inline constexpr const char* kTTRemoveDust = "TT_SP_CHK_EFFECT_REMOVE_DUST";
inline constexpr const char* kTTReduceDust = "TT_SP_CHK_EFFECT_REDUCE_DUST";
inline constexpr const char* kTTFading = "TT_SP_CHK_EFFECT_FADINGCORRECT";
inline constexpr const char* kTTBacklight = "TT_SP_CHK_EFFECT_BACKLIGHT";
inline constexpr const char* kTTBook = "TT_SP_CHK_EFFECT_RUZE";
inline constexpr const char* kTTColorPattern = "TT_SP_COLORPATTERN";
inline constexpr const char* kTTScan = "TT_SP_SCAN";
inline constexpr const char* kTTPreferences = "TT_PGADV_PREFSET_BTN";
inline constexpr const char* kTTClose = "TT_MAIN_CLOSE";

// The model file's "StandardMode" dictionary.
inline constexpr const char* kImageSource = "ImageSource";
inline constexpr const char* kDestination = "Destination";
inline constexpr const char* kMenuItem = "MenuItem";
inline constexpr const char* kDefaultValue = "DefaultValue";

}  // namespace uim::standard
