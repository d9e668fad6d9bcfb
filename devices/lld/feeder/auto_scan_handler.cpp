/*
 * Reduces a colour pre-scan to one grey byte per pixel and decides from brightness alone whether a
 * film holder lies on the platen. SetImageInfo must come first, since it allocates the image that
 * the line setters fill. The judgement then reads pixels through getPointImage, first as means
 * over nine fixed areas and then as a row of small samples in which it looks for the edges of the
 * lit window. Positions are fixed in pixels of the 75-dpi image, so an image of another resolution
 * would be judged in the wrong places.
 */
#include "devices/lld/feeder/auto_scan_handler.h"

#include <cstring>
#include <new>

#include "devices/lld/driver/lld_context.h"

namespace {

// Judge areas in 1/4800 inch (64 per pixel of the 75-dpi image), with their grey limits.
struct AreaSource {
    std::uint32_t x, y, width, height;
    std::uint8_t upper, lower;
};
// Order matters: entries 3 to 5 are the middle row, whose outer two bound the band measured for
// the window, and entry 4 is the one that must be lit. A lower limit of 0 means an area can never
// be too dark.
constexpr AreaSource kAreaSources[AutoScanHandler::kAreas] = {
    {7181, 567, 945, 283, 50, 0},   {16630, 567, 945, 283, 50, 0},    {26079, 567, 945, 283, 50, 0},
    {10961, 2646, 945, 283, 50, 0}, {16630, 2646, 945, 283, 180, 80}, {21354, 2646, 945, 283, 50, 0},
    {7181, 4724, 945, 283, 50, 0},  {16630, 4724, 945, 283, 50, 0},   {26079, 4724, 945, 283, 50, 0},
};
constexpr std::uint32_t kUnitsPerPixel = 64;

}  // namespace

AutoScanHandler::AutoScanHandler() {
    for (int i = 0; i < kAreas; ++i) {
        const AreaSource& s = kAreaSources[i];
        // Division rounds down: the first area becomes x 112, y 8, 14 wide and 4 high.
        mJudgeAreas[i] = {s.x / kUnitsPerPixel, s.y / kUnitsPerPixel, s.width / kUnitsPerPixel,
                          s.height / kUnitsPerPixel};
        mUpper[i] = s.upper;
        mLower[i] = s.lower;
    }
}

std::uint8_t AutoScanHandler::SetImageInfo(std::uint32_t width, std::uint32_t height) {
    // The old image and its size go first, so after a failure the setters refuse lines and pixels
    // read as 0.
    mImage.reset();
    mImageWidth = mImageHeight = 0;
    // The product is taken in 64 bits; 65536 × 65536 would wrap to 0 in 32. An empty image still
    // gets one byte, so it counts as allocated.
    const std::uint64_t size = std::uint64_t{width} * height;
    if (size > (std::uint64_t{1} << 32)) return 0;
    mImage.reset(new (std::nothrow) std::uint8_t[size ? size : 1]());
    if (!mImage) return 0;
    mImageWidth = width;
    mImageHeight = height;
    return 1;
}

std::uint8_t AutoScanHandler::SetImage(const std::uint8_t* line, std::uint32_t y) {
    if (!line || !mImage || y >= mImageHeight) return 0;
    std::memcpy(mImage.get() + std::size_t{y} * mImageWidth, line, mImageWidth);
    return 1;
}

std::uint8_t AutoScanHandler::SetImage24bitTo8bit(const std::uint8_t* line, std::uint32_t y) {
    if (!line || !mImage || y >= mImageHeight) return 0;
    std::uint8_t* out = mImage.get() + std::size_t{y} * mImageWidth;
    for (std::uint32_t x = 0; x < mImageWidth; ++x) out[x] = line[3 * std::size_t{x} + 1];
    return 1;
}

std::uint8_t AutoScanHandler::SetImage48bitTo8bit(std::uint32_t bytes, const std::uint8_t* line, std::uint32_t y) {
    return MakeGlayImageForIR(bytes, line, y);
}

