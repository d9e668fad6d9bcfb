// Test access to the process-wide data-source object. Only in-tree tests include this; nothing of
// it is reachable through the bundle's exports.
#pragma once

#include <memory>

#include "twain_source/entry/ql_twain.h"

namespace ds::testing {

// Makes `object` the process-wide data-source object (nullptr: none), as if DS_Entry had made it.
void installDataSource(std::shared_ptr<QLTWAIN_KV582N_180100> object);
std::shared_ptr<QLTWAIN_KV582N_180100> currentDataSource();

}  // namespace ds::testing
