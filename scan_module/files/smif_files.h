// smif_files_5: the scan module's file helpers: the preference and temporary folders, unique
// temporary names, and the property lists, bitmaps and automatic-tone tables kept in the
// preference folder. One instance per scan-module object.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"
#include "scan_module/files/sm_bitmap.h"

// An automatic-tone table: three planes of 65536 16-bit entries in the machine's byte order.
inline constexpr std::size_t kStadTableBytes = 0x60000;
using SmStadTable = std::unique_ptr<std::uint16_t, SmFree>;

// "TMP_" + time part + "_" + the counter as at least four digits, appended to `folder`.
std::string FormatTemporaryFileName(std::string_view folder, std::string_view time, std::uint32_t counter);

// "stad%2.2d.sm" with the table's slot number.
std::string StadTableFileName(std::int32_t number);

class smif_files_5 {
public:
    smif_files_5() = default;
    smif_files_5(const smif_files_5&) = delete;
    smif_files_5& operator=(const smif_files_5&) = delete;

    // Folders end with '/': names are appended without a separator. The preference folder given
    // without one gets it (the data source names it bare).
    void SetPreferencePath(std::string_view path);
    void SetTemporaryPath(std::string_view path);
    // Names go into the module's private folder (DefaultTemporaryFolder), made only when the first
    // name is asked for: most scans name their own folder and never use it. A later
    // SetTemporaryPath replaces it.
    void UseDefaultTemporaryFolder();

    // PreferencePath + name; nullopt for an empty name.
    std::optional<std::string> CopyPrefernceFileName(std::string_view name) const;
    // TemporaryPath + "TMP_HHMMSS_nnnn" from the local time and the counter, one step under the lock;
    // empty when the private folder cannot be made.
    std::string GetTemporaryFileName();

    // The list in the preference file `name`, or a null handle when it cannot be read or is of
    // another kind.
    cf::Array NewNSArrayFromPropertyListFile(std::string_view name) const;
    cf::Dictionary NewNSDictionaryFromPropertyListFile(std::string_view name) const;
    // SavePlist's result; a null list removes the file and answers 0; -1 without a name.
    std::int32_t SavePropertyListToPreferences(std::string_view name, const cf::Value& list) const;

    // Releases the bitmap first; 0 when the TIFF `name` was read into a new bitmap, else -1.
    std::int32_t LoadBitmapPreferences(std::unique_ptr<smBITMAP_5>& bitmap, std::string_view name) const;
    // SaveTiff's result; a null bitmap removes the file and answers 0; -1 without a name.
    std::int32_t SaveBitmapPreferences(smBITMAP_5* bitmap, std::string_view name) const;
    // The TIFF under a new temporary name, or nullopt (and no file left) when it could not be written.
    std::optional<std::string> SaveBitmapTemporary(smBITMAP_5* bitmap);

    // The raw table in "stad%2.2d.sm"; a null table removes the file. 0, or -1 when the file cannot
    // be written whole.
    std::int32_t SaveStadInfo(const std::uint16_t* table, std::int32_t number) const;
    // 0 and a new table at `table`; -1 when the file is missing, short or memory fails, and then
    // `table` is left as it was.
    std::int32_t LoadStadInfo(SmStadTable& table, std::int32_t number) const;

    std::string PreferencePath;
    std::string TemporaryPath;
    bool TemporaryPathPending = false;  // the private folder is still to be made
    std::uint32_t TemporaryNumber = 0;
    std::mutex TemporaryNumber_LOCK;
    std::int32_t order = 0;  // byte order handed to the TIFF writer

private:
    std::string stadFileName(std::int32_t number) const;
};
