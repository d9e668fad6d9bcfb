// The plug-in clients: each call goes through the slot of the interface table that the plug-in's
// header names; no exception leaves these functions.
#include "ui/module/models/plugin_clients.h"

#include <cstdlib>
#include <cstring>

#include "filters/crop_geometry/osver105/osver105.h"
#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "platform/sys/sys.h"

namespace {

template <class Table>
const Table* tableOf(const void* interface) {
    return interface ? *static_cast<Table* const*>(interface) : nullptr;
}

// The locale's own answer when the plug-in cannot give one: North American paper unless metric.
std::int32_t paperFallback() { return IsMetric() ? 0 : 1; }

bool isVersion2(const PlugInInfo* plugin) {
    return plugin->Interface && std::strcmp(plugin->Interface, kOsverInterfaceIDVersion2.data()) == 0;
}

}  // namespace

extern "C" {

double UIM_pOs10x_GetUserSpaceScaleFactor(const PlugInInfo* plugin) {
    if (!plugin || !plugin->interface) return 1.0;
    return tableOf<OsverFunctionTableVersion1>(plugin->interface)->GetUserSpaceScaleFactor();
}

std::int32_t UIM_pOs10x_GetDefaultPaperSize(const PlugInInfo* plugin) {
    if (!plugin || !plugin->interface) return paperFallback();
    const std::int32_t answer = tableOf<OsverFunctionTableVersion1>(plugin->interface)->GetDefaultPaperSize();
    return answer == -1 ? paperFallback() : answer;
}

std::int32_t UIM_pOs10x_GetDefaultFilmSize(const PlugInInfo* plugin) {
    // A version-1 table has no third operation.
    if (!plugin || !plugin->interface || !isVersion2(plugin)) return paperFallback();
    const std::int32_t answer = tableOf<OsverFunctionTable>(plugin->interface)->GetDefaultFilmSize();
    return answer == -1 ? paperFallback() : answer;
}

std::int32_t UIM_pHSL_Initialize(const PlugInInfo* plugin, UIM_HSLHandle** handle, std::int32_t width,
                                 std::int32_t height, std::int32_t cyanRed, std::int32_t magentaGreen,
                                 std::int32_t yellowBlue, std::int32_t saturation, std::int32_t type,
                                 std::int32_t bits) {
    if (!handle) return -1;
    *handle = nullptr;
    if (cyanRed == 0 && magentaGreen == 0 && yellowBlue == 0 && saturation == 0) return 0;
    if (!plugin || !plugin->interface) return -1;
    auto* h = static_cast<UIM_HSLHandle*>(std::calloc(1, sizeof(UIM_HSLHandle)));
    if (!h) return -1;
    h->interface = plugin->interface;
    if (tableOf<HSLFunctionTable>(h->interface)->InitializeColorBalance(&h->work) != 0) {
        std::free(h);
        return -1;
    }
    std::int32_t format = 0;
    if (bits == 8) format = type == 1 ? 1 : type == 3 ? 3 : 0;
    if (bits == 16) format = type == 1 ? 2 : type == 3 ? 4 : 0;
    h->param = {cyanRed,
                magentaGreen,
                yellowBlue,
                saturation,
                width,
                height,
                static_cast<std::int32_t>(static_cast<std::int64_t>(width) * 3),
                format};
    *handle = h;
    return 0;
}

std::uint8_t UIM_pHSL_Set_and_Get_line(UIM_HSLHandle* handle, void* data) {
    if (!handle) return kHSLResultArgument;
    return tableOf<HSLFunctionTable>(handle->interface)->ApplyColorBalance(handle->work, &handle->param, data);
}

void UIM_pHSL_Terminate(UIM_HSLHandle** handle) {
    if (!handle || !*handle) return;
    tableOf<HSLFunctionTable>((*handle)->interface)->TerminateColorBalance((*handle)->work);
    std::free(*handle);
    *handle = nullptr;
}

std::int32_t UIM_resize_Initialize(UIM_ResizeHandle** handle, const PlugInInfo* plugin, std::int32_t outWidth,
                                   std::int32_t outHeight, std::int32_t inWidth, std::int32_t inHeight,
                                   std::int32_t type, std::int32_t bits) {
    if (!handle) return -1;
    *handle = nullptr;
    const std::int32_t bpp = type == 3 ? (bits == 8 ? 24 : 48) : (bits == 8 ? 8 : 16);
    if (!plugin || !plugin->interface) return -1;
    auto* h = static_cast<UIM_ResizeHandle*>(std::calloc(1, sizeof(UIM_ResizeHandle)));
    if (!h) return -1;
    h->interface = plugin->interface;
    h->bitsPerPixel = bpp;
    h->inWidth = inWidth;
    h->outWidth = outWidth;
    if (tableOf<ZoomFunctionTable>(h->interface)
            ->kImg_ZoomOpen(&h->work, outWidth, outHeight, inWidth, inHeight, bpp) != 0) {
        std::free(h);
        return -1;
    }
    *handle = h;
    return 0;
}

std::int32_t UIM_resize_Set_line(UIM_ResizeHandle* handle, const void* line) {
    if (!handle) return -1;
    handle->status = tableOf<ZoomFunctionTable>(handle->interface)->kImg_ZoomSend(handle->work, line, &handle->ready);
    return handle->status;
}

bool UIM_resize_Get_line(UIM_ResizeHandle* handle, void* line) {
    if (!handle || handle->status != 0 || handle->ready < 1) return false;
    return tableOf<ZoomFunctionTable>(handle->interface)->kImg_ZoomRead(handle->work, line, &handle->ready) == 0;
}

void UIM_resize_Terminate(UIM_ResizeHandle** handle) {
    if (!handle || !*handle) return;
    tableOf<ZoomFunctionTable>((*handle)->interface)->kImg_ZoomClose(&(*handle)->work);
    std::free(*handle);
    *handle = nullptr;
}

}  // extern "C"
