// The front end over the scripted engine: lines in and out per depth, the error code of each way
// the engine can end, the time limit, and that no run leaves a segment, a file or a child behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "filters/crop_geometry/vxm/vxm_frontend.h"
#include "platform/ns/clock.h"

namespace vxm {
namespace {

namespace fs = std::filesystem;

// Runs whole pages through the front end against a scripted engine program, with VXM_FAKE_ENGINE
// telling that program how to behave. The fixture gives each test a temporary folder of its own
// and compares the shared memory segments before and after. Open prepares a record, Feed sends the
// lines, and only then does vxm_get_line give lines or an error code. Tests that look at the
// stored pixels do so through the VXMWork record behind the handle, which must be closed with
// vxm_terminate.
const std::string kFakeProgram = std::string(VXM_FAKE_BUNDLE) + "/Contents/Linux/vxmm64_105";

// Segments this process created, from /proc/sysvipc/shm (other tests may run beside us).
int OwnSegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    // The first line holds the column titles and must not be counted.
    std::getline(in, line);
    int n = 0;
    const std::string me = std::to_string(getpid());
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        // The fifth column, cpid, is the process that created the segment; shorter lines are
        // passed over.
        if (w.size() > 4 && w[4] == me) ++n;
    }
    return n;
}

// The environment variables set here hold for the whole process, so the tests of this fixture
// cannot share a process in parallel threads.
class VXMFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // literal.
        char tmpl[] = "/tmp/vxm_frontend_test.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        setenv("TMPDIR", dir.c_str(), 1);
        segmentsBefore = OwnSegments();
    }
    // Comparing with the count from SetUp keeps a segment left by one test from failing the next
    // ones too.
    void TearDown() override {
        unsetenv("VXM_FAKE_ENGINE");
        unsetenv("TMPDIR");
        EXPECT_EQ(OwnSegments(), segmentsBefore) << "a segment was left";
        fs::remove_all(dir);
    }
    // Gives a record ready for its first line, which the caller must terminate. vxm_initialize
    // sets the program path itself, so the fake is put in after it; the sizes and depth come
    // before vxm_update, which judges them. The checks are EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    void* Open(int32_t w, int32_t h, int32_t depth, const std::string& name = "page") {
        void* work = nullptr;
        EXPECT_EQ(vxm_initialize(&work), 0);
        SetProgramPath(static_cast<VXMWork*>(work), kFakeProgram.c_str());
        vxm_set_width(work, w);
        vxm_set_height(work, h);
        vxm_set_filename(work, name.empty() ? "" : (dir / name).c_str());
        vxm_set_depth(work, depth);
        EXPECT_EQ(vxm_update(work), 0);
        return work;
    }
    // Three samples a pixel, of two bytes at depth 16 and one otherwise: 7 pixels take 42 or 21
    // bytes.
    static size_t LineBytes(int32_t w, int32_t depth) { return static_cast<size_t>(w) * (depth == 16 ? 6 : 3); }
    static std::vector<uint8_t> Line(int32_t w, int32_t depth, int y) {
        std::vector<uint8_t> line(LineBytes(w, depth));
        for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(i * 5 + static_cast<size_t>(y) * 11);
        return line;
    }
    // Asks for a line before giving each one, which must answer 0 while the page is incomplete.
    // The line is built again after that call, so that whatever the call did to the buffer cannot
    // reach the image.
    void Feed(void* work, int32_t w, int32_t h, int32_t depth) {
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> line = Line(w, depth, y);
            EXPECT_EQ(vxm_get_line(work, line.data()), 0) << "nothing before the last line";
            line = Line(w, depth, y);
            vxm_set_line(work, line.data());
        }
    }
    // Named image files and those made under TMPDIR both belong in this folder, so an empty folder
    // means that the run removed its file.
    bool FolderEmpty() const { return fs::is_empty(dir); }

    fs::path dir;
    int segmentsBefore = 0;
};

