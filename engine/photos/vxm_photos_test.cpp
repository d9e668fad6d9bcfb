// The detector on real photographs at sizes from 0.3 to 12 megapixels (the benchmark
// BM_FacePhotos prints the whole set's figures): the portrait's face is found at every size, and
// the textures and pages without a person give no face.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/vxm_face.h"
#include "engine/data/vxm_data.h"
#include "engine/photos/vxm_photos.h"

namespace vxm {
namespace {

data::VXMDataFile* EngineData() {
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return file.get();
}

photos::Tally Detect(const photos::Photo& p) {
    VXMImageRGB24 image;
    image.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(image.Row(y), &p.rgb[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
    std::vector<VXMQuadrangle> faces(1000);
    int32_t count = 0;
    FaceDetect(image, faces.data(), &count, EngineData());
    return photos::Judge(p, faces.data(), count);
}

TEST(VXMFacePhotos, ThePortraitsFaceIsFoundAndTexturesAndPagesGiveNone) {
    ASSERT_TRUE(photos::PhotosInstalled()) << "the test pictures are missing: run scripts/setup";
    ASSERT_NE(EngineData(), nullptr);
    const std::set<std::string> measured = {"astronaut", "grass", "gravel", "brick", "page", "text"};
    for (const photos::Photo& original : photos::PhotoSet()) {
        if (!measured.count(original.name))
            continue;
        for (double mp : {0.3, 3.0, 12.0}) {
            const photos::Photo p = photos::Resized(original, mp);
            const photos::Tally t = Detect(p);
            std::printf("%5.1f MP %-10s %4d x %-4d faces %d found %d false %d\n", mp, p.name.c_str(), p.width, p.height,
                        t.faces, t.found, t.falseFaces);
            EXPECT_EQ(t.found, t.faces) << p.name << " at " << mp << " MP";
            if (p.faces.empty()) {
                EXPECT_EQ(t.falseFaces, 0) << p.name << " at " << mp << " MP";
            }
        }
    }
}

// The whole set (15 faces in four portraits, twelve pictures without a person) at the ends of the
// sizes and between: every face found, at most one false face in all the pictures without a
// person together (the benchmark prints the figures of every size).
TEST(VXMFacePhotos, TheWholeSetAtEverySize) {
    ASSERT_TRUE(photos::PhotosInstalled()) << "the test pictures are missing: run scripts/setup";
    ASSERT_NE(EngineData(), nullptr);
    const std::vector<photos::Photo> set = photos::PhotoSet();
    for (double mp : {0.3, 1.0, 12.0}) {
        int32_t faces = 0, found = 0, falseOnOthers = 0;
        for (const photos::Photo& original : set) {
            const photos::Tally t = Detect(photos::Resized(original, mp));
            faces += t.faces, found += t.found;
            if (original.faces.empty())
                falseOnOthers += t.falseFaces;
        }
        std::printf("%5.1f MP faces %d found %d false on pictures without a person %d\n", mp, faces, found, falseOnOthers);
        EXPECT_EQ(faces, 15);
        EXPECT_EQ(found, faces) << mp << " MP";
        EXPECT_LE(falseOnOthers, 1) << mp << " MP";
    }
}

TEST(VXMFacePhotos, BoxesOverlapAsTheirAreasSay) {
    const photos::Box a{0, 0, 10, 10};
    EXPECT_DOUBLE_EQ(photos::Overlap(a, a), 1.0);
    EXPECT_DOUBLE_EQ(photos::Overlap(a, {5, 0, 15, 10}), 50.0 / 150.0);
    EXPECT_DOUBLE_EQ(photos::Overlap(a, {10, 0, 20, 10}), 0.0);
    photos::Photo p;
    p.faces = {{100, 100, 200, 200}};
    const VXMQuadrangle hit{{{110, 100}, {210, 100}, {110, 200}, {210, 200}}};
    const VXMQuadrangle elsewhere{{{400, 400}, {450, 400}, {400, 450}, {450, 450}}};
    const VXMQuadrangle found[] = {elsewhere, hit, hit};
    const photos::Tally t = photos::Judge(p, found, 3);
    EXPECT_EQ(t.found, 1);
    EXPECT_EQ(t.falseFaces, 2) << "a face is matched once; a second box on it is false";
}

}  // namespace
}  // namespace vxm
