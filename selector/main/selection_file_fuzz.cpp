// libFuzzer over the selection file as the selector reads it, merged with records the network
// reported, then written back. The input is the file, then after a line "--records--" one record
// a line: "model|Bonjour name|MAC|IP|b" (b: 1 for a Bonjour record, anything else ZRNP), as a
// device on the network may name itself. Whatever the file and the network hold, a save must
// succeed and what it wrote must read back.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/testing/fuzz_input_file.h"
#include "selector/common/PKTCVN2_DeviceInfo.h"
#include "selector/discovery/PKTCVN2_PrinterList.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

namespace {

constexpr std::string_view kRecords = "\n--records--\n";

std::vector<PKTCVN2_DeviceInfo> records(std::string_view text) {
    std::vector<PKTCVN2_DeviceInfo> out;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line) && out.size() < 64;) {
        std::vector<std::string> f;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '|');) f.push_back(part);
        f.resize(5);
        // As the searches hand them on: every text through the device-text cut.
        PKTCVN2_DeviceInfo r;
        r.initWithDeviceName(cutDeviceText(f[0]), f[1].empty() ? OptionalText() : cutDeviceText(f[1]),
                             cutDeviceText(f[2]), cutDeviceText(f[3]), f[4] == "1" ? 1 : 0, std::nullopt);
        r.setConnect(1);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(kRecords);
    const std::string_view file = input.substr(0, split);
    const std::string_view network =
        split == std::string_view::npos ? std::string_view() : input.substr(split + kRecords.size());

    const std::string home = ql_testing::FuzzInputFile::folder();
    PKTCVN2_SelectorMain main(home);
    main.mkQuilloraDir();
    const ql_testing::FuzzInputFile selection(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                              main.selectionFilePath().substr(home.size() + 1));
    const std::vector<PKTCVN2_DeviceInfo> found = records(network);
    for (const PKTCVN2_DeviceInfo& r : found)
        if (r.deviceName()) main.mSupportedModelNames.push_back(*r.deviceName());
    main.setNetworkDeviceSource([&found] { return found; });

    const bool readable = cf::readPlistFile(main.selectionFilePath()).has_value();
    main.loadPCVSelectorPlist();
    main.updateNetworkDeviceListByUpdateZRNP();
    main.updateNetworkDeviceListByUpdateBonjour();
    main.refreshDeviceList();
    // A file that reads as a property list always saves again, with the network's names in it.
    if (readable && !main.savePCVSelectorPlist()) std::abort();
    if (readable && !main.savePCVSelectorPlist_OnlyPollingState()) std::abort();
    if (readable && !cf::readPlistFile(main.selectionFilePath())) std::abort();
    return 0;
}
