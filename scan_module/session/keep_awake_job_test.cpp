// Every job of the module keeps the computer awake while it runs, window or not, and lets go at
// its end, also when it is cancelled: watched by a stand-in of logind on a bus of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/sys/sys.h"
#include "platform/sys/testing/inhibit_service.h"
#include "platform/sys/testing/private_bus.h"
#include "scan_module/testing/scan_thread_fixture.h"

namespace {

using namespace sm_jobs_testing;
using sm_testing::identityRequest;
using sys::testing::InhibitService;
using sys::testing::waitUntil;

constexpr std::int32_t W = 16, H = 24;

class KeepAwakeJobs : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        std::string why;
        ASSERT_TRUE(bus_.start(busFolder_.path(), "system", &why)) << why;
        ASSERT_TRUE(logind_.start(bus_.address(), InhibitService::Role::login1, &why)) << why;
        saved_ = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")
                     ? std::optional<std::string>(std::getenv("DBUS_SYSTEM_BUS_ADDRESS"))
                     : std::nullopt;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().c_str(), 1);
    }
    void TearDown() override {
        JobTest::TearDown();
        if (saved_)
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved_->c_str(), 1);
        else
            ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    // The job has taken an inhibitor, ended its request and the bus has its release. A job starts
    // after the post that asks for it, and makes its request on a thread of its own: waiting for no
    // inhibitor held alone could pass before the job had asked for one.
    std::function<bool()> jobLetGo = [this] {
        return logind_.taken() > 0 && sys::keepAwakeCount() == 0 && logind_.held() == 0;
    };
    ql_testing::TempFolder busFolder_{"sm-keep-awake"};
    sys::testing::PrivateBus bus_;
    InhibitService logind_;
    std::optional<std::string> saved_;
};

TEST_F(KeepAwakeJobs, AWindowLessScanHoldsOneInhibitorUntilItsEnd) {
    ScanInterface_5& m = start();
    EventLog log(&m);
    DataSourceDouble ds(m);
    scan(identityRequest(W, H, 600), "UILessMode_Scan");
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_TRUE(waitUntil(jobLetGo)) << "released at the job's end";
    EXPECT_EQ(logind_.taken(), 1) << "one for the job";
    EXPECT_EQ(logind_.mostHeld(), 1);
}

TEST_F(KeepAwakeJobs, ACancelledScanLetsGo) {
    ScanInterface_5& m = start();
    EventLog log(&m);
    // The data source announces itself, reads nothing, and aborts.
    scan(identityRequest(W, H, 600), "UILessMode_Scan");
    ASSERT_TRUE(log.waitFor("SM_IMAGEINFO"));
    EXPECT_EQ(m.smStartScan(), 0);
    ASSERT_TRUE(log.waitFor("SM_PAGE_START_OBJECT"));
    EXPECT_EQ(sys::keepAwakeHolder(), sys::KeepAwakeHolder::logind);
    EXPECT_EQ(logind_.held(), 1) << "held while the job runs";
    post("Cancel_Scan");
    m.smEndScan(0);
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_TRUE(waitUntil(jobLetGo)) << "released after the cancel";
    EXPECT_EQ(logind_.taken(), 1);
}

TEST_F(KeepAwakeJobs, APreviewHoldsItWhileItsChunksCome) {
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().flatbedWidth = fake().flatbedHeight = 1200;
        fake().ability.flatbed.width = fake().ability.flatbed.height = 1200;
    }
    ScanInterface_5& m = start();
    std::atomic<int> chunks{0}, heldDuringChunks{0};
    EventLog log(&m, kJobEvents, [&](const ns::Notification& n) {
        if (n.name != "setPreviewDataPost") return;
        ++chunks;
        // The job does not wait for the bus; once its request has the answer, it holds one.
        if (sys::keepAwakeHolder() == sys::KeepAwakeHolder::logind && logind_.held() == 1) ++heldDuringChunks;
    });
    post("Preview_Scan", CreateDictionary_ScanInfo(identityRequest(150, 150, 150)));
    ASSERT_TRUE(log.waitFor("endPreviewPost"));
    EXPECT_GT(chunks.load(), 0);
    EXPECT_EQ(heldDuringChunks.load(), chunks.load());
    EXPECT_TRUE(waitUntil(jobLetGo)) << "released after the preview";
    EXPECT_EQ(logind_.taken(), 1);
}

TEST_F(KeepAwakeJobs, ACalibrationHoldsItForItsLength) {
    ScanInterface_5& m = start();
    post("ExecuteCalibrationPost");
    EXPECT_TRUE(waitUntil(jobLetGo));
    EXPECT_EQ(logind_.taken(), 1) << "the calibration asked for one";
    EXPECT_EQ(sys::keepAwakeCount(), 0);
    m.Terminate();
}

}  // namespace
