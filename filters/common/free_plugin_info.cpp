/*
 * Frees a PlugInInfo and nulls the caller's pointer, making a repeated call harmless.
 */
#include "filters/common/plugin_object.h"
#include "scan_module/session/plugin_loader.h"

void freePluginInfo(PlugInInfo** info) {
    if (!info || !*info) return;
    freePluginInfo(*info);
    *info = nullptr;
}
