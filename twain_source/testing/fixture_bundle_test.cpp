// The fixture data-source bundle through the source manager: opened on the fake scanner, and a
// scanner that is switched off, as a host sees them.
#include <gtest/gtest.h>

#include "devices/mld/mld_interface.h"
#include "host/testing/twain_harness.h"
#include "platform/cf/plugin.h"
#include "scan_module/testing/mld_fake/fake_mld_access.h"
#include "twain_source/testing/fixture_access.h"

namespace {

using namespace twain_testing;

TEST(FixtureBundle, OpensOnTheFakeScannerAndReportsAScannerThatIsOff) {
    fake_mld::Control& fake = fake_mld::control();
    fake.reset();
    {
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.adf = 1;
        fake.ability.supportMethod = 7;
        fake.ability.adf = fake_mld::Area{true, 0, 0, 10200, 16800, 0, 6, 0, 1, 24};
    }
    TwainHarness harness;
    std::string error;
    ASSERT_TRUE(harness.load(ds_fixture::bundlePath(), &error)) << error;
    EXPECT_EQ(identityText(harness.source().ProductName), "Quillora FAKE");
    ui_doubles::Doubles* ui = ds_fixture::uiDoubles();
    ASSERT_TRUE(ui);

    ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);
    EXPECT_EQ(identityText(harness.source().ProductName), "Quillora FAKE") << "the identity of the open";
    EXPECT_EQ(harness.source().Version.MinorNum, 2);
    const QLTWAIN_KV582N_180100* ds = ds_fixture::dataSource();
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->mCurrentState, ds::kStateOpen);
    EXPECT_EQ(ds->mOpticalXRes, 1200);
    EXPECT_EQ(ds->mMaxPixelWidth, 10200.0f);
    EXPECT_EQ(ds->mADFSupported, 2) << "\"SupportMethod\" 7 with a feeder: two-sided";
    EXPECT_EQ(ds->mMaxPixelADFHeight, 16800.0f);
    EXPECT_EQ(fake.works(), 1);
    EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(fake.works(), 0);
    EXPECT_EQ(cf::PlugIn::instanceCount(*cf::Uuid::parse(kMLDFactoryID)), 0u);
    EXPECT_TRUE(ui->calls("MES_ShowMessageAndNumberMainThreadMode").empty());

    // The scanner is off: the generic host is shown the message on the main thread and the open fails.
    fake.reset();
    fake.fail(36, {fake_mld::deviceStatus(249)});
    EXPECT_EQ(harness.openSource(), TWRC_FAILURE);
    EXPECT_EQ(ds_fixture::dataSource(), nullptr) << "the object went with the failed open";
    const auto shown = ui->calls("MES_ShowMessageAndNumberMainThreadMode");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args, (std::vector<std::int64_t>{1610, 249, 0, 0}));
    EXPECT_TRUE(shown[0].onMainThread);
    EXPECT_EQ(fake.works(), 0);
    EXPECT_EQ(ui->liveObjects(), 0);

    // And once it is on again, the source opens.
    fake.reset();
    EXPECT_EQ(harness.openSource(), TWRC_SUCCESS);
    EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
}

}  // namespace
