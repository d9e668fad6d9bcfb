// The slanted-book analysis and correction: two strips across the gutter analysed by themselves,
// compared with each other and the whole page, and the gain lines interpolated between them band
// by band. Private to ruze_filter; the tests reach the steps here.
#pragma once

#include <cstdint>
#include <vector>

#include "filters/book_shadow/ruze_generation1.h"

namespace ruze {

// ---- the analysis ----

// The way's ranges copied into a record, with the rectangle's size.
void set_analyze_result(const tagRUZE_DATA& data, std::int32_t width, std::int32_t height, tagRUZE_ANALYZE_INFO& out);
// Places both strips from the whole-page record; the margin across the gutter.
std::int32_t set_subarea(const tagRUZE_ANALYZE_INFO& whole, tagRUZE_OPERATIONS2& first, tagRUZE_OPERATIONS2& second,
                         std::uint32_t way, const tagRUZE_PARAMETER& parameter, std::int32_t* margin = nullptr);

// ---- the strip decision ----

struct RoughAreas {
    tagRANGE left, gutter, right;
};
RoughAreas set_rough_area(const tagRUZE_ANALYZE_INFO& whole, const tagRUZE_DATA& data, std::int32_t margin);
// The kinds: gutter, left and right kind of strip 1, then of strip 2.
void set_sub_analyze_flag(const tagRUZE_ANALYZE_INFO& whole, const tagRUZE_ANALYZE_INFO& s1,
                          const tagRUZE_ANALYZE_INFO& s2, const RoughAreas& areas, std::uint16_t kinds[6]);
std::int32_t decide_correction_way(tagRUZE_DATA& data, tagRUZE_ANALYZE_INFO& whole, const tagRUZE_ANALYZE_INFO& s1,
                                   const tagRUZE_ANALYZE_INFO& s2, std::int32_t margin);
void copy_analyze_edgeL_correct_value(const tagRUZE_ANALYZE_INFO& whole, tagRUZE_ANALYZE_INFO& strip,
                                      std::uint16_t kind, const GainTable& G, GainTable& T);
void copy_analyze_edgeR_correct_value(const tagRUZE_ANALYZE_INFO& whole, tagRUZE_ANALYZE_INFO& strip,
                                      std::uint16_t kind, const GainTable& G, GainTable& T);
void check_coordinate(tagRUZE_DATA& data, const tagRUZE_PARAMETER& parameter, const tagRUZE_ANALYZE_INFO& whole,
                      std::int32_t firstPosition, std::int32_t secondPosition);

// ---- the slant level ----

std::int32_t check_diagonal_level(tagRUZE_DATA& data, const tagRUZE_PARAMETER& parameter,
                                  const tagRUZE_ANALYZE_INFO& whole);
double calc_Kt(const GainTable& T1, const GainTable& T2, const GainTable& G, const tagRANGE& range);
void synthesize_table(std::int32_t& start, std::int32_t& end, std::int32_t wholeStart, std::int32_t wholeEnd,
                      GainTable& T, const GainTable& G, GainTable& scratch, double level, std::int32_t n);

// ---- profile tables ----

// Room of every profile table for n positions.
inline std::size_t profileRoom(std::int32_t n) { return 2 * static_cast<std::size_t>(n > 0 ? n : 0) + 2; }
void CalcCenterSumTable(tagRUZE_DATA& data);
void FillUpCenterSumTable(tagRUZE_DATA& data, std::vector<tagCENTER_SUM_TABLE>& scratch, std::int32_t n);
// Resamples the shorter of two tables by cumulative percent to the longer's length.
void ResampleByPercent(std::vector<tagCENTER_SUM_TABLE>& a, std::int32_t& lengthA, std::vector<tagCENTER_SUM_TABLE>& b,
                       std::int32_t& lengthB, std::vector<tagCENTER_SUM_TABLE>& scratch, bool rising);
void CalcLightSumTable(const tagRUZE_DATA& data, const tagRUZE_PARAMETER& parameter,
                       std::vector<tagLIGHT_SUM_TABLE>& light1, std::vector<tagLIGHT_SUM_TABLE>& light2,
                       std::int32_t length1, std::int32_t length2);
void FillUpLightSumTable(const tagRUZE_PARAMETER& parameter, std::vector<tagLIGHT_SUM_TABLE>& light1,
                         std::vector<tagLIGHT_SUM_TABLE>& light2, std::vector<tagLIGHT_SUM_TABLE>& scratch,
                         std::int32_t n, std::int32_t& length1, std::int32_t& length2);
void ConnectSumTable(const tagRUZE_PARAMETER& parameter, tagRUZE_DATA& data,
                     const std::vector<tagLIGHT_SUM_TABLE>& light1, const std::vector<tagLIGHT_SUM_TABLE>& light2,
                     std::int32_t length);
void CalcEdgeSumTable(tagRUZE_DATA& data);
void FillUpEdgeSumTable(tagRUZE_DATA& data);
// 0, or 224 when the scratch tables cannot be had.
std::int32_t ConnectEdgeRSumTable(tagRUZE_DATA& data, std::int32_t n);
std::int32_t ConnectEdgeLSumTable(tagRUZE_DATA& data, std::int32_t n);
// Steps 11 to 14 of the analysis: the profile tables, gain lines and way 3's weights of the strips
// decided on; throws std::bad_alloc, or 224 from an edge join.
std::int32_t BuildSlantProfiles(tagRUZE_DATA& data, const tagRUZE_PARAMETER& parameter, std::int32_t lightLength1,
                                std::int32_t lightLength2);
void CalcWeightTable(tagRUZE_DATA& data);
void CalcCenterPositionTable(tagRUZE_DATA& data, std::int32_t n);

// ---- the correction ----

void CalcCenterCorrectionTable_X(tagRUZE_DATA& data, std::vector<double>& line, std::int64_t y, std::int32_t width,
                                 std::int32_t* gutterStart, std::int32_t* gutterEnd);
void CalcEdgeCorrectionTable_X(tagRUZE_DATA& data, std::vector<double>& line, std::int64_t y, std::int32_t width,
                               std::int32_t* leftEnd, std::int32_t* rightStart);
void CalcCenterCorrectionTable_Y(tagRUZE_DATA& data, std::vector<double>& line, std::int64_t y, std::int32_t width);
void CalcEdgeLCorrectionTable_Y(tagRUZE_DATA& data, std::vector<double>& line, std::int64_t y, std::int32_t width);
void CalcEdgeRCorrectionTable_Y(tagRUZE_DATA& data, std::vector<double>& line, std::int64_t y, std::int32_t width);

}  // namespace ruze
