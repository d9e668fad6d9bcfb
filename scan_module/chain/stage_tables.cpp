#include "scan_module/chain/stage_tables.h"

#include <algorithm>
#include <array>

namespace {

// {code, pull mark}; a pull mark of 1 stands on the source, the sink and the second entry of every
// stage that holds lines back.
constexpr SMStageEntry kStandard[] = {
    {1, 1},  {55, 0}, {56, 0}, {4, 0},  {5, 1},  {6, 0},  {7, 1},  {13, 0}, {8, 0},  {10, 0}, {11, 1}, {12, 0},
    {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {25, 0}, {26, 0}, {27, 0}, {29, 0},
    {30, 0}, {31, 1}, {32, 0}, {33, 1}, {34, 0}, {35, 1}, {36, 0}, {37, 1}, {38, 0}, {39, 1}, {40, 0}, {41, 0},
    {42, 1}, {43, 0}, {44, 0}, {45, 1}, {46, 0}, {47, 1}, {48, 0}, {49, 1}, {50, 0}, {54, 0}, {51, 1}};

// From 2008 on the matrix filter is gone and the histogram, user tone, first hue and saturation
// and 16-to-8 run after the whole-image clean-up.
constexpr SMStageEntry kStandard2008[] = {
    {1, 1},  {55, 0}, {56, 0}, {4, 0},  {5, 1},  {13, 0}, {8, 0},  {10, 0}, {11, 1}, {12, 0}, {14, 0}, {15, 0},
    {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {25, 0}, {30, 0}, {31, 1}, {32, 0}, {33, 1}, {34, 0},
    {35, 1}, {36, 0}, {37, 1}, {38, 0}, {39, 1}, {40, 0}, {41, 0}, {42, 1}, {26, 0}, {27, 0}, {43, 0}, {29, 0},
    {44, 0}, {45, 1}, {46, 0}, {47, 1}, {48, 0}, {49, 1}, {50, 0}, {54, 0}, {51, 1}};

// 2010: photo and document auto-fix and the second line scaling before rotation.
constexpr SMStageEntry kStandard2010[] = {
    {1, 1},  {55, 0}, {56, 0}, {4, 0},  {5, 1},  {13, 0}, {8, 0},  {10, 0}, {11, 1}, {12, 0}, {14, 0}, {15, 0}, {16, 0},
    {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {25, 0}, {30, 0}, {31, 1}, {32, 0}, {33, 1}, {34, 0}, {35, 1}, {36, 0},
    {37, 1}, {38, 0}, {39, 1}, {40, 0}, {41, 0}, {42, 1}, {26, 0}, {27, 0}, {43, 0}, {29, 0}, {44, 0}, {45, 1}, {46, 0},
    {47, 1}, {58, 0}, {59, 1}, {60, 0}, {61, 1}, {62, 0}, {63, 1}, {48, 0}, {49, 1}, {50, 0}, {54, 0}, {51, 1}};

// 2011: the second hue and saturation after the document auto-fix.
constexpr SMStageEntry kStandard2011[] = {
    {1, 1},  {55, 0}, {56, 0}, {4, 0},  {5, 1},  {13, 0}, {8, 0},  {10, 0}, {11, 1}, {12, 0}, {14, 0},
    {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {25, 0}, {30, 0}, {31, 1}, {32, 0},
    {33, 1}, {34, 0}, {35, 1}, {36, 0}, {37, 1}, {38, 0}, {39, 1}, {40, 0}, {41, 0}, {42, 1}, {26, 0},
    {27, 0}, {43, 0}, {29, 0}, {44, 0}, {45, 1}, {46, 0}, {47, 1}, {58, 0}, {59, 1}, {60, 0}, {61, 1},
    {64, 0}, {62, 0}, {63, 1}, {48, 0}, {49, 1}, {50, 0}, {54, 0}, {51, 1}};

static_assert(std::size(kStandard) <= kSMStageListEntries && std::size(kStandard2011) <= kSMStageListEntries);

}  // namespace

const std::span<const SMStageEntry> ip_standard{kStandard};
const std::span<const SMStageEntry> ip_standard_2008{kStandard2008};
const std::span<const SMStageEntry> ip_standard_2010{kStandard2010};
const std::span<const SMStageEntry> ip_standard_2011{kStandard2011};

std::span<const SMStageEntry> SelectStageTable(std::int32_t scanflow) {
    if (scanflow < 2008) return ip_standard;
    if (scanflow < 2010) return ip_standard_2008;
    if (scanflow == 2010) return ip_standard_2010;
    return ip_standard_2011;
}

int CopyStageTable(std::int32_t scanflow, SMStageEntry (&list)[kSMStageListEntries]) {
    const std::span<const SMStageEntry> table = SelectStageTable(scanflow);
    std::fill(std::begin(list), std::end(list), SMStageEntry{});
    std::copy(table.begin(), table.end(), list);
    return static_cast<int>(table.size());
}
