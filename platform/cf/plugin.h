// Plug-ins: the stand-in for CFPlugIn.
//
// A plug-in is a bundle whose Info.plist declares
//   CFPlugInFactories: factory UUID text -> name of the factory function in the executable
//   CFPlugInTypes:     type UUID text    -> array of the factory UUID texts that make that type
// The executable is loaded on the first createInstance and stays loaded while a handle on the
// plug-in lives or an instance registration (plugin_abi.h) remains. All of it is thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/plugin_abi.h"
#include "platform/cf/uuid.h"

namespace cf {

namespace plugin_runtime {
struct Library;
}

class PlugIn {
public:
    // Opens the bundle and reads its factories and types. Fails (nullptr and a reason) when the
    // bundle can't be opened, either key has the wrong shape or holds a malformed identifier, or a
    // factory identifier is already declared by another loaded bundle. A bundle without the keys is
    // a plug-in without factories.
    static std::shared_ptr<PlugIn> create(const std::string& bundlePath, std::string* error = nullptr);
    ~PlugIn();
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    const Bundle& bundle() const { return *bundle_; }

    // The factories that the Info.plist lists for `type`, in its order, declared ones only.
    std::vector<Uuid> findFactoriesForType(const Uuid& type) const;

    // Calls the factory function for `type` and answers its object (first word: its table), or
    // nullptr and a reason when the factory isn't declared for that type, the executable or the
    // function can't be loaded, or the function makes no object.
    void* createInstance(const Uuid& factory, const Uuid& type, std::string* error = nullptr);

    // Whether the executable is loaded now.
    bool isLoaded() const;
    static bool isLoaded(const std::string& bundlePath);
    // Instance registrations of a factory of any attached plug-in (0 when none is attached).
    static std::uint32_t instanceCount(const Uuid& factory);
    // Every live instance of every plug-in (0 once all are released).
    static std::uint64_t totalInstanceCount();
    // Unloads the executables whose last registration went after their last handle; answers how
    // many. The removal runs inside the plug-in's code, so the unloading waits for a call from
    // outside it: the main run loop's idle time, or a test.
    static std::size_t unloadScheduled();

    struct Private;
    PlugIn(const Private&, std::shared_ptr<Bundle> bundle, std::map<Uuid, std::string> factories,
           std::map<Uuid, std::vector<Uuid>> types, plugin_runtime::Library* library);

private:
    std::shared_ptr<Bundle> bundle_;
    std::map<Uuid, std::string> factories_;       // factory -> function name
    std::map<Uuid, std::vector<Uuid>> types_;     // type -> factories, Info.plist order
    plugin_runtime::Library* library_ = nullptr;  // one handle on the registry's record
};

}  // namespace cf
