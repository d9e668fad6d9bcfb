// Keys and helpers of the preview-data, device-setting and user-tone commands of ScanInterface_5.
//
// Raw addresses travel as cf::PointerRef values (address and size). The poster gives the true size;
// a command refuses an address whose size does not cover what it reads or writes:
//   "SMResult"              4 bytes, the result of a backup or resume
//   "FocusCropItem"         four cf::PointerRef records, each to a point of two signed 32-bit values
//                           (x, y); the first is the top-left, the third the bottom-right corner
//   "srcBitmap", "dstBitmap" width x height x 3 bytes
// The notification's object of "Request_Pixel_Info" and "Request_Histgram" is the address of a
// cf::PointerRef (4 bytes; 256 signed 32-bit values), that of "Auto_Crop" the address of a
// cf::Dictionary. Such an object is taken only by a module started without a sender filter: a module
// bound to its data source receives these posts with the data source itself as object.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cf/value.h"
#include "scan_module/chain/mld_callback.h"
#include "scan_module/session/scan_info.h"

struct PlugInInfo;

namespace sm {
// Backup and resume.
inline constexpr char kSMResult[] = "SMResult";
inline constexpr char kBackupStateFile[] = "smp.sm";
inline constexpr char kBackupRawFile[] = "bk1.sm";
inline constexpr char kBackupRawZoomFile[] = "bk2.sm";
inline constexpr char kBackupMultiCropFile[] = "mc2.sm";
inline constexpr char kActionMode[] = "ActionMode";
inline constexpr char kFILE_RAW[] = "FILE_RAW";
inline constexpr char kFILE_RAW_ZOOM[] = "FILE_RAW_ZOOM";
inline constexpr char kMC2_Array[] = "MC2_Array";
using sm_jobs::kMC2DuplicateAuto;
inline constexpr char kAG_SIZE[] = "AG_SIZE";
inline constexpr char kAG_DATA[] = "AG_DATA";
inline constexpr char kZoomStartX[] = "ZoomStartX";
inline constexpr char kZoomStartY[] = "ZoomStartY";
inline constexpr char kFilmType[] = "FilmType";
inline constexpr char kFilmKind[] = "FilmKind";
inline constexpr char kStadInfo[] = "StadInfo";

// Pixel, histogram, auto crop, scaling and colour balance.
inline constexpr char kFocusCropItem[] = "FocusCropItem";
inline constexpr char kPlane[] = "Plane";
inline constexpr char kPoints[] = "points";
inline constexpr char kNewPoints[] = "newPoints";
inline constexpr char kAutoCropPDic[] = "autoCropPDic";
using deviceinfo::kX;
using deviceinfo::kY;
inline constexpr char kSrcWidth[] = "srcWidth";
inline constexpr char kSrcHeight[] = "srcHeight";
inline constexpr char kDstWidth[] = "dstWidth";
inline constexpr char kDstHeight[] = "dstHeight";
inline constexpr char kSrcBitmap[] = "srcBitmap";
inline constexpr char kDstBitmap[] = "dstBitmap";
inline constexpr char kCyanRed[] = "CyanRed";
inline constexpr char kMagentaGreen[] = "MagentaGreen";
inline constexpr char kYellowBlue[] = "YellowBlue";
inline constexpr char kSaturation[] = "Saturation";

// Device settings.
inline constexpr char kFuncStatus[] = "FuncStatus";
inline constexpr char kCalibrationMode[] = "CalibrationMode";
inline constexpr char kShutOffLampTime[] = "ShutOffLampTime";
using deviceinfo::kInputSource;
inline constexpr char kSilentSetting[] = "SilentSetting";
inline constexpr char kStartHour[] = "StartHour";
inline constexpr char kStartMinutes[] = "StartMinutes";
inline constexpr char kEndHour[] = "EndHour";
inline constexpr char kEndMinutes[] = "EndMinutes";
inline constexpr char kAutoPowerOffTime[] = "AutoPowerOffTime";
inline constexpr char kManualCalibrationErrorPost[] = "ManualCalibrationErrorPost";

inline constexpr std::int32_t kFuncDone = 0;
inline constexpr std::int32_t kFuncOutOfRange = -2;
inline constexpr std::int32_t kFuncNoDriver = -3;
inline constexpr std::int32_t kFuncOldDriver = -4;
inline constexpr std::int32_t kFuncNotOffered = -5;
inline constexpr std::int32_t kFuncNoAbility = -6;
inline constexpr std::int32_t kFuncMissingKey = -7;
inline constexpr std::int32_t kFuncBadAnswer = -8;

// User tone tables (their keys are in sm_keys.h).
inline constexpr std::int32_t kUserCurveMaxPoints = 16;
}  // namespace sm

// A computed user tone table and its change masks.
struct UserGammaResult {
    std::unique_ptr<UserGamma> table;
    std::int32_t adjustment = 0;
    std::int32_t point = 0;
    std::int32_t curve = 0;
};

// The table of the request dictionary of "Set_User_Gamma" through the tone-curve plug-in `tonvel`
// (may be null for ready tables); the master gamma is divided by `divisor`. 0 with `out` filled, or
// -1 (out empty): no memory, "UserGammaNumber" missing or outside 0 to 60, ready tables missing or
// not of 131072 bytes, a "ToneParam" array not of four elements, a "PointNum" above 16 or above the
// points given, or tone parameters without the plug-in.
std::int32_t UG_GetGamma(PlugInInfo* tonvel, const cf::Dictionary& request, UserGammaResult& out, double divisor);
