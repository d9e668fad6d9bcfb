// The built vxm_10 bundle, loaded as the scan module loads it and driven through its adapter:
// the engine program beside the module corrects real photos (the absent modules change nothing).
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/vxm/vxm_filter.h"
#include "platform/cf/value.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/chain/stage_qlgip.h"

namespace {

namespace fs = std::filesystem;

// Segments this process created, from /proc/sysvipc/shm (other tests may run beside us).
int OwnSegments() {
    // With the heading line skipped, each line is one segment, and an unreadable file counts as 0.
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    std::getline(in, line);
    int n = 0;
    const std::string me = std::to_string(getpid());
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        // The fifth column is the creator's pid, so segments made by other processes of the same
        // user are not counted.
        if (w.size() > 4 && w[4] == me) ++n;
    }
    return n;
}

// Asks the loader for the plug-in by the identifiers of vxm_filter.h. A failed load is recorded
// without stopping the test, so callers assert on the pointer and its interface before using them.
PlugInInfoPtr LoadBundle() {
    cf::Dictionary entry;
    entry.set(kPlugInKeyPlugin, std::string(VXM_BUNDLE));
    entry.set(kPlugInKeyFactory, std::string(kVXMFactoryID));
    entry.set(kPlugInKeyType, std::string(kVXMPlugInTypeID));
    entry.set(kPlugInKeyInterface, std::string(kVXMInterfaceID));
    PlugInInfo* info = nullptr;
    EXPECT_EQ(getPluginInfo(entry, &info), 0);
    return PlugInInfoPtr(info);
}

// Gives each test a private directory and checks afterwards that the run left neither a segment
// nor a file behind.
class VXMBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vxm_bundle_test.XXXXXX";
        // mkdtemp writes the final name over the X's, so the template has to be a writable array.
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        chmod(dir.c_str(), 0700);
        // Taken before the test body, so segments this process already held are not blamed on the
        // test.
        segments = OwnSegments();
    }
    void TearDown() override {
        EXPECT_EQ(OwnSegments(), segments) << "a segment was left";
        EXPECT_TRUE(fs::is_empty(dir)) << "a file was left";
        fs::remove_all(dir);
    }
    fs::path dir;
    int segments = 0;
};

// A busy pattern in blues only: the engine finds no skin in it, so no face, and gives it back.
// `sampleBytes` is 1 for 8-bit lines, 2 for 16-bit ones (little-endian samples).
std::vector<uint8_t> Line(size_t bytes, int y, size_t sampleBytes = 1) {
    std::vector<uint8_t> line(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        // The row number shifts the pattern, so swapped or repeated rows differ from what is
        // expected.
        const uint8_t v = static_cast<uint8_t>((i * 3 + static_cast<size_t>(y) * 7) ^ (i >> 5));
        const bool high = i % sampleBytes == sampleBytes - 1;
        const bool blue = (i / sampleBytes) % 3 == 2;
        // Just the high byte of a sample is shaped: red and green stay at 63 or below, blue at 192
        // or above. In 8-bit row 0, byte 2 has v = 6 and becomes 0xC6 (198). In 16-bit lines the
        // low bytes keep v as it is.
        line[i] = !high ? v : blue ? static_cast<uint8_t>(v | 0xC0) : static_cast<uint8_t>(v & 0x3F);
    }
    return line;
}

// The engine corrects the photo, so a page comes back changed by a tone and colour correction:
// close to what went in, never another picture. The mean difference of the high bytes tells.
struct Difference {
    double sum = 0;
    size_t count = 0;
    void add(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t sampleBytes) {
        // Starts at the high byte of the first sample and steps by whole samples. Low bytes would
        // mislead: 0x0FFF and 0x1000 are neighbours, yet their low bytes differ by 255.
        for (size_t i = sampleBytes - 1; i < a.size() && i < b.size(); i += sampleBytes) {
            sum += std::abs(int(a[i]) - int(b[i]));
            ++count;
        }
    }
    double mean() const { return count ? sum / double(count) : 0; }
};
// Held against the mean over the whole photo, so single samples or rows may differ by more.
constexpr double kCorrectionMeanMax = 24;

// What the engine's 16-bit path gives back for a sample: into 8.8 and out again.
std::vector<uint8_t> Scaled16(std::vector<uint8_t> line) {
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
        uint16_t v;
        std::memcpy(&v, &line[i], 2);
        // Both divisions round down, so a sample comes back equal or one lower: 65535 becomes
        // 65280 and then 65535 again, while 1000 becomes 996 and then 999. The products need 32
        // bits.
        v = static_cast<uint16_t>(((static_cast<uint32_t>(v) * 256 / 257) * 257) >> 8);
        std::memcpy(&line[i], &v, 2);
    }
    return line;
}

