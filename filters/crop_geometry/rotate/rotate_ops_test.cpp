#include "filters/crop_geometry/rotate/rotate_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "filters/crop_geometry/rotate/rotate_transpose.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The rotation written from the mapping: destination (u, v) is source (W-1-v, u), (W-1-u, H-1-v)
// or (v, H-1-u).
Bytes reference(int type, const Bytes& src, int w, int h, int p) {
    Bytes out(src.size());
    const int dw = type == 2 ? w : h, dh = type == 2 ? h : w;
    for (int v = 0; v < dh; ++v)
        for (int u = 0; u < dw; ++u) {
            int x, y;
            if (type == 1)
                x = w - 1 - v, y = u;
            else if (type == 2)
                x = w - 1 - u, y = h - 1 - v;
            else
                x = v, y = h - 1 - u;
            std::memcpy(&out[(std::size_t(v) * dw + u) * p], &src[(std::size_t(y) * w + x) * p], p);
        }
    return out;
}

Bytes randomImage(int w, int h, int p, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes b(std::size_t(w) * h * p);
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    return b;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& header, const Bytes& body) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
}

// Every instruction form the transposes can take, narrowest first; forms this processor lacks
// fall back to a narrower one, so each row still turns.
constexpr rotate_kernels::Form kForms[] = {rotate_kernels::Form::plain, rotate_kernels::Form::sse2,
                                           rotate_kernels::Form::avx2, rotate_kernels::Form::avx512};

struct FormLimit {
    explicit FormLimit(rotate_kernels::Form widest) : before(rotate_kernels::limitFormsForTesting(widest)) {}
    ~FormLimit() { rotate_kernels::limitFormsForTesting(before); }
    rotate_kernels::Form before;
};

struct Budget {
    explicit Budget(std::int64_t bytes) : before(rotateSetBandBudgetForTesting(bytes)) {}
    ~Budget() { rotateSetBandBudgetForTesting(before); }
    std::int64_t before;
};

// Every road of the plug-in on one image: memory, strip files, F2F, M2F, the pull rotation.
Bytes byMemory(int type, const Bytes& src, int w, int h, int p) {
    Bytes out(src.size(), 0xEE);
    EXPECT_EQ(rotateBitmapMemory(type, src.data(), out.data(), 0, w, h, p), 0);
    return out;
}

Bytes byStrips(int type, const Bytes& src, int w, int h, int p) {
    ql_testing::TempFolder t;
    writeFile(t / "in.tiff", Bytes(256, 0x55), src);
    EXPECT_EQ(rotateBitmap(type, (t / "in.tiff").c_str(), (t / "out").c_str(), (t.path() + "/").c_str(), w, h, p), 0);
    // Only the source and the destination remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator{}), 2);
    return readFile(t / "out");
}

Bytes byF2F(int type, const Bytes& src, int w, int h, int p) {
    ql_testing::TempFolder t;
    writeFile(t / "in", {}, src);
    const int in = ::open((t / "in").c_str(), O_RDONLY), out = ::open((t / "out").c_str(), O_RDWR | O_CREAT, 0600);
    RotateCancelFlag cancel{0};
    EXPECT_EQ(rotateBitmap_F2F(&cancel, type, in, out, w, h, p), 0);
    ::close(in), ::close(out);
    return readFile(t / "out");
}

Bytes byM2F(int type, const Bytes& src, int w, int h, int p) {
    ql_testing::TempFolder t;
    const int out = ::open((t / "out").c_str(), O_RDWR | O_CREAT, 0600);
    RotateCancelFlag cancel{0};
    EXPECT_EQ(rotateBitmap_M2F(&cancel, type, src.data(), out, w, h, p), 0);
    ::close(out);
    return readFile(t / "out");
}

Bytes byPull(int type, const Bytes& src, int w, int h, int p, std::int32_t* bandLines = nullptr) {
    ql_testing::TempFolder t;
    writeFile(t / "in", {}, src);
    const int in = ::open((t / "in").c_str(), O_RDONLY);
    void* state = nullptr;
    std::uint8_t* band = nullptr;
    std::int32_t lines = 0;
    EXPECT_EQ(rotate_initialize_ff3(&state, type, in, w, h, p, &band, &lines), 0);
    Bytes out;
    const int dh = type == 2 ? h : w;
    const std::size_t line = std::size_t(type == 2 ? w : h) * p;
    for (int done = 0; state && lines > 0 && done < dh; done += lines) {
        EXPECT_EQ(rotate_ff3(state), 0);
        const int n = std::min(lines, dh - done);
        out.insert(out.end(), band, band + n * line);
    }
    rotate_terminate_ff3(&state);
    EXPECT_EQ(state, nullptr);
    ::close(in);
    if (bandLines) *bandLines = lines;
    return out;
}

