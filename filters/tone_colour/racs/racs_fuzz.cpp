// libFuzzer over the gamma plug-in's readers of the parameter container: the sub-block search, the
// gamma, masking and winding readers, LoadParameterOfSTAD, the analyser on a small page, and the
// adaptive gamma in every routing mode and both table geometries. The input is the container, in
// an exactly sized buffer so that any read past it is caught; its last bytes are also the page the
// adaptive gamma analyses, so its histograms are fuzzed with the parameters.
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/tone_colour/racs/stad.h"

namespace {

void readers(const std::uint8_t* c, std::uint32_t n) {
    for (std::uint16_t sub : {std::uint16_t{0}, std::uint16_t{0x1080}, std::uint16_t{0x2000}, std::uint16_t{0x1000}}) {
        std::uint32_t e = 0, s = 0, p = 0;
        for (std::uint32_t module : {0x10500u, 0x10B00u, 0x10C00u, 0x10E00u})
            SeekImageProcessingSubParameterBlock(module, "", sub, n, c, &e, &s, &p);
    }
    static std::vector<std::uint16_t> tables(3 * 65536);
    tagL2BG_GAMMA_INFO info{};
    std::uint32_t written = 0;
    for (const tagL2BG_GAMMA_REQUEST r :
         {tagL2BG_GAMMA_REQUEST{8, 0, 0, 3, 1, 16, 16, 393216}, tagL2BG_GAMMA_REQUEST{9, 0, 1, 3, 4, 16, 16, 393216},
          tagL2BG_GAMMA_REQUEST{8, 0, 0, 3, 2, 8, 8, 768}, tagL2BG_GAMMA_REQUEST{0, 0x1000, 0x2000, 1, 0, 8, 8, 256}})
        GetCopyGammaLUT("", &r, &info, &written, tables.data(), n, c);
    for (std::uint16_t kind : {std::uint16_t{0x303}, std::uint16_t{0x304}, std::uint16_t{0x309}}) {
        const ColorMaskingRequest r{8, 0, 0, 1, kind, 0, 24 * 9};
        ColorMaskingInfo mi{};
        double m[27];
        std::uint32_t bytes = 0;
        GetColorMaskingMatrix("", &r, &mi, &bytes, m, n, c);
    }
    const WindingCurveRequest w{8, 0, 0, 0, 128};
    WindingCurveProfile profile{};
    std::uint16_t status[2];
    std::uint32_t size = 0;
    GetWindingCurveProfile("", &w, status, &size, &profile, n, c);
}

void analyser(const std::uint8_t* c, std::uint32_t n) {
    static std::vector<std::uint8_t> page = [] {
        std::vector<std::uint8_t> p(64 * 64 * 3);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 7));
        return p;
    }();
    tagSTAD_IMAGE_INFO im{0x1080, 3, 8, 1, 1, 64, 192, 64, 75, 75, 0, 0, 64, 64, 16, 16};
    tagSTAD_PARAMS params{};
    std::uint32_t word = 0;
    LoadParameterOfSTAD("", &im, &params, &word, n, c);
    std::uint16_t type = 0;
    DocumentTypeRecognize(0, "", &im, page.data(), &type, n, c);
    im.kind = 0x2000;
    DocumentTypeRecognize(0, "", &im, page.data(), &type, n, c);
}

void adaptive(const std::uint8_t* c, std::uint32_t n) {
    constexpr std::uint32_t kSide = 64;
    static std::vector<std::uint8_t> pattern = [] {
        std::vector<std::uint8_t> p(kSide * kSide * 3);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 5));
        return p;
    }();
    static std::vector<std::uint16_t> tables(3 * 65536);
    // One call an input (a call builds whole tables): the last byte picks the mode, the channels
    // and the table geometry.
    static constexpr std::uint8_t kModes[8] = {0, 1, 2, 8, 10, 12, 14, 0};
    const std::uint8_t pick = n > 0 ? c[n - 1] : 0;
    std::uint8_t mode = kModes[pick & 7];
    const std::uint16_t samples = (pick & 8) ? 3 : 1, bits = (pick & 16) ? 8 : 16;
    const std::uint32_t bytes = kSide * kSide * samples;
    const std::uint8_t* page = n >= bytes ? c + (n - bytes) : pattern.data();
    tagSTAD_IMAGE_INFO im{0x1080, samples, 8,     1,     1,    kSide, kSide * samples, kSide, 75, 75,
                          0,      0,       kSide, kSide, bits, bits};
    const STADGammaRequest request{};
    const STADOutputGamma output{static_cast<std::uint16_t>((pick & 32) ? 0x200 : 0x100), {}, 1.8};
    STADGammaResult result{};
    if (AdaptiveGammaGenerate(&mode, "", &im, page, &request, &output, &result, tables.data(), n, c) != 0) return;
    if (result.entries > 65536 || result.tables > 3 || result.bytesPerEntry < 1 || result.bytesPerEntry > 2)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 22)) return 0;
    std::vector<std::uint8_t> c(data, data + size);
    const auto n = static_cast<std::uint32_t>(size);
    readers(c.data(), n);
    analyser(c.data(), n);
    adaptive(c.data(), n);
    return 0;
}
