// Loads the window module on first need: beside the program in the build, in the library folder
// of an installed copy.
#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "host/twain-scan/window_session.h"

namespace twain_scan {

namespace {

// Either both entries are set and failure is empty, or both are null and failure tells why;
// callers test open alone.
struct WindowModule {
    QLTwainScanOpenWindowProc open = nullptr;
    QLTwainScanWindowOnDisplayProc onDisplay = nullptr;
    std::string failure;
};

// Kept loaded until the process ends: the toolkit's windows and loops outlive any one session.
const WindowModule& windowModule() {
    // The initialiser runs once, even when threads race to it, and its outcome is kept: after a
    // failed load each later call gets the same reason without a new try.
    static const WindowModule module = [] {
        WindowModule m;
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        // When the link cannot be read, the candidates become relative to the current directory.
        const std::filesystem::path folder = ec ? std::filesystem::path(".") : exe.parent_path();
        const std::filesystem::path candidates[] = {folder / QL_TWAIN_SCAN_UI_MODULE,
                                                    folder / ".." / QL_TWAIN_SCAN_LIB_DIR / QL_TWAIN_SCAN_UI_MODULE};
        void* handle = nullptr;
        for (const auto& path : candidates) {
            if (!std::filesystem::exists(path, ec)) continue;
            // RTLD_NOW makes an unresolved function fail here, with a reason, and not at some
            // later call. A file that exists but does not load ends the search, so the second
            // candidate is tried only when the first is absent.
            handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (!handle) {
                const char* why = dlerror();
                m.failure = "cannot load the window session " + path.string() + ": " + (why ? why : "unknown reason");
                return m;
            }
            break;
        }
        if (!handle) {
            m.failure = "this build has no window session";
            return m;
        }
        m.open = reinterpret_cast<QLTwainScanOpenWindowProc>(dlsym(handle, "QLTwainScanOpenWindow"));
        m.onDisplay = reinterpret_cast<QLTwainScanWindowOnDisplayProc>(dlsym(handle, "QLTwainScanWindowOnDisplay"));
        if (!m.open || !m.onDisplay) {
            m.open = nullptr;
            m.onDisplay = nullptr;
            m.failure = "the window session module lacks its entries";
        }
        return m;
    }();
    return module;
}

std::atomic<bool> gOpened{false};

}  // namespace

std::unique_ptr<WindowSession> openWindowSession(bool windowLess, const std::string& scriptPath, std::string* error) {
    const WindowModule& m = windowModule();
    if (!m.open) {
        if (error) *error = m.failure;
        return nullptr;
    }
    std::string why;
    // The module hands over a raw owning pointer, and unique_ptr takes it at once.
    std::unique_ptr<WindowSession> session(m.open(windowLess ? 1 : 0, scriptPath.c_str(), &why));
    if (!session && error) *error = why.empty() ? "no window session" : why;
    if (session) gOpened = true;
    return session;
}

// The flag is tested first, so that asking never loads the module. Once it is set, a session came
// from open, so onDisplay is set too.
bool sourceWindowOnDisplay() { return gOpened.load() && windowModule().onDisplay() != 0; }

}  // namespace twain_scan
