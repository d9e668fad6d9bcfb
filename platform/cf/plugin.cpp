/*
 * Turns a bundle's property list into a checked table of factories and types, then uses that table
 * to make objects through the bundle's C factory functions. Creation parses both keys before it
 * attaches to the runtime registry, so a malformed list never leaves a handle behind. The two maps
 * are not changed after construction; load state and instance counts live in the registry and are
 * asked for there. Making an object passes the declaration checks first, and only then resolves
 * the function, which loads the executable if needed.
 */
#include "platform/cf/plugin.h"

#include <algorithm>

#include "platform/cf/plugin_runtime.h"

namespace cf {

namespace {

constexpr std::string_view kFactoriesKey = "CFPlugInFactories";
constexpr std::string_view kTypesKey = "CFPlugInTypes";

// A caller that passes no error pointer just loses the text; the failure still shows in the return
// value.
void fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// An absent key counts as success and leaves the map empty, while a key of another kind is an
// error. On failure the map may hold the entries read so far, so the caller must discard it.
bool readFactories(const Dictionary& info, std::map<Uuid, std::string>& out, std::string* error) {
    const Value v = info.get(kFactoriesKey);
    if (v.isNull()) return true;
    const Dictionary d = v.dictionary();
    if (!d) {
        fail(error, std::string(kFactoriesKey) + " is a " + kindName(v.kind()) + ", not a dictionary");
        return false;
    }
    for (const auto& [key, name] : d) {
        const auto id = Uuid::parse(key);
        if (!id) {
            fail(error, std::string(kFactoriesKey) + ": \"" + key + "\" is not a UUID");
            return false;
        }
        const std::string* function = name.string();
        if (!function || function->empty()) {
            fail(error, std::string(kFactoriesKey) + ": factory " + key + " names no function");
            return false;
        }
        // Keys that parse to the same identifier keep the first function name, because emplace
        // does not overwrite.
        out.emplace(*id, *function);
    }
    return true;
}

bool readTypes(const Dictionary& info, std::map<Uuid, std::vector<Uuid>>& out, std::string* error) {
    const Value v = info.get(kTypesKey);
    if (v.isNull()) return true;
    const Dictionary d = v.dictionary();
    if (!d) {
        fail(error, std::string(kTypesKey) + " is a " + kindName(v.kind()) + ", not a dictionary");
        return false;
    }
    for (const auto& [key, list] : d) {
        const auto type = Uuid::parse(key);
        const Array factories = list.array();
        if (!type || !factories) {
            fail(error, std::string(kTypesKey) + ": \"" + key + "\" is not a UUID with an array of factories");
            return false;
        }
        // The entry is made even for an empty array. Keys that parse to the same type add to one
        // list, and repeated or undeclared factories stay in it until findFactoriesForType filters
        // them.
        auto& entry = out[*type];
        for (const Value& f : factories) {
            const auto id = f.string() ? Uuid::parse(*f.string()) : std::nullopt;
            if (!id) {
                fail(error, std::string(kTypesKey) + ": type " + key + " lists a factory that is not a UUID");
                return false;
            }
            entry.push_back(*id);
        }
    }
    return true;
}

}  // namespace

// The constructor has to be public for make_shared, but this type is complete only here, so other
// code can't build the argument and must go through create.
struct PlugIn::Private {};

PlugIn::PlugIn(const Private&, std::shared_ptr<Bundle> bundle, std::map<Uuid, std::string> factories,
               std::map<Uuid, std::vector<Uuid>> types, plugin_runtime::Library* library)
    : bundle_(std::move(bundle)), factories_(std::move(factories)), types_(std::move(types)), library_(library) {}

// Gives back the one handle taken in create. The executable stays loaded if another handle or a
// registration still holds it.
PlugIn::~PlugIn() { plugin_runtime::detach(library_); }

std::shared_ptr<PlugIn> PlugIn::create(const std::string& bundlePath, std::string* error) {
    auto bundle = Bundle::open(bundlePath, error);
    if (!bundle) return nullptr;
    std::map<Uuid, std::string> factories;
    std::map<Uuid, std::vector<Uuid>> types;
    std::string reason;
    // The second read is skipped when the first fails, so the reason always belongs to the first
    // problem found.
    if (!readFactories(bundle->infoDictionary(), factories, &reason) ||
        !readTypes(bundle->infoDictionary(), types, &reason)) {
        fail(error, "plug-in " + bundlePath + ": " + reason);
        return nullptr;
    }
    std::vector<plugin_runtime::FactoryId> ids;
    for (const auto& [id, name] : factories) ids.push_back(id.bytes());
    plugin_runtime::Library* library = plugin_runtime::attach(bundle->path(), ids, error);
    if (!library) return nullptr;
    // No destructor runs when make_shared throws: hand the registry's handle back.
    try {
        return std::make_shared<PlugIn>(Private{}, std::move(bundle), std::move(factories), std::move(types), library);
    } catch (...) {
        plugin_runtime::detach(library);
        throw;
    }
}

std::vector<Uuid> PlugIn::findFactoriesForType(const Uuid& type) const {
    std::vector<Uuid> out;
    auto it = types_.find(type);
    if (it == types_.end()) return out;
    // Keeps the first place of each factory. With A and B declared, a list of B, A, B, C gives B,
    // A.
    for (const Uuid& f : it->second)
        if (factories_.count(f) && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

void* PlugIn::createInstance(const Uuid& factory, const Uuid& type, std::string* error) {
    auto f = factories_.find(factory);
    if (f == factories_.end()) {
        fail(error, "factory " + factory.toString() + " is not declared by " + bundle_->path());
        return nullptr;
    }
    const auto makers = findFactoriesForType(type);
    // Being declared is not enough: the factory must also be listed under this type. Both checks
    // run before the executable is touched, so a wrong request loads no code.
    if (std::find(makers.begin(), makers.end(), factory) == makers.end()) {
        fail(error,
             "factory " + factory.toString() + " of " + bundle_->path() + " does not make type " + type.toString());
        return nullptr;
    }
    const auto executable = bundle_->executablePath();
    if (!executable) {
        fail(error, "bundle " + bundle_->path() + " has no executable");
        return nullptr;
    }
    void* address = plugin_runtime::symbol(library_, *executable, f->second, error);
    if (!address) return nullptr;
    const auto function = reinterpret_cast<CFPlugInFactoryFunction>(address);
    // The identifier is passed by address from this frame, so the pointer is good only during the
    // call.
    const CFUUIDBytes typeId = type.cfBytes();
    void* object = function(nullptr, &typeId);
    if (!object) fail(error, "factory function " + f->second + " made no object for type " + type.toString());
    return object;
}

bool PlugIn::isLoaded() const { return plugin_runtime::isLoaded(library_); }

bool PlugIn::isLoaded(const std::string& bundlePath) { return plugin_runtime::isLoaded(bundlePath); }

std::uint32_t PlugIn::instanceCount(const Uuid& factory) { return plugin_runtime::instanceCount(factory.bytes()); }

std::uint64_t PlugIn::totalInstanceCount() { return plugin_runtime::totalInstanceCount(); }

std::size_t PlugIn::unloadScheduled() { return plugin_runtime::unloadScheduled(); }

}  // namespace cf
