// The engine program run by itself: its checks of the argument, the segment and the header, the
// file it reads and the one it writes back.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/facegen/facegen.h"
#include "engine/program/vxm_program.h"

namespace vxm {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, so comparing it with a page fails rather
// than throws.
std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Gives each test a folder of its own and remembers the segments it makes. Tests store a header in
// a segment, run the program inside this process and look at the status, the file and the stored
// count.
class VXMProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name into it.
        char tmpl[] = "/tmp/vxm_program_test.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        file = dir / "page.raw";
    }
    void TearDown() override {
        // System V segments outlive the process, so they are removed by hand. For ids a test has
        // already removed the call just fails, which is ignored.
        for (int id : segments) shmctl(id, IPC_RMID, nullptr);
        fs::remove_all(dir);
    }

    // The defaults are what the program accepts: the header's size and mode 0600. Other values
    // make segments it has to refuse.
    int NewSegment(size_t size = kVXMSharedBytes, int mode = 0600) {
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | IPC_EXCL | mode);
        EXPECT_GE(id, 0);
        segments.push_back(id);
        return id;
    }
    void Store(int id, const VXMSharedHeader& h) {
        void* at = shmat(id, nullptr, 0);
        ASSERT_NE(at, reinterpret_cast<void*>(-1));
        std::memcpy(at, &h, sizeof h);
        shmdt(at);
    }
    VXMSharedHeader Load(int id) {
        VXMSharedHeader h{};
        void* at = shmat(id, nullptr, 0);
        EXPECT_NE(at, reinterpret_cast<void*>(-1));
        std::memcpy(&h, at, sizeof h);
        shmdt(at);
        return h;
    }
    // A sound header for `file` with no padding: 40 pixels at depth 8 give 160 bytes per line. The
    // path is copied now, so a later change of `file` does not reach it.
    VXMSharedHeader Header(int32_t w, int32_t h, int32_t depth) {
        VXMSharedHeader header{};
        header.width = w;
        header.height = h;
        header.bytesPerLine = w * PixelBytesOfDepth(depth);
        header.depthCode = depth;
        std::snprintf(header.path, sizeof header.path, "%s", file.c_str());
        return header;
    }
    static std::vector<uint8_t> Pattern(size_t n) {
        std::vector<uint8_t> v(n);
        // Starts 3, 10, 17 and, 7 being odd, goes through all 256 byte values before it repeats,
        // so a shifted or swapped row would show in a comparison.
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
        return v;
    }
    // Takes the id as text so that malformed arguments can be tried too. The program runs in this
    // process, so a path given to SetEngineDataPath applies to it.
    int Run(const std::string& id) {
        const char* argv[] = {kVXMProgramName, id.c_str()};
        return RunEngineProgram(2, argv);
    }
    int Run(int id) { return Run(std::to_string(id)); }

    fs::path dir, file;
    std::vector<int> segments;
};

TEST_F(VXMProgramTest, CorrectsEachDepthInPlace) {
    for (int32_t depth : {8, 24, 0, 16}) {
        const VXMSharedHeader h = Header(40, 30, depth);
        // 16-bit samples that survive the 8.8 scaling both ways: multiples of 257.
        std::vector<uint8_t> page = Pattern(static_cast<size_t>(h.bytesPerLine) * 30);
        // Multiplying by 257 puts the same byte in both halves: 3 becomes 771, stored as 3 and 3.
        if (depth == 16)
            for (size_t i = 0; i + 1 < page.size(); i += 2) {
                const uint16_t v = static_cast<uint16_t>(page[i] * 257);
                std::memcpy(&page[i], &v, 2);
            }
        WriteFile(file, page);
        const int id = NewSegment();
        VXMSharedHeader stored = h;
        // A value the run would not produce here, so the 0 read back must have been written by it.
        stored.faceCount = 77;
        Store(id, stored);
        EXPECT_EQ(Run(id), 0) << depth;
        EXPECT_EQ(Load(id).faceCount, 0) << depth;
        EXPECT_EQ(ReadFile(file), page) << depth
                                        << ": without the data file no table is made and the photo stays as it was";
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The replacement file gets mode 0600 before its bytes are written, whatever mode the old
        // file had.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary left";
    }
}