TEST(Rotate, TwoByThreeThroughEveryRoad) {
    // 2 wide, 3 high: a b / c d / e f.
    const Bytes src = {'a', 'b', 'c', 'd', 'e', 'f'};
    const Bytes expected[] = {
        {'b', 'd', 'f', 'a', 'c', 'e'}, {'f', 'e', 'd', 'c', 'b', 'a'}, {'e', 'c', 'a', 'f', 'd', 'b'}};
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(reference(type, src, 2, 3, 1), expected[type - 1]);
        EXPECT_EQ(byMemory(type, src, 2, 3, 1), expected[type - 1]);
        EXPECT_EQ(byStrips(type, src, 2, 3, 1), expected[type - 1]);
        EXPECT_EQ(byF2F(type, src, 2, 3, 1), expected[type - 1]);
        EXPECT_EQ(byM2F(type, src, 2, 3, 1), expected[type - 1]);
        EXPECT_EQ(byPull(type, src, 2, 3, 1), expected[type - 1]);
    }
    // A quarter turn one way and back restores the image.
    const Bytes img = randomImage(37, 23, 3, 1);
    EXPECT_EQ(byMemory(3, byMemory(1, img, 37, 23, 3), 23, 37, 3), img);
}

TEST(Rotate, LargerImagesEveryPixelSizeAndBandEdges) {
    struct Case {
        int w, h, p;
    };
    for (const Case c : {Case{67, 250, 1}, Case{130, 200, 2}, Case{41, 99, 3}, Case{90, 101, 6}, Case{300, 7, 3}}) {
        const Bytes src = randomImage(c.w, c.h, c.p, static_cast<std::uint32_t>(c.w * c.h));
        for (int type : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.p << " type " << type);
            const Bytes want = reference(type, src, c.w, c.h, c.p);
            ASSERT_EQ(byMemory(type, src, c.w, c.h, c.p), want);
            ASSERT_EQ(byStrips(type, src, c.w, c.h, c.p), want);
            ASSERT_EQ(byM2F(type, src, c.w, c.h, c.p), want);
            // Bands of L lines for a destination height of L and of L + 1 (a last band of one line).
            const int dh = type == 2 ? c.h : c.w, dw = type == 2 ? c.w : c.h;
            for (int lines : {dh, dh - 1, 7}) {
                const std::int64_t perLine = type == 2 ? 2LL * c.p * dw : std::int64_t{c.p} * (dw + 1);
                Budget budget(perLine * lines);
                ASSERT_EQ(rotateBandHeight(type, c.w, c.h, c.p), lines);
                ASSERT_EQ(byF2F(type, src, c.w, c.h, c.p), want) << lines;
                std::int32_t got = 0;
                ASSERT_EQ(byPull(type, src, c.w, c.h, c.p, &got), want) << lines;
                EXPECT_EQ(got, lines);
            }
        }
    }
}

