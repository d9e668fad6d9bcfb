// The context a book-shadow handle stands for, and the steps of the analysis and correction that
// the interface routes to. Private to ruze_filter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "filters/book_shadow/ruze_filter.h"
#include "filters/book_shadow/ruze_parameter.h"

// Shading found along one axis (columns for axis 1, lines for axis 2), ranges inclusive.
struct tagRUZE_SIDE_RANGES {
    std::uint16_t axis;
    std::int32_t leftStart, leftEnd;
    std::int32_t gutterStart, gutterEnd;
    std::int32_t gutterInnerEnd, gutterInnerStart;
    std::int32_t rightStart, rightEnd;
    std::int32_t lightStart, lightEnd;
    std::uint16_t flags;
};

namespace ruze {
inline constexpr std::uint16_t kAxisColumns = 1, kAxisLines = 2;
inline constexpr std::uint16_t kFoundRightEdge = 1, kFoundGutter = 2, kFoundLeftEdge = 4, kFoundLight = 8;
}  // namespace ruze

// A range of positions.
struct tagRANGE {
    std::int32_t start, end;
};

// What one analysis pass of a slanted book found along the way's axis (columns for way 2, lines
// for way 3), in whole analysed-image positions, ranges inclusive.
struct tagRUZE_ANALYZE_INFO {
    std::int32_t width, height;  // of the analysed rectangle
    std::int32_t leftStart, leftEnd;
    std::int32_t gutterStart, gutterInnerEnd, gutterInnerStart, gutterEnd;
    std::int32_t rightStart, rightEnd;
    std::int32_t lightStart, lightEnd;   // way 3 only
    std::uint16_t flags;                 // as tagRUZE_SIDE_RANGES
    std::int32_t centre;                 // the gutter's darkest point
    std::int32_t firstHalf, secondHalf;  // lengths of the gutter's halves, the centre in both
    std::int32_t leftLength, rightLength;
    std::int32_t midpoint;  // of the strip along the gutter
};

// The analysis rectangle.
struct tagRUZE_OPERATIONS2 {
    std::uint32_t x, y, width, height;
};

// A control point of a gutter half or an over-bright band: position, gain and cumulative percent.
struct tagCENTER_SUM_TABLE {
    double position, gain, percent;
};
using tagLIGHT_SUM_TABLE = tagCENTER_SUM_TABLE;
// A control point of an edge.
struct tagEDGE_SUM_TABLE {
    double position, gain;
};

namespace ruze {
// The stepping of positions of one resolution over the entries of a table of another: entries lo
// and hi around the position P, at Plo and Phi, S per position and D per entry.
struct TableMapping {
    std::int64_t lo = 0, hi = 0, S = 0, D = 0, P = 0, Plo = 0, Phi = 0;
};
}  // namespace ruze

// The working data of the analysis and correction.
struct tagRUZE_DATA {
    std::uint32_t way = 0;  // 0 before analysis; 1 nothing to correct; 2 varies across columns; 3 down lines
    tagRUZE_SIDE_RANGES column_ranges{};
    tagRUZE_SIDE_RANGES row_ranges{};
    // Gains in units of 1/256 (256 is 1.0).
    std::vector<std::uint16_t> column_gutter_table, column_left_table, column_right_table;
    std::vector<std::uint16_t> row_gutter_table, row_left_table, row_right_table;
    std::int32_t width = 0, height = 0;        // the analysed image
    std::vector<double> slant_gain_tables[3];  // gain lines of the lower and upper analysis line, and the scan line's
    std::uint8_t recalc_tables = 0;
    ruze::TableMapping line_map;
    std::int32_t centre_range[4]{};  // way 2: previous and current gutter start, previous and current gutter end
    std::int32_t edge_range[4]{};    // way 2: previous and current left-edge end, previous and current right-edge start
    std::int32_t slant_bounds[4]{};  // left-edge, gutter low, gutter high and right-edge bound
    std::vector<double> slant_weight_table;
    std::vector<std::uint32_t> centre_position_table;
    std::int32_t light_bounds[2]{};
    double resolution = 0;
    std::uint8_t diagonal = 0;
    // Strip 1 first and second half, strip 2 first and second half; strip 1 left and right edge,
    // strip 2 left and right edge. Each has room for 2n + 2 points: joined halves can outgrow n.
    std::vector<tagCENTER_SUM_TABLE> centre_sum_tables[4];
    std::vector<tagEDGE_SUM_TABLE> edge_sum_tables[4];
    // Way 3: each range's gain lines (left edge, gutter, right edge) and the analysis line they were
    // built for, so that ranges whose lines overlap do not share them.
    std::vector<double> range_gain_lines[3][2];
    std::int64_t range_built_line[3]{-1, -1, -1}, range_built_upper[3]{-1, -1, -1};
    std::int64_t next_band_line = 0;  // where the next band of a slanted correction must start
    tagRUZE_ANALYZE_INFO first_strip{}, second_strip{};
};

