// The scan module's built-in line stages: gamma and tone tables in 16 and 8 bits, 16-to-8-bit and
// colour-to-gray conversion, the black-and-white threshold with 1-bit packing, colour matching, the
// 8-bit histogram image and copies of lines into a bitmap; the table maker CreateGamma, the table
// checks and the fusions with which the line pump replaces neighbouring stages by one.
//
// Every stage follows the chain's protocol: an initialiser fills its slot (cleared first, left null
// on failure or when the stage would change nothing), a line operation works in place on the line
// buffer and returns 1, and a terminate frees the record and clears the slot (nothing on a null
// slot). Everything that can fail happens in the initialiser; line operations allocate nothing.
//
// Lines are interleaved (red, green, blue); 16-bit samples are in machine order. The line buffer is
// at least as large as the widest line the stage reads or writes, and 2-byte aligned.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/colour/colour.h"
#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/scan_info.h"

// Errors of the colour-matching stage: memory, and the base to which a colour error's low 16
// bits are added.
inline constexpr std::int32_t kSMErrorColorSyncNoMemory = 0x20010000;
inline constexpr std::int32_t kSMErrorColorSyncBase = 0x20000000;
// A line copy's bitmap error e becomes (e & 0xffff) | kSMErrorLineCopyBase.
inline constexpr std::int32_t kSMErrorLineCopyBase = 0x10000000;

inline constexpr std::int32_t kToneEntries = 65536;
// Table blocks: three tables one after another (red, green, blue).
inline constexpr std::size_t kTone16BlockBytes = 3 * 65536 * 2;  // 16-bit tables
inline constexpr std::size_t kTone16To8BlockBytes = 3 * 65536;   // 8-bit tables for 16-bit input
inline constexpr std::size_t kTone8BlockBytes = 3 * 256;         // 8-bit tables for 8-bit input

// ---- table functions ----

// A new table block (caller owns it), null when memory runs out or count is below 2. Entry i of
// channel 0, with e = 1 / gamma:
//   range 256: (truncation of (i / (count - 1))^e × 65535) >> 8, one byte per entry;
//   any other range: truncation of (i / (count - 1))^e × (range - 1), unsigned 16-bit, bytes
//   exchanged when `swap` is set.
// With 3 channels the first table is copied to the second and third. A gamma that is not finite or
// not above 0 is taken as 1.0.
SmBlock CreateGamma(std::int32_t count, std::int32_t range, std::int32_t swap, std::int32_t channels, double gamma);

// 0 when the three tables of the block are equal, else -1.
std::int32_t CompareTables_8(const std::uint8_t* block);     // 256-byte tables
std::int32_t CompareTables_16_8(const std::uint8_t* block);  // 65536-byte tables
std::int32_t CompareTables_16(const std::uint16_t* block);   // 65536-entry tables
// 0 when the 65536-entry table is the identity, else -1.
std::int32_t Check16Liner(const std::uint16_t* table);
// The high byte of each of count × samples 16-bit samples, from `source` into `target`.
void smLineConvert16to8(const std::uint16_t* source, std::uint8_t* target, std::int32_t count, std::int32_t samples);

// ---- work records ----

// 16-bit tone tables (tone_16, user_gamma). With count 1 all three pointers are the first table.
struct SMTone16Work {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    std::int32_t count = 0;
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    SmBlock block;
    std::int32_t capacity = 0;  // tables the block has room for
};

// 8-bit tone tables (tone_8: 256 entries; tone_16_8, user_gamma_8, tone_8_gray: 65536 entries).
struct SMTone8Work {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    std::int32_t count = 0;
    std::uint8_t* red = nullptr;
    std::uint8_t* green = nullptr;
    std::uint8_t* blue = nullptr;
    SmBlock block;
};

// degamma (8 to 16 bits; no table at gamma 1.0), regamma and gamma_16 (16 bits).
struct SMGammaWork {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    std::int32_t last = 0;  // width × samples − 1
    double gamma = 1.0;
    SmBlock table;  // 65536 or (degamma) 256 16-bit entries
};

struct SMBlackWhiteWork {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    std::int32_t threshold = 0;
    std::int32_t pack = 0;
    std::int32_t depth = 8;
};

struct SMRgbToGrayWork {
    std::int32_t greenOnly = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 8;
    std::int32_t outSamples = 1;
};

struct SMConv16to8Work {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
};

// Colour matching: the world and the description of one 48-bit line.
struct SMColorSyncWork {
    colour::CMWorldRef world = nullptr;
    colour::CMBitmap bitmap;
    SMColorSyncWork() = default;
    SMColorSyncWork(const SMColorSyncWork&) = delete;
    SMColorSyncWork& operator=(const SMColorSyncWork&) = delete;
    ~SMColorSyncWork() { colour::CWDisposeColorWorld(world); }
};

