// The Scanner tab until it is built: the tab carries its label only, so every step that names its
// controls finds them null, and the lamp-off time has nothing to commit.
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"

void ZEZ1800_PrefsDialog::createScannerView() { mTabView->setScannerTabViewLabel(text("PREF_CAPTION_SCANNER")); }

void ZEZ1800_PrefsDialog::setFrameScannerView() {}

void ZEZ1800_PrefsDialog::setDataToScannerView() {}

bool ZEZ1800_PrefsDialog::LampOffTimeChange(const ns::Notification*) { return true; }
