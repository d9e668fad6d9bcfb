// A profile file of any content as the profile lists meet it: opened by path, named and located,
// and handed over by the iteration of its search folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/testing/fuzz_input_file.h"
#include "ui/module/models/profile_cm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql_testing::FuzzInputFile file(data, size, "icc/input.icc");
    const std::string folder = file.path().substr(0, file.path().rfind('/'));
    setenv(colour::kProfileFoldersVariable, folder.c_str(), 1);
    ZEZ1800_PrefProfileManager m;
    for (bool input : {true, false}) {
        if (auto e = m.getProfileWithFilePath(file.path(), input)) {
            if (!e->getProfileName() || e->getProfileName()->empty() || e->getProfileName()->size() > 255) std::abort();
        }
    }
    for (const auto& e : m.getInputProfileList(std::nullopt))
        if (!e->getFilePath() || e->getFilePath()->empty()) std::abort();
    (void)m.getOutputProfileList();
    return 0;
}
