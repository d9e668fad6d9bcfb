// Operations whose part is not in the driver yet: the push-button reads answer as they do without
// an open device.
#include "devices/mld/mld_operations.h"

namespace mld {

std::int32_t get_ButtonStatus(MLDWork*, std::int32_t* state) noexcept {
    if (state) *state = 0;
    return -1;
}

char* MLD_GetRMPSInfo(MLDWork*) noexcept { return nullptr; }

}  // namespace mld
