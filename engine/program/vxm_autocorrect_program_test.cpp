// The automatic photo correction end to end through the engine program's run, on facegen's
// scenes: properties of the corrected photo, not its exact values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/facegen/facegen.h"
#include "engine/program/vxm_program.h"

namespace vxm {
namespace {

// An RGBA copy of a drawn picture with opaque alpha and no padding between rows, the layout
// Corrected describes to the engine as width x 4 bytes per line.
struct Page {
    int32_t width, height;
    std::vector<uint8_t> rgba;
    explicit Page(const facegen::Picture& p)
        : width(p.width), height(p.height), rgba(static_cast<size_t>(p.width) * p.height * 4) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                std::memcpy(At(x, y), p.at(x, y), 3);
                At(x, y)[3] = 255;
            }
    }
    uint8_t* At(int32_t x, int32_t y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* At(int32_t x, int32_t y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    // The weights add up to 1, so a gray pixel of value v has brightness v.
    double Y(int32_t x, int32_t y) const {
        const uint8_t* p = At(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    // Mean Y, Cb, Cr over a box, optionally only where the source was at least `minY` bright.
    void Mean(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double out[3]) const {
        // The box is cut to the picture, so corners outside it do no harm, and a box with nothing
        // left gives zeros instead of a division by zero. Cb and Cr are not shifted by 128: gray
        // lies at about 0.
        double s[3] = {0, 0, 0};
        int64_t n = 0;
        for (int32_t y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                const uint8_t* p = At(x, y);
                s[0] += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                s[1] += -0.1687 * p[0] - 0.3312 * p[1] + 0.5 * p[2];
                s[2] += 0.5 * p[0] - 0.4187 * p[1] - 0.0813 * p[2];
                ++n;
            }
        for (int i = 0; i < 3; ++i) out[i] = n ? s[i] / static_cast<double>(n) : 0;
    }
    // A pixel counts once however many of its colours reach 255; alpha, which is 255 everywhere in
    // the input, is not looked at.
    int64_t Clipped() const {
        int64_t n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] == 255 || rgba[i + 1] == 255 || rgba[i + 2] == 255;
        return n;
    }
};

// Set by Corrected, so it describes the latest run and means something only after one.
int32_t lastFaces = 0;

// A photo of one drawn face the detector finds, on a gradient, optionally before a bright window
// with the subject in shadow.
facegen::Scene FacePhoto(bool backlit) {
    facegen::Scene s;
    s.picture = facegen::Picture(853, 640);
    // The fixed seed gives the same background on every run, which the thresholds in the tests
    // rely on.
    facegen::Rng rng(58);
    facegen::DrawBackground(s.picture, facegen::Background::kGradient, rng);
    facegen::Face f;
    f.cx = 430, f.cy = 300, f.size = 170, f.skin = 1;
    if (backlit) {
        // Repaints the whole gradient: columns 261 to 599 below row 200 become the dark subject
        // (brightness about 41), the rest the window (about 239). The face has to be drawn after
        // this, or it would be painted over.
        for (int32_t y = 0; y < 640; ++y)
            for (int32_t x = 0; x < 853; ++x) {
                uint8_t* p = s.picture.at(x, y);
                const bool subject = std::abs(x - 430) < 170 && y > 200;
                p[0] = subject ? 46 : 238, p[1] = subject ? 40 : 240, p[2] = subject ? 36 : 236;
            }
        f.light = 0.45;
    }
    facegen::DrawFace(s.picture, f);
    s.faces.push_back(f);
    return s;
}

// Runs the engine on a copy, so the caller can compare before and after. The data path is
// process-wide, so it is set for this one run and cleared again.
Page Corrected(const Page& in) {
    Page out = in;
    VXMSharedHeader h{};
    h.width = in.width;
    h.height = in.height;
    h.bytesPerLine = in.width * 4;
    h.depthCode = 8;
    // CorrectImage works on the buffer and does not open this path, but the header check still
    // demands a terminated string.
    std::snprintf(h.path, sizeof h.path, "/nonexistent");
    SetEngineDataPath(VXM_DATA_FILE);
    int32_t faces = 0;
    EXPECT_EQ(CorrectImage(h, out.rgba.data(), out.rgba.size(), faces), 0);
    lastFaces = faces;
    SetEngineDataPath("");
    return out;
}

// A box around the face's centre, a quarter of its size each way: about 42 pixels for size 170, so
// it stays well within the face.
void FaceBox(const facegen::Face& f, int32_t b[4]) {
    b[0] = static_cast<int32_t>(f.cx - f.size / 4), b[1] = static_cast<int32_t>(f.cy - f.size / 4);
    b[2] = static_cast<int32_t>(f.cx + f.size / 4), b[3] = static_cast<int32_t>(f.cy + f.size / 4);
}

TEST(VXMAutoCorrection, AnUnderexposedPhotoComesBackBrighter) {
    facegen::Scene s = FacePhoto(false);
    facegen::ApplyCast(s.picture, 0.5, 0.5, 0.5);
    const Page in(s.picture);
    const Page out = Corrected(in);
    double a[3], b[3];
    in.Mean(0, 0, in.width, in.height, a);
    out.Mean(0, 0, out.width, out.height, b);
    EXPECT_GT(b[0], a[0] + 5);
    int32_t box[4];
    FaceBox(s.faces.at(0), box);
    in.Mean(box[0], box[1], box[2], box[3], a);
    out.Mean(box[0], box[1], box[2], box[3], b);
    EXPECT_GT(b[0], a[0] + 5) << "the face";
    EXPECT_EQ(lastFaces, 1);
    // Brightening may push at most a thousandth of the pixels to full scale: 545 of the 545,920
    // here.
    EXPECT_LE(out.Clipped(), in.Clipped() + in.width * in.height / 1000);
}

TEST(VXMAutoCorrection, ANeutralGrayPhotoOnlyMeetsTheTopCompression) {
    const facegen::Scene s = facegen::ScenePicture(facegen::SceneKind::kGray, 853, 640);
    const Page in(s.picture);
    const Page out = Corrected(in);
    int32_t worst = 0;
    for (size_t i = 0; i < in.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        const int32_t v = in.rgba[i] * 256;
        // The expected curve in 1/256 steps: unchanged up to 240 (61440), above that 15/16 of the
        // slope. For 255, v is 65280, the excess 3840 becomes 3600, and 65040 / 256 gives 254.
        const int32_t identity = (v <= 61440 ? v : 61440 + (v - 61440) * 15 / 16) / 256;
        worst = std::max(worst, std::abs(out.rgba[i] - identity));
    }
    EXPECT_LE(worst, 1);
}

TEST(VXMAutoCorrection, ABacklitSubjectIsLiftedMoreThanItsWindow) {
    const facegen::Scene s = FacePhoto(true);
    const Page in(s.picture);
    const Page out = Corrected(in);
    int32_t box[4];
    FaceBox(s.faces.at(0), box);
    double a[3], b[3];
    in.Mean(box[0], box[1], box[2], box[3], a);
    out.Mean(box[0], box[1], box[2], box[3], b);
    const double subject = b[0] - a[0];
    double bright = 0;
    int64_t n = 0;
    // Window pixels are chosen by their brightness before the correction, so both sides of the
    // difference cover the same places. The threshold of 200 lies far from both painted levels,
    // and every second row and column is sample enough.
    for (int32_t y = 0; y < in.height; y += 2)
        for (int32_t x = 0; x < in.width; x += 2)
            if (in.Y(x, y) >= 200) bright += out.Y(x, y) - in.Y(x, y), ++n;
    // Must stop the test here when too few pixels qualify, because n divides below.
    ASSERT_GT(n, 1000);
    EXPECT_EQ(lastFaces, 1);
    EXPECT_GT(subject, 3);
    EXPECT_GT(subject, bright / static_cast<double>(n) + 2)
        << "subject " << subject << " window " << bright / static_cast<double>(n);
}

}  // namespace
}  // namespace vxm