TEST_F(VXMFrontEndTest, LinesComeBackInOrderPerDepth) {
    for (int32_t depth : {8, 16, 24, 0}) {
        setenv("VXM_FAKE_ENGINE", "faces=3", 1);
        const int32_t w = 7, h = 5;
        void* work = Open(w, h, depth);
        // The face count is -1 until a run has ended well; the 3 of the script shows only after
        // it.
        EXPECT_EQ(vxm_get_faces(work), -1);
        Feed(work, w, h, depth);
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> out(LineBytes(w, depth), 0xEE);
            ASSERT_EQ(vxm_get_line(work, out.data()), 1) << depth << " line " << y;
            EXPECT_EQ(out, Line(w, depth, y)) << depth << " line " << y;
        }
        // The 0xEE filler shows that a call answered with 0 leaves the buffer untouched.
        std::vector<uint8_t> past(LineBytes(w, depth), 0xEE);
        EXPECT_EQ(vxm_get_line(work, past.data()), 0) << "after the last line";
        EXPECT_EQ(past, std::vector<uint8_t>(past.size(), 0xEE));
        EXPECT_EQ(vxm_get_faces(work), 3);
        EXPECT_TRUE(FolderEmpty()) << depth;
        vxm_terminate(&work);
        EXPECT_EQ(work, nullptr);
    }
}

// Lines of widths around the eight-pixel steps of the line copies, into an image block that held
// other bytes before: the file holds each line's pixels, and 0 in the fourth byte of 8-bit pixels
// and in the padding of 24-bit rows; lines come back whole, and nothing past a line is written.
TEST_F(VXMFrontEndTest, LinesOfEveryWidthAreCopiedWhole) {
    setenv("VXM_FAKE_ENGINE", "faces=0", 1);
    for (int32_t depth : {8, 16, 24}) {
        for (int32_t w : {1, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 33}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, " << w << " pixels");
            constexpr int32_t h = 3;
            void* work = Open(w, h, depth);
            // All bits set, so that a byte which the later lines fail to write or clear cannot
            // pass for 0.
            const std::vector<uint8_t> dirty(LineBytes(w, depth), 0xFF);
            for (int y = 0; y < h; ++y) vxm_set_line(work, dirty.data());
            // This also starts the line count again; otherwise the lines fed next would lie past
            // the height and be ignored.
            ASSERT_EQ(vxm_update(work), 0);  // the same block again, most likely
            Feed(work, w, h, depth);
            const auto* file = static_cast<VXMWork*>(work);
            for (int y = 0; y < h; ++y) {
                const std::vector<uint8_t> line = Line(w, depth, y);
                const uint8_t* row =
                    file->image + static_cast<size_t>(depth == 24 ? h - 1 - y : y) * file->bytesPerLine;
                for (int32_t i = 0; i < file->bytesPerLine; ++i) {
                    uint8_t want = 0;
                    // At depth 16 the bytes are stored as given. At depth 8 a pixel takes four
                    // bytes, so stored byte 6 is source byte 5. At depth 24 red and blue change
                    // places, so stored bytes 3, 4, 5 are source bytes 5, 4, 3.
                    if (depth == 16)
                        want = line[static_cast<size_t>(i)];
                    else if (depth == 8 && i % 4 != 3)
                        want = line[static_cast<size_t>(i / 4 * 3 + i % 4)];
                    else if (depth == 24 && i < 3 * w)
                        want = line[static_cast<size_t>(i / 3 * 3 + 2 - i % 3)];
                    ASSERT_EQ(row[i], want) << "line " << y << " byte " << i;
                }
            }
            for (int y = 0; y < h; ++y) {
                // Sixteen guard bytes follow the line, to catch a copy that writes a whole step of
                // pixels where fewer remain.
                std::vector<uint8_t> out(LineBytes(w, depth) + 16, 0xEE);
                ASSERT_EQ(vxm_get_line(work, out.data()), 1);
                const std::vector<uint8_t> line = Line(w, depth, y);
                ASSERT_TRUE(std::equal(line.begin(), line.end(), out.begin())) << "line " << y;
                ASSERT_EQ(std::vector<uint8_t>(out.begin() + static_cast<ptrdiff_t>(line.size()), out.end()),
                          std::vector<uint8_t>(16, 0xEE));
            }
            vxm_terminate(&work);
        }
    }
}

