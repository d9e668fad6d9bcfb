// QLGIP_struct: the description of a whole image that a plug-in stage's initialiser receives, and
// the option records that travel with it (valid only during the initialiser's call).
#pragma once

#include <cstdint>
#include <string>

#include "scan_module/session/sm_codes.h"

struct PlugInInfo;
struct MLDWork;
class smif_progress_5;

struct QLGIP_struct {
    std::int64_t width = 0;  // pixels per line
    std::int64_t height = 0;
    std::int64_t samples = 0;  // 1 or 3
    std::int64_t depth = 0;    // 8 or 16
    std::int64_t resolution_x = 0;
    std::int64_t resolution_y = 0;
    std::int64_t nextlineOffset = 0;  // bytes per line
    void* image = nullptr;            // the whole image when it lies in memory
    std::int32_t DocumentType = 0;
    std::int32_t InputSource = kSMSourcePlaten;
    void* param_buffer = nullptr;  // the image-processing parameter container
    std::int32_t param_size = 0;
    const char* param_deviceName = nullptr;  // 16 characters
    std::int32_t level = 0;
    std::int32_t ActionMode = kSMActionPreview;
    std::int32_t optionType = 0;  // kind of `options`, 0 for none
    void* options = nullptr;
};

// The bytes per line that go with a depth the chain sets: (samples × width × depth + 7) / 8.
inline std::int64_t QLGIPLineBytes(const QLGIP_struct& gip) { return (gip.samples * gip.width * gip.depth + 7) / 8; }

// Option kinds.
inline constexpr std::int32_t kQLGIPResize = 1;
inline constexpr std::int32_t kQLGIPHSL = 2;
inline constexpr std::int32_t kQLGIPBacklight = 3;
inline constexpr std::int32_t kQLGIPFading = 4;
inline constexpr std::int32_t kQLGIPRotate = 5;
inline constexpr std::int32_t kQLGIPInfrared = 6;
inline constexpr std::int32_t kQLGIPTiva = 7;
inline constexpr std::int32_t kQLGIPAutoFix = 8;
inline constexpr std::int32_t kQLGIPMoireTone = 9;

// 1: line scaling.
struct QLGIPResizeOption {
    std::int64_t width = 0;  // target
    std::int64_t height = 0;
};

// 2: hue and saturation.
struct QLGIPHSLOption {
    std::int32_t cyanRed = 0;
    std::int32_t magentaGreen = 0;
    std::int32_t yellowBlue = 0;
    std::int32_t saturation = 0;
};

// 3: backlight correction (zero-terminated temporary file paths).
struct QLGIPBacklightOption {
    const char* bitmapFile = nullptr;
    const char* tiffBase = nullptr;
};

// 4: fading correction: the reference preview.
struct QLGIPFadingOption {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t resolution_x = 0;
    std::int64_t resolution_y = 0;
    std::int64_t rowBytes = 0;
    void* image = nullptr;
};

// 5: rotation.
struct QLGIPRotateOption {
    std::int32_t rotation = 0;  // quarter turns
    std::int32_t mirror = 0;
    const char* path[4] = {};
    const std::string* temporaryFolder = nullptr;  // the request's
    std::int32_t version = 0;                      // the rotation plug-in's interface version
};

// 6: infrared and soft-infrared cleaning.
struct QLGIPInfraredOption {
    PlugInInfo* mld = nullptr;  // the middle-level driver's entry
    PlugInInfo* zoom = nullptr;
    MLDWork* mldWork = nullptr;
    double offsetX = 0;
    std::int32_t film = 0;          // 1 for input sources 3 and 5
    std::int32_t irResolution = 0;  // "IR" of "RESOLUTION"
    const char* path[4] = {};
    smif_progress_5* progress = nullptr;
    std::int64_t* filmReadBytes = nullptr;
    std::int32_t progressStart = 0;
    std::int32_t progressSpan = 0;
    double gamma = 0;
    std::int32_t sirVersion = 0;
};

// 7: Tiva.
struct QLGIPTivaOption {
    double gamma = 0;
    std::int32_t version = 0;
};

// 8: document auto-fix.
struct QLGIPDocumentFixOption {
    double monitorGamma = 0;
};

// 8: photo auto-fix.
struct QLGIPPhotoFixOption {
    const char* path = nullptr;
};

// 9: moire reduction: the user tone that the chain applies after the stage (16-bit tables of 65536
// entries; `count` 3 for one table a channel, else the first serves every sample).
struct QLGIPMoireToneOption {
    const std::uint16_t* table[3] = {};
    std::int32_t count = 0;
};
