// The file transfer through the fixture bundle on the fake drivers, in process, so that the fake
// driver's compressed blocks can be scripted: the host of the file transfer gets them byte for
// byte under its own file name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/testing/host_identities.h"
#include "host/testing/twain_harness.h"
#include "platform/twain/handles.h"
#include "scan_module/testing/file_test_support.h"
#include "scan_module/testing/mld_fake/fake_mld_access.h"
#include "twain_source/testing/fixture_access.h"

namespace {

using twain_testing::TwainHarness;

TEST(FileTransferHarness, TheFileTransferHostGetsTheDevicesCompressedBlocks) {
    // The source makes its preference folders (and the fixture's, which holds the scan module's
    // temporary folder) inside the user's Library/Preferences: a home of the test's own has one.
    const smtest::ScratchFolder home;
    std::filesystem::create_directories(home.path() + "Library/Preferences");
    const char* savedHome = std::getenv("HOME");
    const std::optional<std::string> saved = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    ::setenv("HOME", home.path().c_str(), 1);
    struct RestoreHome {
        const std::optional<std::string>& value;
        ~RestoreHome() {
            if (value)
                ::setenv("HOME", value->c_str(), 1);
            else
                ::unsetenv("HOME");
        }
    } restore{saved};

    fake_mld::Control& fake = fake_mld::control();
    fake.reset();
    TwainHarness harness(twain_testing::hostIdentity(twain_testing::hostRow("DravensholmeYX")));
    std::string error;
    ASSERT_TRUE(harness.load(ds_fixture::bundlePath(), &error)) << error;
    ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);

    ASSERT_EQ(harness.setOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(harness.setOneValue(ICAP_XRESOLUTION, TWTY_FIX32, 75u), TWRC_SUCCESS);
    ASSERT_EQ(harness.setOneValue(ICAP_YRESOLUTION, TWTY_FIX32, 75u), TWRC_SUCCESS);
    ASSERT_EQ(harness.setOneValue(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};
    layout.Frame.Right = TW_FIX32{1, 0};
    layout.Frame.Bottom = TW_FIX32{1, 0};
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    ASSERT_EQ(harness.ds(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    // A page of 75 lines (one inch at the default 75 dpi): one block of the device per line.
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint8_t> expected;
    for (unsigned i = 0; i < 75; ++i) {
        blocks.push_back(smtest::randomBytes(1 + i % 7, i));
        expected.insert(expected.end(), blocks.back().begin(), blocks.back().end());
    }
    {
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.compressedBlocks = blocks;
    }
    TW_USERINTERFACE ui{};
    ASSERT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(harness.runMainThreadUntil([&] { return !harness.callbacks().empty(); }, 30.0));
    ASSERT_EQ(harness.callbacks().front().message, MSG_XFERREADY);

    const smtest::ScratchFolder dir;
    std::string name = dir.file("page.jpg");
    TW_SETUPFILEXFER2 setup{};
    setup.FileName = name.data();
    setup.FileNameType = TWTY_STR1024;
    ASSERT_EQ(harness.ds(DG_CONTROL, DAT_SETUPFILEXFER2, MSG_SET, &setup), TWRC_SUCCESS);
    const QLTWAIN_KV582N_180100* source = ds_fixture::dataSource();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(harness.ds(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE)
        << "condition " << harness.conditionCode() << ", device error " << source->mDeviceError
        << ", page hand-over mode " << source->mDataTransMode;
    EXPECT_TRUE(smtest::readFile(name) == expected);

    TW_PENDINGXFERS pending{};
    EXPECT_EQ(harness.ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
    fake.reset();
}

}  // namespace