namespace ruze {
// States of a context.
enum State : std::uint32_t {
    kAllocated = 0,
    kInitialised = 1,
    kFirstStrip = 2,
    kSecondStrip = 3,
    kAnalysed = 4,
    kSlantedCorrection = 5,
};
}  // namespace ruze

namespace ruze {
// The inverse of a tone table: one entry per tone output (256 for kind 1, 65536 for kind 2), per
// channel. Values are kept as they read: a 1-byte inverse value b (a table of 256 entries) is
// stored as b × 257.
struct InverseTone {
    std::uint32_t entries = 0;  // per channel
    std::uint32_t channels = 0;
    std::vector<std::uint16_t> values;
    const std::uint16_t* channel(std::uint32_t c) const { return values.data() + std::size_t{c} * entries; }
};
// The inverse the band correction works with, kept from band to band: the scan module sends
// one-line bands, and the tone table rarely changes within a page. It is rebuilt when the
// description or the bytes of the table differ from the copy it was built from.
struct ToneCache {
    tagRUZE_GAMMA_INFO info{};
    std::vector<std::uint8_t> table;  // the bytes the inverse was made from
    InverseTone inverse;
    bool valid = false;
    bool refuseAllocation = false;  // tests: the next build finds no memory
};
// The gain of every column of an upright gutter's bands, mapped from the column table once per
// page instead of once per band: one-line bands would map the whole table again for each line.
// Rebuilt when the table, its resolution, the scan's X resolution or the band width change.
struct ColumnGains {
    std::vector<std::uint16_t> table;  // the table the gains were mapped from
    double tableResolution = 0;
    std::uint32_t imageResolution = 0, width = 0;
    std::vector<std::uint32_t> gains;  // one per column of the band
    bool valid = false;
};
}  // namespace ruze

struct tagRUZE_INFODATA {
    std::uint32_t state = ruze::kAllocated;
    tagRUZE_PARAMETER parameter{};
    tagRUZE_DATA data;
    ruze::ToneCache tone;
    ruze::ColumnGains columns;
};

