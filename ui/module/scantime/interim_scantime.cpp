// Interim bodies of the scan-time windows (see the header).
#include "ui/module/scantime/interim_scantime.h"

#include <filesystem>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/core/localized_string.h"

namespace {

constexpr const char* kMessage = "Message";

// The text of a message, asked of the module as every window of the user interface does.
std::string messageText(const std::string& id, const std::string& table) {
    const ZEZ1800_QLLocalizedString ls(uim::askModuleBundleIdentifier(nullptr).value_or(""));
    return ls.ls_localizedStringForKey(id, id, table).value_or(id);
}

struct MessageWindow {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> checkBox;
};

// Text above, the box (when asked) and Cancel, OK at the bottom right; OK is the default button.
MessageWindow makeMessageWindow(const std::string& text, bool withBox) {
    MessageWindow m;
    m.window = std::make_shared<ui::Panel>(ui::Rect(0, 0, 420, withBox ? 150 : 120), ui::TitledWindowMask);
    m.window->setReleasedWhenClosed(false);
    m.window->setTitle(kMessage);
    auto* content = m.window->contentView();
    auto label = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(20, withBox ? 80 : 55, 380, 50));
    label->setStringValue(text);
    label->setBezeled(false);
    label->setBordered(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    content->addSubview(label);
    if (withBox) {
        m.checkBox = std::make_shared<ui::Button>(ui::Rect(20, 50, 380, 20));
        m.checkBox->setButtonType(ui::SwitchButton);
        m.checkBox->setTitle("Do not show this message again");
        content->addSubview(m.checkBox);
    }
    auto cancel = std::make_shared<ui::Button>(ui::Rect(220, 12, 90, 28));
    cancel->setTitle("Cancel");
    cancel->setKeyEquivalent("\x1b");
    cancel->setAction({"cancel:", [](ui::Responder*) { ui::Application::sharedApplication().stopModalWithCode(0); }});
    content->addSubview(cancel);
    auto ok = std::make_shared<ui::Button>(ui::Rect(316, 12, 90, 28));
    ok->setTitle("OK");
    ok->setKeyEquivalent("\r");
    ok->setAction({"ok:", [](ui::Responder*) { ui::Application::sharedApplication().stopModalWithCode(1); }});
    content->addSubview(ok);
    m.window->center();
    return m;
}

std::int32_t runModal(ui::Window* window) {
    const int code = ui::Application::sharedApplication().runModalForWindow(window);
    window->orderOut();
    return code == 1 ? 1 : 0;
}

}  // namespace

ZEZ1800_CheckBoxDialog::ZEZ1800_CheckBoxDialog(const std::string& messageId, const std::string& table, std::int32_t) {
    MessageWindow m = makeMessageWindow(messageText(messageId, table), true);
    mWindow = std::move(m.window);
    mCheckBox = std::move(m.checkBox);
}

ZEZ1800_CheckBoxDialog::~ZEZ1800_CheckBoxDialog() = default;

std::int32_t ZEZ1800_CheckBoxDialog::runModal() { return ::runModal(mWindow.get()); }

bool ZEZ1800_CheckBoxDialog::isChecked() const { return mCheckBox && mCheckBox->state() == 1; }

void ZEZ1800_ScanResultDialog::addImage(const std::string& path, std::int32_t erase) {
    mCalls.push_back("addImage:" + path + ":" + std::to_string(erase));
    std::error_code ec;
    if (erase == 1) std::filesystem::remove(path, ec);
}

ZEZ1800_ProcessImageDialog::ZEZ1800_ProcessImageDialog() {
    ns::NotificationCenter::defaultCenter().addObserver(this, "setProcessImagePercentagePost", nullptr,
                                                        [this](const ns::Notification&) {
                                                            if (mShown) ++mSteps;
                                                        });
}

ZEZ1800_ProcessImageDialog::~ZEZ1800_ProcessImageDialog() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
