#include "ui/controls/threshold_graph.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/sys/sys.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/color.h"
#include "platform/ui/graphics_context.h"
#include "ui/controls/notification_names.h"

namespace qlcommon {

namespace {

// Four tables: neighbouring bytes of one level (paper white) land in different tables instead of
// waiting on the same counter. A word at a time, so that no byte is loaded on its own.
void countByLevel(const std::uint8_t* data, std::size_t length, std::uint32_t counts[256]) {
    std::uint32_t sub[4][256] = {};
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, sizeof w);
        ++sub[0][w & 0xFF];
        ++sub[1][(w >> 8) & 0xFF];
        ++sub[2][(w >> 16) & 0xFF];
        ++sub[3][(w >> 24) & 0xFF];
        ++sub[0][(w >> 32) & 0xFF];
        ++sub[1][(w >> 40) & 0xFF];
        ++sub[2][(w >> 48) & 0xFF];
        ++sub[3][w >> 56];
    }
    for (; i < length; ++i) ++sub[0][data[i]];
    for (int level = 0; level < 256; ++level) {
        counts[level] += sub[0][level] + sub[1][level] + sub[2][level] + sub[3][level];
    }
}

// One count per two bytes in a table of byte pairs halves the counter updates, which bound the
// count; the table is then folded by its low and by its high byte. Clearing and folding 65536
// counters only pays off on a large image.
constexpr std::size_t kPairCountFrom = std::size_t(1) << 18;

void countByPair(const std::uint8_t* data, std::size_t length, std::uint32_t counts[256]) {
    thread_local std::vector<std::uint32_t> pairs(65536);
    std::fill(pairs.begin(), pairs.end(), 0);
    std::uint32_t* t = pairs.data();
    // Two-byte loads straight from memory: no shifting of a word into its pairs.
    const auto pairAt = [data](std::size_t at) {
        std::uint16_t pair;
        std::memcpy(&pair, data + at, sizeof pair);
        return pair;
    };
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        for (std::size_t k = 0; k < 16; k += 2) ++t[pairAt(i + k)];
    }
    for (; i < length; ++i) ++counts[data[i]];
    for (int high = 0; high < 256; ++high) {
        const std::uint32_t* row = t + high * 256;
        std::uint32_t rowSum = 0;
        for (int low = 0; low < 256; ++low) {
            counts[low] += row[low];
            rowSum += row[low];
        }
        counts[high] += rowSum;
    }
}

}  // namespace

void countGrayLevels(const std::uint8_t* data, std::size_t length, std::uint32_t counts[256]) {
    if (length >= kPairCountFrom) {
        countByPair(data, length, counts);
    } else {
        countByLevel(data, length, counts);
    }
}

}  // namespace qlcommon

namespace {

constexpr SInt32 kLastAntialiasedSystem = 0x102F;  // 10.2.x and older drew the graph smoothed
constexpr int kMarkerLow = 3, kMarkerHigh = 253;
constexpr std::int64_t kTopShare = 50;  // a level with 1/50 of the pixels fills the height

bool antialiasGraph() {
    SInt32 version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr && version <= kLastAntialiasedSystem;
}

// Counts one chunk at a time, so that a level's count stays within the unsigned sub-counters and
// is kept at the largest signed value instead of wrapping.
void countInto(const std::uint8_t* data, std::size_t length, std::int32_t out[256]) {
    constexpr std::size_t kChunk = std::size_t(1) << 30;
    std::int64_t total[256] = {};
    for (std::size_t at = 0; at < length; at += kChunk) {
        std::uint32_t counts[256] = {};
        qlcommon::countGrayLevels(data + at, std::min(kChunk, length - at), counts);
        for (int level = 0; level < 256; ++level) total[level] += counts[level];
    }
    for (int level = 0; level < 256; ++level) {
        out[level] =
            static_cast<std::int32_t>(std::min<std::int64_t>(total[level], std::numeric_limits<std::int32_t>::max()));
    }
}

}  // namespace

void ThresholdGraphC1400::setImgData(std::int32_t rows, std::int32_t bytesPerRow, const std::uint8_t* data,
                                     std::size_t length) {
    std::fill(std::begin(grayHistogram), std::end(grayHistogram), 0);
    if (rows <= 0 || bytesPerRow <= 0 || !data) return;
    const std::size_t rowBytes = static_cast<std::size_t>(bytesPerRow);
    const std::size_t wholeRows = std::min(static_cast<std::size_t>(rows), length / rowBytes);
    // The rows follow one another, so every byte of the whole rows is one pixel.
    countInto(data, wholeRows * rowBytes, grayHistogram);
}

void ThresholdGraphC1400::mouseDown(const ui::Event&) {
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(qlcommon::kControlYes, this);
    center.post(qlcommon::kDlgMouseDown, this);
}

void ThresholdGraphC1400::drawHistogram(const ui::Rect& r) {
    const double w = r.width(), h = r.height();
    std::int64_t total = 0;
    for (std::int32_t count : grayHistogram) total += count;
    std::int64_t scale = total / kTopShare;
    if (scale == 0) scale = 1;
    ui::BezierPath bars;
    for (int level = 0; level < 256; ++level) {
        const double x = level * w / 255;
        bars.moveToPoint(ui::Point{x, 0});
        bars.lineToPoint(ui::Point{x, grayHistogram[level] * (h - 1) / static_cast<double>(scale)});
    }
    ui::Color::blackColor().setStroke();
    bars.stroke();
}

void ThresholdGraphC1400::drawRect(const ui::Rect& dirtyRect) {
    const double w = dirtyRect.width(), h = dirtyRect.height();
    if (ui::GraphicsContext* c = ui::GraphicsContext::currentContext()) c->setShouldAntialias(antialiasGraph());

    ui::Color::colorWithCalibratedRed(0.867, 0.867, 0.867, 1).setFill();
    ui::RectFill(bounds());

    if (mHasPreview) drawHistogram(dirtyRect);

    ui::BezierPath grid;
    for (int i = 1; i <= 3; ++i) {
        grid.moveToPoint(ui::Point{i * w / 4, 0});
        grid.lineToPoint(ui::Point{i * w / 4, h});
        grid.moveToPoint(ui::Point{0, i * h / 4});
        grid.lineToPoint(ui::Point{w, i * h / 4});
    }
    ui::Color::colorWithCalibratedWhite(1.0, 0.5).setStroke();
    grid.stroke();

    const int level = std::clamp<std::int32_t>(mThreshold, kMarkerLow, kMarkerHigh);
    const double x = level * w / 255;
    ui::BezierPath marker;
    marker.moveToPoint(ui::Point{x, 0});
    marker.lineToPoint(ui::Point{x, h});
    ui::Color::redColor().setStroke();
    marker.stroke();

    // A graph narrower than the marker's margin has no dark side to shade.
    if (x > 2 && h > 2) {
        ui::Color::colorWithCalibratedWhite(0.0, 0.5).setFill();
        ui::RectFillUsingOperation(ui::Rect(1, 1, x - 2, h - 2), ui::CompositeSourceOver);
    }

    ui::BezierPath outline = ui::BezierPath::bezierPathWithRect(bounds());
    outline.setLineWidth(1.5);
    outline.setLineCapStyle(ui::SquareLineCapStyle);
    ui::Color::blackColor().setStroke();
    outline.stroke();
}
