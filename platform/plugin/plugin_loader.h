// Plug-in loading by bundle path and identifiers, shared by the scan module, the user interface and
// the low-level driver.
//
// A PlugInInfo crosses the plug-in boundary (the middle-level driver reads the low-level driver's
// record), so it is a plain C record: its texts are malloc'd and it is freed with freePluginInfo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"

// Keys of a plug-in entry.
inline constexpr char kPlugInKeyPlugin[] = "Plugin";
inline constexpr char kPlugInKeyFactory[] = "Factory";
inline constexpr char kPlugInKeyType[] = "Type";
inline constexpr char kPlugInKeyInterface[] = "Interface";
inline constexpr char kPlugInKeyParameter[] = "Parameter";

// The loaded bundle behind a PlugInInfo (owns a cf::PlugIn handle).
struct PlugInHandle;

extern "C" {

struct PlugInInfo {
    char* Plugin;   // bundle path
    char* Factory;  // identifier texts, 8-4-4-4-12
    char* Interface;
    char* Type;
    char* Parameter;       // path of the plug-in's parameter file; start functions may put the loaded file here
    PlugInHandle* plugin;  // the loaded plug-in, null when not loaded
    void* interface;       // the queried interface object; its first word points at its table
};

}  // extern "C"

// Results of the loader.
inline constexpr std::int32_t kPlugInLoadFailed = -1;
inline constexpr std::int32_t kPlugInNoMemory = 0x10000;

// Who reads the entry: the user interface's reader answers -1 for a missing entry and hands the
// record back even when loading failed (the caller frees it).
enum class PlugInEntryReader { ScanModule, UserInterface };

// A new zero-terminated copy (malloc) of a string value's UTF-8 text; null for anything else.
char* getStringInfo(const cf::Value& string);

// The property list of an XML file (not a folder); nullopt when it cannot be read or parsed.
std::optional<cf::Value> LoadSMParam(const char* path);

// Reads a plug-in entry into a new record and loads it.
// 0 with *info set; 0 with *info null when there is no entry (or it is not a dictionary);
// 0x10000 when the record cannot be allocated; else load_plugin_2's result with *info null.
// A relative "Plugin" or "Parameter" path is taken relative to baseFolder when one is given.
std::int32_t getPluginInfo(const cf::Value& entry, PlugInInfo** info, std::string_view baseFolder = {},
                           PlugInEntryReader reader = PlugInEntryReader::ScanModule);

// 0 with the plug-in and interface set; -1 without a record, when a text, identifier or path is
// missing or malformed, the plug-in or its factory instance cannot be made, or the query answers
// success without an object; otherwise the query's non-zero result. On failure nothing stays loaded.
std::int32_t load_plugin_2(PlugInInfo* info);

// Releases the interface through its own release operation, then the plug-in; nothing when not
// loaded.
void unload_plugin_2(PlugInInfo* info);

// Unloads when loaded, frees the texts and the record. Null: nothing.
void freePluginInfo(PlugInInfo* info);

struct PlugInInfoDeleter {
    void operator()(PlugInInfo* info) const { freePluginInfo(info); }
};
using PlugInInfoPtr = std::unique_ptr<PlugInInfo, PlugInInfoDeleter>;

// `path` made absolute against `baseFolder` when it is relative and a folder is given.
std::string ResolvePlugInPath(std::string_view path, std::string_view baseFolder);
