// libFuzzer over the parameter list: the input as the text of an SMPARAM.plist, read as a session
// reads it and freed again.
#include <cstdint>

#include "platform/testing/fuzz_input_file.h"
#include "scan_module/session/sm_param.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ql_testing::FuzzInputFile file(data, size, "SMPARAM.plist");
    if (file.path().empty()) return 0;
    auto spam = GetSMParameters(file.path().c_str());
    freeSPAM(spam);
    return 0;
}
