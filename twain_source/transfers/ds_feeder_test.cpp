// The memory transfer of a feeder scan through the source manager stand-in, on the fixture bundle
// and the fake drivers: the pending count after each sheet, and one page per sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "host/testing/twain_harness.h"
#include "platform/ns/clock.h"
#include "scan_module/testing/mld_fake/fake_mld_access.h"
#include "twain_source/testing/fixture_access.h"

namespace {

constexpr std::uint32_t kSheetLines = 60;

TEST(FeederTransfer, TwoSheetsGiveTwoPagesAndThenNoMore) {
    {
        fake_mld::Control& fake = fake_mld::control();
        fake.reset();
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.sheets.assign(2, kSheetLines);
        fake.adf = 1;
        fake.ability.adf = fake.ability.flatbed;
        fake.ability.supportMethod = 3;  // a one-sided feeder
    }
    // The page files go below the fixture's preferences folder.
    const std::filesystem::path bundle = ds_fixture::bundlePath();
    std::filesystem::create_directories(bundle.parent_path().parent_path() / "preferences");

    twain_testing::TwainHarness h;
    std::string why;
    ASSERT_TRUE(h.load(ds_fixture::bundlePath(), &why)) << why;
    ASSERT_EQ(h.openSource(), TWRC_SUCCESS);
    ASSERT_EQ(h.setOneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << h.conditionCode();
    ASSERT_EQ(h.setOneValue(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF), TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};
    layout.Frame.Right = TW_FIX32{1, 0};
    layout.Frame.Bottom = TW_FIX32{0, 32768};
    ASSERT_EQ(h.ds(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(h.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(h.runMainThreadUntil([&] { return !h.callbacks().empty(); }, 10.0));
    EXPECT_EQ(h.callbacks().at(0).message, MSG_XFERREADY);

    std::vector<TW_UINT16> counts;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (int page = 0; page < 4; ++page) {
        TW_IMAGEINFO info{};
        ASSERT_EQ(h.ds(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << page;
        TW_UINT16 rc;
        std::uint32_t rows = 0;
        do {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            x.Memory.TheMem = buffer.data();
            rc = h.ds(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            rows += x.Rows;
        } while (rc == TWRC_SUCCESS);
        ASSERT_EQ(rc, TWRC_XFERDONE) << page << " cc " << h.conditionCode();
        EXPECT_EQ(rows, static_cast<std::uint32_t>(info.ImageLength));
        TW_PENDINGXFERS pending{};
        const TW_UINT16 ended = h.ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        ASSERT_EQ(ended, TWRC_SUCCESS) << "page " << page << ", cc " << h.conditionCode() << ", count "
                                       << pending.Count;
        counts.push_back(pending.Count);
        if (pending.Count == 0) break;
    }
    EXPECT_EQ(counts, (std::vector<TW_UINT16>{0xFFFF, 0}));
    EXPECT_EQ(h.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

// Every wait of the host's thread and of the scan module wakes on what it waits for: on a test
// clock whose time moves only when a wait runs out unwoken (or a sleep is slept), each page of a
// five-sheet feeder scan costs next to nothing of it.
TEST(FeederTransfer, FiveSheetsSpendNoIdleWaitOnAnyPage) {
    constexpr int kSheets = 5;
    {
        fake_mld::Control& fake = fake_mld::control();
        fake.reset();
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.sheets.assign(kSheets, kSheetLines);
        fake.adf = 1;
        fake.ability.adf = fake.ability.flatbed;
        fake.ability.supportMethod = 3;
    }
    const std::filesystem::path bundle = ds_fixture::bundlePath();
    std::filesystem::create_directories(bundle.parent_path().parent_path() / "preferences");
    // A woken wait returns within the real slice without moving the time; only a wait that no
    // event ends moves it, by its whole interval.
    ns::ManualClock clock(std::chrono::milliseconds(500));
    ns::ScopedClock useClock(clock);

    twain_testing::TwainHarness h;
    std::string why;
    ASSERT_TRUE(h.load(ds_fixture::bundlePath(), &why)) << why;
    ASSERT_EQ(h.openSource(), TWRC_SUCCESS);
    ASSERT_EQ(h.setOneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << h.conditionCode();
    ASSERT_EQ(h.setOneValue(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF), TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};
    layout.Frame.Right = TW_FIX32{1, 0};
    layout.Frame.Bottom = TW_FIX32{0, 32768};
    ASSERT_EQ(h.ds(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(h.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(h.runMainThreadUntil([&] { return !h.callbacks().empty(); }, 10.0));

    std::vector<std::uint8_t> buffer(1 << 16);
    std::vector<double> idle;
    for (int page = 0; page < kSheets + 1; ++page) {
        const ns::Clock::Duration before = clock.elapsed();
        TW_IMAGEINFO info{};
        ASSERT_EQ(h.ds(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << page;
        TW_UINT16 rc;
        do {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            x.Memory.TheMem = buffer.data();
            rc = h.ds(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
        } while (rc == TWRC_SUCCESS);
        ASSERT_EQ(rc, TWRC_XFERDONE) << page << " cc " << h.conditionCode();
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(h.ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS) << page;
        idle.push_back(std::chrono::duration<double, std::milli>(clock.elapsed() - before).count());
        if (pending.Count == 0) break;
    }
    EXPECT_EQ(idle.size(), static_cast<std::size_t>(kSheets));
    for (std::size_t page = 0; page < idle.size(); ++page) EXPECT_LE(idle[page], 20.0) << "page " << page + 1;
    EXPECT_EQ(h.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

}  // namespace
