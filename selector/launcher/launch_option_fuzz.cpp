// libFuzzer over the launcher's option list, as another process sends it, applied to the selection
// file. The input is the open event as it travels (an XML property list), then after a line
// "--file--" the selection file the launcher edits. What the options select must pass the
// selection file's field checks before the launcher writes it, and the file it writes reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cf/plist.h"
#include "platform/launch/events.h"
#include "platform/testing/fuzz_input_file.h"
#include "selector/launcher/PKTCVN2_LaunchAppOption.h"
#include "selector/launcher/PKTCVN2_SelectorEx.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

namespace {

constexpr std::string_view kFile = "\n--file--\n";

bool present(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(kFile);
    const auto event = launch::decodeEvent(input.substr(0, split));
    if (!event) return 0;
    for (const bool open : {true, false}) {
        const PKTCVN2_LaunchAppOption options(&*event, open, !open);
        (void)options.isValidLaunchApplicationName();
        (void)options.isValidParamDisableOldAppSetting();
        (void)options.isValidParamSelectDeviceAtBonjourName();
        (void)options.isValidParamSelectDeviceAtMACAddress();
    }
    if (split == std::string_view::npos) return 0;
    const std::string_view file = input.substr(split + kFile.size());

    // The file edit of a device selection, as the launcher makes it once the options pass.
    const PKTCVN2_LaunchAppOption options(&*event, true, false);
    const auto model = options.selectModelName();
    const auto mac = options.selectMACAddress();
    const bool byBonjourName = options.isSelectDeviceAtBonjourName();
    const auto bonjourName = byBonjourName ? options.selectBonjourName() : std::optional<std::string>();
    if (!present(model) || !present(mac) || (byBonjourName && !present(bonjourName))) return 0;
    if (!selection_fields::validMAC(*mac) || !selection_fields::validDevice(*model)) return 0;

    PKTCVN2_SelectorEx::Setup setup;
    setup.homeFolder = ql_testing::FuzzInputFile::folder();
    setup.showMessage = [](const std::string&, const std::string&) {};
    const PKTCVN2_SelectorEx launcher(setup);
    launcher.mkQuilloraDir();
    const std::string path = launcher.selectionFilePath();
    const ql_testing::FuzzInputFile selection(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                              path.substr(setup.homeFolder.size() + 1));
    const auto root = cf::readPlistFile(path);
    const cf::Dictionary read = root ? root->dictionary() : cf::Dictionary::null();
    const cf::Dictionary edited = read ? read : cf::Dictionary();
    const std::string dataSource = "Pelva " + *model + " Network";
    launcher.procPCScanInFileDict(edited, dataSource, *model, bonjourName, *mac);
    launcher.procPanelScanInFileDict(edited, dataSource, *model, bonjourName, *mac);
    launcher.disbableLRUDevice(edited.get("PanelScan").array());
    if (cf::writePlistFile(path, edited) && !cf::readPlistFile(path)) std::abort();
    return 0;
}
