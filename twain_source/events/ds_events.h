// Message numbers, keys and names shared by the scan-module events, the waits and the error checks.
#pragma once

#include <array>
#include <cstdint>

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

// Keys of the scan module's page and error dictionaries.
inline constexpr char kSAMPLES[] = "SAMPLES";
inline constexpr char kPIXELS[] = "PIXELS";
inline constexpr char kWIDTH[] = "WIDTH";
inline constexpr char kHEIGHT[] = "HEIGHT";
inline constexpr char kRESOLUTION[] = "RESOLUTION";
inline constexpr char kSOURCETYPE[] = "SOURCETYPE";
inline constexpr char kInputSource[] = "InputSource";
inline constexpr char kNoCloseUI[] = "NoCloseUI";
inline constexpr char kTemporaryPath[] = "TemporaryPath";
inline constexpr char kCROPS[] = "CROPS";
inline constexpr char kAUTOPHOTOFIX[] = "AUTOPHOTOFIX";
inline constexpr char kAUTODOCUMENTFIX[] = "AUTODOCUMENTFIX";
inline constexpr char kFACEDETECTNUMBER[] = "FACEDETECTNUMBER";
inline constexpr char kFile[] = "File";
inline constexpr char kObject[] = "object";
inline constexpr char kSTATUS[] = "STATUS";
inline constexpr char kErrorNumber[] = "ErrorNumber";
inline constexpr char kExit[] = "Exit";

// Notifications the data source posts for the user interface.
inline constexpr char kScanRetryStartPost[] = "scanRetryStartPost";

}  // namespace events
