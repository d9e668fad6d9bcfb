/*
 * Builds names in two folders and moves bitmaps and tone tables between memory and files there.
 * The preference methods turn a short name into a path, then load, save or, given null data,
 * remove the file. Temporary names join a folder, the local time and a counter, and one mutex
 * covers folder and counter so that a name is settled in a single step. PreferencePath is outside
 * that mutex, so set it before other threads use the object.
 */
#include "scan_module/files/smif_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "scan_module/files/file_io.h"
#include "scan_module/files/temporary_folder.h"
#include "scan_module/files/tiff.h"

// The precision in %4.4u pads but never cuts: 7 gives 0007 and 12345 stays 12345. A 32-bit counter
// has at most ten digits, so it fits the buffer.
std::string FormatTemporaryFileName(std::string_view folder, std::string_view time, std::uint32_t counter) {
    char number[16];
    std::snprintf(number, sizeof number, "%4.4u", counter);
    std::string name;
    name.reserve(folder.size() + time.size() + 20);
    name.append(folder).append("TMP_").append(time).append("_").append(number);
    return name;
}

void smif_files_5::SetPreferencePath(std::string_view path) {
    PreferencePath.assign(path);
    // The empty test must come first, as back() on an empty string is undefined.
    if (!PreferencePath.empty() && PreferencePath.back() != '/') PreferencePath.push_back('/');
}

void smif_files_5::SetTemporaryPath(std::string_view path) {
    const std::lock_guard<std::mutex> hold(TemporaryNumber_LOCK);
    TemporaryPath.assign(path);
    // Cancels a pending default folder, which would otherwise overwrite this path at the next
    // name.
    TemporaryPathPending = false;
}

void smif_files_5::UseDefaultTemporaryFolder() {
    const std::lock_guard<std::mutex> hold(TemporaryNumber_LOCK);
    TemporaryPath.clear();
    TemporaryPathPending = true;
}

std::optional<std::string> smif_files_5::CopyPrefernceFileName(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    return PreferencePath + std::string(name);
}

std::string smif_files_5::GetTemporaryFileName() {
    const std::lock_guard<std::mutex> hold(TemporaryNumber_LOCK);
    if (TemporaryPathPending) {
        // On failure the pending flag stays set and the counter does not move, so the next call
        // tries again.
        TemporaryPath = DefaultTemporaryFolder();
        // Never a bare name in the working folder: without the folder there is no name.
        if (TemporaryPath.empty()) return {};
        TemporaryPathPending = false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char time[16];
    std::strftime(time, sizeof time, "%H%M%S", &local);
    return FormatTemporaryFileName(TemporaryPath, time, TemporaryNumber++);
}

std::int32_t smif_files_5::LoadBitmapPreferences(std::unique_ptr<smBITMAP_5>& bitmap, std::string_view name) const {
    bitmap.reset();
    const std::optional<std::string> path = CopyPrefernceFileName(name);
    if (!path) return -1;
    return LoadTiff(*path, bitmap, {}) == 0 ? 0 : -1;
}

std::int32_t smif_files_5::SaveBitmapPreferences(smBITMAP_5* bitmap, std::string_view name) const {
    const std::optional<std::string> path = CopyPrefernceFileName(name);
    if (!path) return -1;
    if (bitmap == nullptr) {
        ::unlink(path->c_str());
        return 0;
    }
    return SaveTiff(*path, *bitmap, order, 0);
}

std::optional<std::string> smif_files_5::SaveBitmapTemporary(smBITMAP_5* bitmap) {
    if (bitmap == nullptr) return std::nullopt;
    std::string name = GetTemporaryFileName();
    if (SaveTiffToNewFile(name, *bitmap, order, 0) != 0) {
        // A caller given the name would read a broken page.
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return name;
}

std::string StadTableFileName(std::int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "stad%2.2d.sm", static_cast<int>(number));
    return name;
}

std::string smif_files_5::stadFileName(std::int32_t number) const { return PreferencePath + StadTableFileName(number); }

std::int32_t smif_files_5::SaveStadInfo(const std::uint16_t* table, std::int32_t number) const {
    const std::string path = stadFileName(number);
    if (table == nullptr) {
        ::unlink(path.c_str());
        return 0;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    const int err = smWriteAll(fd, table, kStadTableBytes);
    // close() is the left operand so that the descriptor is released even after a failed write;
    // its own error also counts as failure.
    return ::close(fd) == 0 && err == 0 ? 0 : -1;
}

std::int32_t smif_files_5::LoadStadInfo(SmStadTable& table, std::int32_t number) const {
    const std::string path = stadFileName(number);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Reads into a separate block, so the caller's old table is given up only once all 393216
    // bytes have arrived; on failure the block frees itself.
    SmStadTable block(reinterpret_cast<std::uint16_t*>(SmAllocate(kStadTableBytes).release()));
    const bool whole =
        block && smReadAll(fd, block.get(), kStadTableBytes) == static_cast<std::int64_t>(kStadTableBytes);
    ::close(fd);
    if (!whole) return -1;
    table = std::move(block);
    return 0;
}
