// DSCreateFile_KV582N_180100: the data source's variant of the scan module's file helpers, for its
// page files and file transfers.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class DSCreateFile_KV582N_180100 {
public:
    DSCreateFile_KV582N_180100() = default;
    DSCreateFile_KV582N_180100(const DSCreateFile_KV582N_180100&) = delete;
    DSCreateFile_KV582N_180100& operator=(const DSCreateFile_KV582N_180100&) = delete;

    void SetTemporaryPath(std::string_view path);
    // TemporaryPath + "TMP_HHMMSSmmm_nnnn": the time part carries milliseconds (nine digits).
    std::string GetTemporaryFileName();

    std::string PreferencePath;
    std::string TemporaryPath;
    std::uint32_t TemporaryNumber = 0;
    std::mutex TemporaryNumber_LOCK;
    std::int32_t order = 0;
};
