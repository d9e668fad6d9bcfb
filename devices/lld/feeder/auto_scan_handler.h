// The automatic film detection's judgement: a 75-dpi grey pre-scan of a fixed strip of the platen
// is a film holder when eight areas are dark, the middle one is lit and a window of film width
// shows between the holder's edges; anything else is a reflective document.
#pragma once

#include <cstdint>
#include <memory>

class AutoScanHandler {
public:
    struct Area {
        std::uint32_t x, y, width, height;
    };
    static constexpr int kAreas = 9;

    AutoScanHandler();
    virtual ~AutoScanHandler() = default;
    AutoScanHandler(const AutoScanHandler&) = delete;
    AutoScanHandler& operator=(const AutoScanHandler&) = delete;

    // Allocates a zeroed image of width × height: 1, or 0 without memory (or for a size that
    // does not fit in memory).
    std::uint8_t SetImageInfo(std::uint32_t width, std::uint32_t height);
    // Copies width bytes into image line y: 1, or 0 for a line outside the image.
    std::uint8_t SetImage(const std::uint8_t* line, std::uint32_t y);
    // Image pixel x of line y = the green byte of 24-bit pixel x.
    std::uint8_t SetImage24bitTo8bit(const std::uint8_t* line, std::uint32_t y);
    // Image pixels of line y from the green samples of `bytes` bytes of a 48-bit line.
    std::uint8_t SetImage48bitTo8bit(std::uint32_t bytes, const std::uint8_t* line, std::uint32_t y);
    std::uint8_t getPointImage(std::int64_t x, std::int64_t y) const;
    const std::uint8_t* Get_ImagePtr() const { return mImage.get(); }
    std::uint32_t width() const { return mImageWidth; }
    std::uint32_t height() const { return mImageHeight; }

    std::uint8_t getjudgeAreaValue(int area) const;
    // 1 when the area's mean lies outside its limits.
    std::uint8_t getjudgeValue(int area, std::uint8_t* upper, std::uint8_t* lower) const;
    std::int32_t measurementFilmWindow() const;
    // 0 film, 1 reflective document.
    std::uint8_t judgeFilmOrBook() const;

private:
    std::uint8_t MakeGlayImageForIR(std::uint32_t bytes, const std::uint8_t* line, std::uint32_t y);

    std::int32_t mSamplingStep = 2;
    std::uint32_t mImageWidth = 0;
    std::uint32_t mImageHeight = 0;
    std::unique_ptr<std::uint8_t[]> mImage;
    Area mJudgeAreas[kAreas] = {};
    std::uint8_t mUpper[kAreas] = {};
    std::uint8_t mLower[kAreas] = {};
    std::int32_t mEdgeThreshold = 40;
    std::int32_t mMinimumWindow = 94;
    std::int32_t mMaximumWindow = 124;
};

class AutoScanHandler_Wrap final : public AutoScanHandler {
public:
    void WriteWinLLDLOG() {}
};
