// Answers to the basic tab's modal windows in a test: each message, check-box question or
// gutter-shadow notice is recorded ("message: TEXT", "question: TEXT", "notice") and answered by
// the next scripted answer (OK without the box by default).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/core/testing/module_fixture.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/scantime/messages/mes_functions.h"

namespace uim::standard::testing {

struct Answer {
    bool ok = true;
    bool tick = false;
};

class Answers {
public:
    explicit Answers(ui::testing::Driver& driver) {
        driver.onModal([](ui::Window* w) { return w != nullptr; }, [this](ui::testing::Driver& d) { answer(d); });
        // The module's answer to the notices that ask it for the data source's texts.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, uim::kGetDSBundleLocalizePost, nullptr, [](const ns::Notification& n) {
                if (!n.userInfo) return;
                if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
                    carrier->setLocalizedBundleStr(std::string(uim::testing::kDataSourceId));
            });
    }
    ~Answers() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;
    Answers& then(Answer a) {
        queue.push_back(a);
        return *this;
    }
    // The text of a message as the tab shows it: the table's text with its arguments.
    static std::string message(std::int32_t id, const std::vector<mes::Arg>& args = {}) {
        return "message: " + mes::format(MES_getMessageStringMainThreadMode(id), args);
    }

    std::vector<std::string> shown;
    std::deque<Answer> queue;
    // Called as each window is answered.
    std::function<void()> onShown;

private:
    static void press(ui::testing::Driver& d, ui::View* v) {
        if (!v || !v->window()) return;
        d.clock().advance(ns::toDuration(1.0));
        d.click(v->window(), ui::testing::Finder::centre(v));
    }
    void answer(ui::testing::Driver& d) {
        ui::Window* w = ui::App().modalWindow();
        if (onShown) onShown();
        const Answer a = queue.empty() ? Answer{} : queue.front();
        if (!queue.empty()) queue.pop_front();
        if (auto* notice = dynamic_cast<ZEZ1800_BookCorrectDialog*>(w)) {
            shown.push_back("notice");
            if (a.tick) press(d, notice->checkBox());
            press(d, notice->okButton());
        } else if (auto* question = dynamic_cast<ZEZ1800_CheckBoxDialog*>(w)) {
            shown.push_back("question: " + question->textField()->stringValue());
            if (a.tick) press(d, question->checkBox());
            press(d, a.ok ? question->okButton() : question->cancelButton());
        } else {
            auto* field = ui::testing::Finder::byType<NoFocusTextFieldC1400>(w);
            shown.push_back("message: " + (field ? field->stringValue() : std::string()));
            press(d, ui::testing::Finder::byTitle(w, a.ok ? "OK" : "Cancel"));
        }
    }
};

}  // namespace uim::standard::testing
