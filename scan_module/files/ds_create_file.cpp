/*
 * Builds temporary file names from the folder, the local time and a running number.
 */
#include "scan_module/files/ds_create_file.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "scan_module/files/smif_files.h"

void DSCreateFile_KV582N_180100::SetTemporaryPath(std::string_view path) { TemporaryPath.assign(path); }

std::string DSCreateFile_KV582N_180100::GetTemporaryFileName() {
    // Held until the name is complete, so two threads cannot take the same number.
    const std::lock_guard<std::mutex> hold(TemporaryNumber_LOCK);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char time[24];
    const std::size_t n = std::strftime(time, sizeof time, "%H%M%S", &local);
    // The milliseconds go straight after the six time digits, zero-padded: 14:23:05 and 7 ms give
    // "142305007".
    std::snprintf(time + n, sizeof time - n, "%3.3d", static_cast<int>(millis));
    return FormatTemporaryFileName(TemporaryPath, time, TemporaryNumber++);
}
