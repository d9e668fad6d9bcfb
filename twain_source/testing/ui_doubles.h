// Doubles of the user-interface framework for the data source's tests: they record every call
// with its thread and whether that was the main thread, and answer the message functions from a
// script (1, the first button, when the script is empty).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "twain_source/entry/ui_surface.h"

namespace ui_doubles {

struct Call {
    std::string name;  // "MES_ShowMessageAndNumberMainThreadMode", "module.showMainWindowMainThreadMode", ...
    std::vector<std::int64_t> args;
    std::string text;
    std::thread::id thread;
    bool onMainThread = false;
};

class Doubles : public UISurfaceProvider, public std::enable_shared_from_this<Doubles> {
public:
    void script(std::vector<std::int32_t> answers);
    std::vector<Call> calls() const;
    std::vector<Call> calls(const std::string& name) const;
    void clear();
    // User-interface modules and windows made and not yet released.
    int liveObjects() const;

    std::shared_ptr<ZEZ1800_UserInterfaceModule> newUserInterfaceModule() override;
    std::shared_ptr<ZEZ1800_ProgressWindow> newProgressWindow() override;
    std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                        std::int32_t n3) override;
    std::int32_t MES_ShowMessageAndTextMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                      std::int32_t n3, const std::string& text) override;
    std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                                std::int32_t n3) override;
    std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                                 std::int32_t n3) override;

    // For the doubles' objects.
    void record(std::string name, std::vector<std::int64_t> args = {}, std::string text = {});
    void objectMade(int delta);

private:
    std::int32_t answer();

    mutable std::mutex lock_;
    std::vector<Call> calls_;
    std::deque<std::int32_t> answers_;
    int live_ = 0;
};

// Makes a set of doubles the process's (this image's) provider and answers it.
std::shared_ptr<Doubles> install();

}  // namespace ui_doubles
