#include "platform/plugin/plugin_object.h"
#include "platform/plugin/plugin_loader.h"

void freePluginInfo(PlugInInfo** info) {
    if (!info || !*info) return;
    freePluginInfo(*info);
    *info = nullptr;
}