// The histogram image: the 8-bit form of each line. Rewinds the bitmap when it ends.
struct SMHistgramWork {
    std::shared_ptr<smBITMAP_5> bitmap;
    SmBlock table;  // 65536 bytes
    std::int32_t lines = 0;
    SMHistgramWork() = default;
    SMHistgramWork(const SMHistgramWork&) = delete;
    SMHistgramWork& operator=(const SMHistgramWork&) = delete;
    ~SMHistgramWork() {
        if (bitmap) bitmap->Reset();
    }
};

// Copies of lines into a bitmap (saveBitmapRAW, saveBitmap16).
struct SMLineCopyWork {
    std::shared_ptr<smBITMAP_5> bitmap;
    std::int32_t lines = 0;
};

// ---- stages (results: 0, or the error; a line operation 1, or the error) ----

// Takes over `block` (three 16-bit tables; count 1 or 3). With count 3 and three equal tables the
// count becomes 1; a count-1 identity table leaves the slot null.
std::int32_t tone_16_initialize(std::unique_ptr<SMTone16Work>& slot, SmBlock block, std::int32_t width,
                                std::int32_t height, std::int32_t samples, std::int32_t count);
std::int32_t tone_16_set_and_get_line(SMTone16Work* work, std::uint8_t* line);
void tone_16_terminate(std::unique_ptr<SMTone16Work>& slot);

// As tone_16, but an identity table stays.
std::int32_t user_gamma_initialize(std::unique_ptr<SMTone16Work>& slot, SmBlock block, std::int32_t width,
                                   std::int32_t height, std::int32_t samples, std::int32_t count);
void user_gamma_update_size(SMTone16Work* work, std::int32_t width, std::int32_t height);
std::int32_t user_gamma_set_and_get_line(SMTone16Work* work, std::uint8_t* line);
void user_gamma_terminate(std::unique_ptr<SMTone16Work>& slot);

// 65536-entry 8-bit tables: 16-bit in, one byte per sample out from the start of the line.
std::int32_t tone_16_8_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock block, std::int32_t width,
                                  std::int32_t height, std::int32_t samples, std::int32_t count);
std::int32_t tone_16_8_set_and_get_line(SMTone8Work* work, std::uint8_t* line);
void tone_16_8_terminate(std::unique_ptr<SMTone8Work>& slot);
std::int32_t user_gamma_8_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock block, std::int32_t width,
                                     std::int32_t height, std::int32_t samples, std::int32_t count);
std::int32_t user_gamma_8_set_and_get_line(SMTone8Work* work, std::uint8_t* line);
void user_gamma_8_terminate(std::unique_ptr<SMTone8Work>& slot);

// 256-entry tables, 8 bits in place.
std::int32_t tone_8_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock block, std::int32_t width,
                               std::int32_t height, std::int32_t samples, std::int32_t count);
std::int32_t tone_8_set_and_get_line(SMTone8Work* work, std::uint8_t* line);
void tone_8_terminate(std::unique_ptr<SMTone8Work>& slot);

// 8-bit colour in, 8-bit gray out: index (256 × (3R + 6G + B)) / 10 into a 65536-byte table.
std::int32_t tone_8_gray_initialize(std::unique_ptr<SMTone8Work>& slot, SmBlock table, std::int32_t width,
                                    std::int32_t height, std::int32_t samples);
std::int32_t tone_8_gray_set_and_get_line(SMTone8Work* work, std::uint8_t* line);
void tone_8_gray_terminate(std::unique_ptr<SMTone8Work>& slot);

// 8 bits in, 16 bits out: table[v], or v × 256 at gamma 1.0 (no table).
std::int32_t degamma_initialize(std::unique_ptr<SMGammaWork>& slot, std::int32_t width, std::int32_t height,
                                std::int32_t samples, double gamma);
std::int32_t degamma_set_and_get_line(SMGammaWork* work, std::uint8_t* line);
void degamma_terminate(std::unique_ptr<SMGammaWork>& slot);

// 16 bits through one 65536-entry table; regamma leaves the slot null at gamma 1.0.
std::int32_t regamma_initialize(std::unique_ptr<SMGammaWork>& slot, std::int32_t width, std::int32_t height,
                                std::int32_t samples, double gamma);
std::int32_t regamma_set_and_get_line(SMGammaWork* work, std::uint8_t* line);
void regamma_terminate(std::unique_ptr<SMGammaWork>& slot);
std::int32_t gamma_16_initialize(std::unique_ptr<SMGammaWork>& slot, std::int32_t width, std::int32_t height,
                                 std::int32_t samples, double gamma);
std::int32_t gamma_16_set_and_get_line(SMGammaWork* work, std::uint8_t* line);
void gamma_16_terminate(std::unique_ptr<SMGammaWork>& slot);

// 16 bits in, the high bytes out from the start of the line.
std::int32_t conv16to8_initialize(std::unique_ptr<SMConv16to8Work>& slot, std::int32_t width, std::int32_t height,
                                  std::int32_t samples);
