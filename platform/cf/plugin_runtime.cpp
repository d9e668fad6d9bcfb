/*
 * Keeps the process-wide registry of attached plug-ins: which bundle owns each factory, how many
 * handles and instance registrations hold it, and the dlopen handle of its executable. One mutex
 * guards all of it, and it is not recursive, so dlopen and dlclose run outside it because plug-in
 * code may call back in. A record begins with the first attach and ends once it has neither
 * handles nor registrations. That happens in detach, or in a later unloadScheduled when the last
 * registration outlived the last handle.
 */
#include "platform/cf/plugin_runtime.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/cf/plugin_abi.h"

namespace cf::plugin_runtime {

struct Library {
    std::string path;  // canonical bundle path
    // Null until symbol first loads the executable; attaching alone loads nothing.
    void* handle = nullptr;
    unsigned handles = 0;
    std::map<FactoryId, std::uint32_t> instances;  // every claimed factory, 0 included

    // Call it with the registry lock held. A record with no factories is unused as soon as its
    // last handle goes.
    bool unused() const {
        if (handles != 0) return false;
        for (const auto& [id, count] : instances)
            if (count != 0) return false;
        return true;
    }
};

namespace {

// The libraries map owns the records and owners only points into them, so a record's owner entries
// must go before the record does.
struct State {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<Library>> libraries;
    std::map<FactoryId, Library*> owners;
    // The transparent comparison lets a string_view be looked up without building a string.
    // Entries are not erased, so a registered bundle is kept alive for the rest of the process.
    std::map<std::string, std::shared_ptr<void>, std::less<>> bundles;
};

// Never destroyed: a plug-in may still release objects while the process exits.
State& state() {
    static State* const s = new State();
    return *s;
}

void fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Dashes go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits. A byte
// 0x3F is written as 3 and then F.
std::string text(const FactoryId& id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[id[i] >> 4];
        out += kHex[id[i] & 0xF];
    }
    return out;
}

std::string canonical(const std::string& path) {
    // An existing folder (every bundle that was opened): its real path in one call, without the
    // path object's splitting and the existence check before it.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string out(real);
        std::free(real);
        return out;
    }
    // A path that doesn't fully exist is resolved as far as it does; if even that fails, the text
    // is used as given. Records are keyed by this result, so different spellings of one folder
    // meet in one record.
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

FactoryId idOf(const CFUUIDBytes& b) {
    return {b.byte0, b.byte1, b.byte2,  b.byte3,  b.byte4,  b.byte5,  b.byte6,  b.byte7,
            b.byte8, b.byte9, b.byte10, b.byte11, b.byte12, b.byte13, b.byte14, b.byte15};
}

// Removes the record under the lock and answers the handle to close after it is released:
// dlclose runs the plug-in's destructors, which may call back into the registry.
void* forget(State& s, Library* library) {
    void* handle = library->handle;
    for (const auto& [id, count] : library->instances) {
        auto it = s.owners.find(id);
        if (it != s.owners.end() && it->second == library) s.owners.erase(it);
    }
    s.libraries.erase(library->path);
    return handle;
}

void close(void* handle) {
    if (handle) dlclose(handle);
}

}  // namespace

Library* attach(const std::string& bundlePath, const std::vector<FactoryId>& factories, std::string* error) {
    State& s = state();
    const std::string path = canonical(bundlePath);
    std::lock_guard guard(s.lock);
    // Every factory is checked before anything is changed, so a conflict leaves the registry as it
    // was. The same path may attach again and shares the record.
    for (const auto& id : factories) {
        auto it = s.owners.find(id);
        if (it != s.owners.end() && it->second->path != path) {
            fail(error, "factory " + text(id) + " of " + path + " is already declared by " + it->second->path);
            return nullptr;
        }
    }
    auto& slot = s.libraries[path];
    if (!slot) {
        slot = std::make_unique<Library>();
        slot->path = path;
    }
    Library* library = slot.get();
    for (const auto& id : factories) {
        s.owners[id] = library;
        // An existing count is kept: if two instances outlived an earlier handle, the new handle
        // still sees 2, not 0.
        library->instances.try_emplace(id, 0);
    }
    ++library->handles;
    return library;
}

void detach(Library* library) {
    if (!library) return;
    State& s = state();
    void* handle = nullptr;
    {
        std::lock_guard guard(s.lock);
        if (library->handles > 0) --library->handles;
        // With one registration left when handles reaches 0, the record and the code stay, and
        // unloadScheduled removes them after that registration goes.
        if (library->unused()) handle = forget(s, library);
    }
    close(handle);
}

