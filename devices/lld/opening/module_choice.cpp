/*
 * Turns a parameter list into settings of a driver context. GetPropertyListInfoMain obtains the
 * list, resolves its paths and picks the plug-in entry by connection and host, with the built-in
 * table as fallback. Module records are built as heap copies by getPluginInfo2 and handed to the
 * system record through storeModule, which frees the one before. Relative paths depend on a
 * process-wide resource folder guarded by a mutex.
 */
#include "devices/lld/opening/module_choice.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/plist.h"

namespace {

// A local static is built on first use, so calls made during static initialisation work too.
std::mutex& settingsLock() {
    static std::mutex m;
    return m;
}
// Returns a reference to shared state, so the caller must hold settingsLock while using it.
std::string& resourcesSetting() {
    static std::string folder;
    return folder;
}

// <bundle>/Contents/Resources of the bundle whose executable holds this code; "" elsewhere.
std::string ownBundleResources() {
    Dl_info info{};
    // The address of this very function is enough for dladdr to name the shared object that
    // contains it.
    if (!::dladdr(reinterpret_cast<void*>(&ownBundleResources), &info) || !info.dli_fname) return {};
    const std::string so = info.dli_fname;
    // The last match counts, in case the path holds the text twice.
    // /opt/a.plugin/Contents/Linux/a.so gives /opt/a.plugin/Contents/Resources.
    const std::size_t at = so.rfind("/Contents/Linux/");
    if (at == std::string::npos) return {};
    return so.substr(0, at) + "/Contents/Resources";
}

// The copy comes from malloc and belongs to the caller. Null comes back both for a null text and
// for lack of memory, so a caller who cares must compare with the source.
char* copyText(const char* s) {
    if (!s) return nullptr;
    const std::size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, s, n);
    return p;
}

// A text of the list, a relative path made absolute against the driver's resources.
std::optional<std::string> pathOf(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    const std::string* s = v.string();
    // A missing key and a value that is no text both give nothing. An empty text, or any text when
    // no base folder is known, is passed on unchanged.
    if (!s) return std::nullopt;
    const std::string base = driverResourcesFolder();
    return s->empty() || base.empty() ? *s : ResolvePlugInPath(*s, base);
}

char* newPath(const cf::Dictionary& d, const char* key) {
    const auto p = pathOf(d, key);
    return p ? copyText(p->c_str()) : nullptr;
}

// A context without mode flags counts as USB.
bool networkConnection(const LLDContext* c) { return c->modeFlags && c->modeFlags->network.load() != 0; }

// Takes ownership of info and frees the record it replaces, so pointers to the old record end
// here.
std::int32_t storeModule(LLDContext* c, PlugInInfo* info) {
    freePluginInfo(c->systemRecord->ioModule);
    c->systemRecord->ioModule = info;
    return 0;
}

}  // namespace

std::string driverResourcesFolder() {
    {
        // The lock covers only the read of the setting; it is released before the bundle lookup,
        // which touches no shared state.
        std::lock_guard<std::mutex> hold(settingsLock());
        if (!resourcesSetting().empty()) return resourcesSetting();
    }
    return ownBundleResources();
}

void setDriverResourcesFolder(std::string folder) {
    std::lock_guard<std::mutex> hold(settingsLock());
    resourcesSetting() = std::move(folder);
}

