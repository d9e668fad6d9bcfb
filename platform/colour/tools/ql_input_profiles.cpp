// ql_input_profiles: writes a model's input profiles, as its device-information list names them
// under "PROFILE", into a bundle's Resources folder. The simulated models have no measured
// profiles; each gets a plain RGB matrix-shaper profile of the input class whose description is
// the file's name, with a tone curve per kind (document, negative, positive film) so that the three
// tell apart.
//
//   ql_input_profiles DEVICE_LIST RESOURCES_FOLDER
#include <lcms2.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/cf/plist.h"

namespace {

struct Kind {
    const char* key;
    double gamma;
};
constexpr Kind kKinds[] = {{"Paper", 1.8}, {"Nega", 1.0}, {"Posi", 2.2}};

bool writeProfile(const std::filesystem::path& path, double gamma) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve) return false;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (!profile) return false;
    cmsSetDeviceClass(profile, cmsSigInputClass);
    bool ok = true;
    if (cmsMLU* text = cmsMLUalloc(nullptr, 1)) {
        ok = cmsMLUsetASCII(text, "en", "US", path.stem().string().c_str()) &&
             cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    ok = ok && cmsSaveProfileToFile(profile, path.string().c_str()) != 0;
    cmsCloseProfile(profile);
    return ok;
}

// A name from the list stays inside the Resources folder: no absolute path, no "..".
bool insideFolder(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute()) return false;
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ql_input_profiles DEVICE_LIST RESOURCES_FOLDER\n");
        return 2;
    }
    std::string error;
    const auto root = cf::readPlistFile(argv[1], &error);
    const cf::Dictionary list = root ? root->dictionary() : cf::Dictionary::null();
    if (!list) {
        std::fprintf(stderr, "ql_input_profiles: cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const cf::Dictionary profiles = list.get("PROFILE").dictionary();
    if (!profiles) return 0;  // a model without profiles
    const std::filesystem::path resources = argv[2];
    for (const Kind& kind : kKinds) {
        const cf::Value value = profiles.get(kind.key);
        const std::string* name = value.string();
        if (!name) continue;
        const std::filesystem::path relative = *name;
        if (!insideFolder(relative)) {
            std::fprintf(stderr, "ql_input_profiles: %s names %s outside the bundle\n", kind.key, name->c_str());
            return 1;
        }
        const std::filesystem::path path = resources / relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec || !writeProfile(path, kind.gamma)) {
            std::fprintf(stderr, "ql_input_profiles: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
