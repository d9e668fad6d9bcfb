// Test fixture: a bundle of the build loaded through the scan module's loader (load_plugin_2) by
// its path and identifier texts, and unloaded (unload_plugin_2) when the fixture goes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/plugin/plugin_loader.h"

class LoadedPlugIn {
public:
    LoadedPlugIn(const std::string& bundlePath, const std::string& factory, const std::string& type,
                 const std::string& interfaceID)
        : info_(static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)))) {
        info_->Plugin = getStringInfo(bundlePath);
        info_->Factory = getStringInfo(factory);
        info_->Type = getStringInfo(type);
        info_->Interface = getStringInfo(interfaceID);
        result_ = load_plugin_2(info_.get());
    }
    ~LoadedPlugIn() { unload(); }
    LoadedPlugIn(const LoadedPlugIn&) = delete;
    LoadedPlugIn& operator=(const LoadedPlugIn&) = delete;

    std::int32_t result() const { return result_; }
    bool loaded() const { return info_->plugin != nullptr; }
    void* interface() const { return info_->interface; }
    void unload() { unload_plugin_2(info_.get()); }

private:
    PlugInInfoPtr info_;
    std::int32_t result_ = -1;
};
