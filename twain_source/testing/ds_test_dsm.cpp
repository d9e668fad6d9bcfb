// The source manager of the data source's transfer tests: it records each callback.
#include <mutex>
#include <vector>

#include "platform/twain/twain.h"
#include "twain_source/testing/ds_test_fixture.h"

namespace {
std::mutex gCallbackLock;
std::vector<TW_UINT16> gCallbacks;
}  // namespace

namespace ds_test {

std::vector<TW_UINT16> callbacks() {
    std::lock_guard<std::mutex> g(gCallbackLock);
    return gCallbacks;
}

void clearCallbacks() {
    std::lock_guard<std::mutex> g(gCallbackLock);
    gCallbacks.clear();
}

}  // namespace ds_test

// The source's messages arrive as DAT_NULL triplets with no data.
extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                               TW_MEMREF pData) {
    if (DG == DG_CONTROL && DAT == DAT_NULL && !pData) {
        std::lock_guard<std::mutex> g(gCallbackLock);
        gCallbacks.push_back(MSG);
    }
    return TWRC_SUCCESS;
}
