// The process-wide reference that holds the one data-source object behind DS_Entry: the entry
// makes the object when a triplet needs it and empties the reference when the object asks to be
// released. Whoever reads or swaps the reference holds its lock.
#pragma once

#include <memory>
#include <mutex>

class QLTWAIN_KV582N_180100;

namespace ds {

struct DataSourceReference {
    std::mutex lock;
    std::shared_ptr<QLTWAIN_KV582N_180100> object;
};

extern DataSourceReference gDataSource;

}  // namespace ds
