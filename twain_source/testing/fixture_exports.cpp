/*
 * Exposes the bundle's UI doubles and its current data source under unmangled C names. Both calls
 * return raw pointers that the caller must not delete.
 */
#include "twain_source/testing/fixture_exports.h"

#include <mutex>

#include "twain_source/testing/ds_entry_testing.h"

extern "C" __attribute__((visibility("default"))) ui_doubles::Doubles* ds_testing_ui_doubles() {
    static std::shared_ptr<ui_doubles::Doubles> doubles = ui_doubles::install();
    return doubles.get();
}

extern "C" __attribute__((visibility("default"))) QLTWAIN_KV582N_180100* ds_testing_data_source() {
    return ds::testing::currentDataSource().get();
}
