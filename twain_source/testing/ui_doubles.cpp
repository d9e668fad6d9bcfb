/*
 * Stands in for the user-interface framework by logging calls instead of showing windows.
 * install() registers a Doubles as provider; its factory methods hand out module and
 * progress-window objects that share ownership of it and forward their calls to record(). The
 * message functions record too, then take their reply from answer(). The log, the scripted replies
 * and the live count sit behind one mutex, so calls may come from several threads. A Doubles must
 * be owned by a shared_ptr, because the factories use shared_from_this().
 */
#include "twain_source/testing/ui_doubles.h"

#include "platform/ns/run_loop.h"

namespace ui_doubles {

namespace {

// Goes through uintptr_t because a pointer cannot be static_cast to a signed integer. The result
// fits the argument list, where a test can compare it with an address it knows.
std::int64_t id(const void* p) { return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Each double holds its set of doubles and counts itself alive.
class Counted {
public:
    // Counts through d_, not through the parameter, which is already moved from when the body
    // runs.
    explicit Counted(std::shared_ptr<Doubles> doubles) : d_(std::move(doubles)) { d_->objectMade(1); }
    // Members are destroyed after this body, so the set of doubles still exists when its count is
    // lowered.
    ~Counted() { d_->objectMade(-1); }
    // A copy would lower the count on destruction without ever having raised it.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

protected:
    // Shared ownership keeps the log valid for as long as a double lives. Doubles keeps no pointer
    // back to the objects it makes, so there is no ownership cycle.
    std::shared_ptr<Doubles> d_;
};

class ModuleDouble final : public ZEZ1800_UserInterfaceModule, Counted {
public:
    using Counted::Counted;
    void setSMInterfaceMode() override { r("setSMInterfaceMode"); }
    // Dictionary arguments are not recorded here or in the other methods that take one: the log
    // shows that the call came, not what it carried.
    void setTWAINRequest(const cf::Dictionary&) override { r("setTWAINRequest"); }
    void setTWAINObject(const void* o) override { r("setTWAINObject", {id(o)}); }
    void createMainWindowMainThreadMode() override { r("createMainWindowMainThreadMode"); }
    void showMainWindowMainThreadMode() override { r("showMainWindowMainThreadMode"); }
    void closeMainWindowMainThreadMode() override { r("closeMainWindowMainThreadMode"); }
    void terminateMainWindowMainThreadMode() override { r("terminateMainWindowMainThreadMode"); }
    void activateMainWindowMainThreadMode() override { r("activateMainWindowMainThreadMode"); }
    void setInitSettingMainThreadMode(const cf::Dictionary&) override { r("setInitSettingMainThreadMode"); }
    void setPreviewMakeSizeMainThreadMode(std::int32_t w, std::int32_t h) override {
        r("setPreviewMakeSizeMainThreadMode", {w, h});
    }
    void setPreviewDataMainThreadMode(std::int32_t size, void* data) override {
        // Only the size and the address are logged; the preview bytes themselves are never read.
        r("setPreviewDataMainThreadMode", {size, id(data)});
    }
    void drawPreviewAreaMainThreadMode() override { r("drawPreviewAreaMainThreadMode"); }
    void setEnableMainWindowControlMainThreadMode() override { r("setEnableMainWindowControlMainThreadMode"); }
    void setDisableMainWindowControlMainThreadMode() override { r("setDisableMainWindowControlMainThreadMode"); }
    void startUILessScanMainThreadMode(const cf::Dictionary&) override { r("startUILessScanMainThreadMode"); }
    void terminateUILessScanMainThreadMode() override { r("terminateUILessScanMainThreadMode"); }
    void endPreviewMainThreadMode(const cf::Dictionary&) override { r("endPreviewMainThreadMode"); }
    void endScanMainThreadMode() override { r("endScanMainThreadMode"); }

private:
    // The prefix keeps the two kinds of object apart in the log: both have
    // setInitSettingMainThreadMode, which appears as "module.…" or "progress.…".
    void r(const char* name, std::vector<std::int64_t> args = {}) { d_->record(std::string("module.") + name, args); }
};

class ProgressDouble final : public ZEZ1800_ProgressWindow, Counted {
public:
    using Counted::Counted;
    void setInitSettingMainThreadMode(const cf::Dictionary&) override { r("setInitSettingMainThreadMode"); }
    void createProgressWindowMainThreadMode() override { r("createProgressWindowMainThreadMode"); }
    void showProgressWindowMainThreadMode() override { r("showProgressWindowMainThreadMode"); }
    void activateProgressWindowMainThreadMode() override { r("activateProgressWindowMainThreadMode"); }
    void closeProgressWindowMainThreadMode() override { r("closeProgressWindowMainThreadMode"); }
    void releaseProgressWindowMainThreadMode() override { r("releaseProgressWindowMainThreadMode"); }
    std::int32_t setInformationDataMainThreadMode(const cf::Dictionary&) override {
        r("setInformationDataMainThreadMode");
        // Progress methods with a result return a fixed 0; they use up no scripted answer, so a
        // script needs entries for the message functions alone.
        return 0;
    }
    std::int32_t setPercentageMainThreadMode(std::int16_t p) override {
        r("setPercentageMainThreadMode", {p});
        return 0;
    }
    std::int32_t setScanningInfoMainThreadMode(std::int16_t now, std::int16_t total, std::int16_t source) override {
        r("setScanningInfoMainThreadMode", {now, total, source});
        return 0;
    }
    std::int32_t setEstimatedRemainingTimeMainThreadMode(std::int16_t s) override {
        r("setEstimatedRemainingTimeMainThreadMode", {s});
        return 0;
    }
    void setMessageFieldInfoMainThreadMode(std::int32_t messageId, const std::string& format, std::int32_t count,
                                           std::int32_t p1, std::int32_t p2, std::int32_t p3) override {
        // Bypasses r(), which has no text parameter. The format string is logged as it came,
        // without the numbers filled in.
        d_->record("progress.setMessageFieldInfoMainThreadMode", {messageId, count, p1, p2, p3}, format);
    }
    void displayCalibrationProcWindowMainThreadMode(std::int32_t mode) override {
        r("displayCalibrationProcWindowMainThreadMode", {mode});
    }
    void closeCalibrationProcWindowMainThreadMode() override { r("closeCalibrationProcWindowMainThreadMode"); }
    void displayScannerConnectWindowMainThreadMode() override { r("displayScannerConnectWindowMainThreadMode"); }
    void closeScannerConnectWindowwMainThreadMode() override { r("closeScannerConnectWindowwMainThreadMode"); }
    void attachMousedownEventMainThreadMode(const std::shared_ptr<ZEZ1800_progressCancelStatus>& c) override {
        // Logs the address of the cancel status but keeps no reference, so the double does not
        // prolong its life.
        r("attachMousedownEventMainThreadMode", {id(c.get())});
    }

private:
    void r(const char* name, std::vector<std::int64_t> args = {}) { d_->record(std::string("progress.") + name, args); }
};

}  // namespace

void Doubles::script(std::vector<std::int32_t> answers) {
    std::lock_guard<std::mutex> guard(lock_);
    // Appends behind answers not yet used: script({2}) followed by script({3}) gives 2, then 3,
    // then the default.
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::vector<Call> Doubles::calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The copy is made under the lock, so the caller can walk through it while other threads go on
    // recording.
    return calls_;
}

std::vector<Call> Doubles::calls(const std::string& name) const {
    std::vector<Call> out;
    // Filters the snapshot of the other overload without holding lock_. That overload takes the
    // mutex itself, and since it is not recursive, locking it here too would deadlock.
    for (auto& c : calls())
        if (c.name == name) out.push_back(c);
    return out;
}

void Doubles::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    // live_ is left alone: objects that survive the clear still subtract themselves later, and a
    // reset count would drop below zero.
    calls_.clear();
    answers_.clear();
}

int Doubles::liveObjects() const {
    std::lock_guard<std::mutex> guard(lock_);
    return live_;
}

void Doubles::record(std::string name, std::vector<std::int64_t> args, std::string text) {
    // The thread details are taken on the calling thread, before the lock. The order of the log is
    // the order in which threads obtain the lock.
    Call c{std::move(name), std::move(args), std::move(text), std::this_thread::get_id(),
           ns::MainThread::isMainThread()};
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(std::move(c));
}

void Doubles::objectMade(int delta) {
    std::lock_guard<std::mutex> guard(lock_);
    live_ += delta;
}

std::int32_t Doubles::answer() {
    std::lock_guard<std::mutex> guard(lock_);
    if (answers_.empty()) return 1;
    const std::int32_t a = answers_.front();
    answers_.pop_front();
    return a;
}

std::shared_ptr<ZEZ1800_UserInterfaceModule> Doubles::newUserInterfaceModule() {
    // Recorded before the object exists, so its creation comes ahead of its own calls in the log.
    record("newUserInterfaceModule");
    return std::make_shared<ModuleDouble>(shared_from_this());
}

std::shared_ptr<ZEZ1800_ProgressWindow> Doubles::newProgressWindow() {
    record("newProgressWindow");
    return std::make_shared<ProgressDouble>(shared_from_this());
}

std::int32_t Doubles::MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3) {
    record("MES_ShowMessageAndNumberMainThreadMode", {id, n1, n2, n3});
    // The lock is released between record() and answer(). When two threads show messages at once,
    // answers may therefore be dealt out in another order than the log shows.
    return answer();
}

std::int32_t Doubles::MES_ShowMessageAndTextMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                           std::int32_t n3, const std::string& text) {
    record("MES_ShowMessageAndTextMainThreadMode", {id, n1, n2, n3}, text);
    return answer();
}

std::int32_t Doubles::MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                                     std::int32_t n3) {
    record("MES_NetworkErrorMessageAndNumberMainThreadMode", {id, n1, n2, n3});
    return answer();
}

std::int32_t Doubles::MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                                      std::int32_t n3) {
    record("MES_NetworkErrorMessageAndNumberMainThreadMode2", {id, n1, n2, n3});
    return answer();
}

std::shared_ptr<Doubles> install() {
    // Each call builds a fresh set with an empty log; objects made by an earlier set go on
    // reporting to that one.
    auto d = std::make_shared<Doubles>();
    ui_surface::setProvider(d);
    return d;
}

}  // namespace ui_doubles
