// facegen: writes a drawn test picture as a binary PPM and prints its faces (centre, size, angle).
//   facegen [--seed N] [--size WxH] [--faces N | --negative | --red-eye DISTANCE] -o FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/facegen/facegen.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: facegen [--seed N] [--size WxH] [--faces N | --negative | --red-eye DISTANCE] -o FILE\n");
    return 2;
}

// Passes only if strtod consumes the whole text: "12" and "1e3" do, while "12x" and an empty
// argument don't. `out` is overwritten even on failure, which does no harm because main then ends
// in Usage.
bool Number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    double seed = 1, faces = 3, eyes = 0;
    int width = 853, height = 640;
    bool negative = false;
    std::string output;
    // An option that takes a value skips it with an extra ++i. If the value is absent or rejected,
    // no branch matches and the final else ends the run, so a bad number never falls back to a
    // default.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seed" && hasValue && Number(argv[i + 1], seed)) {
            ++i;
        } else if (a == "--faces" && hasValue && Number(argv[i + 1], faces) && faces >= 0 && faces <= 100) {
            ++i;
        } else if (a == "--red-eye" && hasValue && Number(argv[i + 1], eyes) && eyes > 0) {
            ++i;
        } else if (a == "--negative") {
            negative = true;
        } else if (a == "--size" && hasValue && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (a == "-o" && hasValue) {
            output = argv[++i];
        } else {
            return Usage();
        }
    }
    if (output.empty() || width < 16 || height < 16 || width > 20000 || height > 20000 || seed < 0) return Usage();
    const uint64_t s = static_cast<uint64_t>(seed);
    // The drawing modes rank in this order: --red-eye beats --negative, which beats --faces. The
    // three-argument RedEyePortrait takes no seed, so --seed has no effect there. A fractional
    // face count is cut down, 2.9 to 2.
    const facegen::Scene scene = eyes > 0   ? facegen::RedEyePortrait(width, height, eyes)
                                 : negative ? facegen::NegativePicture(s, width, height)
                                            : facegen::FacePicture(s, width, height, static_cast<int>(faces));
    if (!facegen::WritePnm(scene.picture, output)) {
        std::fprintf(stderr, "facegen: cannot write %s\n", output.c_str());
        return 1;
    }
    for (const facegen::Face& f : scene.faces) std::printf("face %.1f %.1f %.1f %.1f\n", f.cx, f.cy, f.size, f.angle);
    return 0;
}
