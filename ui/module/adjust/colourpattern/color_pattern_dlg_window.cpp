/*
 * Hands events to ui::Window until the close flag is set, then drops them.
 */
#include "ui/module/adjust/colourpattern/color_pattern_dlg_window.h"

void ZEZ1800_ColorPatternDlgWindow::sendEvent(const ui::Event& e) {
    if (mCloseFlg) return;
    ui::Window::sendEvent(e);
}