std::string builtInModuleFolder() {
    const std::string resources = driverResourcesFolder();
    if (resources.empty()) return {};
    // Three levels up leads from /opt/ql/bundles/scanner_lld.plugin/Contents/Resources to
    // /opt/ql/bundles. Trailing slashes are then cut, except for a lone root.
    std::string folder = ResolvePlugInPath("../../..", resources);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::int32_t getPluginInfo2(const char* factory, const char* interfaceID, const char* type, const char* path,
                            PlugInInfo** info) {
    if (!info) return -1;
    *info = nullptr;
    // Zeroed memory lets freePluginInfo take a half-filled record and leaves the fields not set
    // here null.
    auto* record = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    if (!record) return kModuleNoMemory;
    record->Plugin = copyText(path);
    record->Factory = copyText(factory);
    record->Interface = copyText(interfaceID);
    record->Type = copyText(type);
    // A null source is allowed and stays null; only a text whose copy is missing means that memory
    // ran out.
    if ((path && !record->Plugin) || (factory && !record->Factory) || (interfaceID && !record->Interface) ||
        (type && !record->Type)) {
        freePluginInfo(record);
        return kModuleNoMemory;
    }
    *info = record;
    return 0;
}

std::int32_t getPluginInfo(const cf::Dictionary& d, PlugInInfo** info) {
    if (!info) return -1;
    *info = nullptr;
    if (!d) return -1;
    try {
        const auto plugin = pathOf(d, kPlugInKeyPlugin);
        // The values stay in locals because the pointers taken from them must live until
        // getPluginInfo2 has copied the texts.
        const cf::Value f = d.get(kPlugInKeyFactory), i = d.get(kPlugInKeyInterface), t = d.get(kPlugInKeyType);
        auto text = [](const cf::Value& v) { return v.string() ? v.string()->c_str() : nullptr; };
        return getPluginInfo2(text(f), text(i), text(t), plugin ? plugin->c_str() : nullptr, info);
    } catch (...) {
        return kModuleNoMemory;
    }
}

std::int32_t iom_load_lower_compatibility(LLDContext* c) {
    if (!c || !c->systemRecord) return -1;
    const bool network = networkConnection(c);
    const bool ica = c->systemRecord->imageCaptureFlag != 0;
    try {
        const std::string folder = builtInModuleFolder();
        // The four rows cover the four pairs of flags, one each. USB without image capture takes
        // qlusb_08_4.plugin, for example.
        for (const BuiltInModule& m : kBuiltInModules) {
            if (m.network != network || m.imageCapture != ica) continue;
            // With no known folder the bare bundle name is stored.
            const std::string path = folder.empty() ? std::string(m.bundle) : folder + "/" + m.bundle;
            PlugInInfo* info = nullptr;
            const std::int32_t r = getPluginInfo2(m.factory, m.interfaceID, m.type, path.c_str(), &info);
            if (r == 0) storeModule(c, info);
            return r;
        }
    } catch (...) {
        return kModuleNoMemory;
    }
    return -1;
}

// The record is stored as the last step, so a missing file or section leaves the module already in
// the context untouched.
std::int32_t getPluginInfo_FromScanInfo(LLDContext* c, std::int32_t kind) {
    if (!c || !c->systemRecord || (kind != 0 && kind != 1)) return -1;
    try {
        const std::string resources = driverResourcesFolder();
        if (resources.empty()) return -1;
        const auto list = cf::readPlistFile(resources + "/" + kScanInfoFile);
        const cf::Dictionary root = list ? list->dictionary() : cf::Dictionary::null();
        if (!root) return -1;
        PlugInInfo* info = nullptr;
        if (getPluginInfo(root.get(kind == 0 ? "USB" : "ZRNP").dictionary(), &info) != 0) return -1;
        return storeModule(c, info);
    } catch (...) {
        return -1;
    }
}

std::uint8_t GetPropertyListInfoMain(LLDContext* c, const LLDParameterObject* p) {
    if (!c || !c->systemRecord) return 0;
    _OS_Struct& os = *c->systemRecord;
    try {
        cf::Dictionary list = cf::Dictionary::null();
        // A dictionary wins over a path; the path is read only when no dictionary was given.
        if (p && p->dictionary) {
            list = *p->dictionary;
        } else if (p && p->path) {
            if (auto v = LoadSMParam(p->path)) list = v->dictionary();
        }
        if (!list) return setLastErrorDetail(c, kClassMissingFiles, 231);

        // Without this key the earlier table path stays, whereas the two device paths below become
        // null when their keys are missing.
        if (const auto fennow = pathOf(list, kParamFennowKey)) c->tablePath = *fennow;
        if (c->deviceInfo) {
            DeviceInfo_struct& d = *c->deviceInfo;
            Deallocate_Memory(d.colourConversionPath);
            Deallocate_Memory(d.linearityPath);
            d.colourConversionPath = newPath(list, kParamWledKey);
            d.linearityPath = newPath(list, kParamLnrKey);
        }

        const bool ica = os.imageCaptureFlag != 0;
        const char* key = networkConnection(c) ? (ica ? kParamNetworkICAKey : kParamNetworkTwainKey)
                                               : (ica ? kParamUSBICAKey : kParamUSBTwainKey);
        const cf::Dictionary entry = list.get(key).dictionary();
        std::int32_t result;
        // An empty dictionary still counts as an entry and gives a record with null texts. Only a
        // missing entry falls back to the built-in table; one that fails to convert does not.
        if (entry) {
            PlugInInfo* info = nullptr;
            result = getPluginInfo(entry, &info);
            if (result == 0) storeModule(c, info);
        } else {
            result = iom_load_lower_compatibility(c);
        }

        const cf::Value selector = list.get(kParamSelectorTypeKey);
        // Taken over even when the module choice failed. A missing or non-numeric value keeps the
        // earlier generation.
        if (selector.isNumber()) os.selectorGeneration = static_cast<std::uint8_t>(selector.intValue());

        if (result != 0) return setLastErrorDetail(c, kClassArgument, c->statusDetail.load());
        return 1;
    } catch (...) {
        return setLastErrorDetail(c, kClassMemory, 0);
    }
}