TEST_F(VXMProgramTest, ArgumentsAndSegments) {
    const char* none[] = {kVXMProgramName};
    EXPECT_EQ(RunEngineProgram(1, none), 110);
    const char* two[] = {kVXMProgramName, "1", "2"};
    EXPECT_EQ(RunEngineProgram(3, two), 110);

    WriteFile(file, Pattern(40 * 4 * 30));
    const int good = NewSegment();
    Store(good, Header(40, 30, 8));
    // The segment itself is sound, so these three are refused for their text alone: a trailing
    // letter, nothing at all, a minus sign.
    EXPECT_EQ(Run(std::to_string(good) + "x"), 111);
    EXPECT_EQ(Run(""), 111);
    EXPECT_EQ(Run("-" + std::to_string(good)), 111);

    const int wide = NewSegment(kVXMSharedBytes, 0644);
    Store(wide, Header(40, 30, 8));
    EXPECT_EQ(Run(wide), 111) << "mode 0644";
    // The system reports the size asked for, not the size rounded up to whole pages, so 1,000
    // bytes can be told from the header's 1,044.
    const int small = NewSegment(1000);
    EXPECT_EQ(Run(small), 111) << "1,000 bytes";
    const int removed = NewSegment();
    shmctl(removed, IPC_RMID, nullptr);
    EXPECT_EQ(Run(removed), 111) << "a removed segment";

    // Removed but still attached by its creator: Linux lets the program attach it.
    const int marked = NewSegment();
    Store(marked, Header(40, 30, 8));
    // This attachment keeps the marked segment alive. Without it the removal would take effect at
    // once, and the run, which attaches, detaches and attaches again, would find nothing.
    void* held = shmat(marked, nullptr, 0);
    shmctl(marked, IPC_RMID, nullptr);
    EXPECT_EQ(Run(marked), 0);
    shmdt(held);
}

TEST_F(VXMProgramTest, HeaderChecks) {
    // Each row spoils one thing in a header that is otherwise sound, so the status can be traced
    // to that field.
    struct Row {
        const char* what;
        void (*spoil)(VXMSharedHeader&);
    };
    const Row rows[] = {
        {"bytes per line below width x 4", [](VXMSharedHeader& h) { h.bytesPerLine = h.width * 4 - 1; }},
        {"16 bits below width x 6", [](VXMSharedHeader& h) { h.depthCode = 16; }},
        {"a huge height", [](VXMSharedHeader& h) { h.height = 0x7FFFFFFF; }},
        {"zero width", [](VXMSharedHeader& h) { h.width = 0; }},
        {"negative height", [](VXMSharedHeader& h) { h.height = -3; }},
        {"a path without NUL", [](VXMSharedHeader& h) { std::memset(h.path, 'a', sizeof h.path); }},
    };
    const std::vector<uint8_t> page = Pattern(40 * 4 * 30);
    WriteFile(file, page);
    for (const Row& r : rows) {
        // Built anew for each row so that the changes do not add up. In the 16-bit row, 160 bytes
        // per line are too few for 40 x 6 = 240.
        VXMSharedHeader h = Header(40, 30, 8);
        r.spoil(h);
        const int id = NewSegment();
        Store(id, h);
        EXPECT_EQ(Run(id), 115) << r.what;
        // The header is refused before the file is opened, so its bytes must be untouched.
        EXPECT_EQ(ReadFile(file), page) << r.what;
    }
}

