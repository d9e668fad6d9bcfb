// The entries of the twain_scan_ui module: the window session on the toolkit.
#include "host/twain-scan/ui_session.h"
#include "host/twain-scan/window_session.h"

extern "C" {

__attribute__((visibility("default"))) twain_scan::WindowSession* QLTwainScanOpenWindow(int windowLess,
                                                                                        const char* scriptPath,
                                                                                        std::string* error) {
    // A std::string cannot be built from a null pointer, so null becomes the empty path.
    const std::string script = scriptPath ? scriptPath : "";
    std::string why;
    std::unique_ptr<twain_scan::UISession> session =
        windowLess ? std::make_unique<twain_scan::UISession>(twain_scan::UISession::WindowLess{}, script, &why)
                   : std::make_unique<twain_scan::UISession>(script, &why);
    // make_unique never answers null, so a failed construction shows only in the text it left in
    // why. The session made so far is destroyed on this return.
    if (!why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    // From here the caller owns the session and must delete it.
    return session.release();
}

__attribute__((visibility("default"))) int QLTwainScanWindowOnDisplay() {
    return twain_scan::displayShowsSourceWindow() ? 1 : 0;
}

}  // extern "C"
