/*
 * Changes a picture's 16-bit samples in four ways: through a lookup table, by a lift computed from
 * each pixel alone, by a moving box mean, and by blending a circle towards the colour around it.
 * The pipeline functions at the end adapt their arguments and forward to the workers above.
 * MakeToneCurve leaves its table in context.toneBuffer, where ApplyToneCurve reads it, so it has
 * to run first. The table and the lift may work in place; the box filter and the spot fill read
 * neighbours and need a separate source. Argument checks come before the failure guards, so a
 * refused call writes nothing.
 */
#include "engine/core/vxm_tone_jobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_work_images.h"

namespace vxm {
namespace {

// Results are capped here and not at 65535, so a full sample has high byte 255 and fraction 0.
constexpr int32_t kTopLevel = 65280;

// The loops walk both pictures with the source's width and height, so a smaller destination would
// be written out of bounds.
void CheckPair(const VXMImage_sRAW8_8& source, const VXMImage_sRAW8_8& destination) {
    if (!source.pixels || !destination.pixels || source.width != destination.width ||
        source.height != destination.height)
        Raise(kVXMBadArgument);
}

void CheckLevel(int32_t level) {
    if (level < 1 || level > 10) Raise(kVXMBadArgument);
}

void FillIdentity(uint16_t* table) {
    for (int32_t i = 0; i < 65536; ++i) table[i] = static_cast<uint16_t>(std::min(i, kTopLevel));
}

// The soft codes end the step with what it has written; the other engine codes pass, anything
// else becomes 7.
template <class Op>
void KeepingWhatWasWritten(Op&& op) {
    try {
        op();
    } catch (const VXMException& e) {
        // A rethrow from this handler is not picked up by the catch-all beside it, so a hard
        // engine code keeps its number.
        if (!IsSoftCode(e.code())) throw;
    } catch (...) {
        Raise(kVXMOther);
    }
}

// The progress of the box filters: a report only when the percentage changes.
struct BoxProgress {
    VXMBoxProgress callback;
    void* userData;
    // Starts at -1 so that a first report of 0 percent still reaches the callback.
    int32_t last = -1;
    void Report(int32_t percent) {
        if (!callback || percent == last) return;
        last = percent;
        // An exception ends the filter's nested loops at once; BoxStep then puts the source back.
        if (!callback(percent, userData)) Raise(kVXMComputation);
    }
};

}  // namespace

void AllocLevelTable(VXMBufferRecord& record, uint32_t count) {
    record.Release();
    // Allocate takes bytes, two per entry, while size and use count entries; ApplyChannelTable
    // compares size with 65536 entries.
    record.Allocate(count * 2u);
    record.size = count;
    record.use = count;
}

void MakeBrightContrastTable(int32_t contrast, int32_t brightness, VXMBufferRecord& table) {
    if (contrast < -100 || contrast > 100 || brightness < -100 || brightness > 100) Raise(kVXMBadArgument);
    try {
        AllocLevelTable(table, 65536);
        uint16_t* t = LevelTable(table);
        for (int32_t i = 0; i < 65536; ++i) {
            // Brightness shifts by whole levels of 256 and is clipped first; v is then centred on
            // 0 so that contrast turns about 32768. With brightness 10, entry 30208 becomes 32768,
            // so v is 0 and no contrast moves it.
            int32_t v = std::max(std::min(i + 256 * brightness, 65535), 0) - 32768;
            // Contrast 50 divides by 65536 - 32767 = 32769, a gain just under 2; contrast 100
            // leaves a divisor of 1, never 0. The product stays within int32: the lowest v,
            // -32768, times 65536 is exactly the lowest int32.
            if (contrast >= 1)
                v = v * 65536 / (65536 - contrast * 65535 / 100);
            else if (contrast < 0)
                v = v * (contrast * 65535 / 100 + 65536) / 65536;
            t[i] = static_cast<uint16_t>(std::clamp(v + 32768, 0, kTopLevel));
        }
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        // Allocated afresh because the failure may have come before a full table existed. If this
        // allocation throws too, the exception leaves the function.
        AllocLevelTable(table, 65536);
        FillIdentity(LevelTable(table));
    } catch (...) {
        Raise(kVXMOther);
    }
}

void ApplyChannelTable(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, VXMBufferRecord& table) {
    CheckPair(source, destination);
    KeepingWhatWasWritten([&] {
        // Raised inside the guard, so a missing or short table ends quietly before any row is
        // written.
        if (!table.block || table.size < 65536) Raise(kVXMComputation);
        const uint16_t* t = LevelTable(table);
        const size_t samples = static_cast<size_t>(source.width) * 3;
        for (int32_t y = 0; y < source.height; ++y) {
            const uint16_t* s = source.Row(y);
            uint16_t* d = destination.Row(y);
            // Each sample is read before it is written and depends on no other, so source and
            // destination may be the same picture, as in ApplyToneCurve.
            for (size_t i = 0; i < samples; ++i) d[i] = t[s[i]];
        }
    });
}

void ApplyBrightLift(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t level) {
    CheckPair(source, destination);
    CheckLevel(level);
    KeepingWhatWasWritten([&] {
        for (int32_t y = 0; y < source.height; ++y) {
            const uint16_t* s = source.Row(y);
            uint16_t* d = destination.Row(y);
            for (int32_t x = 0; x < source.width; ++x, s += 3, d += 3) {
                const int32_t r = s[0] >> 8, g = s[1] >> 8, b = s[2] >> 8;
                // Works on whole levels, so the fraction is lost even where the lift is 0. At
                // level 10, three channels of 128 give 20971520 / 2097152 = 10 and white gives 79;
                // the largest product, 165813750, fits int32.
                const int32_t lift = r * g * b * level / (1 << 21);
                d[0] = static_cast<uint16_t>(std::min(r + lift, 255) * 256);
                d[1] = static_cast<uint16_t>(std::min(g + lift, 255) * 256);
                d[2] = static_cast<uint16_t>(std::min(b + lift, 255) * 256);
            }
        }
    });
}

int32_t BoxRadius(int32_t width, int32_t height, int32_t level) {
    // The level is the lower limit and 90 the upper one. For 6400 x 4800 at level 10 the scaled
    // radius is 4800 * 10 / 1200 = 40; for 100 x 80 at level 3 it is 0, so the level itself is
    // used.
    const int32_t scaled = static_cast<int32_t>(static_cast<int64_t>(std::min(width, height)) * level / 1200);
    return level >= scaled ? level : std::min(scaled, 90);
}

// Column sums over the window's rows (clipped to the picture) move down one row at a time, and
// each row's window sums move along the columns, so an interior pixel costs the same at any
// radius. The mean is the truncated integer quotient: the product with the two reciprocals is
// within 1e-10 of it, and a true quotient that is not whole lies at least 1 / count (more than
// 3e-5) below the next whole number, so the small bias never crosses one.
void BoxFilter(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t radius, bool sharpen,
               VXMBoxProgress progress, void* userData) {
    // A source row is read again when it leaves the window, after its destination row was written,
    // so the two must be different pictures.
    CheckPair(source, destination);
    if (radius < 0) Raise(kVXMBadArgument);
    const int32_t w = source.width, h = source.height;
    BoxProgress report{progress, userData};
    if (w == 0 || h == 0) {
        report.Report(100);
        return;
    }
    const size_t samples = static_cast<size_t>(w) * 3;
    std::vector<int32_t> columns(samples, 0);
    std::vector<double> inverseColumns(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x)
        inverseColumns[static_cast<size_t>(x)] = 1.0 / (std::min(w - 1, x + radius) - std::max(0, x - radius) + 1);
    auto addRow = [&](int32_t y, int32_t sign) {
        const uint16_t* s = source.Row(y);
        int32_t* c = columns.data();
        if (sign > 0)
            for (size_t i = 0; i < samples; ++i) c[i] += s[i];
        else
            for (size_t i = 0; i < samples; ++i) c[i] -= s[i];
    };
    // Prepares the window of row 0; the main loop then adds row y + radius and removes row y -
    // radius - 1. With 5 rows and radius 2, row 3 adds nothing, removes row 0 and holds rows 1 to
    // 4.
    for (int32_t y = 0; y <= std::min(radius, h - 1); ++y) addRow(y, 1);
    for (int32_t y = 0; y < h; ++y) {
        // Asked on odd rows only, and always below 100; the report after the loop gives 100.
        if (y & 1) report.Report(static_cast<int32_t>(static_cast<int64_t>(y) * 100 / h));
        if (y > 0) {
            if (y + radius < h) addRow(y + radius, 1);
            if (y - radius - 1 >= 0) addRow(y - radius - 1, -1);
        }
        const double inverseRows = 1.0 / (std::min(h - 1, y + radius) - std::max(0, y - radius) + 1);
        const int32_t* c = columns.data();
        const uint16_t* s = source.Row(y);
        uint16_t* d = destination.Row(y);
        // At BoxRadius's cap of 90 a full window has 181 * 181 = 32761 samples, and their sum of
        // at most 32761 * 65535 = 2146992135 fits 32 bits. A larger cap would need this bound
        // worked out again.
        uint32_t sum0 = 0, sum1 = 0, sum2 = 0;
        for (int32_t x = 0; x <= std::min(radius, w - 1); ++x)
            sum0 += static_cast<uint32_t>(c[3 * x]), sum1 += static_cast<uint32_t>(c[3 * x + 1]),
                sum2 += static_cast<uint32_t>(c[3 * x + 2]);
        auto emit = [&](int32_t x, double scale) {
            const int32_t m[3] = {static_cast<int32_t>(sum0 * scale + 1e-7), static_cast<int32_t>(sum1 * scale + 1e-7),
                                  static_cast<int32_t>(sum2 * scale + 1e-7)};
            for (int ch = 0; ch < 3; ++ch) {
                // Sharpening can leave the range on both sides: 60000 over a mean of 50000 gives
                // 70000 and is stored as 65280.
                const int32_t v = sharpen ? 2 * static_cast<int32_t>(s[3 * x + ch]) - m[ch] : m[ch];
                d[3 * x + ch] = static_cast<uint16_t>(std::clamp(v, 0, kTopLevel));
            }
        };
        auto add = [&](int32_t x) {
            sum0 += static_cast<uint32_t>(c[3 * x]), sum1 += static_cast<uint32_t>(c[3 * x + 1]),
                sum2 += static_cast<uint32_t>(c[3 * x + 2]);
        };
        auto drop = [&](int32_t x) {
            sum0 -= static_cast<uint32_t>(c[3 * x]), sum1 -= static_cast<uint32_t>(c[3 * x + 1]),
                sum2 -= static_cast<uint32_t>(c[3 * x + 2]);
        };
        // Near the edges the window is clipped; between them it only moves.
        const int32_t interiorFrom = std::min(radius + 1, w), interiorTo = std::max(interiorFrom, w - radius);
        // The sums already hold columns 0 to radius, so x = 0 adds nothing, and no column leaves
        // the window before x = radius + 1. A picture no wider than that is finished by this loop.
        for (int32_t x = 0; x < interiorFrom; ++x) {
            if (x > 0 && x + radius < w) add(x + radius);
            emit(x, inverseRows * inverseColumns[static_cast<size_t>(x)]);
        }
        const double interiorScale = inverseRows / (2 * radius + 1);
        // Both window edges lie inside the row here, so no bounds tests are needed and one scale
        // serves. With 10 columns and radius 2 this covers x = 3 to 7; x = 3 adds column 5 and
        // drops column 0.
        for (int32_t x = interiorFrom; x < interiorTo; ++x) {
            add(x + radius);
            drop(x - radius - 1);
            emit(x, interiorScale);
        }
        for (int32_t x = interiorTo; x < w; ++x) {
            if (x + radius < w) add(x + radius);
            if (x - radius - 1 >= 0) drop(x - radius - 1);
            emit(x, inverseRows * inverseColumns[static_cast<size_t>(x)]);
        }
    }
    // This answer counts as well: false here still makes BoxStep discard the finished picture.
    report.Report(100);
}

namespace {
void BoxStep(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t level, bool sharpen,
             VXMBoxProgress progress, void* userData) {
    CheckPair(source, destination);
    CheckLevel(level);
    RestoringOnSoftFailure(source, destination, [&] {
        BoxFilter(source, destination, BoxRadius(source.width, source.height, level), sharpen, progress, userData);
    });
}
}  // namespace

void ApplyBoxSharpen(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t level,
                     VXMBoxProgress progress, void* userData) {
    BoxStep(source, destination, level, true, progress, userData);
}

void ApplyBoxSmooth(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t level,
                    VXMBoxProgress progress, void* userData) {
    BoxStep(source, destination, level, false, progress, userData);
}

namespace {
// Pixels outside the circle are not written, so the destination must already hold the picture.
void SpotFill(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMSpotCircle& circle) {
    const int64_t w = source.width, h = source.height;
    const int64_t cx = circle.cx, cy = circle.cy, r = circle.radius;
    // A circle on the right or bottom border would reach one pixel past the picture.
    const int32_t rw = static_cast<int32_t>(cx + r == w || cy + r == h ? r - 1 : r);
    // A radius of 1 touching that border shrinks to 0, which would make the weight below 0 / 0.
    if (rw == 0) Raise(kVXMGaveUp);
    const int64_t rw2 = static_cast<int64_t>(rw) * rw;
    for (int32_t dy = -rw; dy <= rw; ++dy)
        for (int32_t dx = -rw; dx <= rw; ++dx) {
            const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
            if (d2 > rw2) continue;
            const double d = std::sqrt(static_cast<double>(d2));
            // k is the rounded distance left to the rim, and the window reaches two pixels further
            // to find pixels outside the circle. For rw = 8 the centre uses a 21 x 21 window, a
            // rim pixel 5 x 5.
            const int32_t k = rw - static_cast<int32_t>(std::floor(d + 0.5));
            uint64_t sum[3] = {0, 0, 0};
            uint64_t count = 0;
            for (int32_t j = -(k + 2); j <= k + 2; ++j) {
                const int64_t y = cy + dy + j;
                if (y < 0 || y >= h) continue;
                const uint16_t* row = source.Row(static_cast<int32_t>(y));
                for (int32_t i = -(k + 2); i <= k + 2; ++i) {
                    const int64_t x = cx + dx + i;
                    const int64_t ox = dx + i, oy = dy + j;
                    // Only pixels at distance rw or more from the centre count, so the spot does
                    // not colour its own fill.
                    if (x < 0 || x >= w || ox * ox + oy * oy < rw2) continue;
                    const uint16_t* p = row + 3 * x;
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                    ++count;
                }
            }
            if (count == 0) Raise(kVXMGaveUp);
            // Grows with the square of the distance: at 4 of 8 it is 16 / 64 = 0.25, so three
            // quarters come from the mean. At the rim it is 1 and the source stays.
            const double weight = static_cast<double>(d2) / static_cast<double>(rw2);
            const uint16_t* s = source.Row(static_cast<int32_t>(cy + dy)) + 3 * (cx + dx);
            uint16_t* o = destination.Row(static_cast<int32_t>(cy + dy)) + 3 * (cx + dx);
            for (int ch = 0; ch < 3; ++ch) {
                const double mean = static_cast<double>(sum[ch] / count);
                const double v = s[ch] * weight + mean * (1 - weight);
                o[ch] = static_cast<uint16_t>(std::min(static_cast<int32_t>(v), kTopLevel));
            }
        }
}
}  // namespace

void ApplySpotFill(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMSpotCircle& circle) {
    CheckPair(source, destination);
    const int64_t w = source.width, h = source.height;
    // Held in 64 bits so that cx + r and cy + r cannot overflow before they are compared.
    const int64_t cx = circle.cx, cy = circle.cy, r = circle.radius;
    if (cx < 0 || cy < 0 || cx > w || cy > h || r < 1 || r > std::min(w, h) || cx - r < 0 || cy - r < 0 || cx + r > w ||
        cy + r > h)
        Raise(kVXMBadArgument);
    RestoringOnSoftFailure(source, destination, [&] { SpotFill(source, destination, circle); });
}

// The modules as the pipeline calls them.

void MakeToneCurve(VXMContext& context, uint32_t contrastMode, uint32_t brightnessMode) {
    // Negative settings arrive as unsigned bit patterns and the cast brings them back: 4294967266
    // is -30.
    MakeBrightContrastTable(static_cast<int32_t>(contrastMode), static_cast<int32_t>(brightnessMode),
                            context.toneBuffer);
}

void ApplyToneCurve(VXMContext& context, VXMImage_sRAW8_8& image) {
    ApplyChannelTable(image, image, context.toneBuffer);
}

void Smooth(VXMContext&, const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& image, uint32_t mode, VXMStopQuery progress,
            void* userData) {
    // The filter reads copy while it writes image, so copy must hold the picture as it was before
    // smoothing.
    ApplyBoxSmooth(copy, image, static_cast<int32_t>(mode), progress, userData);
}

void Sharpen(VXMContext&, const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& image, uint32_t mode, VXMStopQuery progress,
             void* userData) {
    ApplyBoxSharpen(copy, image, static_cast<int32_t>(mode), progress, userData);
}

void LiftBrightColours(VXMContext&, VXMImage_sRAW8_8& image, uint32_t mode) {
    ApplyBrightLift(image, image, static_cast<int32_t>(mode));
}

// The centre comes mapped to the picture; the radius is a length in the source's coordinates.
void FillSpot(VXMContext& context, VXMImage_sRAW8_8& image, const VXMQuadrangle& circle, uint32_t radius) {
    if (!image.pixels || radius > 0x7FFFFFFFu) Raise(kVXMBadArgument);
    int32_t r = static_cast<int32_t>(radius);
    XSrcToWidth(context.sizeMap, r, image.width);
    // Capped after the mapping, in the picture's own pixels: 320 x 240 allows 15. A short side
    // under 16 gives 0, which ApplySpotFill refuses with kVXMBadArgument.
    r = std::min(r, std::min(image.width, image.height) / 16);
    VXMImagesRAW8_8 copy;
    // The fill averages neighbours while it writes, and a soft failure restores from this copy.
    CopyPicture(image, copy);
    ApplySpotFill(copy, image, {circle.p[0].x, circle.p[0].y, r});
}

}  // namespace vxm
