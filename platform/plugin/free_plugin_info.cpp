#include "platform/plugin/plugin_loader.h"
#include "platform/plugin/plugin_object.h"

void freePluginInfo(PlugInInfo** info) {
    if (!info || !*info) return;
    freePluginInfo(*info);
    *info = nullptr;
}
