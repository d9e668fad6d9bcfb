// Answers the message windows that the code under test shows, through the toolkit's test driver,
// as a user would: OK, after reading the text, which is kept. A message more than the test
// expects stalls the driver, and the test fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ns/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/messages/show_message_dialog.h"

namespace mes::testing {

class MessageAnswers {
public:
    explicit MessageAnswers(ui::testing::Driver& driver) : mDriver(driver) {}
    MessageAnswers(const MessageAnswers&) = delete;
    MessageAnswers& operator=(const MessageAnswers&) = delete;

    // Answers the next `count` message windows.
    void expect(int count = 1) {
        for (int i = 0; i < count; ++i) {
            mDriver.onModal([](ui::Window* w) { return dynamic_cast<ZEZ1800_showMessageDialog*>(w) != nullptr; },
                            [this](ui::testing::Driver& d) { answer(d); });
        }
    }
    // The texts of the windows answered, in order.
    const std::vector<std::string>& texts() const { return mTexts; }
    void clear() { mTexts.clear(); }
    // The texts of those messages, as the data source's tables give them.
    static std::vector<std::string> textsOf(std::initializer_list<std::int32_t> messageIds) {
        std::vector<std::string> texts;
        for (std::int32_t id : messageIds) texts.push_back(MES_getMessageStringMainThreadMode(id));
        return texts;
    }

private:
    void answer(ui::testing::Driver& d) {
        ui::Window* w = ui::App().modalWindow();
        ASSERT_TRUE(w);
        auto* field = ui::testing::Finder::byType<NoFocusTextFieldC1400>(w);
        mTexts.push_back(field ? field->stringValue() : std::string());
        // The OK button by its action: its title comes from the data source's tables.
        ui::View* ok = ui::testing::Finder::byAction(w, "clickOkBtn");
        ASSERT_TRUE(ok);
        // Not a double click with the window answered before.
        d.clock().advance(ns::toDuration(1.0));
        d.click(w, ui::testing::Finder::centre(ok));
    }

    ui::testing::Driver& mDriver;
    std::vector<std::string> mTexts;
};

}  // namespace mes::testing
