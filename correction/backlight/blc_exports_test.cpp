// The shared library exports every operation under its name, the forwarders' targets too, and
// keeps its helpers inside.
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Loads the built shared library as a client would at run time and looks names up among its
// dynamic symbols, so an operation that goes missing or a helper that leaks out fails the run.
TEST(Exports, TheOperationsAreFoundByName) {
    void* lib = dlopen(LUMETRIC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name :
         {"BlcCreateBlcInfo", "blcCreateBlcInfo", "BlcApplyCorrection", "blcApplyCorrection", "BlcDetermineGammaParam",
          "BlcGetImageFormatString", "Gaussian55", "CreateReducedGMD", "ExpandMLGray", "CreateGammaTab",
          "CombineRatioTableInt8", "SetupClipTab", "Create1x1SampledGMD", "Create8x8SampledGMD",
          "CreateGMDFrom8bitGrayImg", "Create16x16SampledGMDFromNbitYCCImg", "Create4x4SampledGMDFrom16bitRGBImg",
          "Create2x2SampledGMDFromRGBImg"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    EXPECT_EQ(dlsym(lib, "libRKUnixGetFileSize"), nullptr);
    using Version = const char* (*)();
    // dlsym hands back an untyped address, so the cast has to match the function's real signature
    // before the call.
    auto version = reinterpret_cast<Version>(dlsym(lib, "BlcGetVersionString"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "zarUVO version 1.2.0.5");
    dlclose(lib);
}

}  // namespace