// A run started before the last line (vxm_main called directly) finds the lines not set as 0.
TEST_F(VXMFrontEndTest, LinesNotSetAreZeroInTheFile) {
    setenv("VXM_FAKE_ENGINE", "faces=0", 1);
    for (int32_t depth : {8, 24}) {
        constexpr int32_t w = 5, h = 4;
        void* work = Open(w, h, depth);
        const std::vector<uint8_t> dirty(LineBytes(w, depth), 0xFF);
        // Leaves 0xFF in every row first, so the zeros expected below must come from clearing and
        // not from a fresh block.
        for (int y = 0; y < h; ++y) vxm_set_line(work, dirty.data());
        ASSERT_EQ(vxm_update(work), 0);
        const std::vector<uint8_t> first = Line(w, depth, 0);
        vxm_set_line(work, first.data());
        ASSERT_EQ(vxm_main(work), 0) << depth;
        const auto* file = static_cast<VXMWork*>(work);
        for (int y = 1; y < h; ++y) {
            const uint8_t* row = file->image + static_cast<size_t>(depth == 24 ? h - 1 - y : y) * file->bytesPerLine;
            // The whole stored row is compared, with the fourth bytes or the padding included.
            EXPECT_EQ(std::vector<uint8_t>(row, row + file->bytesPerLine),
                      std::vector<uint8_t>(static_cast<size_t>(file->bytesPerLine), 0))
                << depth << " line " << y;
        }
        vxm_terminate(&work);
    }
}

TEST_F(VXMFrontEndTest, TwentyFourBitsAreStoredBottomUp) {
    setenv("VXM_FAKE_ENGINE", "invert", 1);
    void* work = Open(2, 3, 24);
    Feed(work, 2, 3, 24);
    const auto* w = static_cast<VXMWork*>(work);
    // Two pixels take 6 bytes, padded to 8.
    EXPECT_EQ(w->bytesPerLine, 8);
    const std::vector<uint8_t> first = Line(2, 24, 0);
    const uint8_t* last = w->image + 2 * 8;
    // Checked before vxm_get_line, while the image still holds the pixels as fed: samples 0, 5, 10
    // are stored as 10, 5, 0.
    EXPECT_EQ(last[0], first[2]);  // B, G, R of the first line in the file's last line
    EXPECT_EQ(last[2], first[0]);
    std::vector<uint8_t> out(6);
    ASSERT_EQ(vxm_get_line(work, out.data()), 1);
    // The complement is formed as an int, so it is cut back to a byte: 0 becomes 255.
    EXPECT_EQ(out[0], static_cast<uint8_t>(~first[0])) << "the rewritten file is read back";
    vxm_terminate(&work);
    EXPECT_TRUE(FolderEmpty());
}

