// The message functions by id: the text of table "Message" of the data source's bundle with its
// arguments and detail numbers, shown in an application-modal window with OK and an optional
// Cancel ("MessageInfo.plist"), and the network error window with the selector launch.
//
// The "MainThreadMode" functions run the window on the calling thread, which must be the main
// thread; the others may be called from any thread and wait for the main thread's run. Showing
// functions answer 1 for OK and 0 for Cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/module/scantime/messages/mes_format.h"

// args: the argument-type string and its arguments; none: the text is shown as it stands.
std::int32_t MES_ShowMessageMainThreadMode(std::int32_t messageId, const std::optional<mes::Args>& args = std::nullopt);
// For ids 9000 to 9100 answered with OK: the selector launch's result (1, 2, 3).
std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t messageId, std::int32_t n1, std::int32_t n2,
                                                    std::int32_t n3, const std::optional<mes::Args>& args);
// The finished text; without a bundle identifier the data source is asked for its own.
std::string MES_getMessageStringMainThreadMode(std::int32_t messageId,
                                               const std::optional<std::string>& dsBundleIdentifier = std::nullopt);

std::int32_t MES_ShowMessage(std::int32_t messageId, const std::optional<mes::Args>& args = std::nullopt);
// Neither the selector's name in 1715 nor the selector launch.
std::int32_t MES_ShowMessageAndNumber(std::int32_t messageId, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                                      const std::optional<mes::Args>& args = std::nullopt);
std::string MES_getMessageString(std::int32_t messageId,
                                 const std::optional<std::string>& dsBundleIdentifier = std::nullopt);

// Network errors: 0 Finish; after the scanner selection, launch type 1 opens "launchApp" (1, or 2
// when that fails), type 2 answers MES_LaunchSelectorEX type 1; any other type 1 without a launch.
std::int32_t MES_NetworkErrorMessageAndNumberMainThreadModeBase(std::int32_t messageId, std::int32_t n1,
                                                                std::int32_t n2, std::int32_t n3,
                                                                std::int32_t launchType);
std::int32_t MES_NetworkErrorMessageMainThreadMode(std::int32_t messageId);
// Any thread; launches the older built-in selector whatever "launchApp" says.
std::int32_t MES_NetworkErrorMessage(std::int32_t messageId);
// 1 opened, 2 opening failed (or the settings file is not to be trusted), 3 no settings file.
std::int32_t MES_LaunchSelectorEX(std::int32_t launchType, const std::optional<std::string>& dsBundleIdentifier);

namespace mes {

// The data source's surface declares these two C names itself (it reaches them through the
// framework's provider), so the framework's own live here.
std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t messageId, std::int32_t n1, std::int32_t n2,
                                                            std::int32_t n3);
std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t messageId, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3);

// Whether a message window can be seen or answered: a display is used or a test driver is attached.
bool someoneCanAnswer();

// The text lookup of a message id in one bundle: "%%" composition, "MessageID = %d" for none.
std::string lookupMessageText(std::int32_t messageId, const std::optional<std::string>& bundleIdentifier);
// "%@\r\r%d.%d.%d" when any number is not 0.
std::string withDetailNumbers(const std::string& text, std::int32_t n1, std::int32_t n2, std::int32_t n3);
// The system class of the Gestalt version: 4 above 0x103F, 3 for 0x1030 to 0x1039, 2 for 0x1020
// to 0x1029, else 0.
int systemClass(std::int32_t systemVersion);

}  // namespace mes