TEST_F(VXMProgramTest, ReadFailuresLeaveTheFile) {
    const VXMSharedHeader h = Header(40, 30, 8);
    // One byte short of the 4,800 the header promises: the read meets the end of the file and the
    // run stops before it writes.
    const std::vector<uint8_t> shortPage = Pattern(40 * 4 * 30 - 1);
    WriteFile(file, shortPage);
    int id = NewSegment();
    Store(id, h);
    EXPECT_EQ(Run(id), 113);
    EXPECT_EQ(ReadFile(file), shortPage);

    fs::remove(file);
    // The same segment serves again: its header still names the file that was just removed.
    EXPECT_EQ(Run(id), 113) << "missing file";

    // A planted link is not followed, neither to read nor to write.
    const fs::path target = dir / "elsewhere";
    const std::vector<uint8_t> page = Pattern(40 * 4 * 30);
    WriteFile(target, page);
    fs::create_symlink(target, file);
    EXPECT_EQ(Run(id), 113);
    // A rename over the path would have put a regular file in the link's place, so the link itself
    // is checked as well as its target.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadFile(target), page);
}

TEST_F(VXMProgramTest, FailedWriteGives114AndKeepsTheFile) {
    // A name of 250 characters exists, its temporary sibling's 257 cannot.
    file = dir / std::string(250, 'n');
    // Built after `file` is renamed, because the path is copied into the header. The seven
    // characters of the temporary's suffix bring 250 to 257, above the 255 bytes Linux file
    // systems commonly allow for a name, so creating it fails after the photo has been read and
    // corrected.
    const VXMSharedHeader h = Header(40, 30, 8);
    const std::vector<uint8_t> page = Pattern(40 * 4 * 30);
    WriteFile(file, page);
    const int id = NewSegment();
    VXMSharedHeader stored = h;
    stored.faceCount = 5;
    Store(id, stored);
    EXPECT_EQ(Run(id), 114);
    EXPECT_EQ(ReadFile(file), page);
    EXPECT_EQ(Load(id).faceCount, 5) << "the count is written only after the file";
}

// A photo of three drawn faces (8 bits, RGBA) through the whole run, with the built data file:
// the segment reports the three faces.
TEST_F(VXMProgramTest, APhotoWithThreeFacesReportsThem) {
    facegen::Picture photo(853, 640);
    facegen::Rng rng(46);
    facegen::DrawBackground(photo, facegen::Background::kGradient, rng);
    for (int i = 0; i < 3; ++i) {
        facegen::Face f;
        // The faces differ in place, size and skin: centres (150, 300), (420, 340) and (690, 380),
        // sizes 130, 150 and 170, skins 0, 2 and 4.
        f.cx = 150 + 270 * i, f.cy = 300 + 40 * i, f.size = 130 + 20 * i, f.skin = 2 * i;
        facegen::DrawFace(photo, f);
    }
    const VXMSharedHeader h = Header(853, 640, 8);
    std::vector<uint8_t> page(static_cast<size_t>(h.bytesPerLine) * 640);
    // The drawn picture has three bytes per pixel and the file four, so each pixel is copied by
    // itself and given an opaque alpha.
    for (int32_t y = 0; y < 640; ++y)
        for (int32_t x = 0; x < 853; ++x) {
            std::memcpy(&page[static_cast<size_t>(y) * h.bytesPerLine + 4 * static_cast<size_t>(x)], photo.at(x, y), 3);
            page[static_cast<size_t>(y) * h.bytesPerLine + 4 * static_cast<size_t>(x) + 3] = 255;
        }
    WriteFile(file, page);
    SetEngineDataPath(VXM_DATA_FILE);
    const int id = NewSegment();
    Store(id, h);
    EXPECT_EQ(Run(id), 0);
    EXPECT_EQ(Load(id).faceCount, 3);
    // Cleared because the path is process-wide: CorrectsEachDepthInPlace expects its photos
    // unchanged, which holds only without the data file.
    SetEngineDataPath("");
}

}  // namespace
}  // namespace vxm
