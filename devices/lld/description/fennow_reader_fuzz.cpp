// libFuzzer over the driver's side of the device tables: the input is written as the table file of
// a fresh context, and openDeviceTables runs its whole open-time sequence on it, as the device
// opening does.
#include <cstdint>
#include <cstdio>

#include "devices/lld/description/fennow_reader.h"
#include "devices/lld/driver/lld_context.h"
#include "platform/testing/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ql_testing::FuzzInputFile table(data, size, "model.tbl");
    if (LLDContext* c = newLLDContext()) {
        if (allocMemoryLLDC(c)) {
            c->tablePath = table.path();
            std::snprintf(c->deviceName, sizeof c->deviceName, "%s", "SIM");
            openDeviceTables(c);
        }
        freeMemoryLLDC(c);
    }
    return 0;
}
