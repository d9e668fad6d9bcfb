// Message numbers, keys and names shared by the scan-module events, the waits and the error checks.
#pragma once

#include <array>
#include <cstdint>

#include "scan_module/chain/mld_callback.h"
#include "scan_module/session/sm_keys.h"

namespace events {

// Internal and scan-module message numbers the data source acts on.
inline constexpr std::int32_t kErrorNoPaper = 1211;  // the feeder has no paper
inline constexpr std::int32_t kErrorNoRoom = 1216;   // the source could not go on (disk, objects)
inline constexpr std::array<std::int32_t, 3> kErrorNoRoomDetail{0, 30, 0};
inline constexpr std::int32_t kErrorFeederEmpty = 1224;  // the feeder ran out
inline constexpr std::int32_t kErrorCancelled = 1231;
inline constexpr std::int32_t kErrorCancelFeeder = 10000;
inline constexpr std::int32_t kErrorQuietWindow = 10001;
inline constexpr std::int32_t kErrorEndQuietly = 10002;
inline constexpr std::int32_t kErrorQuietWindow2 = 10003;
inline constexpr std::int32_t kErrorNothing = 32100;

// The automatic photo and document corrections run an image engine; the scan module reports its
// failures under the generic "could not prepare" (1208: the engine was ended) and "could not go on"
// (1216: the engine failed or gave back no result), with the correction's number first. The
// source names the engine instead, and the cause, so that nobody reinstalls or frees memory for it.
inline constexpr std::int32_t kErrorNotPrepared = 1208;
inline constexpr std::int32_t kErrorEngineStopped = 1257;
inline constexpr std::int32_t kErrorEngineFailed = 1258;
inline constexpr std::array<std::int32_t, 2> kCorrectionEngineDetails{58, 59};  // photo, document
// A file transfer whose page the folder could not take: its disk is full, or it refuses the file.
inline constexpr std::int32_t kErrorDiskFull = 1255;
inline constexpr std::int32_t kErrorDiskRefused = 1256;

// Keys of the scan module's page and error dictionaries (the scan module's own).
using deviceinfo::kCROPS;
using deviceinfo::kHEIGHT;
using deviceinfo::kInputSource;
using deviceinfo::kNoCloseUI;
using deviceinfo::kPIXELS;
using deviceinfo::kRESOLUTION;
using deviceinfo::kSAMPLES;
using deviceinfo::kSOURCETYPE;
using deviceinfo::kTemporaryPath;
using deviceinfo::kWIDTH;
using sm::kErrorNumber;
using sm::kObject;
using sm_jobs::kAUTODOCUMENTFIX;
using sm_jobs::kAUTOPHOTOFIX;
using sm_jobs::kFACEDETECTNUMBER;
using sm_jobs::kFile;
using sm_jobs::kSTATUS;
inline constexpr char kExit[] = "Exit";

// Notifications the data source posts for the user interface.
inline constexpr char kScanRetryStartPost[] = "scanRetryStartPost";

}  // namespace events
