// libFuzzer over the push-scan hand-over files as the device opening takes them: the input is a
// hand-over file of a few seconds ago in a folder of its own, and the driver looks for its
// scanner's file there. The first byte chooses a USB or a network connection; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/opening/push_scan_files.h"
#include "devices/lld/transport/os_depend.h"
#include "platform/testing/fuzz_input_file.h"

namespace {

// A fixed clock, so that the file's name is always within the minute that the reader takes.
constexpr std::time_t kNow = 1797500000;

struct ContextFree {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};

std::string handOverName() {
    const std::time_t written = kNow - 5;
    std::tm local{};
    char name[64] = {};
    if (!localtime_r(&written, &local) || std::strftime(name, sizeof name, kRMPSNameFormat, &local) == 0) std::abort();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string name = handOverName();
    const ql_testing::FuzzInputFile file(data + 1, size - 1, name);
    static const bool set = [] {
        setRMPSFolder(ql_testing::FuzzInputFile::folder());
        setRMPSClock([] { return kNow; });
        return true;
    }();
    (void)set;

    std::unique_ptr<LLDContext, ContextFree> c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get())) return 0;
    std::snprintf(c->abilities->name, sizeof c->abilities->name, "%s", "SIM-CCD2");
    c->modeFlags->network = data[0] & 1;
    LLDContext* handle = c.get();
    std::uint32_t port = 0;
    char mac[16] = {};
    GetPushScanInfoFromRMPS(&handle, &port, mac);
    return 0;
}
