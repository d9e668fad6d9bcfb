/*
 * Plays the device side of the settings tests through the notification center. DeviceDouble
 * records what each request carried and what was on screen, then answers within the same post,
 * either by a notification of its own or by writing into the request's userInfo. ModeDouble turns
 * a calibration start into the request that DeviceDouble observes, so both must be given the same
 * Identities. VolumeFake answers from tables of path roots, and Tree makes a folder tree on disk
 * and removes it again.
 */
#include "ui/module/settings/testing/device_doubles.h"

#include <fstream>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/scanner_test_dialog.h"
#include "ui/module/settings/utility_dialog.h"

namespace uim::settings::testing {

namespace fs = std::filesystem;

namespace {

// The first label with text in a window.
std::string firstText(ui::View* v) {
    if (!v) return {};
    // A text field that is empty does not end the search; its subviews and then its siblings are
    // tried, depth first.
    if (auto* f = dynamic_cast<ui::TextField*>(v); f && !f->stringValue().empty()) return f->stringValue();
    for (const auto& s : v->subviews())
        if (auto t = firstText(s.get()); !t.empty()) return t;
    return {};
}

}  // namespace

DeviceDouble::DeviceDouble(const Identities& ids) : mIds(ids) {
    auto& center = ns::NotificationCenter::defaultCenter();
    const void* module = &mIds.module;
    const void* source = &mIds.dataSource;
    // Only requests from the module reach the scan module (the data source relays no other).
    center.addObserver(this, "ExecuteCalibrationPost", module, [this, source](const ns::Notification& n) {
        // -1 marks a request that came without a mode, so that it still counts as one entry.
        calibrationModes.push_back(n.userInfo ? n.userInfo.get(kCalibrationMode).intValue(-1) : -1);
        if (calibrationAnswer)
            ns::NotificationCenter::defaultCenter().post(kManualCalibrationErrorPost, source, *calibrationAnswer);
    });
    center.addObserver(this, kExecuteScannerTestPost, module, [this](const ns::Notification&) {
        TestSeen seen;
        seen.at = ns::currentClock().nowSeconds();
        // Recorded before anything is answered, because the end notification enables the buttons
        // again. If another window or none is modal, the defaults stay, with insideModal false.
        if (auto* d = dynamic_cast<ZEZ1800_ScannerTestDialog*>(ui::App().modalWindow())) {
            seen.insideModal = true;
            seen.startEnabled = d->startButton()->isEnabled();
            seen.closeEnabled = d->closeButton()->isEnabled();
        }
        tests.push_back(seen);
        if (duringTest) duringTest();
        auto& c = ns::NotificationCenter::defaultCenter();
        if (testStatus) c.post(kDisplayScannerTestStatusPost, nullptr, *testStatus);
        // Sent even when there is no status, since the dialog enables Close only on this
        // notification.
        c.post(kEndScannerTestPost, nullptr);
    });
    center.addObserver(this, kNCGetSilentSetting, module, [this](const ns::Notification& n) {
        ++reads;
        waitingWindow();
        if (!n.userInfo) return;
        // The answer goes into the request's own dictionary, where the requester looks for it once
        // the post returns.
        for (const auto& [key, value] : readAnswer) n.userInfo.set(key, value);
    });
    center.addObserver(this, kNCSetSilentSetting, module, [this](const ns::Notification& n) {
        waitingWindow();
        if (!n.userInfo) return;
        // Copied entry by entry before the status is added, so the recorded write holds only what
        // the requester sent.
        cf::Dictionary copy;
        for (const auto& [key, value] : n.userInfo) copy.set(key, value);
        writes.push_back(copy);
        if (writeStatus) n.userInfo.set(kFuncStatus, *writeStatus);
    });
}

DeviceDouble::~DeviceDouble() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// Adds one entry for each read or write, also when no waiting window is visible. Texts match by
// their beginning, so "Message number 1725" counts; if several windows match, the last one is
// kept.
void DeviceDouble::waitingWindow() {
    Waiting w;
    for (const auto& window : ui::App().windows()) {
        if (!window->isVisible()) continue;
        const std::string text = firstText(window->contentView());
        if (text.rfind("Message number 172", 0) == 0) {
            w.shown = true;
            w.text = text;
            w.title = window->title();
        }
    }
    waits.push_back(w);
}

ModeDouble::ModeDouble(const Identities& ids) : mIds(ids) {
    ns::NotificationCenter::defaultCenter().addObserver(
        this, kPreferenceCalibrationStartPost, nullptr, [this](const ns::Notification& n) {
            ++asked;
            // A declined start is counted but posts nothing.
            if (!confirm) return;
            cf::Dictionary request;
            request.set(kCalibrationMode, n.userInfo ? n.userInfo.get(kCalibrationMode).intValue(1) : 1);
            // Posted under the module's identity because DeviceDouble ignores calibration requests
            // from any other sender.
            ns::NotificationCenter::defaultCenter().post("ExecuteCalibrationPost", &mIds.module, request);
        });
}

ModeDouble::~ModeDouble() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

template <class Map>
const typename Map::mapped_type* VolumeFake::under(const Map& m, const std::string& path) {
    for (const auto& [root, value] : m)
        if (path == root || path.rfind(root + "/", 0) == 0) return &value;
    return nullptr;
}

bool VolumeFake::listed(const std::vector<std::string>& roots, const std::string& path) {
    for (const auto& root : roots)
        if (path == root || path.rfind(root + "/", 0) == 0) return true;
    return false;
}

std::optional<VolumeFacts> VolumeFake::facts(const std::string& path) {
    // Checked first, so an unreadable root hides facts entered for the same path.
    if (listed(unreadable, path)) return std::nullopt;
    if (const auto* f = under(facts_, path)) return *f;
    return VolumeFacts{};
}

bool VolumeFake::isRemovable(const std::string& path) {
    const auto* f = under(facts_, path);
    return f && f->removable;
}

bool VolumeFake::isNetwork(const std::string& path) { return listed(network, path); }

std::optional<std::uint64_t> VolumeFake::freeBytes(const std::string& path) {
    if (const auto* f = under(free, path)) return *f;
    // Without an entry the volume has 2^40 bytes free, which is 1 TiB.
    return std::uint64_t{1} << 40;
}

Tree::Tree(const fs::path& r) : root(r) {
    // Whatever is at root is deleted first, so the path must belong to the test alone.
    fs::remove_all(root);
    for (const char* folder : {"locked", "plain", "x.fpbf", "x.app", "sounds", "sounds/more"})
        fs::create_directories(root / folder);
    fs::create_directory_symlink(root / "plain", root / "link");
    for (const char* file : {"a.wav", "b.WAV", "c.mid", "d.mp3", "e.txt", "f.wav"})
        std::ofstream(root / "sounds" / file) << "sound";
    // Rights are taken away last, because f.wav has to be written before it becomes unreadable.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(root / "sounds/f.wav", fs::perms::none);
}

Tree::~Tree() {
    std::error_code ec;
    // Owner rights come back first so that anything inside "locked" can be deleted. The error code
    // keeps a failure from throwing out of the destructor.
    fs::permissions(root / "locked", fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
}

}  // namespace uim::settings::testing