std::uint8_t AutoScanHandler::MakeGlayImageForIR(std::uint32_t bytes, const std::uint8_t* line, std::uint32_t y) {
    if (!line || !mImage || y >= mImageHeight) return 0;
    std::uint8_t* out = mImage.get() + std::size_t{y} * mImageWidth;
    const std::uint32_t samples = bytes / 2;
    std::uint32_t x = 0;
    // Samples 1, 4, 7 and so on are the green ones. A line too short for the image leaves its
    // remaining pixels as they were.
    for (std::uint32_t s = 1; s < samples && x < mImageWidth; s += 3, ++x) {
        std::uint16_t green;
        // Copying the two bytes avoids a misaligned 16-bit read, as `line` may start at any
        // address.
        std::memcpy(&green, line + 2 * std::size_t{s}, 2);
        out[x] = static_cast<std::uint8_t>(std::uint32_t{green} * 255 / 65535);
    }
    return 1;
}

std::uint8_t AutoScanHandler::getPointImage(std::int64_t x, std::int64_t y) const {
    // Outside pixels read as 0, which is dark: an area beyond the image passes an upper limit but
    // fails the middle area's lower limit of 80.
    if (!mImage || x < 0 || y < 0 || x >= mImageWidth || y >= mImageHeight) return 0;
    return mImage[std::size_t(y) * mImageWidth + std::size_t(x)];
}

std::uint8_t AutoScanHandler::getjudgeAreaValue(int area) const {
    if (area < 0 || area >= kAreas) return 0;
    const Area& a = mJudgeAreas[area];
    if (a.width == 0 || a.height == 0) return 0;
    std::uint64_t sum = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) sum += getPointImage(std::int64_t{a.x} + x, std::int64_t{a.y} + y);
    return static_cast<std::uint8_t>(sum / (std::uint64_t{a.width} * a.height));
}

std::uint8_t AutoScanHandler::getjudgeValue(int area, std::uint8_t* upper, std::uint8_t* lower) const {
    if (area < 0 || area >= kAreas) return 1;
    if (upper) *upper = mUpper[area];
    if (lower) *lower = mLower[area];
    const std::uint8_t mean = getjudgeAreaValue(area);
    // Both limits are inclusive: a mean of 50 passes an upper limit of 50, 51 does not.
    return mean > mUpper[area] || mean < mLower[area] ? 1 : 0;
}

std::int32_t AutoScanHandler::measurementFilmWindow() const {
    const Area& first = mJudgeAreas[3];
    const Area& last = mJudgeAreas[5];
    const std::int32_t n = mSamplingStep;
    // With areas 3 and 5 at x 171 and 333, each 14 wide, the band is 176 pixels, or 88 samples of
    // 2 × 2.
    const std::int32_t count = static_cast<std::int32_t>(last.x + last.width - first.x) / n;
    const auto sample = [&](std::int32_t i) {
        std::uint32_t sum = 0;
        for (std::int32_t dy = 0; dy < n; ++dy)
            for (std::int32_t dx = 0; dx < n; ++dx)
                sum += getPointImage(std::int64_t{first.x} + std::int64_t{i} * n + dx, std::int64_t{first.y} + dy);
        return static_cast<std::int32_t>(static_cast<std::uint8_t>(sum / std::uint32_t(n * n)));
    };
    std::int32_t rising = -1, falling = -1;
    std::int32_t previous = count > 0 ? sample(0) : 0;
    for (std::int32_t i = 1; i < count; ++i) {
        const std::int32_t current = sample(i);
        // Only the first edge of each kind counts, and a sample of exactly 40 is dark. Both edges
        // store the sample before the change, so their difference is the number of lit samples:
        // rising 23 and falling 70 give 47, or 94 pixels.
        if (rising < 0 && previous <= mEdgeThreshold && mEdgeThreshold < current) rising = i - 1;
        if (falling < 0 && previous > mEdgeThreshold && mEdgeThreshold >= current) falling = i - 1;
        previous = current;
    }
    // With no edges, -1 minus -1 gives 0. With only a falling edge, the -1 makes the window start
    // at the band's first sample.
    const std::int32_t difference = falling - rising;
    return difference < 0 ? 0 : difference * n;
}

std::uint8_t AutoScanHandler::judgeFilmOrBook() const {
    for (int i = 0; i < kAreas; ++i)
        if (getjudgeValue(i, nullptr, nullptr)) return 1;
    const std::int32_t window = measurementFilmWindow();
    return window < mMinimumWindow || window > mMaximumWindow ? 1 : 0;
}

// Defined where the class is complete, so that its destructor runs.
void LLDPartDeleter::operator()(AutoScanHandler_Wrap* p) const noexcept {
    std::unique_ptr<AutoScanHandler_Wrap> owned(p);
}