TEST(Rotate, QuarterTurnsInEveryFormAndSize) {
    // Sizes around the blocks (8 and 16 rows; 8 to 64 pixels) and the tiles (64 to 256 rows, 32
    // and 64 pixels): single rows and columns, one short of and one past a block or a tile, whole
    // and partial tiles with edges on both sides.
    struct Case {
        int w, h;
    };
    const Case cases[] = {{1, 1},   {1, 37},  {53, 1},  {7, 9},    {8, 8},    {16, 16},  {17, 15},
                          {64, 64}, {63, 65}, {65, 63}, {129, 33}, {48, 130}, {200, 71}, {70, 300}};
    for (const rotate_kernels::Form form : kForms) {
        FormLimit limit(form);
        for (const int p : {1, 2, 3, 6}) {
            for (const Case c : cases) {
                const Bytes src = randomImage(c.w, c.h, p, static_cast<std::uint32_t>(c.w * 131 + c.h * p));
                for (const int type : {1, 3}) {
                    SCOPED_TRACE(testing::Message() << "form " << int(form) << " as " << int(rotate_kernels::formFor(p))
                                                    << ", " << c.w << "x" << c.h << "x" << p << " type " << type);
                    ASSERT_EQ(byMemory(type, src, c.w, c.h, p), reference(type, src, c.w, c.h, p));
                }
            }
            // The roads whose groups of source lines go through the same transpose: bands of 7
            // lines and the last band shorter; from memory into a file; strip files of 3 lines
            // and the last of 1.
            const int w = 150, h = 250;
            const Bytes src = randomImage(w, h, p, static_cast<std::uint32_t>(p));
            Budget budget(std::int64_t{p} * (h + 1) * 7);
            for (const int type : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "form " << int(form) << " bands, " << p << " type " << type);
                const Bytes want = reference(type, src, w, h, p);
                ASSERT_EQ(byF2F(type, src, w, h, p), want);
                // Memory to file: groups of 64 destination lines, the last of 22.
                ASSERT_EQ(byM2F(type, src, w, h, p), want);
                ASSERT_EQ(byStrips(type, src, w, h, p), want);
            }
        }
    }
}

TEST(Rotate, StripFilesAreTheirOwnAndGoAway) {
    // Height 250: strips of 3 lines, the last (the 84th, rotate_0083) of 1.
    const int w = 5, h = 250;
    const Bytes src = randomImage(w, h, 1, 3);
    for (const char* name : {"rotate_0084.tmp", "rotate_0083.tmp", "rotate_0000.tmp"}) {
        SCOPED_TRACE(name);
        ql_testing::TempFolder t;
        writeFile(t / "in.tiff", Bytes(256, 0), src);
        writeFile(t / "victim", {}, {'k', 'e', 'e', 'p'});
        fs::create_symlink(t / "victim", t / name);
        const std::string prefix = t.path() + "/";
        const std::int32_t r = rotateBitmap(3, (t / "in.tiff").c_str(), (t / "out").c_str(), prefix.c_str(), w, h, 1);
        EXPECT_EQ(readFile(t / "victim"), (Bytes{'k', 'e', 'e', 'p'})) << "nothing is written through a link";
        EXPECT_TRUE(fs::is_symlink(t / name));
        if (std::string(name) == "rotate_0084.tmp") {
            EXPECT_EQ(r, 0) << "84 strips: no 85th";
            EXPECT_EQ(readFile(t / "out"), reference(3, src, w, h, 1));
        } else {
            EXPECT_EQ(r, -1);
        }
        for (const auto& e : fs::directory_iterator(t.path()))
            if (e.path().filename().string().rfind("rotate_", 0) == 0) {
                EXPECT_EQ(e.path().filename(), name);
            }
    }
}

