// ZEZ1800_ColorPatternDlgWindow: the colour pattern picker's window. Once its close flag is set
// (by OK or Cancel) it passes no event on, so that nothing reaches it before it has closed.
#pragma once

#include "platform/ui/window.h"

class ZEZ1800_ColorPatternDlgWindow : public ui::Window {
public:
    using ui::Window::Window;

    void setCloseFlg(bool on) { mCloseFlg = on; }
    bool closeFlg() const { return mCloseFlg; }
    void sendEvent(const ui::Event& e) override;

private:
    bool mCloseFlg = false;
};
