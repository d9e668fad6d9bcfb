/*
 * Builds each profile in memory with LittleCMS, then saves it to the given path. The writers
 * release their own curves and texts and pass the finished handle to saveAndClose, which closes it
 * whether or not the save worked.
 */
#include "platform/colour/testing/icc_writer.h"

#include <lcms2.h>

namespace colour::testing {
namespace {

// Takes over the handle. Null is accepted, so callers may pass a creation result unchecked.
bool saveAndClose(cmsHPROFILE profile, const std::string& path) {
    if (!profile) return false;
    const bool saved = cmsSaveProfileToFile(profile, path.c_str()) != 0;
    cmsCloseProfile(profile);
    return saved;
}

}  // namespace

bool WriteSRGBProfile(const std::string& path) { return saveAndClose(cmsCreate_sRGBProfile(), path); }

bool WriteGammaRGBProfile(const std::string& path, double gamma) {
    cmsCIExyY white;
    // 6504 K is the colour temperature of D65.
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve) return false;
    // All three channels share one curve. The profile keeps its own copies, so the curve is freed
    // once, right after creation.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return saveAndClose(profile, path);
}

bool WriteGrayProfile(const std::string& path, double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve) return false;
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return saveAndClose(profile, path);
}

bool WriteHeaderProfile(const std::string& path, double version, unsigned deviceClass, unsigned colourSpace,
                        const std::string& description) {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile) return false;
    // Set before the description is written, because LittleCMS picks that tag's type by profile
    // version: a v2 text description or a v4 multi-language text.
    cmsSetProfileVersion(profile, version);
    cmsSetDeviceClass(profile, static_cast<cmsProfileClassSignature>(deviceClass));
    cmsSetColorSpace(profile, static_cast<cmsColorSpaceSignature>(colourSpace));
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    const bool ok = text && cmsMLUsetASCII(text, "en", "US", description.c_str()) &&
                    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    // cmsWriteTag stores a copy, so the text is freed on success and failure alike.
    if (text) cmsMLUfree(text);
    if (!ok) {
        // This path does not reach saveAndClose, so the handle is closed here.
        cmsCloseProfile(profile);
        return false;
    }
    return saveAndClose(profile, path);
}

}  // namespace colour::testing
