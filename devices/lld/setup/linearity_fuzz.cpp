// libFuzzer over the linearity files as the driver loads them at open time (ReadLinerityTbl) and
// applies them to the channel tables of a scan (lnrAdjust48). The first byte chooses the request's
// source and film type (low bits) and whether the file is padded with zeros to two tables' length
// (bit 7): a real file holds 128 KiB per table, far more than a seed may, so the tables that the
// entries name can lie in the padding. The rest is the file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "devices/lld/description/scanner_description.h"
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/setup/linearity.h"
#include "platform/testing/fuzz_input_file.h"

namespace {

struct ContextFree {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t chooser = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    if ((chooser & 0x80) && file.size() < 2 * kLinearityTableBytes) file.resize(2 * kLinearityTableBytes);
    const ql_testing::FuzzInputFile input(file.data(), file.size(), "linearity.lnr");

    void* image = nullptr;
    if (!ReadLinerityTbl(&image, input.path().c_str())) return 0;
    std::unique_ptr<LLDContext, ContextFree> c(newLLDContext());
    if (c && allocMemoryLLDC(c.get())) {
        for (auto& table : c->channelTables) {
            table = std::make_unique<std::uint16_t[]>(kChannelTableEntries);
            for (std::size_t i = 0; i < kChannelTableEntries; ++i) table[i] = static_cast<std::uint16_t>(i);
        }
        SCANPARAMETER request{};
        request.source = chooser & 7;
        request.filmType = chooser >> 3 & 7;
        lnrAdjust48(c.get(), image, &request);
    }
    std::free(image);
    return 0;
}