TEST_F(VXMFrontEndTest, EveryEndOfTheEngine) {
    const fs::path log = dir / "runs.log";
    struct Row {
        std::string script;
        int32_t code;
    };
    // Code 0 marks a run that ends well, for which vxm_get_line answers 1. A face count outside 0
    // to 300 gives the same code as exit status 115.
    const Row rows[] = {
        {"status=110", 0xA00EE}, {"status=111", 0x100EF}, {"status=112", 0x100F8}, {"status=113", 0x600F9},
        {"status=114", 0x700FA}, {"status=115", 0x100FB}, {"signal=9", 0xA00C8},   {"faces=-1", 0x100FB},
        {"faces=301", 0x100FB},  {"faces=300", 0},
    };
    for (const Row& r : rows) {
        fs::remove(log);
        setenv("VXM_FAKE_ENGINE", ("log=" + log.string() + " " + r.script).c_str(), 1);
        void* work = Open(4, 2, 8, "page");
        Feed(work, 4, 2, 8);
        std::vector<uint8_t> out(12);
        EXPECT_EQ(vxm_get_line(work, out.data()), r.code ? r.code : 1) << r.script;
        if (r.code) {
            // A second request must repeat the code without starting the engine again, which the
            // log below confirms.
            EXPECT_EQ(vxm_get_line(work, out.data()), r.code) << r.script << ": the code is kept";
            EXPECT_EQ(vxm_get_faces(work), -1) << r.script;
        }
        std::ifstream in(log);
        const std::string runs{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(runs, "run\n") << r.script << ": one spawn only";
        // The log lies in the same folder and has to go before the check for leftovers.
        fs::remove(log);
        EXPECT_TRUE(FolderEmpty()) << r.script;
        vxm_terminate(&work);
    }

    void* work = Open(4, 2, 8);
    // Replaces the fake that Open has set, so that starting the program itself fails.
    SetProgramPath(static_cast<VXMWork*>(work), (dir / "missing").c_str());
    Feed(work, 4, 2, 8);
    std::vector<uint8_t> out(12);
    EXPECT_EQ(vxm_get_line(work, out.data()), 0xA00CA) << "a missing program";
    EXPECT_TRUE(FolderEmpty());
    vxm_terminate(&work);
}

TEST_F(VXMFrontEndTest, SleeperPastTheLimitIsKilled) {
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    // Far longer than the limit: only the manual clock, never the real one, may end the wait.
    setenv("VXM_FAKE_ENGINE", "sleep=3600", 1);
    void* work = Open(4, 2, 8);
    Feed(work, 4, 2, 8);
    std::vector<uint8_t> out(12);
    EXPECT_EQ(vxm_get_line(work, out.data()), 0xA00C8);
    // For 8 pixels the limit is 120.000016 seconds, so the clock must have passed 120.
    EXPECT_GE(clock.elapsed(), std::chrono::seconds(120));
    // waitpid answers 0 for a child still running and its id for a zombie; only -1 with ECHILD
    // means that there is none. errno is cleared so that an older value cannot count.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child and no zombie left";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(FolderEmpty());
    vxm_terminate(&work);
}

TEST_F(VXMFrontEndTest, NamesOfTheImageFile) {
    setenv("VXM_FAKE_ENGINE", "", 1);
    // A planted file (or link) at the given name is not written through.
    const fs::path planted = dir / "planted";
    std::ofstream(planted) << "keep";
    void* work = Open(4, 2, 8, "planted");
    Feed(work, 4, 2, 8);
    std::vector<uint8_t> out(12);
    EXPECT_EQ(vxm_get_line(work, out.data()), 0x700C9);
    vxm_terminate(&work);
    std::ifstream in(planted);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    // Removed by the test itself, or the folder checks below would find it.
    fs::remove(planted);

    // An empty or over-long name: a temporary file of our own under $TMPDIR.
    for (const std::string& name : {std::string(), std::string(1023, 'x')}) {
        // Set up by hand because Open would put the folder before the name.
        void* w = nullptr;
        ASSERT_EQ(vxm_initialize(&w), 0);
        SetProgramPath(static_cast<VXMWork*>(w), kFakeProgram.c_str());
        vxm_set_width(w, 4);
        vxm_set_height(w, 2);
        vxm_set_filename(w, name.c_str());
        // The over-long name is dropped whole; a shortened one would point to a different file.
        EXPECT_STREQ(static_cast<VXMWork*>(w)->filePath, "");
        vxm_set_depth(w, 8);
        ASSERT_EQ(vxm_update(w), 0);
        Feed(w, 4, 2, 8);
        EXPECT_EQ(vxm_get_line(w, out.data()), 1) << name.size();
        EXPECT_TRUE(FolderEmpty());
        vxm_terminate(&w);
    }
}

TEST_F(VXMFrontEndTest, SizesAndLinesOutsideTheImage) {
    struct Row {
        int32_t w, h, depth, result;
    };
    // -5 by -5 has a positive product, so the sides must be judged singly. 16384 x 16384, or
    // 268435456 pixels, is still accepted; one row more is refused.
    const Row rows[] = {{0, 10, 8, -1},        {10, -1, 8, -1},      {-5, -5, 8, -1},
                        {16384, 16385, 8, -1}, {16384, 16384, 8, 0}, {1, 1, 16, 0}};
    for (const Row& r : rows) {
        void* work = nullptr;
        ASSERT_EQ(vxm_initialize(&work), 0);
        vxm_set_width(work, r.w);
        vxm_set_height(work, r.h);
        vxm_set_depth(work, r.depth);
        EXPECT_EQ(vxm_update(work), r.result) << r.w << "x" << r.h;
        vxm_terminate(&work);
    }
    // Lines past the height are ignored.
    void* work = Open(2, 2, 8);
    auto* w = static_cast<VXMWork*>(work);
    std::vector<uint8_t> line(6, 1);
    for (int i = 0; i < 5; ++i) vxm_set_line(work, line.data());
    EXPECT_EQ(w->lineCounter, 2);
    vxm_terminate(&work);
    vxm_terminate(&work);  // null record: nothing
}

// CodeOfExitStatus takes the plain exit status. Status 2 gives the same code as a missing program,
// and 4000 x 2500 is 10 million pixels, so the limit is 120 + 20 seconds.
TEST(VXMFrontEndCodesTest, ExitStatusesAndLimit) {
    EXPECT_EQ(CodeOfExitStatus(11), 0x100CB);
    EXPECT_EQ(CodeOfExitStatus(117), 0x100FD);
    EXPECT_EQ(CodeOfExitStatus(2), 0xA00CA);
    EXPECT_DOUBLE_EQ(EngineTimeLimit(4000, 2500), 140.0);
}

}  // namespace
}  // namespace vxm