TEST_F(VXMBundleTest, AdapterOverTheRealPlugIn) {
    PlugInInfoPtr vxm = LoadBundle();
    ASSERT_TRUE(vxm && vxm->interface);
    const std::string path = (dir / "photo.raw").string();
    for (int64_t depth : {8, 16}) {
        QLGIP_struct g;
        g.width = 640;
        g.height = 480;
        g.samples = 3;
        g.depth = depth;
        g.nextlineOffset = QLGIPLineBytes(g);
        // Holds a bare pointer into `path`, which is declared outside the loop and so outlives
        // both passes.
        QLGIPPhotoFixOption o{path.c_str()};
        g.optionType = kQLGIPAutoFix;
        g.options = &o;
        void* work = nullptr;
        ASSERT_EQ(af_photo_initialize(&work, vxm.get(), &g, 1), 0);
        // The plug-in itself answers -1 until a run has succeeded; this is what the adapter's
        // caller sees.
        EXPECT_EQ(af_photo_get_faces(work), 0x6000FFFF) << "before the run";
        const size_t bytes = static_cast<size_t>(g.nextlineOffset);
        std::vector<uint8_t> out(bytes);
        for (int y = 0; y < 480; ++y) {
            std::vector<uint8_t> line = Line(bytes, y, depth == 16 ? 2 : 1);
            ASSERT_EQ(af_photo_set_line(work, line.data()), 0);
            // No fetch after the last line: with the photo complete, that call would run the
            // engine and hand out row 0, which the loop below has to compare.
            if (y < 479) {
                ASSERT_EQ(af_photo_get_line(work, out.data()), 0);
            }
        }
        Difference d;
        for (int y = 0; y < 480; ++y) {
            // The first of these calls waits for the whole engine run; the later ones just copy
            // out rows.
            ASSERT_EQ(af_photo_get_line(work, out.data()), 1) << depth << " line " << y;
            const std::vector<uint8_t> expected = depth == 16 ? Scaled16(Line(bytes, y, 2)) : Line(bytes, y);
            d.add(out, expected, depth == 16 ? 2 : 1);
        }
        EXPECT_LT(d.mean(), kCorrectionMeanMax) << depth;
        EXPECT_EQ(af_photo_get_faces(work), 0);
        af_photo_terminate(&work);
        // The plug-in creates a named file exclusively, so one left by the 8-bit pass would make
        // the 16-bit pass fail.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(VXMBundleTest, TwentyFourBitsThroughThePlugInsOwnCalls) {
    PlugInInfoPtr vxm = LoadBundle();
    ASSERT_TRUE(vxm && vxm->interface);
    // The interface is a pointer to a pointer to the table, hence the extra dereference.
    const auto* table = *static_cast<VXMFunctionTable* const*>(vxm->interface);
    void* work = nullptr;
    ASSERT_EQ(table->vxm_initialize(&work), 0);
    table->vxm_set_width(work, 640);
    table->vxm_set_height(work, 480);
    table->vxm_set_filename(work, (dir / "photo24.raw").c_str());
    table->vxm_set_depth(work, 24);
    // Update sizes the image from width, height and depth, so those are set first, and it must
    // succeed before lines are accepted.
    ASSERT_EQ(table->vxm_update(work), 0);
    // Setting a line returns nothing; a dropped one would show below as a fetch that returns 0.
    for (int y = 0; y < 480; ++y) table->vxm_set_line(work, Line(640 * 3, y).data());
    std::vector<uint8_t> out(640 * 3);
    Difference d;
    for (int y = 0; y < 480; ++y) {
        ASSERT_EQ(table->vxm_get_line(work, out.data()), 1) << y;
        // 24-bit rows are stored bottom-up with red and blue swapped, and fetching undoes both, so
        // the input line serves as the expected one.
        d.add(out, Line(640 * 3, y), 1);
    }
    EXPECT_LT(d.mean(), kCorrectionMeanMax);
    EXPECT_EQ(table->vxm_get_faces(work), 0);
    table->vxm_terminate(&work);
}

TEST(VXMBundleLayoutTest, Conforms) {
    plugin_conformance::Check(VXM_BUNDLE, {{std::string(kVXMInterfaceID), kVXMFunctionTableSlots}});
}

TEST(VXMBundleLayoutTest, ProgramAndDataFileInTheBundle) {
    const fs::path contents = fs::path(VXM_BUNDLE) / "Contents";
    EXPECT_TRUE(fs::exists(contents / "Linux" / "vxm_10.so"));
    // The plug-in looks for its program in the folder its own module was loaded from, so the two
    // must stay side by side.
    const fs::path program = contents / "Linux" / "vxmm64_105";
    ASSERT_TRUE(fs::exists(program));
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    // file_size throws when the file is missing, which also fails the test.
    EXPECT_GT(fs::file_size(contents / "Resources" / "vxm_engine.dat"), 0u);
}

}  // namespace
