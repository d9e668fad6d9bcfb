// Four image-source settings with their dictionary form ("ImageSource", "PaperSize",
// "ColorMode", "Resolution", each an integer number).
#pragma once

#include <cstdint>

#include "platform/cf/value.h"

inline constexpr const char* kImgSrcImageSourceKey = "ImageSource";
inline constexpr const char* kImgSrcPaperSizeKey = "PaperSize";
inline constexpr const char* kImgSrcColorModeKey = "ColorMode";
inline constexpr const char* kImgSrcResolutionKey = "Resolution";

class ImgSrcSettingsC1400 {
public:
    // Image source, paper size and colour mode 0, resolution 300.
    ImgSrcSettingsC1400() = default;
    ImgSrcSettingsC1400(std::int32_t imgSrc, std::int32_t paperSize, std::int32_t colorMode, std::int32_t resolution)
        : mImgSrc(imgSrc), mPaperSize(paperSize), mColorMode(colorMode), mResolution(resolution) {}
    // Reads the four keys as setDictionary does: a missing key gives 0, not the default.
    explicit ImgSrcSettingsC1400(const cf::Dictionary& dictionary) { setDictionary(dictionary); }

    // There is no setter for the image source.
    std::int32_t getImgSrc() const { return mImgSrc; }
    void setPaperSize(std::int32_t v) { mPaperSize = v; }
    std::int32_t getPaperSize() const { return mPaperSize; }
    void setColorMode(std::int32_t v) { mColorMode = v; }
    std::int32_t getColorMode() const { return mColorMode; }
    void setResolution(std::int32_t v) { mResolution = v; }
    std::int32_t getResolution() const { return mResolution; }

    // A new dictionary with the four keys.
    cf::Dictionary getDictionary() const;
    void setDictionary(const cf::Dictionary& dictionary);

private:
    std::int32_t mImgSrc = 0;
    std::int32_t mPaperSize = 0;
    std::int32_t mColorMode = 0;
    std::int32_t mResolution = 300;
};
