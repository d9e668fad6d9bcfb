// The handle's records inside its block and the steps that the front's operations share. Not
// exported.
#pragma once

#include <stdint.h>

#include "correction/backlight/blc.h"
#include "correction/front/lm2.h"

namespace lm2 {

inline constexpr uint32_t kMagic = 0x4C554D54;  // "LUMT"
inline constexpr uint32_t kVersion = 0x00020004;
inline constexpr uint32_t kBandBufferSize = 4194304;
inline constexpr uint32_t kDefaultInterval = 500;
inline constexpr double kGraySaturation = 0.2;
inline constexpr int kTableCount = 15;

// Level tables of the work record (each of 16n entries).
enum Table {
    kTabRed,
    kTabGreen,
    kTabBlue,
    kTabMaster,
    kTabFinal0,  // gamma curve of the final-curve set, then red, green and blue
    kTabFinal1,
    kTabFinal2,
    kTabFinal3,
    kTabScratch0,
    kTabScratch1,
    kTabCorRed,  // the correction's working copies
    kTabCorGreen,
    kTabCorBlue,
    kTabGamma,
    kTabReduced,  // six tables of n entries: three channel, three final curve
};

struct LmCrctParam {
    // highlight/shadow block
    int32_t sdShare, sdTarget, hlShare, hlTarget, margin, sdNum, sdDen, hlNum, hlDen;
    // balance block
    int32_t white, gray, black;
    int32_t k[7];
    int32_t finalMode, final1, final2;
    int32_t satX, satY;
    // shooting fields
    int16_t hasInfo, custom, exposure, whiteBalance, scene, flag;
    double ratio1, ratio2;
    // region summary
    int64_t rv[3];
    int64_t regionCount, weightSum;
    // region control
    int32_t thrA, thrB, thrC, raiseFlag, raiseNum, raiseDen;
    // gamma settings
    double gamma1, gamma2;
    int32_t auto1, auto2, gammaMode;
    // LM2InitLmParam has run: the stretch denominators are loaded.
    int32_t presetsLoaded;
};

struct LmWork {
    uint32_t* countAll;
    double* sumAll[3];
    uint32_t* countGray;
    double* sumGray[3];
    uint32_t* hist;  // working histogram H
    uint32_t* histMapped;
    int32_t* table[kTableCount];
    uint16_t* satTable;
    // measured points and targets
    int32_t S, sdTarget, Hl, hlTarget, G;
    int32_t hlColour[3], sdColour[3], grayColour[3];
    // copies of the region summary and control, and the region levels
    int64_t rv[3], regionCount, weightSum;
    int32_t thrA, thrB, thrC, raiseFlag, raiseNum, raiseDen;
    int32_t levelA, levelB, levelC;
    // gamma state
    double gamma1, gamma2;
    int32_t auto1, auto2, gammaMode;
    BlcInfo* blc;
    uint16_t thr1, thr2;
    uint32_t bits, n, L;
    const int32_t* finalMode;
    const int32_t* sat;  // x, y
};

struct LmInfoHeader {
    uint32_t magic;
    uint32_t version;
    void* block;  // the library's own allocation, or null
    LmIMGDESC desc;
    LmWork* work;
    LmCrctParam* param;
    unsigned char* band;
    unsigned char* band2;
    uint16_t linesPerBand;
    uint32_t bandBytes;
    uint32_t interval;
    uint16_t hStep, vStep;
    uint32_t colour;
};

// Handle and description checks.
bool validHandle(const LmInfo* handle);
LmInfoHeader* header(LmInfo* handle);
const LmInfoHeader* header(const LmInfo* handle);
int32_t CheckLmIMGDESC(const LmIMGDESC* desc, LmIMGDESC* copy);
int32_t ConfirmLmIMGDESC(const LmIMGDESC* desc, const LmInfo* handle);
int32_t CheckLmIDS(const LmIDS* source, const LmIMGDESC* desc);
int32_t ConvertDescLM2BLC(const LmIMGDESC* desc, BlcIMGDESC* out);
int32_t ConvertIdsLM2BLC(const LmIDS* source, BlcIDS* out, void* bandBuffer);
inline int32_t ConvertBlcRetCode2LmRetCode(int32_t code) { return code; }
int32_t SetupBlcTable(LmWork* work, double gamma1, double gamma2);

inline uint32_t channels(const LmIMGDESC& d) { return d.colour == kLmColourGray ? 1u : 3u; }
inline uint32_t bytesPerPixel(const LmIMGDESC& d) { return channels(d) * ((d.bits + 7u) / 8u); }
inline uint32_t bytesPerLine(const LmIMGDESC& d) { return d.width * bytesPerPixel(d); }

// Parameter loading and region information (calculation).
int32_t LM2InitCrctParamFromTable(LmCrctParam* param, const LmShotInfo* shot, uint32_t bits);
int32_t LM2SetRegionParam(LmCrctParam* param, const LmRegion* regions, int32_t count, int32_t reserved1,
                          int32_t reserved2, const int32_t control[8], uint32_t regionBits, uint32_t imageBits);
int32_t LM2CalculateSub(LmWork* work, LmCrctParam* param);

// The histograms (analysis).
int32_t CreateHist(const unsigned char* data, uint32_t samples, uint32_t lines, uint32_t bits, uint32_t sampleStep,
                   uint64_t lineStep, bool gray, LmWork* work, LmProgressCallback callback, void* user,
                   LmProgress* progress, uint32_t interval);
int32_t CreateGrayHist(const unsigned char* data, uint32_t samples, uint32_t lines, uint32_t bits, uint32_t sampleStep,
                       uint64_t lineStep, double limit, bool gray, LmWork* work, LmProgressCallback callback,
                       void* user, LmProgress* progress, uint32_t interval);

// The pixel kernels exist in more than one form: the fast form the correction runs (vector
// instructions where the processor has them), its scalar fallback, and the plain form that takes
// each step in turn, as the reference the tests hold the others to.
enum class KernelForm { kFast, kScalar, kPlain };

// The correction of region lines [first, first + lines) held at `source`, written to `destination`.
int32_t LM2CorrectionSub(LmWork* work, const unsigned char* source, unsigned char* destination, uint32_t regionWidth,
                         uint32_t regionHeight, uint32_t first, uint32_t lines, uint32_t bytesPerPixel,
                         uint64_t bytesPerLine, uint32_t colour, const LmCrctParam* param, LmProgressCallback callback,
                         void* user, LmProgress* progress, uint32_t interval, KernelForm form = KernelForm::kFast);

// Measures of the calculation and steps of the kernels, reachable by the tests.
int32_t CalcPoint(const uint32_t* hist, uint32_t n, int64_t permille, int64_t total);
void AdjustWB(int32_t& level, int32_t colour[3], int32_t strength, uint32_t n);
void AdjustBB(int32_t& level, int32_t colour[3], int32_t strength, uint32_t n);
int32_t AdjustGB(int32_t colour[3], int32_t strength, uint32_t n);
double GammaFromLevels(int64_t x, int64_t y, int64_t w);
void ClipToRange(int64_t c[3], int64_t top);

// Curve builders, shared by the calculation and the correction.
void DrawGammaCrv(int32_t* table, uint32_t size, double gamma);
void AdjustLUT(const int32_t* source, uint32_t L, int32_t* destination, uint32_t n);
void CorrectImgL(int32_t* first, const int32_t* second, uint32_t L);

}  // namespace lm2

// The handle is the header; the name exists for the public interface only.
struct LmInfo {
    lm2::LmInfoHeader h;
};
