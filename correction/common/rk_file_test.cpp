/*
 * Runs the file helpers on real files in a temporary folder: size checks, run splitting, offsets
 * beyond 32 bits, copies and the opening of destinations. The fixture writes its files through
 * writeFully and keeps their descriptors for TearDown, so a test that closes one itself must take
 * it off the list. Expected values come from small geometries that can be worked out by hand.
 */
#include "correction/common/rk_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <numeric>
#include <vector>

#include "platform/testing/temp_folder.h"

namespace {

class FileHelpers : public ::testing::Test {
protected:
    int create(const std::string& name, const std::vector<unsigned char>& bytes) {
        const int fd = ::open((folder_ / name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        // EXPECT, not ASSERT: googletest's fatal assertions need a function returning void, and
        // this one returns the descriptor.
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(lm::writeFully(fd, 0, bytes.data(), bytes.size()));
        fds_.push_back(fd);
        return fd;
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the descriptors close while
        // folder_ still exists.
        for (int fd : fds_) ::close(fd);
    }
    ql_testing::TempFolder folder_{"lm-file"};
    std::vector<int> fds_;
};

TEST_F(FileHelpers, SizeChecksCountTheLinesAfterTheOffset) {
    const int fd = create("raw", std::vector<unsigned char>(10 + 4 * 30));
    EXPECT_EQ(lm::libRKUnixGetFileSize(fd), 130);
    // Against the 130 bytes: 10 + 4 x 30 = 130 fits exactly, 10 + 3 x 30 = 100 leaves bytes over,
    // 11 + 120 = 131 and 5 x 30 = 150 are too long.
    struct Row {
        uint64_t lines, offset;
        int32_t result;
    } rows[] = {{4, 10, 0}, {3, 10, 1}, {4, 11, -1}, {5, 0, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(lm::libRKUnixCheckFileSize(fd, 30, r.lines, r.offset, 0, 0, nullptr, nullptr), r.result);
    uint64_t bands = 0, rest = 0;
    // Skipping 10 of 130 bytes leaves 120, which is 2 bands of 50 and 20 more.
    EXPECT_EQ(lm::libRKUnixCheckFileSize(fd, 30, 4, 10, 50, 10, &bands, &rest), 0);
    EXPECT_EQ(bands, 2u);
    EXPECT_EQ(rest, 20u);
    EXPECT_EQ(lm::libRKUnixGetFileSize(-1), -1);
    EXPECT_EQ(lm::libRKUnixCheckFileSize(-1, 30, 4, 10, 50, 10, &bands, &rest), -2);
}

TEST_F(FileHelpers, RunsSplitHeadRegionAndTail) {
    // 6 lines of 20 bytes after an offset of 8; region: 2 pixels of 2 bytes from column 3, lines 1..3.
    const int fd = create("raw", std::vector<unsigned char>(8 + 6 * 20));
    lm::FileRuns runs{};
    EXPECT_EQ(lm::libRKUnixCheckFileSize2(fd, 20, 6, 8, 16, 3, 1, 2, 3, 2, &runs), 0);
    // head is 34, span 44 and tail 50; in bands of 16 that is 2 and 2, 2 and 12, 3 and 2.
    const uint64_t head = 8 + 20 + 6, span = 2 * 20 + 4, tail = 128 - head - span;
    EXPECT_EQ(runs.headBands * 16 + runs.headRest, head);
    EXPECT_EQ(runs.spanBands * 16 + runs.spanRest, span);
    EXPECT_EQ(runs.tailBands * 16 + runs.tailRest, tail);
    // The sums above would also hold with 0 bands and everything in the rest, so the band count is
    // tested by itself.
    EXPECT_EQ(runs.spanBands, span / 16);
}

TEST_F(FileHelpers, SizesBeyondFourGigabytesAreExact) {
    const int fd = create("big", {});
    const uint64_t size = 6'100'000'000ull;
    // Growing the file by ftruncate needs no 6 GB of data; a file system that refuses skips the
    // test.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) GTEST_SKIP() << "no sparse file here";
    // Cut to 32 bits, this size would read as 1,805,032,704.
    EXPECT_EQ(lm::libRKUnixGetFileSize(fd), static_cast<int64_t>(size));
    // 32000 lines of 190 000 bytes: 6.08 GB after a 20 MB offset.
    EXPECT_EQ(lm::libRKUnixCheckFileSize(fd, 190000, 32000, 20'000'000, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(lm::libRKUnixCheckFileSize(fd, 190000, 32000, 20'000'001, 0, 0, nullptr, nullptr), -1);
    uint64_t bands = 0, rest = 0;
    // Without the offset only 6.08 GB are needed, hence 1. The whole size is 1939 bands and
    // 433,408 bytes.
    EXPECT_EQ(lm::libRKUnixCheckFileSize(fd, 190000, 32000, 0, 3145728, 0, &bands, &rest), 1);
    EXPECT_EQ(bands, size / 3145728);
    EXPECT_EQ(rest, size % 3145728);
    // Bytes written near the end come back from a 64-bit offset.
    const unsigned char mark[3] = {7, 8, 9};
    ASSERT_TRUE(lm::writeFully(fd, size - 3, mark, 3));
    unsigned char back[3] = {};
    ASSERT_TRUE(lm::readFully(fd, size - 3, back, 3));
    EXPECT_EQ(back[2], 9);
}

TEST_F(FileHelpers, CopiesMoveBytesBetweenOffsetsWithoutSeeking) {
    std::vector<unsigned char> bytes(1000);
    // The values wrap after 255. The copies shift by 100, not a multiple of 256, so bytes taken
    // from the wrong place show up.
    std::iota(bytes.begin(), bytes.end(), 0);
    const int in = create("in", bytes);
    const int out = create("out", std::vector<unsigned char>(1000, 0xEE));
    unsigned char buffer[64];
    // 333 is 5 x 64 + 13, so the last piece fills only part of the buffer.
    EXPECT_EQ(lm::lmCopyFileContents(in, 100, out, 200, 333, buffer, sizeof buffer), 0);
    EXPECT_EQ(lm::lmCopyFileContents2(in, 600, out, 700, 2, 10, buffer, sizeof buffer), 0);
    std::vector<unsigned char> got(1000);
    ASSERT_TRUE(lm::readFully(out, 0, got.data(), got.size()));
    for (int i = 0; i < 1000; ++i) {
        // The second copy moves 2 x 64 + 10 = 138 bytes, to 700 up to 837.
        const bool first = i >= 200 && i < 533, second = i >= 700 && i < 838;
        const unsigned char want = first ? bytes[i - 100] : second ? bytes[i - 100] : 0xEE;
        ASSERT_EQ(got[i], want) << i;
    }
    // A source shorter than asked and a descriptor that cannot be read give -5.
    EXPECT_EQ(lm::lmCopyFileContents(in, 900, out, 0, 200, buffer, sizeof buffer), -5);
    EXPECT_EQ(lm::lmCopyFileContents(-1, 0, out, 0, 10, buffer, sizeof buffer), -5);
    EXPECT_EQ(lm::lmCopyFileContents(in, 0, out, 0, 10, nullptr, 0), -5);
    // The descriptors' own positions stay where they were.
    EXPECT_EQ(::lseek(in, 0, SEEK_CUR), 0);
}

// A destination other than the source is not opened through a link at its path; the source
// itself, corrected in place, is; a missing destination is created, an existing one not truncated.
TEST_F(FileHelpers, ADestinationOpensWithoutFollowingALinkUnlessItIsTheSource) {
    const std::string source = folder_ / "source", target = folder_ / "target", link = folder_ / "link";
    ::close(create("source", std::vector<unsigned char>(16, 1)));
    // The descriptor is closed already; left in the list, its number would be closed again in
    // TearDown, perhaps when it belongs to another file.
    fds_.pop_back();
    ::close(create("target", std::vector<unsigned char>(8, 2)));
    fds_.pop_back();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(lm::openDestination(source.c_str(), link.c_str()), -1);
    // The same path on both sides lets open follow the link. A size of 8 then shows that the
    // target was reached, not the 16-byte source, and that it was not truncated.
    const int same = lm::openDestination(link.c_str(), link.c_str());
    EXPECT_GE(same, 0);
    if (same >= 0) {
        EXPECT_EQ(lm::libRKUnixGetFileSize(same), 8);
        ::close(same);
    }
    const std::string fresh = folder_ / "fresh";
    const int made = lm::openDestination(source.c_str(), fresh.c_str());
    EXPECT_GE(made, 0);
    if (made >= 0) ::close(made);
    EXPECT_EQ(lm::openDestination(nullptr, fresh.c_str()), -1);
}

}  // namespace
