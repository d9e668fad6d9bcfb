// Read-ahead streams: ring, spill file, order, errors and the temporary file's safety.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "devices/mld/read_ahead.h"
#include "devices/mld/testing/fake_lld.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace mld_testing;

constexpr std::uint32_t kLine = 64;

class ReadAhead : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        path = (dir / "lines.tmp").string();
    }

    void start(std::uint32_t lines) {
        s.lld.dataStatus = DATASTATUS{kLine, lines, 0};
        mld::smif_scan_SetScanParameter(s.work, 0, 0, 3, 8, 0, 0, 0, 100, 100, 300, 300, 0, 0, 0, 0);
        ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    }
    // Reads one line and checks that it is line `n` (from 0) of the page.
    void expectLine(std::uint32_t n) {
        std::vector<std::uint8_t> line(kLine);
        ASSERT_EQ(mld::wb_read_line(s.work, 0, line.data()), 0u) << "line " << n;
        EXPECT_EQ(line, std::vector<std::uint8_t>(kLine, FakeLLD::lineByte(n))) << "line " << n;
    }
    std::uintmax_t fileSize() { return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0; }
    int state() { return wbm_state(s.work->readAhead[0]); }

    ql_testing::TempFolder folder{"mld_read_ahead"};
    std::filesystem::path dir = folder.path();
    std::string path;
    Session s;
};

// The driver's line reads hold at a chosen line until the test lets them go.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool reached = false, open = false;
    void arrive() {
        std::unique_lock<std::mutex> l(m);
        reached = true;
        cv.notify_all();
        cv.wait(l, [this] { return open; });
    }
    void waitReached() {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return reached; });
    }
    void release() {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
};

TEST_F(ReadAhead, RingAndFileDeliverEveryLineInOrderAndTheRingServesAgain) {
    start(14);
    Gate gate;
    s.lld.onCall("ReadScan", [&] {
        if (s.lld.linesRead.load() == 10) gate.arrive();
    });
    ASSERT_EQ(mld::wb_initialize(s.work, 0, path.c_str(), 4 * kLine), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A slow reader: the thread has read 10 lines before the first is taken.
    gate.waitReached();
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(fileSize(), 6u * kLine);  // lines 5 to 10 went to the file
    for (std::uint32_t n = 0; n < 4; ++n) expectLine(n);
    for (std::uint32_t n = 4; n < 10; ++n) expectLine(n);
    EXPECT_EQ(state(), 3);

    // Drained: the next lines go to the ring again.
    gate.release();
    for (std::uint32_t n = 10; n < 14; ++n) expectLine(n);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(fileSize(), 6u * kLine);
    std::vector<std::uint8_t> line(kLine);
    EXPECT_EQ(mld::wb_read_line(s.work, 0, line.data()), 0xFFFFFFFFu);  // beyond the page
    EXPECT_EQ(mld::get_line_count(s.work), 0u);

    mld::wb_terminate(s.work, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(s.work->readAhead[0], nullptr);
}

TEST_F(ReadAhead, ADeviceErrorComesAfterTheLinesBeforeIt) {
    start(10);
    s.lld.fail("ReadScan", {0, 0, 0, 0, 0, status16(155, 50)});
    ASSERT_EQ(mld::wb_initialize(s.work, 0, nullptr, 3 * kLine), 0);
    for (std::uint32_t n = 0; n < 5; ++n) expectLine(n);
    std::vector<std::uint8_t> line(kLine);
    EXPECT_EQ(mld::wb_read_line(s.work, 0, line.data()), word(155, 50));
    mld::wb_terminate(s.work, 0);
}

TEST_F(ReadAhead, ABudgetBelowOneLineWithoutAPathReadsDirectly) {
    start(3);
    ASSERT_EQ(mld::wb_initialize(s.work, 0, nullptr, kLine - 1), 0);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(s.lld.count("ReadScan"), 0);
    expectLine(0);
    EXPECT_EQ(s.lld.count("ReadScan"), 1);
    mld::wb_terminate(s.work, 0);
}

TEST_F(ReadAhead, AFileOnlyStreamAndTheLinesItHolds) {
    start(5);
    ASSERT_EQ(mld::wb_initialize(s.work, 0, path.c_str(), 0), 0);
    for (std::uint32_t n = 0; n < 5; ++n) expectLine(n);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(mld::get_line_count(s.work), 0u);  // not a feeder page: the driver reported no end
    mld::wb_terminate(s.work, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ReadAhead, AnExistingPathIsNotUsedNorRemoved) {
    start(3);
    std::ofstream(path) << "keep";
    const std::string link = (dir / "link.tmp").string();
    std::filesystem::create_symlink(path, link);
    for (const std::string& p : {path, link}) {
        ASSERT_EQ(mld::wb_initialize(s.work, 0, p.c_str(), 0), 0);
        EXPECT_EQ(state(), 0);  // no file, no ring: direct reads
        mld::wb_terminate(s.work, 0);
    }
    EXPECT_EQ(fileSize(), 4u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(ReadAhead, IndexesAndTheDataStatusAreChecked) {
    std::vector<std::uint8_t> line(kLine);
    EXPECT_EQ(mld::wb_initialize(s.work, 0, nullptr, 4096), -1);  // before the data status
    start(2);
    EXPECT_EQ(mld::wb_initialize(s.work, 100, nullptr, 4096), -1);
    EXPECT_EQ(mld::wb_initialize(s.work, -1, nullptr, 4096), -1);
    EXPECT_EQ(mld::wb_read_line(s.work, 100, line.data()), 0xFFFFFFFFu);
    EXPECT_EQ(mld::wb_read_line(s.work, 5, line.data()), 0xFFFFFFFFu);  // never initialised
    mld::wb_terminate(s.work, 100);
    // A huge budget is capped at the page.
    ASSERT_EQ(mld::wb_initialize(s.work, 99, nullptr, std::int64_t{1} << 62), 0);
    EXPECT_EQ(mld::wb_read_line(s.work, 99, line.data()), 0u);
    EXPECT_EQ(mld::wb_read_line(s.work, 99, line.data()), 0u);
    EXPECT_EQ(mld::wb_read_line(s.work, 99, line.data()), 0xFFFFFFFFu);
    mld::wb_terminate(s.work, 99);
}

TEST_F(ReadAhead, AFullRingWithoutAFileWaitsForTheReaderAndStops) {
    start(50);
    ASSERT_EQ(mld::wb_initialize(s.work, 0, nullptr, 2 * kLine), 0);
    expectLine(0);
    expectLine(1);
    mld::wb_terminate(s.work, 0);  // the thread waits on a full ring: termination ends it
    EXPECT_LE(s.lld.linesRead.load(), 5u);
}

}  // namespace
