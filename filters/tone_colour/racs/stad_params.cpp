// LoadParameterOfSTAD: the analyser's sub-block of module 0x10500, in its 768- and 1024-byte forms.
#include <cstring>

#include "filters/tone_colour/racs/stad.h"

using namespace racs;

namespace {

// Decodes one analyser sub-block from a container into tagSTAD_PARAMS, going through Reader, which
// takes little-endian fields at byte offsets from the block's start. LoadParameterOfSTAD finds the
// block, checks its size and format word, then reads ratios, tone codes, method words and curve
// words in offset order. Tone codes pass through decodeToneCode. The long form takes its
// resolution table from readResolutionTable, while the short form gets a single entry made from
// values already read.
struct Reader {
    const std::uint8_t* p;
    std::uint32_t u32(std::uint32_t at) const { return ConvertIntelDWORDtoDWORD(p + at); }
    std::int32_t s32(std::uint32_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint16_t u16(std::uint32_t at) const { return ConvertIntelWORDtoWORD(p + at); }
    // A ratio in single precision; false for a zero denominator.
    bool ratio(std::uint32_t at, float& out) const {
        const std::int32_t d = s32(at + 4);
        if (d == 0) return false;
        out = static_cast<float>(s32(at)) / static_cast<float>(d);
        return true;
    }
};

// Tone code into class and variant; false when the code is refused.
bool decodeToneCode(std::uint8_t code, std::uint8_t& toneClass, std::uint8_t& variant) {
    variant = 0;
    if (code == 0x11 || code == 0x22 || code == 0x33) {
        toneClass = code;
        return true;
    }
    // The high nibble picks the class and the low one the variant, 0 to 3: 0xA2 gives class 0x22,
    // variant 2, while 0xA4 is refused with the class already written.
    const std::uint8_t high = code & 0xF0, low = code & 0x0F;
    switch (high) {
    case 0x90: toneClass = 0x11; break;
    case 0xA0: toneClass = 0x22; break;
    case 0x80: toneClass = 0x33; break;
    default: toneClass = 0x33; return false;
    }
    if (low > 3) return false;
    variant = low;
    return true;
}

// Reads 1 to 6 entries of 32 bytes from offset 720, using 28 bytes of each; the sixth ends at 908,
// which only the 1024-byte form can hold.
std::uint8_t readResolutionTable(const Reader& r, tagSTAD_PARAMS& p) {
    if (r.u16(688) != 1) return kBadProductEntry;
    const std::uint16_t count = r.u16(690);
    if (count < 1 || count > 6) return kBadProductEntry;
    const std::uint32_t d = r.u32(704);
    if (d == 0) return kBadProductEntry;
    p.resolutionCount = count;
    p.denominator = d;
    // The numerator is signed and d unsigned, so dividing in double keeps a negative value
    // negative.
    p.tableFloor = static_cast<float>(static_cast<double>(r.s32(708)) / d);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = 720 + 32 * i;
        StadResolutionEntry& e = p.resolutions[i];
        e.low = r.s32(at);
        e.high = r.s32(at + 4);
        for (std::uint32_t k = 0; k < 5; ++k)
            e.t[k] = static_cast<float>(static_cast<double>(r.s32(at + 8 + 4 * k)) / static_cast<double>(d));
    }
    return kOK;
}

}  // namespace

// Fields are filled in place, so a failure part-way leaves params partly written; entryWord is set
// only on success.
extern "C" std::uint8_t LoadParameterOfSTAD(const char* productKey, const tagSTAD_IMAGE_INFO* image,
                                            tagSTAD_PARAMS* params, std::uint32_t* entryWord,
                                            std::uint32_t containerSize, const void* container) {
    if (!image || !params) return kBadProductEntry;
    tagSTAD_PARAMS& p = *params;
    // Stays 14 when the block isn't found; 15 marks a wrong size or format word.
    p.formatCode = 14;
    std::uint32_t entry = 0, size = 0, place = 0;
    const std::uint32_t s = SeekImageProcessingSubParameterBlock(kModuleSTAD, productKey, image->kind, containerSize,
                                                                 container, &entry, &size, &place);
    if (s != kOK) return static_cast<std::uint8_t>(s);
    const Reader r{static_cast<const std::uint8_t*>(container) + place};
    if ((size != kStadShortForm && size != kStadLongForm) || r.u32(0) != kStadFormatWord) {
        p.formatCode = 15;
        return kBadProductEntry;
    }
    p.formatCode = size == kStadShortForm ? 768 : 769;
    // Eight numerator/denominator pairs fill offsets 8 to 71, in this order.
    float* ratios[8] = {&p.floor, &p.t[0], &p.t[1], &p.t[2], &p.t[3], &p.t[4], &p.mixedTail, &p.textTail};
    for (std::uint32_t i = 0; i < 8; ++i)
        if (!r.ratio(8 + 8 * i, *ratios[i])) return kBadProductEntry;
    for (std::uint32_t i = 0; i < 4; ++i) {
        p.rawCode[i] = r.p[72 + i];
        if (!decodeToneCode(p.rawCode[i], p.toneClass[i], p.toneVariant[i])) return kStadBadToneCode;
    }
    // The fifth class has no code in the block and is fixed at 0x33.
    p.rawCode[4] = p.toneClass[4] = 0x33;
    p.toneVariant[4] = 0;
    for (std::uint32_t i = 0; i < 15; ++i) p.method[i] = r.u32(76 + 4 * i);
    for (std::uint32_t i = 0; i < 4; ++i) p.methodByte[i] = r.p[140 + i];
    // Byte 143 serves both special types, so methodByte[3] and [4] are equal.
    p.methodByte[4] = r.p[143];
    const std::int32_t shapingDen = r.s32(148);
    if (shapingDen == 0) return kBadProductEntry;
    p.shaping = static_cast<double>(r.s32(144)) / shapingDen;
    for (std::uint32_t i = 0; i < 56; ++i) p.curves[i] = r.u32(160 + 4 * i);
    for (std::uint32_t i = 0; i < 22; ++i) p.special80[i] = r.u32(432 + 4 * i);
    for (std::uint32_t i = 0; i < 22; ++i) p.specialC0[i] = r.u32(528 + 4 * i);
    if (size == kStadShortForm) {
        p.resolutionCount = 1;
        // Offset 12 is the floor ratio's denominator, already found to be non-zero by the ratio
        // loop.
        p.denominator = static_cast<std::uint32_t>(r.s32(12));
        p.tableFloor = p.floor;
        p.resolutions[0].low = 25;
        p.resolutions[0].high = 19200;
        std::memcpy(p.resolutions[0].t, p.t, sizeof p.t);
    } else if (const std::uint8_t t = readResolutionTable(r, p); t != kOK) {
        return t;
    }
    if (entryWord) *entryWord = ConvertIntelDWORDtoDWORD(static_cast<const std::uint8_t*>(container) + entry);
    return kOK;
}
