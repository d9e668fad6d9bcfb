// libFuzzer over the book-shadow plug-in's readers of outside input: the container searches with
// the models' keys, the parameter block reader and writer, ipptool's dump, and the debug TIFF
// reader. The input is a container; the same bytes are also read as a TIFF file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filters/book_shadow/ruze_context.h"
#include "filters/book_shadow/ruze_tiff.h"
#include "filters/common/ipp_source.h"
#include "platform/cf/value.h"
#include "platform/testing/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    IPPBlockRef whole{bytes.data(), bytes.size()}, module, sub;
    for (std::uint32_t id : {ipp::kModuleBookShadow, ipp::kModuleMoire}) {
        if (SearchModuleBlock(&module, &whole, id) != 0) continue;
        for (std::int32_t i = 0; i < 4; ++i)
            if (const char* key = GetProductID(&module, i); key && std::strlen(key) > 16) __builtin_trap();
        for (const char* key : {"SIM-CCD2        ", "SIM-CIS         ", "SIM-CCD4        ", "ABC"}) {
            if (SearchProductSubBlock(&sub, &module, key, 0) != 0) continue;
            if (sub.pointer < bytes.data() || sub.pointer + sub.length > bytes.data() + bytes.size()) __builtin_trap();
            tagRUZE_PARAMETER p;
            if (RuZE_GetParameter(&p, &sub) == 0) {
                if (ruze::CheckParameterRanges(p) != 0) __builtin_trap();
                for (std::int32_t layout : {0, 1, 2}) RuZE_SetParameter(&p, &sub, layout);
            }
        }
    }
    static const std::vector<ipp::SubBlockCodec> codecs = {
        {ruze::kParameterTag, ruze::encodeParameterBlock, ruze::decodeParameterBlock}};
    std::string error;
    ipp::dumpContainer(data, size, codecs, error);

    std::uint32_t version = 0;
    RuZE_GetAPIVersion(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "SIM-CCD2        ", &version);

    const ql_testing::FuzzInputFile input(data, size, "debug.tif");
    TIFF t{};
    if (TiffOpenRead(input.path().c_str(), &t) == 0) TiffClose(&t);
    return 0;
}
