// The user interface's clients of three plug-ins: the system questions (scale factor, default
// paper and film sizes), hue and saturation (the colour-pattern samples) and line scaling (the
// colour-pattern base image). Plain C functions over a loaded PlugInInfo; the handles belong to
// the caller between the initialize and the terminate call.
#pragma once

#include <cstdint>

#include "filters/tone_colour/hsl/hsl_filter.h"
#include "platform/plugin/plugin_loader.h"

extern "C" {

// Hue and saturation: the plug-in's work pointer (its initialize writes it at the start), the
// parameter block handed to apply, and the interface.
struct UIM_HSLHandle {
    void* work;
    ColorBalanceSetting param;
    void* interface;
};

// Line scaling.
struct UIM_ResizeHandle {
    std::int32_t status;  // result of the last line sent
    void* work;
    std::int32_t ready;  // output lines ready, set by the plug-in
    std::int32_t bitsPerPixel;
    std::int32_t inWidth;
    std::int32_t outWidth;
    void* interface;
};

double UIM_pOs10x_GetUserSpaceScaleFactor(const PlugInInfo* plugin);
std::int32_t UIM_pOs10x_GetDefaultPaperSize(const PlugInInfo* plugin);
std::int32_t UIM_pOs10x_GetDefaultFilmSize(const PlugInInfo* plugin);

std::int32_t UIM_pHSL_Initialize(const PlugInInfo* plugin, UIM_HSLHandle** handle, std::int32_t width,
                                 std::int32_t height, std::int32_t cyanRed, std::int32_t magentaGreen,
                                 std::int32_t yellowBlue, std::int32_t saturation, std::int32_t type,
                                 std::int32_t bits);
std::uint8_t UIM_pHSL_Set_and_Get_line(UIM_HSLHandle* handle, void* data);
void UIM_pHSL_Terminate(UIM_HSLHandle** handle);

std::int32_t UIM_resize_Initialize(UIM_ResizeHandle** handle, const PlugInInfo* plugin, std::int32_t outWidth,
                                   std::int32_t outHeight, std::int32_t inWidth, std::int32_t inHeight,
                                   std::int32_t type, std::int32_t bits);
std::int32_t UIM_resize_Set_line(UIM_ResizeHandle* handle, const void* line);
bool UIM_resize_Get_line(UIM_ResizeHandle* handle, void* line);
void UIM_resize_Terminate(UIM_ResizeHandle** handle);

}  // extern "C"
