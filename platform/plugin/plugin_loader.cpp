#include "platform/plugin/plugin_loader.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"
#include "platform/cf/plugin_abi.h"
#include "platform/cf/uuid.h"

struct PlugInHandle {
    std::shared_ptr<cf::PlugIn> plugin;
};

namespace {

char* copyText(std::string_view text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

std::optional<cf::Uuid> uuidOf(const char* text) {
    if (!text) return std::nullopt;
    return cf::Uuid::parse(text);
}

void freeTexts(PlugInInfo* info) {
    for (char** text : {&info->Plugin, &info->Factory, &info->Interface, &info->Type, &info->Parameter}) {
        std::free(*text);
        *text = nullptr;
    }
}

// Copies one text of the entry; a present key whose copy fails is out of memory.
bool readText(const cf::Dictionary& entry, const char* key, char** out, std::string_view baseFolder) {
    const cf::Value v = entry.get(key);
    const std::string* s = v.string();
    if (!s) return true;  // missing or of another kind: left empty, the load refuses it
    *out = baseFolder.empty() ? getStringInfo(v) : copyText(ResolvePlugInPath(*s, baseFolder));
    return *out != nullptr;
}

}  // namespace

char* getStringInfo(const cf::Value& string) {
    const std::string* s = string.string();
    return s ? copyText(*s) : nullptr;
}

std::optional<cf::Value> LoadSMParam(const char* path) {
    if (!path || !*path) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    return cf::readPlistFile(path);
}

std::string ResolvePlugInPath(std::string_view path, std::string_view baseFolder) {
    if (path.empty() || baseFolder.empty()) return std::string(path);
    const std::filesystem::path p(path);
    if (p.is_absolute()) return std::string(path);
    return (std::filesystem::path(baseFolder) / p).lexically_normal().string();
}

std::int32_t getPluginInfo(const cf::Value& entry, PlugInInfo** info, std::string_view baseFolder,
                           PlugInEntryReader reader) {
    const bool forUI = reader == PlugInEntryReader::UserInterface;
    if (!info) return kPlugInLoadFailed;
    *info = nullptr;
    const cf::Dictionary d = entry.dictionary();
    if (!d) return forUI ? kPlugInLoadFailed : 0;

    auto* record = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    if (!record) return forUI ? kPlugInLoadFailed : kPlugInNoMemory;
    // Only the two paths resolve against the list's folder; the identifiers are copied as they are.
    if (!readText(d, kPlugInKeyPlugin, &record->Plugin, baseFolder) ||
        !readText(d, kPlugInKeyFactory, &record->Factory, {}) ||
        !readText(d, kPlugInKeyInterface, &record->Interface, {}) || !readText(d, kPlugInKeyType, &record->Type, {}) ||
        !readText(d, kPlugInKeyParameter, &record->Parameter, baseFolder)) {
        freePluginInfo(record);
        return forUI ? kPlugInLoadFailed : kPlugInNoMemory;
    }
    const std::int32_t result = load_plugin_2(record);
    if (result != 0 && !forUI) {
        freePluginInfo(record);
        return result;
    }
    *info = record;
    return result;
}

std::int32_t load_plugin_2(PlugInInfo* info) {
    if (!info) return kPlugInLoadFailed;
    if (info->plugin) unload_plugin_2(info);  // a reload must not leak the earlier handle
    const auto factory = uuidOf(info->Factory);
    const auto type = uuidOf(info->Type);
    const auto iid = uuidOf(info->Interface);
    if (!factory || !type || !iid || !info->Plugin || !*info->Plugin) return kPlugInLoadFailed;

    try {
        auto handle = std::make_unique<PlugInHandle>();
        handle->plugin = cf::PlugIn::create(info->Plugin);
        if (!handle->plugin) return kPlugInLoadFailed;
        void* instance = handle->plugin->createInstance(*factory, *type);
        if (!instance) return kPlugInLoadFailed;

        auto* base = *static_cast<PlugInFactoryTable**>(instance);
        void* object = nullptr;
        std::int32_t result = base->QueryInterface(instance, iid->cfBytes(), &object);
        base->Release(instance);
        // A success without an object would leave callers calling through a null table.
        if (result == 0 && !object) result = kPlugInLoadFailed;
        if (result != 0) return result;  // the handle goes with its unique_ptr
        info->interface = object;
        info->plugin = handle.release();
        return 0;
    } catch (...) {
        return kPlugInLoadFailed;
    }
}

void unload_plugin_2(PlugInInfo* info) {
    if (!info || !info->plugin) return;
    if (info->interface) {
        auto* table = *static_cast<PlugInInterfaceTable**>(info->interface);
        table->Release(&info->interface);
        info->interface = nullptr;
    }
    std::unique_ptr<PlugInHandle> handle(info->plugin);
    info->plugin = nullptr;
}

void freePluginInfo(PlugInInfo* info) {
    if (!info) return;
    unload_plugin_2(info);
    freeTexts(info);
    std::free(info);
}
