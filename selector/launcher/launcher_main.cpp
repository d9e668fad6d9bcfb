// Pelva KT Corvanel  EX: the launcher acts once on the event it was opened with and ends.
#include "platform/launch/app_shell.h"
#include "selector/launcher/PKTCVN2_SelectorEx.h"

int main(int argc, char** argv) {
    PKTCVN2_SelectorEx launcher;
    return launch::AppShell::shared().run(argc, argv, launcher);
}