TEST(Rotate, DestinationsAreKeptPrivateAndNeverLinks) {
    const Bytes src = randomImage(4, 3, 1, 8);
    ql_testing::TempFolder t;
    writeFile(t / "in.tiff", Bytes(256, 0), src);
    // A new destination is the owner's only; an existing longer one keeps its tail.
    ASSERT_EQ(rotateBitmap(2, (t / "in.tiff").c_str(), (t / "new").c_str(), t.path().c_str(), 4, 3, 1), 0);
    struct stat st {};
    ASSERT_EQ(::stat((t / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    writeFile(t / "long", {}, Bytes(20, 'z'));
    ASSERT_EQ(rotateBitmap(2, (t / "in.tiff").c_str(), (t / "long").c_str(), t.path().c_str(), 4, 3, 1), 0);
    Bytes expected = reference(2, src, 4, 3, 1);
    expected.resize(20, 'z');
    EXPECT_EQ(readFile(t / "long"), expected);
    // A destination that is a link is refused.
    writeFile(t / "target", {}, {'t'});
    fs::create_symlink(t / "target", t / "link");
    EXPECT_EQ(rotateBitmap(2, (t / "in.tiff").c_str(), (t / "link").c_str(), t.path().c_str(), 4, 3, 1), -1);
    EXPECT_EQ(readFile(t / "target"), (Bytes{'t'}));
    // Missing source, other types, other pixel sizes.
    EXPECT_EQ(rotateBitmap(2, (t / "none").c_str(), (t / "x").c_str(), t.path().c_str(), 4, 3, 1), -1);
    EXPECT_EQ(rotateBitmap(4, (t / "in.tiff").c_str(), (t / "x").c_str(), t.path().c_str(), 4, 3, 1), -1);
    EXPECT_EQ(rotateBitmap(1, (t / "in.tiff").c_str(), (t / "x").c_str(), t.path().c_str(), 4, 3, 4), -1);
}

TEST(Rotate, CancelShortFilesAndNoBand) {
    const Bytes src = randomImage(64, 64, 3, 4);
    ql_testing::TempFolder t;
    writeFile(t / "in", {}, src);
    const int in = ::open((t / "in").c_str(), O_RDONLY);
    const int out = ::open((t / "out").c_str(), O_RDWR | O_CREAT, 0600);
    void* flag = nullptr;
    ASSERT_EQ(rotate_initialize(&flag), 0);
    auto* cancel = static_cast<RotateCancelFlag*>(flag);
    EXPECT_EQ(cancel->load(), 0);
    rotate_cancel(cancel);
    rotate_cancel(nullptr);
    EXPECT_EQ(rotateBitmap_F2F(cancel, 3, in, out, 64, 64, 3), kRotateCancelled);
    EXPECT_EQ(rotateBitmap_M2F(cancel, 3, src.data(), out, 64, 64, 3), kRotateCancelled);
    EXPECT_EQ(fs::file_size(t / "out"), 0u) << "cancelled before the start: nothing written";
    rotate_terminate(&flag);
    EXPECT_EQ(flag, nullptr);
    rotate_terminate(&flag);

    RotateCancelFlag running{0};
    // A source shorter than the image: a short read.
    EXPECT_EQ(rotateBitmap_F2F(&running, 2, in, out, 64, 65, 3), kRotateReadError);
    // A destination that takes nothing: a short write.
    const int readOnly = ::open((t / "in").c_str(), O_RDONLY);
    EXPECT_EQ(rotateBitmap_F2F(&running, 2, in, readOnly, 64, 64, 3), kRotateWriteError);
    ::close(readOnly);
    {
        // A destination line above the budget: no band height, refused.
        Budget budget(64 * 3);
        EXPECT_EQ(rotateBandHeight(3, 64, 64, 3), 0);
        EXPECT_EQ(rotateBitmap_F2F(&running, 3, in, out, 64, 64, 3), kRotateNoMemory);
        void* state = &state;
        std::uint8_t* band = nullptr;
        std::int32_t lines = -1;
        EXPECT_EQ(rotate_initialize_ff3(&state, 3, in, 64, 64, 3, &band, &lines), kRotateNoMemory);
        EXPECT_EQ(state, nullptr);
    }
    {
        // The pull rotation: a cancel through its state; an unknown type produces nothing.
        void* state = nullptr;
        std::uint8_t* band = nullptr;
        std::int32_t lines = 0;
        ASSERT_EQ(rotate_initialize_ff3(&state, 1, in, 64, 64, 3, &band, &lines), 0);
        EXPECT_EQ(lines, 64);
        rotate_cancel_ff3(state);
        rotate_cancel_ff3(nullptr);
        EXPECT_EQ(rotate_ff3(state), kRotateCancelled);
        rotate_terminate_ff3(&state);
        ASSERT_EQ(rotate_initialize_ff3(&state, 5, in, 64, 64, 3, &band, &lines), 0);
        EXPECT_EQ(rotate_ff3(state), 0);
        rotate_terminate_ff3(&state);
    }
    ::close(in), ::close(out);
}

TEST(Rotate, ACancelFromAnotherThreadStopsTheRotation) {
    // The rotation writes into a pipe; another thread cancels, then drains it so no write blocks.
    const int w = 512, h = 512;
    const Bytes src = randomImage(w, h, 3, 6);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    void* flag = nullptr;
    ASSERT_EQ(rotate_initialize(&flag), 0);
    auto* cancel = static_cast<RotateCancelFlag*>(flag);
    std::thread other([&] {
        rotate_cancel(cancel);
        char buffer[65536];
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
    });
    EXPECT_EQ(rotateBitmap_M2F(cancel, 1, src.data(), pipeFds[1], w, h, 3), kRotateCancelled);
    ::close(pipeFds[1]);
    other.join();
    ::close(pipeFds[0]);
    rotate_terminate(&flag);
}

}  // namespace
