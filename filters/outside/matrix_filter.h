// The matrix filter plug-in (FILTER entry). No such plug-in is part of the system: this is the
// contract the scan module offers one, what its adapter passes and in which order.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// 3: handle area, line buffer size, width, height, bytes per pixel, kernel (CountX, CountY, 7 x 7).
typedef std::int32_t (*FilterInitializeFn)(void* handle, std::int32_t lineBufferSize, std::int32_t width,
                                           std::int32_t height, std::int32_t bytesPerPixel, const std::uint8_t* kernel);
typedef std::int32_t (*FilterTerminateFn)(void* handle);
// 5 and 6: the handle area, a line, *ready receives the lines ready.
typedef std::int32_t (*FilterLineFn)(void* handle, std::uint8_t* line, std::int32_t* ready);

}  // extern "C"

inline constexpr std::size_t kFilterHandleBytes = 232;
inline constexpr std::size_t kFilterKernelBytes = 51;  // CountX, CountY and 7 x 7
inline constexpr int kFilterOpInitialize = 3;
inline constexpr int kFilterOpTerminate = 4;
inline constexpr int kFilterOpSetLine = 5;
inline constexpr int kFilterOpGetLine = 6;
