// The scan module's own numbers: what the module is doing, where the originals lie, the colour
// mode and the kind of scan a request asks for, and the module bytes of its error codes. The
// request record and the data source carry them as plain 32-bit integers, so they are unscoped
// constants that compare and assign with those fields directly.
#pragma once

#include <cstdint>

// ---- action modes (`ActionMode`) ----
inline constexpr std::int32_t kSMActionPreview = 0;
inline constexpr std::int32_t kSMActionZoomPreview = 1;
inline constexpr std::int32_t kSMActionScan = 2;
inline constexpr std::int32_t kSMActionFilmPreview = 3;   // film frame search
inline constexpr std::int32_t kSMActionFilmOverview = 5;  // for the Image Capture host
inline constexpr std::int32_t kSMActionCropCorrect = 6;   // crop correction for the Image Capture host

// The modes that show a preview rather than a page.
constexpr bool isPreviewAction(std::int32_t mode) {
    return mode == kSMActionPreview || mode == kSMActionFilmPreview || mode == kSMActionFilmOverview;
}

// ---- input sources (the request's `InputSource`) ----
inline constexpr std::int32_t kSMSourcePlaten = 0;
inline constexpr std::int32_t kSMSourceFeeder = 1;        // one-sided
inline constexpr std::int32_t kSMSourceFeederDuplex = 2;  // two-sided
inline constexpr std::int32_t kSMSourceFilmNegative = 3;
inline constexpr std::int32_t kSMSourceFilmPositive = 4;
inline constexpr std::int32_t kSMSourceFilmNegative2 = 5;
inline constexpr std::int32_t kSMSourceFilmPositive2 = 6;
inline constexpr std::int32_t kSMSourceFilmAuto = 7;       // film whose kind the frame search decides
inline constexpr std::int32_t kSMSourceFeederOrdered = 8;  // two-sided with order rejection
inline constexpr std::int32_t kSMSourceFilmFirst = kSMSourceFilmNegative;
inline constexpr std::int32_t kSMSourceFilmLast = kSMSourceFilmAuto;
inline constexpr std::int32_t kSMSourceLast = kSMSourceFeederOrdered;

constexpr bool isFeederSource(std::int32_t source) {
    return source == kSMSourceFeeder || source == kSMSourceFeederDuplex || source == kSMSourceFeederOrdered;
}
constexpr bool isFilmSource(std::int32_t source) { return source >= kSMSourceFilmFirst && source <= kSMSourceFilmLast; }
// Every other value (0 as a rule) scans the platen.
constexpr bool isPlatenSource(std::int32_t source) { return !isFeederSource(source) && !isFilmSource(source); }
// The two sources that turn the back of the sheet.
constexpr bool isTwoSidedSource(std::int32_t source) {
    return source == kSMSourceFeederDuplex || source == kSMSourceFeederOrdered;
}
// The film holders 3 and 5, which several stages treat alike.
constexpr bool isFilmHolder35(std::int32_t source) {
    return source == kSMSourceFilmNegative || source == kSMSourceFilmNegative2;
}
// Negative film: the holders 3 and 5 and the automatic film source.
constexpr bool isNegativeFilmSource(std::int32_t source) {
    return isFilmHolder35(source) || source == kSMSourceFilmAuto;
}
constexpr bool isPositiveFilmSource(std::int32_t source) {
    return source == kSMSourceFilmPositive || source == kSMSourceFilmPositive2;
}

// ---- colour modes (the request's `ColorMode`) ----
inline constexpr std::int32_t kSMColourBlackWhite = 0;
inline constexpr std::int32_t kSMColourGray = 1;
inline constexpr std::int32_t kSMColourRGB = 2;
inline constexpr std::int32_t kSMColourRGBPreferred = 3;  // colour chosen by the window-less colour flag

constexpr bool isColourMode(std::int32_t mode) { return mode == kSMColourRGB || mode == kSMColourRGBPreferred; }
// Samples per pixel of a page in that colour mode.
constexpr std::int32_t colourModeSamples(std::int32_t mode) { return isColourMode(mode) ? 3 : 1; }

// ---- scan kinds (the request's `OnePass`) ----
inline constexpr std::int32_t kSMKindPlain = 0;
inline constexpr std::int32_t kSMKindOnePass = 1;
inline constexpr std::int32_t kSMKindMultiScan = 2;
inline constexpr std::int32_t kSMKindMultiScanSingle = 3;
inline constexpr std::int32_t kSMKindFilmMultiScan = 4;
inline constexpr std::int32_t kSMKindPreScan = 5;
inline constexpr std::int32_t kSMKindAutoSource = 6;
inline constexpr std::int32_t kSMKindFilmImageCapture = 7;
inline constexpr std::int32_t kSMKindMultiCrop = 8;

// ---- module bytes of the error codes (bits 24 to 31) ----
inline constexpr std::uint8_t kSMModuleDevice = 0x01;  // the middle-level driver's device failures
inline constexpr std::uint8_t kSMModuleRotate = 0x02;
inline constexpr std::uint8_t kSMModuleIR = 0x03;
inline constexpr std::uint8_t kSMModuleDDT = 0x04;  // also the start of KTFSHLIB
inline constexpr std::uint8_t kSMModuleMC = 0x04;   // the multi-crop search
inline constexpr std::uint8_t kSMModuleAUSM = 0x05;
inline constexpr std::uint8_t kSMModuleSMAC = 0x06;
inline constexpr std::uint8_t kSMModuleGercC = 0x07;
inline constexpr std::uint8_t kSMModuleRuZE = 0x08;
inline constexpr std::uint8_t kSMModuleGercG = 0x09;
inline constexpr std::uint8_t kSMModuleHSL = 0x0A;
inline constexpr std::uint8_t kSMModuleTiva = 0x0B;
inline constexpr std::uint8_t kSMModuleAG = 0x0C;
inline constexpr std::uint8_t kSMModuleMoire = 0x0D;
inline constexpr std::uint8_t kSMModuleDIVUR = 0x0E;
inline constexpr std::uint8_t kSMModuleZoom = 0x0F;
inline constexpr std::uint8_t kSMModuleScanModule = 0x10;  // the module's own plumbing
inline constexpr std::uint8_t kSMModuleSTAD = 0x30;        // RACS and STAD
inline constexpr std::uint8_t kSMModuleFILTER = 0x40;
inline constexpr std::uint8_t kSMModuleKTFSHLIB = 0x50;
inline constexpr std::uint8_t kSMModulePhotoFix = 0x60;
inline constexpr std::uint8_t kSMModuleDocumentFix = 0x70;

constexpr std::uint8_t errorModule(std::int32_t code) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) >> 24);
}
constexpr std::uint8_t errorCategory(std::int32_t code) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) >> 16);
}
constexpr bool isDeviceError(std::int32_t code) { return errorModule(code) == kSMModuleDevice; }
