// The controller's messages: on the main thread at once, from other threads queued there; kind 300
// does not wait for the user, 301 and 302 do.
#include "twain_source/entry/ui_controller.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ns/run_loop.h"
#include "twain_source/testing/ui_doubles.h"

namespace {

cf::Dictionary message(std::int32_t id, std::int32_t type = 0) {
    cf::Dictionary d;
    d.set(ui_controller::kErrorID, id);
    d.set(ui_controller::kErrorNum1, 7);
    if (type) d.set(ui_controller::kErrorType, type);
    return d;
}

TEST(UIController, MessagesRunOnTheMainThread) {
    ns::MainThread::markMainThread();
    auto ui = ui_doubles::install();
    ui->script({2, 3, 4, 5, 6});
    UIController_KV582N_180100 controller;
    controller.initWithUISetting(cf::Dictionary::null(), &controller);
    EXPECT_EQ(controller.mDSSenderObject, nullptr) << "nothing is kept without settings";

    EXPECT_EQ(controller.uiControlMessage(cf::Dictionary::null(), 300), 1) << "nothing to show";
    EXPECT_EQ(controller.uiControlMessage(message(1205), 299), 1) << "not a message kind";
    cf::Dictionary onMain = message(1205);
    EXPECT_EQ(controller.uiControlMessage(onMain, 300), 2);
    EXPECT_EQ(onMain.get(ui_controller::kThreadMode).intValue(), 1);
    EXPECT_EQ(onMain.get(ui_controller::kReturnValue).intValue(), 2);
    EXPECT_EQ(controller.uiControlMessage(message(1701, 1), 301), 3);
    EXPECT_EQ(controller.uiControlMessage(message(1702), 301), 4);

    std::int32_t answer300 = 0, answer302 = 0;
    std::thread host([&] {
        answer300 = controller.uiControlMessage(message(1206), 300);
        answer302 = controller.uiControlMessage(message(1207), 302);
    });
    ns::RunLoop::main().runUntil([&] { return ui->calls().size() == 5; }, 10);
    host.join();
    EXPECT_EQ(answer300, 1) << "answered at once, without the user";
    EXPECT_EQ(answer302, 6) << "the user's answer";

    const auto calls = ui->calls();
    ASSERT_EQ(calls.size(), 5u);
    const char* names[] = {"MES_ShowMessageAndNumberMainThreadMode", "MES_NetworkErrorMessageAndNumberMainThreadMode2",
                           "MES_NetworkErrorMessageAndNumberMainThreadMode", "MES_ShowMessageAndNumberMainThreadMode",
                           "MES_ShowMessageAndNumberMainThreadMode"};
    const std::int64_t ids[] = {1205, 1701, 1702, 1206, 1207};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].name, names[i]);
        EXPECT_EQ(calls[i].args, (std::vector<std::int64_t>{ids[i], 7, 0, 0}));
        EXPECT_TRUE(calls[i].onMainThread);
    }
    ui_surface::setProvider(nullptr);
    EXPECT_EQ(controller.uiControlMessage(message(1205), 302), 0) << "no user interface: no button";
}

}  // namespace
