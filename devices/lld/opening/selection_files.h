// The selection files that the selector applications keep in the user's preferences folder, as
// the driver reads them to find a network scanner, and the check whether the older selector
// generation still lists the model. The driver never writes these files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"

struct LLDContext;

inline constexpr char kSelectionFolder[] = "Library/Preferences/Pelva/Quillora";
inline constexpr char kScanSelectFile[] = "ScanSelect.plist";
inline constexpr char kScanSelect2File[] = "ScanSelect2.plist";
inline constexpr char kPCVSelectorFile[] = "PCVSelector.plist";

inline constexpr char kSelPCScanKey[] = "PCScan";
inline constexpr char kSelDataSourceKey[] = "Data Source";
inline constexpr char kSelDeviceKey[] = "Device";
inline constexpr char kSelListKey[] = "LIST";
inline constexpr char kSelMACKey[] = "MAC";
inline constexpr char kSelIPKey[] = "IP";
inline constexpr char kSelBonjourKey[] = "BonjourName";
inline constexpr char kSeriesSuffix[] = " series";

// The selection folder with its trailing "/": the home folder followed by
// "/Library/Preferences/Pelva/Quillora/" (the selector suite shares this). "" without a home.
std::string selectionFolderPath();

// New texts (free with std::free): the full paths of "ScanSelect.plist", "ScanSelect2.plist" and
// "PCVSelector.plist"; null when memory runs out or there is no home folder.
char* getScanSelectPath();
char* getScanSelectPath2();
char* getScanSelectPath3();

// Reads a selection file: kind 2 "PCVSelector.plist", 1 "ScanSelect2.plist", else
// "ScanSelect.plist". 1 with the parsed list (null when it does not parse), 248 when the file does
// not exist, 0 on any other failure.
inline constexpr std::int32_t kSelectionMissing = 248;
std::int32_t LoadPropertyList(cf::Value* list, std::int32_t kind);

// The scanner's name of the driver's ability record (bounded copy), "" without one.
std::string selectionScannerName(const LLDContext* context);

// A file entry names the scanner when its "Device" is the name or the name + " series".
bool namesScanner(std::string_view device, std::string_view name);
// "Data Source" begins with "Pelva" and ends with "Network".
bool isNetworkDataSource(std::string_view dataSource);

// The model's entry of a "PCScan" array: 0 with the entry, or -2. A malformed entry before the
// match ends the search; a network entry without "Device" is skipped, since no address can be
// made without the name.
std::int32_t findPCScanEntry(const cf::Array& entries, std::string_view name, cf::Dictionary* entry);

// Visits the entries of "ScanSelect.plist" that are used (every network entry that does not name
// another scanner): 0, or 248 when the root is no array or any entry is malformed (then nothing is
// visited).
std::int32_t visitScanSelectEntries(const cf::Value& root, std::string_view name,
                                    const std::function<void(const cf::Dictionary&)>& visit);
