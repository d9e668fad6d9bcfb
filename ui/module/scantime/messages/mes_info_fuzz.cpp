// "MessageInfo.plist" and the selector's settings file of any content, as the message functions
// read them: the per-message settings, the paths they name, the selector's name and program.
#include <cstddef>
#include <cstdint>

#include "platform/testing/fuzz_input_file.h"
#include "ui/module/scantime/messages/mes_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ql_testing::FuzzInputFile file(data, size, "MessageInfo.plist");
    const cf::Dictionary info = mes::readMessageInfoFile(file.path());
    for (const std::int32_t id : {0, 1205, 1400, 9050, -1}) (void)mes::messageSettings(info, id);
    (void)mes::launchAppPath(info);
    (void)mes::selectorSettingPath(info);
    // The same bytes as the selector's settings file.
    const mes::SelectorSettings settings = mes::readSelectorSettings(file.path());
    (void)mes::selectorValue(settings, mes::kAppName);
    if (const auto path = mes::selectorValue(settings, mes::kAppPath)) (void)mes::isStartableBundle(*path);
    return 0;
}
