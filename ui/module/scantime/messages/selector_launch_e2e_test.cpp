// The data source's network error road through the framework's provider: 1701 comes up as the
// network error window; the scripted scanner selection starts the selector program of the settings
// file (fake_app, which records its open event) and the requester gets 1; without the settings
// file the source follows with 1208.
#include "platform/launch/launch.h"
#include "selector/testing/launch_test_support.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"
#include "ui/module/core/uim_provider.h"
#include "ui/module/scantime/messages/testing/messages_fixture.h"

namespace {

using namespace mes::testing;

class uim_selector_launch_e2e : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        ui_surface::setProvider(uim::surfaceProvider());
        ds_ = std::make_unique<QLTWAIN_KV582N_180100>();
        ds_->createOpenLocks();
        ds_->myUIController = std::make_unique<UIController_KV582N_180100>();
        ds_->myUIController->initWithUISetting(cf::Dictionary(), ds_.get());
        ds_->mModelYear = 2012;
    }
    void TearDown() override {
        ds_.reset();
        ui_surface::setProvider(nullptr);
        MessagesTest::TearDown();
    }
    std::unique_ptr<QLTWAIN_KV582N_180100> ds_;
};

TEST_F(uim_selector_launch_e2e, TheSourcesNetworkErrorStartsTheSelector) {
    const selector_testing::ScopedRuntime runtime;
    const std::string record = (scratch() / "selector.record").string();
    const std::string app = selector_testing::makeFakeApp(FAKE_APP_BUNDLE, scratch().string(), "Selector EX",
                                                          {"com.pelva.test.selector-ex", "quit", record});
    const fs::path settings = scratch() / "e2e-setting.plist";
    writeFile(settings, plist("<key>AppInfo</key><dict><key>Selector</key><dict><key>AppPath</key><string>" + app +
                              "</string></dict></dict>"));
    writeInfo("<key>PCVSelectorSetting</key><string>" + settings.string() + "</string>");
    std::vector<std::string> texts;
    act = [&](ui::testing::Driver& d, ui::Window* w) {
        texts.push_back(shownText(w));
        click(d, w, byTitle(w, "Select Scanner") ? "Select Scanner" : "OK");
    };
    EXPECT_EQ(ds_->dsShowMessageEx(1701, nullptr, 1, nullptr, 0), 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"The network scanner did not answer."}));
    const auto lines = selector_testing::waitForLines(record, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("f=\"PCVG\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("hide"), std::string::npos) << lines[0];
    std::optional<std::int32_t> error;
    EXPECT_EQ(launch::sendQuit("com.pelva.test.selector-ex", 5, &error), 0);

    // No settings file: the launch answers 3 and the source shows 1208.
    fs::remove(settings);
    texts.clear();
    EXPECT_EQ(ds_->dsShowMessageEx(1701, nullptr, 1, nullptr, 0), 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"The network scanner did not answer.", "MessageID = 1208"}));
}

}  // namespace