// The caller's own handle keeps the record from being forgotten while the lock is released between
// these steps.
void* symbol(Library* library, const std::string& executablePath, const std::string& name, std::string* error) {
    State& s = state();
    void* handle = nullptr;
    {
        std::lock_guard guard(s.lock);
        handle = library->handle;
    }
    if (!handle) {
        // Opened outside the lock: the plug-in's constructors may register instances.
        void* opened = dlopen(executablePath.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!opened) {
            const char* why = dlerror();
            fail(error, "cannot load " + executablePath + ": " + (why ? why : "unknown reason"));
            return nullptr;
        }
        // Two threads may both get here with an opened executable. dlopen counts references, so
        // closing the loser's leaves the winner's handle valid.
        void* extra = nullptr;
        {
            std::lock_guard guard(s.lock);
            if (library->handle) {
                extra = opened;  // another thread was first; drop our reference
            } else {
                library->handle = opened;
            }
            handle = library->handle;
        }
        close(extra);
    }
    // Clears any older error, so that the text read after a failed dlsym belongs to this lookup.
    dlerror();
    void* address = dlsym(handle, name.c_str());
    if (!address) {
        const char* why = dlerror();
        fail(error, "no function " + name + " in " + executablePath + (why ? std::string(": ") + why : ""));
    }
    return address;
}

bool isLoaded(const Library* library) {
    if (!library) return false;
    State& s = state();
    std::lock_guard guard(s.lock);
    return library->handle != nullptr;
}

bool isLoaded(const std::string& bundlePath) {
    State& s = state();
    const std::string path = canonical(bundlePath);
    std::lock_guard guard(s.lock);
    auto it = s.libraries.find(path);
    return it != s.libraries.end() && it->second->handle != nullptr;
}

std::uint32_t instanceCount(const FactoryId& factory) {
    State& s = state();
    std::lock_guard guard(s.lock);
    auto it = s.owners.find(factory);
    // attach adds the owner and the count together, so the index finds an existing entry and
    // inserts nothing.
    return it == s.owners.end() ? 0 : it->second->instances[factory];
}

std::uint64_t totalInstanceCount() {
    State& s = state();
    std::lock_guard guard(s.lock);
    std::uint64_t n = 0;
    for (const auto& [path, library] : s.libraries)
        for (const auto& [factory, count] : library->instances) n += count;
    return n;
}

std::size_t unloadScheduled() {
    State& s = state();
    std::vector<void*> handles;
    {
        std::lock_guard guard(s.lock);
        // Collected first because forget erases from the map that this loop walks.
        std::vector<Library*> unused;
        for (const auto& [path, library] : s.libraries)
            if (library->unused()) unused.push_back(library.get());
        for (Library* library : unused) handles.push_back(forget(s, library));
    }
    for (void* handle : handles) close(handle);
    return handles.size();
}

bool registerBundle(const std::string& identifier, std::shared_ptr<void> bundle) {
    State& s = state();
    std::lock_guard guard(s.lock);
    // The first bundle keeps the identifier. Registering that same object again answers true, a
    // different one false.
    auto [it, inserted] = s.bundles.emplace(identifier, bundle);
    return inserted || it->second == bundle;
}

std::shared_ptr<void> bundleWithIdentifier(std::string_view identifier) {
    State& s = state();
    std::lock_guard guard(s.lock);
    auto it = s.bundles.find(identifier);
    return it == s.bundles.end() ? nullptr : it->second;
}

namespace {

// Refuses to wrap the count at either end: from 1, one removal gives 0 and S_OK, and the next
// answers CFPLUGIN_NOT_REGISTERED and leaves 0.
std::int32_t changeInstances(const CFUUIDBytes& factoryId, bool add) {
    State& s = state();
    const FactoryId id = idOf(factoryId);
    std::lock_guard guard(s.lock);
    auto it = s.owners.find(id);
    if (it == s.owners.end()) return CFPLUGIN_NOT_REGISTERED;
    std::uint32_t& count = it->second->instances[id];
    if (add) {
        if (count == UINT32_MAX) return CFPLUGIN_NOT_REGISTERED;
        ++count;
    } else {
        // The library stays loaded here even at zero: this runs inside the plug-in's own code.
        if (count == 0) return CFPLUGIN_NOT_REGISTERED;
        --count;
    }
    return S_OK;
}

}  // namespace

}  // namespace cf::plugin_runtime

// The caller is C ABI code, and an exception leaving a noexcept function would end the process, so
// failures such as a lock error become a result code.
extern "C" std::int32_t CFPlugInAddInstanceForFactory(CFUUIDBytes factoryId) noexcept {
    try {
        return cf::plugin_runtime::changeInstances(factoryId, true);
    } catch (...) {
        return CFPLUGIN_NOT_REGISTERED;
    }
}

extern "C" std::int32_t CFPlugInRemoveInstanceForFactory(CFUUIDBytes factoryId) noexcept {
    try {
        return cf::plugin_runtime::changeInstances(factoryId, false);
    } catch (...) {
        return CFPLUGIN_NOT_REGISTERED;
    }
}
