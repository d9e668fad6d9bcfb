// libFuzzer over the selection files as the device opening reads them from the home folder. The
// first byte chooses the file and its reader: "ScanSelect.plist" for the older network address,
// "ScanSelect2.plist" or "PCVSelector.plist" for the pull form, or "ScanSelect2.plist" for the
// check whether the older selector lists the scanner. The rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/opening/selection_files.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/value.h"
#include "platform/testing/fuzz_input_file.h"

namespace {

struct ContextFree {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned choice = data[0] % 4;
    const char* file = choice == 0 ? kScanSelectFile : choice == 2 ? kPCVSelectorFile : kScanSelect2File;
    const ql_testing::FuzzInputFile selection(data + 1, size - 1, std::string(kSelectionFolder) + "/" + file);
    // Set once: every change of the environment keeps its old text, which libFuzzer takes for a leak.
    static const bool homeSet = setenv("HOME", ql_testing::FuzzInputFile::folder().c_str(), 1) == 0;
    if (!homeSet) std::abort();

    std::unique_ptr<LLDContext, ContextFree> c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get())) return 0;
    std::snprintf(c->abilities->name, sizeof c->abilities->name, "%s", "SIM-CCD2");
    c->systemRecord->selectorGeneration = choice == 2 ? 1 : 0;
    cf::Bytes address;
    char bonjourName[256] = {};
    switch (choice) {
    case 0: CreateScannerAddress_Network(c.get(), &address, "Pelva", "SIM-CCD2", "net", nullptr); break;
    case 3: confirmPreviousSelect(c.get()); break;
    default:
        CreateScannerAddress_Network_Pull(c.get(), &address, "Pelva", "SIM-CCD2", "net", nullptr, bonjourName);
        break;
    }
    return 0;
}
