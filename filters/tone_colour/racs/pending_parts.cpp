// The adaptive document gamma is built later; until then it answers as the generator does when it
// cannot load its parameters (240), so mode 0x80000001 fails with -1 and writes no table.
#include "filters/tone_colour/racs/stad.h"

extern "C" std::uint8_t AdaptiveGammaGenerate(const std::uint8_t*, const char*, const tagSTAD_IMAGE_INFO*, const void*,
                                              const STADGammaRequest*, const STADOutputGamma*, STADGammaResult*,
                                              void*, std::uint32_t, const void*) {
    return racs::kStadBadToneCode;
}