namespace ruze {

// A cleared context, or null when memory is short.
tagRUZE_INFODATA* newContext() noexcept;
void deleteContext(tagRUZE_INFODATA* context) noexcept;

// Reads the parameter block of `key` from a container into the context: 0 or 208 to 216.
std::int32_t RuZE_ReadParameter(tagRUZE_INFODATA& context, void* container, std::uint32_t length, const char* key);

// The analysis checks, the first failure deciding. Generation 1 reduces a finer image; generation 0
// (`exactResolution`) takes only the parameter resolution, equal in both directions.
std::int32_t Check_Arguments(const void* image, const tagRUZE_IMAGE_INFO* info, const tagRUZE_INFODATA& context,
                             const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level,
                             const tagRUZE_AREA_INFO* area, bool exactResolution = false);
// The checks every correction makes before it works: state (4, or 5 with `slantedToo`), the
// whole-image record, the pointers, the band record and the tone table.
std::int32_t CheckCorrectionArguments(const tagRUZE_INFODATA& context, bool slantedToo, const tagRUZE_IMAGE_INFO* image,
                                      const void* destination, const void* source, const tagRUZE_IMAGE_INFO* band,
                                      const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo);
// Copies the band from source to destination when they differ.
void CopyBand(const tagRUZE_IMAGE_INFO& band, void* destination, const void* source);

// The reduced image of the analysis: 16-bit samples, lines width × samples × 2 bytes apart.
struct ReducedImage {
    tagRUZE_IMAGE_INFO info{};
    std::unique_ptr<std::uint16_t[]> pixels;  // zeroed: lines the windows do not reach stay 0
};
// The largest power of two k with k × R not above Rx.
std::uint32_t calc_SubSamplingWindow(std::uint32_t resolution, std::uint32_t imageResolution);
// Reduces an image to `resolution` by box sums; false when memory is short.
bool ReduceImage(const void* pixels, const tagRUZE_IMAGE_INFO& info, std::uint32_t resolution, ReducedImage& out);

// The generations' steps.
std::int32_t RuZE_Analyze_06(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                             const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                             tagRUZE_INFODATA* context);
std::int32_t RuZE_Correction_06(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                                tagRUZE_INFODATA* context);
void RuZE_Terminate_06(tagRUZE_INFODATA* context);
std::int32_t RuZE_Analyze_07(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                             const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                             tagRUZE_INFODATA* context, const tagRUZE_OPERATIONS2& rectangle);
void RuZE_Terminate_07(tagRUZE_INFODATA* context);
std::int32_t RuZE_Correction_07(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                                tagRUZE_INFODATA* context);
std::int32_t RuZE_Diagonal_Analyze_07(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                                      const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                                      tagRUZE_INFODATA* context, const tagRUZE_OPERATIONS2& rectangle,
                                      tagRUZE_ANALYZE_INFO* whole, tagRUZE_ANALYZE_INFO* first,
                                      tagRUZE_ANALYZE_INFO* second);
std::int32_t RuZE_Diagonal_Correction_07(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                         const tagRUZE_IMAGE_INFO* band, const void* gamma,
                                         const tagRUZE_GAMMA_INFO* gammaInfo, tagRUZE_INFODATA* context);
void check_correction_table(tagRUZE_DATA& data);
std::int32_t search_center_point(std::int32_t start, std::int32_t end, const std::vector<std::uint16_t>& table);
void AdjustCenterCorrectionValue(tagRUZE_DATA& data, std::int32_t gutterStart, std::int32_t gutterEnd,
                                 const tagRANGE& light, std::int32_t centre, std::uint16_t level,
                                 const tagRUZE_PARAMETER& parameter);
void AdjustDiagonalCenterCorrectionValue(tagRUZE_DATA& data, std::uint16_t level, const tagRUZE_PARAMETER& parameter);

}  // namespace ruze

// The table's operations and the exported ones (ruze_interface.cpp), for the plug-in's entry and
// its in-process tests.
extern "C" {
std::int32_t RuZE_Initialize(void* param, std::uint32_t paramSize, const char* deviceName, std::uint8_t* area,
                             tagRUZE_AREA_INFO* analysis, void** handle) noexcept;
std::int32_t RuZE_Analyze(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                          const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, std::uint8_t* area,
                          tagRUZE_AREA_INFO* analysis, void* handle) noexcept;
std::int32_t RuZE_Correction(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                             const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                             std::uint8_t* area, void* handle) noexcept;
void RuZE_Terminate(std::uint8_t* area, void* handle) noexcept;
__attribute__((visibility("default"))) std::int32_t RuZE_GetAPIVersion(void* param, std::uint32_t paramSize,
                                                                       const char* deviceName,
                                                                       std::uint32_t* apiVersion) noexcept;
__attribute__((visibility("default"))) void* PelvaScannerRuZE(void* allocator, const CFUUIDBytes* typeId) noexcept;
__attribute__((visibility("default"))) std::int32_t DllMain(void*, std::uint32_t, void*) noexcept;
}
