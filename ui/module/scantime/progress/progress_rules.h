// What the progress window decides without its views: the reading of an information dictionary
// and of the scan request inside it, the crop copies, the rule table that forces the bar and the
// Cancel button, and the rule table of the settings rows. The window (progress_window.h) applies
// the results; the fuzz target reads arbitrary dictionaries through the same readers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "scan_module/session/scan_info.h"

namespace progress_window {

// A message id: a number, or a text holding a whole decimal number, within the signed 32-bit
// range; anything else is 0 (a text that overflows or carries more than the number too).
std::int32_t strictMessageId(const cf::Value& value);

// What the scan request tells the layout rules; missing keys read 0.
struct RequestKeys {
    std::int32_t BAF = 0, MfpSfs = 0, UsbNetwork = 0, PULLPUSH = 0, RawJpeg = 0, MultiPDF = 0;
    std::int32_t OnePass = 0, InputSource = 0;
};

// One information dictionary as read: each key present or not.
struct Information {
    std::optional<std::int32_t> messageId;
    std::optional<bool> progressBar, cancelButton, detailInfo, detailInfoSimple, remainTimeInfo;
    std::optional<std::string> progressTitle;  // present and not empty
    std::optional<std::int32_t> percentText;
    cf::Dictionary scanInfo = cf::Dictionary::null();  // a dictionary under "ScanInfo", else null
    RequestKeys request;
};
Information readInformation(const cf::Dictionary& information);

// The owned copies of the last request's crops, 61 slots.
class CropCopies {
public:
    // Reads the request with the codec's reader. With at least one crop every slot is replaced
    // (slots 0 upwards, at most 61); with none the copies stay. colorSetting and copyGamma are the
    // request's either way (0 when it cannot be read).
    void take(const cf::Dictionary& scanInfo, std::int32_t* colorSetting, std::int32_t* copyGamma);
    void clear();
    // Null outside 0 to 60 or for an empty slot.
    const CropSetting* at(std::int32_t index) const;
    int count() const;

private:
    std::array<std::unique_ptr<CropSetting>, kScanInfoMaxCrops> mSlots;
};

// The layout rule table, newer layout only: forces the bar shown and decides the Cancel button,
// or forces nothing.
struct ForcedBarAndCancel {
    bool forced = false;
    bool cancelShown = false;
    const char* rule = nullptr;  // the rule chosen by source, device and connection (nullptr: none)
};
ForcedBarAndCancel forcedBarAndCancel(const RequestKeys& keys);

// The settings rows, top to bottom. The first three always show.
enum class SettingRow : int {
    ImageSource,
    ColorMode,
    Resolution,
    AutoFineDoc,
    ImageAdjust,
    CopyGamma,
    Unsharp,
    Descreen,
    ReduceDust,
    SoftDust,
    Dust,
    Fading,
    Grain,
    Backlight,
    Gutter,
};
inline constexpr int kSettingRows = 15;
using RowMask = std::uint32_t;
inline constexpr RowMask rowBit(SettingRow r) { return RowMask{1} << static_cast<int>(r); }
inline constexpr RowMask kAllRows = (RowMask{1} << kSettingRows) - 1;

// The twelve display flags in the order of setScannerDispInfo plus the automatic document fix.
struct DisplayFlags {
    bool unsharp = false, descreen = false, reduceDust = false, lune = false, fading = false, grain = false;
    bool backlight = false, book = false, softLune = false, copyGamma = false, imageAdjust = false;
    bool autoFineDoc = false;
};

struct RowInputs {
    std::int32_t colorSetting = 0;
    std::int32_t colorModeNum = 0;
    std::int32_t scanMode = 0;  // 0 basic, 1 advanced, 2 multi-scan
    std::int32_t imageSourceNum = 0;
    bool ver16 = false, ver17 = false;
    DisplayFlags flags;
};
// The rows shown. The multi-scan mode sets the image-source number to 5 (kept by the caller).
RowMask visibleSettingRows(RowInputs& in);

// "HIGH", "MEDIUM", "LOW" for 4, 3, 2, else "IMGSET_NONE".
const char* levelKey(std::int32_t level);

}  // namespace progress_window
