// Test access to the process-wide data-source object. Only in-tree tests include this; nothing of
// it is reachable through the bundle's exports.
#pragma once

#include <memory>

#include "twain_source/entry/ds_entry.h"
#include "twain_source/entry/ql_twain.h"

namespace ds::testing {

// Makes `object` the process-wide data-source object (nullptr: none), as if DS_Entry had made it.
inline void installDataSource(std::shared_ptr<QLTWAIN_KV582N_180100> object) {
    std::lock_guard<std::mutex> lock(gDataSource.lock);
    gDataSource.object.swap(object);
    // The previous object, if any, goes when `object` leaves, after the lock.
}

inline std::shared_ptr<QLTWAIN_KV582N_180100> currentDataSource() {
    std::lock_guard<std::mutex> lock(gDataSource.lock);
    return gDataSource.object;
}

}  // namespace ds::testing
