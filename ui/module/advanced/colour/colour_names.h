// The colour settings' names: the dialogs in the order of their saved states, the two files of
// the settings folder, the fixed items of the two pop-ups and the messages of the favourites.
#pragma once

#include <cstdint>

namespace uim::adv::colour {

// The dialogs in the order the window state restores them.
enum Dialog : int { kToneBC = 0, kHistogram, kToneCurve, kFinalReview, kThreshold, kColorBalance, kInfo, kDialogCount };
// Their keys in the window state and in a favourite's "DialogState".
inline constexpr const char* kDialogKeys[kDialogCount] = {"ToneBCDialog",      "HistgramDialog",  "ToneCurveDialog",
                                                          "FinalReviewDialog", "ThresholdDialog", "ColorBalanceDialog",
                                                          "InfoDialog"};

inline constexpr const char* kToneFile = "Tone.xml";
inline constexpr const char* kFavoriteFile = "Favorite.xml";

inline constexpr const char* kToneCustom = "ADV_TONE_CUSTOM";
inline constexpr const char* kAddDelete = "Add/Delete";
inline constexpr const char* kFavUserSettings = "ADV_FAV_USER_SETTINGS";
inline constexpr const char* kFavDefault = "ADV_FAV_DEFAULT";

inline constexpr std::int32_t kItemCustom = 0;
inline constexpr std::int32_t kItemDefault = 1;
inline constexpr std::int32_t kItemAddDelete = -1;

inline constexpr std::int32_t kMsgResetWithoutPreview = 1600;
inline constexpr std::int32_t kMsgResetWithPreview = 1601;
inline constexpr std::int32_t kMsgPaperSizeDiffers = 1615;

inline constexpr const char* kSetShutOffLampTime = "Set_ShutOffLampTime";
inline constexpr const char* kShutOffLampTime = "ShutOffLampTime";
inline constexpr const char* kRemoveThumbnailImagePost = "removeThumbnailImagePost";
inline constexpr const char* kSetDefaultSettingFromExtendModePost = "setDefaultSettingFromExtendModePost";
inline constexpr const char* kGetChangeTabMessageStatePost = "getChangeTabMessageStateFromExtendModePost";
inline constexpr const char* kSetChangeTabMessageStatePost = "setChangeTabMessageStateFromExtendModePost";
inline constexpr const char* kChangeTabMessageState = "changeTabMessageState";

}  // namespace uim::adv::colour
