// Pelva KT Corvanel  EX: the launcher acts once on the event it was opened with and ends.
#include "platform/launch/app_shell.h"
#include "platform/ui/application.h"
#include "selector/common/PKTCVN2_SEL_MessageDialog.h"
#include "selector/launcher/PKTCVN2_SelectorEx.h"

int main(int argc, char** argv) {
    PKTCVN2_SelectorEx::Setup setup;
    // The launcher's one window: its message, from its own string table.
    setup.showMessage = [](const std::string& key, const std::string&) {
        ui::App().useDisplay();
        PKTCVN2_SEL_ShowMessage::ShowMessage(0, key);
    };
    PKTCVN2_SelectorEx launcher(setup);
    return launch::AppShell::shared().run(argc, argv, launcher);
}
