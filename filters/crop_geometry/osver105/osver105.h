// The system-questions plug-in's interface (osver105): identifiers and the two interface tables.
// The user interface's client and the plug-in include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kOsverPlugInTypeID = "F096372C-9955-42A5-80AF-31CBF0D71E14";
inline constexpr std::string_view kOsverFactoryID = "EB2C7CFC-F2F7-428D-9661-3E38495D74F7";
inline constexpr std::string_view kOsverInterfaceIDVersion1 = "61FB3C57-8E16-40FC-A984-385C1DE70188";
inline constexpr std::string_view kOsverInterfaceIDVersion2 = "6C00AD82-6F76-4C6C-AAA1-34A94DA056C8";
inline constexpr char kOsverFactoryFunctionName[] = "PelvaScannerOs10x";

extern "C" {

// ---- the interface tables -------------------------------------------------------------------

// 1: the locale's paper is the US and Canadian letter size; 0: it is not.
typedef std::int32_t (*OsverPaperSizeFn)();
// The main screen's user-space scale factor; 1.0 without a main screen.
typedef double (*OsverScaleFactorFn)();
// 1: the film size used outside Japan; 0: the Japanese one.
typedef std::int32_t (*OsverFilmSizeFn)();

typedef struct OsverFunctionTableVersion1 {
    PlugInInterfaceTable common;                 // 0-2
    OsverPaperSizeFn GetDefaultPaperSize;        // 3
    OsverScaleFactorFn GetUserSpaceScaleFactor;  // 4
} OsverFunctionTableVersion1;

typedef struct OsverFunctionTable {
    PlugInInterfaceTable common;                 // 0-2
    OsverPaperSizeFn GetDefaultPaperSize;        // 3
    OsverScaleFactorFn GetUserSpaceScaleFactor;  // 4
    OsverFilmSizeFn GetDefaultFilmSize;          // 5
} OsverFunctionTable;

}  // extern "C"

inline constexpr std::size_t kOsverFunctionTableSlotsVersion1 = 5;
inline constexpr std::size_t kOsverFunctionTableSlots = 6;
inline constexpr int kOsverOpPaperSize = 3;
inline constexpr int kOsverOpScaleFactor = 4;
inline constexpr int kOsverOpFilmSize = 5;

static_assert(sizeof(OsverFunctionTableVersion1) == kOsverFunctionTableSlotsVersion1 * sizeof(void*));
static_assert(sizeof(OsverFunctionTable) == kOsverFunctionTableSlots * sizeof(void*));
static_assert(offsetof(OsverFunctionTable, GetDefaultPaperSize) == kOsverOpPaperSize * sizeof(void*));
static_assert(offsetof(OsverFunctionTable, GetUserSpaceScaleFactor) == kOsverOpScaleFactor * sizeof(void*));
static_assert(offsetof(OsverFunctionTable, GetDefaultFilmSize) == kOsverOpFilmSize * sizeof(void*));
