// The size readers over one property list: as a model's "ScannerInfo" (paper and output rows), as
// a default-setting file (the menus) and as the entries of a user's "OutputSize.xml".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/plain_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    uim::modes::testing::PlainScanMode mode;
    mode.setPlatenResolution(600);
    const cf::Dictionary dict = root->dictionary();
    mode.loadPaperSizeTableFromXmlFile(dict);
    mode.loadDefaultOutputSizeTableFromXmlFile(dict);
    for (std::int32_t code = -2; code < 40; ++code) {
        (void)mode.getPaperSizeWH_Pixel96(code);
        (void)mode.getPaperSizePoint_Pixel96(code);
        (void)mode.getDefaultOutputSizeWH(code);
    }
    if (dict) (void)ZEZ1800_BaseScanMode::dictionaryToRect(dict);
    mode.createOutputSizeObjects();
    mode.addDefaultOutputSizeObjects(dict);
    mode.addSavedOutputSizeObjects(root->array());
    for (std::int32_t index : {0, 1, 101}) (void)mode.getOutputSizeObject(index);
    (void)mode.getOutputSizeObjectAtName(std::string("Postcard"), {0, 0, 10}, {0, 0, 15});
    return 0;
}
