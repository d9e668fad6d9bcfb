// The process's one registry of plug-in executables and their instance registrations (behind
// cf::PlugIn and the C functions of plugin_abi.h) and of bundles by identifier (behind cf::Bundle).
//
// It is built as the shared library ql_cfplugin_rt, not into the static ql_cf: ql_cf is linked
// into several images of one process (host executables, frameworks, plug-ins that load plug-ins),
// each of which would otherwise keep registries of its own; a plug-in's registrations would land
// in a copy that never unloads it, and a bundle registered by one image would be unknown to the
// others. Hosts get the library through ql_cf; plug-ins link it for
// the registration functions. One copy per process is then guaranteed by the dynamic loader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cf::plugin_runtime {

using FactoryId = std::array<std::uint8_t, 16>;

// One bundle's executable and counts; owned by the registry.
struct Library;

// A new handle on the bundle at `bundlePath` (one per live cf::PlugIn), claiming its factory
// identifiers for instance registration. Fails when another bundle already claims one of them.
Library* attach(const std::string& bundlePath, const std::vector<FactoryId>& factories, std::string* error);
// The handle is gone. Unloads the executable at once when no instance registration remains.
void detach(Library* library);

// dlopens the executable on first use (RTLD_NOW | RTLD_LOCAL) and answers the address of `name`
// in it; nullptr and a reason when either fails.
void* symbol(Library* library, const std::string& executablePath, const std::string& name, std::string* error);

bool isLoaded(const Library* library);
bool isLoaded(const std::string& bundlePath);
std::uint32_t instanceCount(const FactoryId& factory);
// Every live instance registration of every bundle.
std::uint64_t totalInstanceCount();

// Unloads executables whose last registration went after their last handle. That happens in the
// plug-in's own code (its release calls the removal), so it can't unload there and then.
std::size_t unloadScheduled();

// cf::Bundle's registry, type-erased so that it needs no more of ql_cf. Registering answers false
// when another bundle holds the identifier.
bool registerBundle(const std::string& identifier, std::shared_ptr<void> bundle);
std::shared_ptr<void> bundleWithIdentifier(std::string_view identifier);

}  // namespace cf::plugin_runtime
