// One modal run of one message window (ZEZ1800_KModal) or network error window (ZEZ1800_KModal2).
// On the main thread the run happens at once; from another thread it is queued to the main
// thread, for the default and the modal-panel modes so that it also comes up while another modal
// window runs, and the caller waits for the done flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class Window;
}

class ZEZ1800_KModal : public std::enable_shared_from_this<ZEZ1800_KModal> {
public:
    virtual ~ZEZ1800_KModal() = default;

    void makeshowmessage(const std::string& text, std::int32_t cancelButton, std::int32_t alertStyle,
                         std::int32_t messageType);
    std::int32_t onMainThread();
    std::int32_t DoInMainThread();
    virtual void showModalDialg();
    void closeModalDialg();
    std::int32_t result() const { return mResult.load(); }

protected:
    void runWindow(const std::shared_ptr<ui::Window>& window);

    std::shared_ptr<ui::Window> alertDlg;
    std::atomic<std::int32_t> mResult{0};
    std::string mmsgString;
    std::int32_t msetbt = 0;
    std::int32_t mstyle = 0;  // kept; it changes nothing
    std::int32_t mmessageType = 0;
    std::atomic<std::int32_t> testInMainDoneFlag{0};

private:
    void showMessage_ThreadLoop();
};

class ZEZ1800_KModal2 : public ZEZ1800_KModal {
public:
    void showModalDialg() override;
};
