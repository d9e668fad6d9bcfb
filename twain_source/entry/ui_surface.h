// The user-interface framework as the data source sees it: the user-interface module, the
// progress window, the message functions and the carriers. The framework (and tests) install a
// provider that makes the objects; without one the objects are absent and every call does nothing.
// A message then goes to the message function of the same C name that the host process exports,
// if any (a command-line host shows it as text); else it answers 0: no button pressed.
//
// Every "MainThreadMode" method must be called on the main thread; the controller sees to that.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/module/base/uim_surface.h"

namespace ui_surface {

// Installs the provider of the process (nullptr: none), in place of the framework's. Any thread.
void setProvider(std::shared_ptr<UISurfaceProvider> provider);
// The provider: one installed, else the framework's, loaded on the first call from the bundle
// beside the data source's (kUIBundleName); nullptr when there is none. Any thread.
std::shared_ptr<UISurfaceProvider> provider();

// The framework's bundle beside the data source's bundles, and the function its executable exports:
// bool (std::shared_ptr<UISurfaceProvider>* out), true with the provider.
inline constexpr char kUIBundleName[] = "twain_source_ui";
inline constexpr char kUIProviderFunction[] = "QLTwainSourceUIProvider";

}  // namespace ui_surface

// The framework's entry points through the provider: without one absent objects, and messages to
// the host's functions or answer 0.
std::shared_ptr<ZEZ1800_UserInterfaceModule> newZEZ1800_UserInterfaceModule();
std::shared_ptr<ZEZ1800_ProgressWindow> newZEZ1800_ProgressWindow();
// A progress window for a window-less scan that makes the framework's own, with `settings`
// ("InitFile"), only when the scan has run long enough to show it (or has a message to show):
// until then it keeps what it is told, neither the framework nor its text set-up is loaded, and
// closing, releasing or polling the window that was never made does nothing.
std::shared_ptr<ZEZ1800_ProgressWindow> newOnDemandProgressWindow(const cf::Dictionary& settings);
std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3);
// With a text for the message text's "%@".
std::int32_t MES_ShowMessageAndTextMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                                                  const std::string& text);
std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                            std::int32_t n3);
std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3);
