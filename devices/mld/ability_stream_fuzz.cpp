// libFuzzer over the ability stream as the middle-level driver reads it at open time: the stream
// rebuilt into the low-level record, that record turned into the driver's own, both freed. A
// record that was read is also written again and read back, the low-level driver's direction.
#include <cstdint>
#include <vector>

#include "devices/lld/description/ability_xp_handler.h"
#include "devices/mld/mld_work.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto rebuilt = AbilityXPHandler::TranslateToAbilityXp(data, size);
    if (!rebuilt) return 0;
    if (MLDAbilityXp* ability = TranslateTo_MLD_AbilityXp(*rebuilt)) free_abilityXp(ability);
    std::vector<std::uint8_t> again(AbilityXPHandler::CalcTotalBufferSize(*rebuilt));
    if (AbilityXPHandler::TranslateFromAbilitryXp(*rebuilt, again.data(), again.size())) {
        if (auto back = AbilityXPHandler::TranslateToAbilityXp(again.data(), again.size()))
            AbilityXPHandler::ReleaseAbilityXp(&*back);
    }
    AbilityXPHandler::ReleaseAbilityXp(&*rebuilt);
    return 0;
}
