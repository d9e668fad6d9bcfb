#pragma once
// A system library opened on its first use, and its calls found by name into a table: so that a
// process that never needs the library does not map it at start.

#include <dlfcn.h>

namespace sys {

// take() fills one slot of the table with the library's call of that name; complete() says
// whether every call asked for was there. The library stays loaded for the process.
class LibraryCalls {
public:
    explicit LibraryCalls(const char* soname) : library_(dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {}
    bool opened() const { return library_ != nullptr; }
    template <typename Slot>
    void take(Slot& slot, const char* name) {
        slot = reinterpret_cast<Slot>(dlsym(library_, name));
        complete_ = complete_ && slot;
    }
    bool complete() const { return complete_; }

private:
    void* library_;
    bool complete_ = true;
};

}  // namespace sys
