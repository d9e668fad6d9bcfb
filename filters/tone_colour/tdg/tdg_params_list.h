// The adaptive tone filter's 96 parameters in name-table order: X(name, id, file type, storage
// kind, C type). File type 2 is an integer, 4 a rational; storage 1 an 8-bit, 3 a 16-bit, 5 a
// 32-bit variable, 6 a double. Entries 0 and 1 share one dummy byte and are never assigned.
#pragma once

// Each list takes a macro X and applies it to every row, so a user decides what a row becomes;
// tdg_params.cpp expands both, dummies first, into its table. Row order is the block's record
// order: a row inserted in the middle would send every later record to a different variable.
// Storage kind and C type must agree, because TDGParamSet writes by the kind alone, four bytes for
// 5 and a double for 6. Ids have gaps (0x618 is followed by 0x620, 0x709 by 0x710), so a position
// cannot be worked out from an id.
#define TDG_DUMMY_PARAMETERS(X)            \
    X(Revision, 0x000, 2, 1, std::uint8_t) \
    X(Debug_flag, 0x001, 2, 1, std::uint8_t)

// Entries 2 to 95: record k of a set carries entry k + 2.
#define TDG_VALUE_PARAMETERS(X)                           \
    X(TDG_HighLightPoint, 0x101, 4, 6, double)            \
    X(TDG_YCompletePaperWht, 0x102, 4, 6, double)         \
    X(TDG_YInflectionRateWht, 0x103, 4, 6, double)        \
    X(TDG_SCompletePaperWht, 0x104, 4, 6, double)         \
    X(TDG_SUncertainPaperWht, 0x105, 4, 6, double)        \
    X(TDG_MinHLPeakValue, 0x106, 2, 1, std::uint8_t)      \
    X(TDG_MinWhiteValue, 0x107, 2, 1, std::uint8_t)       \
    X(TDG_HLIsearchRate, 0x108, 4, 6, double)             \
    X(TDG_ShadowPoint, 0x109, 4, 6, double)               \
    X(TDG_YCompleteCharaBk, 0x10A, 4, 6, double)          \
    X(TDG_YInflectionRateBk, 0x10B, 4, 6, double)         \
    X(TDG_SCompleteCharaBk, 0x10C, 4, 6, double)          \
    X(TDG_SUncertainCharaBk, 0x10D, 4, 6, double)         \
    X(TDG_CharaBkSatuMin, 0x10E, 2, 1, std::uint8_t)      \
    X(TDG_CharaBkSatuMax, 0x10F, 2, 1, std::uint8_t)      \
    X(TDG_CharaBkLumiMin, 0x110, 2, 1, std::uint8_t)      \
    X(TDG_CharaBkLumiMax, 0x111, 2, 1, std::uint8_t)      \
    X(TDG_HistoNoisePixelNum, 0x112, 2, 3, std::uint16_t) \
    X(TDG_MinGrayRange, 0x113, 2, 1, std::uint8_t)        \
    X(TDG_IllustOffsetSDP, 0x114, 2, 1, std::uint8_t)     \
    X(TDG_YS_SmacParam1, 0x201, 2, 1, std::uint8_t)       \
    X(TDG_YS_SmacParam2, 0x202, 2, 1, std::uint8_t)       \
    X(TDG_SMAC_Bk, 0x203, 2, 1, std::uint8_t)             \
    X(TDG_SMAC_Wh, 0x204, 2, 1, std::uint8_t)             \
    X(TDG_MinMidArea, 0x301, 2, 3, std::uint16_t)         \
    X(TDG_MaxWhiteS, 0x302, 2, 5, std::int32_t)           \
    X(TDG_MinColorS, 0x303, 2, 5, std::int32_t)           \
    X(TDG_YSAveRadius, 0x304, 2, 5, std::int32_t)         \
    X(TDG_YSAveStep, 0x305, 2, 5, std::int32_t)           \
    X(TDG_YSGradateSkipThr, 0x306, 2, 5, std::int32_t)    \
    X(TDG_HistoAreaRateTop, 0x401, 4, 6, double)          \
    X(TDG_HistoAreaRateBottom, 0x402, 4, 6, double)       \
    X(TDG_HistoAreaRateLeft, 0x403, 4, 6, double)         \
    X(TDG_HistoAreaRateRight, 0x404, 4, 6, double)        \
    X(TDG_HistoAreaMCTop, 0x405, 2, 5, std::int32_t)      \
    X(TDG_HistoAreaMCBottom, 0x406, 2, 5, std::int32_t)   \
    X(TDG_HistoAreaMCLeft, 0x407, 2, 5, std::int32_t)     \
    X(TDG_HistoAreaMCRight, 0x408, 2, 5, std::int32_t)    \
    X(TDG_CMP_BkTh1, 0x501, 2, 1, std::uint8_t)           \
    X(TDG_CMP_BkTh2, 0x502, 2, 1, std::uint8_t)           \
    X(TDG_CMP_WhTh1, 0x503, 2, 1, std::uint8_t)           \
    X(TDG_CMP_WhTh2, 0x504, 2, 1, std::uint8_t)           \
    X(TDG_CMP_LowScrn, 0x505, 2, 1, std::uint8_t)         \
    X(TDG_CMP_HghScrn, 0x506, 2, 1, std::uint8_t)         \
    X(TDG_SE_aveRadius, 0x601, 2, 5, std::int32_t)        \
    X(TDG_SE_aveStep, 0x602, 2, 5, std::int32_t)          \
    X(TDG_SE_dirTextThLE, 0x603, 2, 1, std::uint8_t)      \
    X(TDG_SE_dirTextThHE, 0x604, 2, 1, std::uint8_t)      \
    X(TDG_SE_dirBetaThLE, 0x605, 2, 1, std::uint8_t)      \
    X(TDG_SE_dirBetaThHE, 0x606, 2, 1, std::uint8_t)      \
    X(TDG_SE_dotsBetaThLE, 0x607, 4, 6, double)           \
    X(TDG_SE_dotsBetaThHE, 0x608, 4, 6, double)           \
    X(TDG_SE_agTextThLE, 0x609, 4, 6, double)             \
    X(TDG_SE_agTextThHE, 0x60A, 4, 6, double)             \
    X(TDG_CE_grad_thrDotsSD, 0x60B, 2, 5, std::int32_t)   \
    X(TDG_CE_grad_thrDotsHL, 0x60C, 2, 5, std::int32_t)   \
    X(TDG_CE_emph_thrTextSD, 0x60D, 2, 5, std::int32_t)   \
    X(TDG_CE_emph_thrTextHL, 0x60E, 2, 5, std::int32_t)   \
    X(TDG_ED_SmacFltSize, 0x60F, 2, 3, std::uint16_t)     \
    X(TDG_CE_grad_coeff_00, 0x610, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_10, 0x611, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_20, 0x612, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_01, 0x613, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_11, 0x614, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_21, 0x615, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_02, 0x616, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_12, 0x617, 2, 5, std::int32_t)    \
    X(TDG_CE_grad_coeff_22, 0x618, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_00, 0x620, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_10, 0x621, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_20, 0x622, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_01, 0x623, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_11, 0x624, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_21, 0x625, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_02, 0x626, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_12, 0x627, 2, 5, std::int32_t)    \
    X(TDG_CE_emph_coeff_22, 0x628, 2, 5, std::int32_t)    \
    X(TDG_BlackCharWht, 0x701, 2, 1, std::uint8_t)        \
    X(TDG_BlackCharEdg, 0x702, 2, 1, std::uint8_t)        \
    X(TDG_BlackCharHisto1, 0x703, 2, 5, std::int32_t)     \
    X(TDG_BlackCharHisto2, 0x704, 2, 5, std::int32_t)     \
    X(TDG_BlackCharBPRate, 0x705, 4, 6, double)           \
    X(TDG_BlackCharSDPRate, 0x706, 4, 6, double)          \
    X(TDG_GammaMin, 0x707, 4, 6, double)                  \
    X(TDG_GammaMax, 0x708, 4, 6, double)                  \
    X(TDG_SWhite, 0x709, 2, 5, std::int32_t)              \
    X(TDG_SColor, 0x710, 2, 5, std::int32_t)              \
    X(TDG_SDLimit, 0x711, 2, 1, std::uint8_t)             \
    X(TDG_SUpGamma, 0x712, 4, 6, double)                  \
    X(TDG_NotSUp, 0x713, 2, 5, std::int32_t)              \
    X(TDG_SUpPeak, 0x714, 2, 5, std::int32_t)             \
    X(TDG_CalcOffset, 0x715, 2, 5, std::int32_t)          \
    X(TDG_Clip1, 0x716, 2, 5, std::int32_t)               \
    X(TDG_Clip2, 0x717, 2, 5, std::int32_t)
