// The detector on real photographs at every size from 0.3 to 12 megapixels: each hand-boxed face
// found (overlap at least 0.5), at most one false face over all the pictures without a person.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/vxm_face.h"
#include "engine/data/vxm_data.h"
#include "engine/photos/vxm_photos.h"

namespace vxm {
namespace {

data::VXMDataFile* EngineData() {
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(getenv("VXMDAT") ? getenv("VXMDAT") : VXM_DATA_FILE);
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
    if (getenv("DBG") && p.name == getenv("DBG"))
        for (int32_t i = 0; i < count; ++i) {
            const photos::Box b = photos::BoxOf(faces[static_cast<size_t>(i)]);
            std::printf("  face %.0f %.0f %.0f %.0f (p0 %d %d p1 %d %d)\n", b.x0, b.y0, b.x1, b.y1, faces[i].p[0].x, faces[i].p[0].y, faces[i].p[1].x, faces[i].p[1].y);
        }
    return photos::Judge(p, faces.data(), count);
}

TEST(VXMFacePhotos, FacesAreFoundWhereTheyAreAndNowhereElseAtEverySize) {
    ASSERT_TRUE(photos::PhotosInstalled()) << "the test pictures are missing: run scripts/setup";
    const std::vector<photos::Photo> set = photos::PhotoSet();
    for (double mp : {0.3, 3.0, 12.0}) {
        if (getenv("MP") && atof(getenv("MP")) != mp) continue;
        int32_t faces = 0, found = 0, falseOnPositives = 0, falseOnNegatives = 0;
        for (const photos::Photo& original : set) {
            const photos::Photo p = photos::Resized(original, mp);
            const photos::Tally t = Detect(p);
            std::printf("%5.1f MP %-18s %4d x %-4d faces %d found %d false %d\n", mp, p.name.c_str(), p.width, p.height,
                        t.faces, t.found, t.falseFaces);
            faces += t.faces, found += t.found;
            (p.faces.empty() ? falseOnNegatives : falseOnPositives) += t.falseFaces;
            EXPECT_EQ(t.found, t.faces) << p.name << " at " << mp << " MP";
        }
        EXPECT_LE(falseOnNegatives, 1) << "at " << mp << " MP";
        std::printf("%5.1f MP: %d of %d faces, false faces %d on the portraits, %d on the others\n", mp, found, faces,
                    falseOnPositives, falseOnNegatives);
    }
}

}  // namespace
}  // namespace vxm
namespace vxm {
TEST(Dbg, Raw) {
    if (!getenv("RAW")) GTEST_SKIP();
    photos::Photo p = photos::PhotoSet()[0];
    VXMImageRGB24 image;
    image.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(image.Row(y), &p.rgb[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
    VXMMatrixFloat sum, sq;
    MakeIntegralImages(image, sum, sq);
    VXMImageY8 mask;
    mask.Create(p.width / 2, p.height / 2);
    for (int32_t y = 0; y < mask.height; ++y) std::memset(mask.Row(y), 0xFF, static_cast<size_t>(mask.width));
    std::vector<FaceCandidate> list(30000);
    int32_t count = 0;
    ScanPlane(mask, sum, sq, list.data(), count, *LoadFaceTables(EngineData()).classifier);
    std::printf("count %d\n", count);
    for (int32_t i = 0; i < count; ++i) {
        const FaceCandidate& c = list[static_cast<size_t>(i)];
        if (c.angle == 0) std::printf("k %d x %d y %d w %d score %.2f view %d\n", c.scaleIndex, c.x*2, c.y*2, c.w*2, c.score, c.view);
    }
}
}
