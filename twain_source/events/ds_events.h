// Message numbers, keys and names shared by the scan-module events, the waits and the error checks.
#pragma once

#include <array>
#include <cstdint>

#include "scan_module/chain/mld_callback.h"
#include "scan_module/session/sm_keys.h"

namespace events {

// Internal and scan-module message numbers the data source acts on.
inline constexpr std::int32_t kErrorNoPaper = 1211;      // the feeder has no paper
inline constexpr std::int32_t kErrorNoRoom = 1216;       // the source could not go on (disk, objects)
inline constexpr std::array<std::int32_t, 3> kErrorNoRoomDetail{0, 30, 0};
inline constexpr std::int32_t kErrorFeederEmpty = 1224;  // the feeder ran out
inline constexpr std::int32_t kErrorCancelled = 1231;
inline constexpr std::int32_t kErrorCancelFeeder = 10000;
inline constexpr std::int32_t kErrorQuietWindow = 10001;
inline constexpr std::int32_t kErrorEndQuietly = 10002;
inline constexpr std::int32_t kErrorQuietWindow2 = 10003;
inline constexpr std::int32_t kErrorNothing = 32100;

// Keys of the scan module's page and error dictionaries (the scan module's own).
using deviceinfo::kSAMPLES;
using deviceinfo::kPIXELS;
using deviceinfo::kWIDTH;
using deviceinfo::kHEIGHT;
using deviceinfo::kRESOLUTION;
using deviceinfo::kSOURCETYPE;
using deviceinfo::kInputSource;
using deviceinfo::kNoCloseUI;
using deviceinfo::kTemporaryPath;
using deviceinfo::kCROPS;
using sm_jobs::kAUTOPHOTOFIX;
using sm_jobs::kAUTODOCUMENTFIX;
using sm_jobs::kFACEDETECTNUMBER;
using sm_jobs::kFile;
using sm::kObject;
using sm_jobs::kSTATUS;
using sm::kErrorNumber;
inline constexpr char kExit[] = "Exit";

// Notifications the data source posts for the user interface.
inline constexpr char kScanRetryStartPost[] = "scanRetryStartPost";

}  // namespace events