std::int32_t conv16to8_set_and_get_line(SMConv16to8Work* work, std::uint8_t* line);
void conv16to8_terminate(std::unique_ptr<SMConv16to8Work>& slot);

// Colour to gray at the same depth: the green sample, or (3R + 6G + B) / 10. One output sample packs
// from the start of the line; three write the gray into all three.
std::int32_t rgbToGray_initialize(std::unique_ptr<SMRgbToGrayWork>& slot, std::int32_t greenOnly, std::int32_t width,
                                  std::int32_t height, std::int32_t depth, std::int32_t outSamples);
std::int32_t rgbToGray_set_and_get_line(SMRgbToGrayWork* work, std::uint8_t* line);
void rgbToGray_terminate(std::unique_ptr<SMRgbToGrayWork>& slot);

// Threshold T; with `pack`, one bit per pixel (set above T, most significant first) from the start
// of the line, one byte after every eighth pixel and one more after the last.
std::int32_t blackwhite_initialize(std::unique_ptr<SMBlackWhiteWork>& slot, std::int32_t width, std::int32_t height,
                                   std::int32_t samples, std::int32_t threshold, std::int32_t pack, std::int32_t depth);
std::int32_t blackwhite_set_and_get_line(SMBlackWhiteWork* work, std::uint8_t* line);
void blackwhite_terminate(std::unique_ptr<SMBlackWhiteWork>& slot);

// Matches 48-bit lines of `width` pixels from the source profile (when given) to the target (when
// given; else the display profile). A colour error e gives (e & 0xffff) | 0x20000000, memory
// 0x20010000.
std::int32_t ColorSync_Initialize(std::unique_ptr<SMColorSyncWork>& slot, const CMProfileLocation* source,
                                  const CMProfileLocation* target, std::int32_t width);
std::int32_t colorsync_set_and_get_line(SMColorSyncWork* work, std::uint8_t* line);
void ColorSync_Terminate(std::unique_ptr<SMColorSyncWork>& slot);

// Writes the 8-bit form (a CreateGamma table of `gamma`) of each 16-bit line into the histogram
// bitmap, whose width and samples it follows; the line itself is unchanged. Lines past the
// bitmap's height are not written.
std::int32_t histgram_initialize(std::unique_ptr<SMHistgramWork>& slot, std::shared_ptr<smBITMAP_5> bitmap,
                                 double gamma);
std::int32_t histgram_set_and_get_line(SMHistgramWork* work, std::uint8_t* line);
void histgram_terminate(std::unique_ptr<SMHistgramWork>& slot);

// Copies each line (the bitmap's bytes per line) into the bitmap's next line. A bitmap error, or a
// line past its height, gives (error & 0xffff) | 0x10000000.
std::int32_t saveBitmapRAW_initialize(std::unique_ptr<SMLineCopyWork>& slot, std::shared_ptr<smBITMAP_5> bitmap);
std::int32_t saveBitmap16_initialize(std::unique_ptr<SMLineCopyWork>& slot, std::shared_ptr<smBITMAP_5> bitmap);
std::int32_t saveBitmap_set_and_get_line(SMLineCopyWork* work, std::uint8_t* line);
void saveBitmapRAW_terminate(std::unique_ptr<SMLineCopyWork>& slot);
void saveBitmap16_terminate(std::unique_ptr<SMLineCopyWork>& slot);

// ---- fusions (the line pump drops the stages they replace) ----

// degamma, tone 16, 16-to-8 → tone_8: entry i of channel c = high byte of tone_c[degamma(i)].
std::int32_t ChangeTone8bit(std::unique_ptr<SMTone8Work>& tone8, const SMTone16Work* tone16,
                            const SMGammaWork* degamma);
// degamma (without table), colour to gray (not green-only), tone 16, 16-to-8 → tone_8_gray; -1 when
// it does not apply.
std::int32_t ChangeTone8bitGRAY(std::unique_ptr<SMTone8Work>& tone8gray, const SMTone16Work* tone16,
                                const SMGammaWork* degamma, const SMRgbToGrayWork* gray);
// tone 16, 16-to-8 → tone_16_8.
std::int32_t Mix_TONE_C16To8(std::unique_ptr<SMTone8Work>& tone168, const SMTone16Work* tone16);
// user tone, 16-to-8 → user_gamma_8.
std::int32_t Mix_UserGamma_C16To8(std::unique_ptr<SMTone8Work>& user8, const SMTone16Work* user);
// tone 16, user tone → the user table composed after the tone table, in the tone record.
std::int32_t MixUserGammaToSTAD(SMTone16Work* tone16, const SMTone16Work* user);
// degamma, 16-to-8, black and white → the threshold moved before the degamma.
std::int32_t UpdateBlackAndWhite(SMBlackWhiteWork* blackwhite, const SMGammaWork* degamma);
