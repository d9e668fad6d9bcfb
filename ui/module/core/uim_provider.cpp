/*
 * Gives the data source its user-interface module, progress windows and message display through
 * one provider object, obtained from surfaceProvider(). Each message method asks
 * mes::someoneCanAnswer() anew on every call, then passes the same id and numbers either to the
 * framework's function or to one the host exports, and returns that function's answer. The
 * provider declares no fields of its own, so nothing carries over from one message to the next.
 */
#include "ui/module/core/uim_provider.h"

#include <dlfcn.h>

#include "platform/ui/application.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/progress/progress_window.h"

namespace uim {

namespace {

// The data source's numbered messages are shown in the framework's windows when someone can see or
// answer them (a display, or a test driver); otherwise they go, as without a framework, to the
// host's function of the same C name when it exports one (a command-line host tells them as text).
using HostMessageFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

std::int32_t showByHost(const char* name, std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3) {
    // The lookup is by bare name at run time and the cast is unchecked: a host function must have
    // C linkage and exactly this signature.
    const auto show = reinterpret_cast<HostMessageFunction>(dlsym(RTLD_DEFAULT, name));
    // A missing host function gives 0, which the caller cannot tell from a host that answered 0.
    return show ? show(id, n1, n2, n3) : 0;
}

class Provider final : public UISurfaceProvider {
public:
    std::shared_ptr<ZEZ1800_UserInterfaceModule> newUserInterfaceModule() override {
        return std::make_shared<ZEZ1800_UserInterfaceModuleObject>();
    }
    std::shared_ptr<ZEZ1800_ProgressWindow> newProgressWindow() override {
        return ZEZ1800_ProgressWindowObject::make();
    }
    bool useDisplay() override { return ui::App().useDisplay(); }
    std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                        std::int32_t n3) override {
        if (!mes::someoneCanAnswer()) return showByHost("MES_ShowMessageAndNumberMainThreadMode", id, n1, n2, n3);
        // The leading :: is needed: inside the class the bare name finds this four-parameter
        // override, which takes no fifth argument.
        return ::MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3, std::nullopt);
    }
    std::int32_t MES_ShowMessageAndTextMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                      std::int32_t n3, const std::string& text) override {
        // The text needs its own host route, since HostMessageFunction carries four integers and
        // no string.
        if (!mes::someoneCanAnswer()) return uim_surface::showTextByHost(id, n1, n2, n3, text);
        return ::MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3, mes::Args("%@", {text}));
    }
    std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                                std::int32_t n3) override {
        if (!mes::someoneCanAnswer())
            return showByHost("MES_NetworkErrorMessageAndNumberMainThreadMode", id, n1, n2, n3);
        // Without mes:: this would call itself without end, as the parameters are the same.
        return mes::MES_NetworkErrorMessageAndNumberMainThreadMode(id, n1, n2, n3);
    }
    std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                                 std::int32_t n3) override {
        if (!mes::someoneCanAnswer())
            return showByHost("MES_NetworkErrorMessageAndNumberMainThreadMode2", id, n1, n2, n3);
        return mes::MES_NetworkErrorMessageAndNumberMainThreadMode2(id, n1, n2, n3);
    }
};

}  // namespace

std::shared_ptr<UISurfaceProvider> surfaceProvider() { return std::make_shared<Provider>(); }

}  // namespace uim
