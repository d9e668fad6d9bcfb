// The classes of the driver's 2-byte status (class × 256 + detail). The middle-level driver tests
// the same classes in the statuses it gets back, so this header stands on its own.
#pragma once

#include <cstdint>

// The classes every layer above the driver knows.
inline constexpr std::uint16_t kClassBusy = 150;          // asked again after 1 s (calibration still running)
inline constexpr std::uint16_t kClassArgument = 151;      // a bad argument, scan parameter or table entry
inline constexpr std::uint16_t kClassMemory = 152;        // no memory
inline constexpr std::uint16_t kClassIO = 155;            // no connection, a failed exchange, a bad reply
inline constexpr std::uint16_t kClassNotFound = 249;      // the device is held by another client or not reachable
inline constexpr std::uint16_t kClassInternal = 250;      // a failed lock, an unknown status word or sense
inline constexpr std::uint16_t kClassMissingFiles = 252;  // the I/O module, a parameter list or a table file

// Classes of the driver's own operations.
inline constexpr std::uint16_t kClassOpenError = 1;  // an open error on a scanner of API version 3 or lower
inline constexpr std::uint16_t kClassCropNotValid = 121;
inline constexpr std::uint16_t kClassNoData = 148;          // no line yet at the start of a page
inline constexpr std::uint16_t kClassLampNotReady = 164;    // warming up
inline constexpr std::uint16_t kClassLampOff = 166;         // also: a reflective document detected
inline constexpr std::uint16_t kClassLampOn = 167;          // also: film detected
inline constexpr std::uint16_t kClassAddressRefused = 248;  // a network address or a selection refused

// Classes of the device's replies: busy reasons, sense data and unit-status bits.
inline constexpr std::uint16_t kClassDocumentTooLong = 9;
inline constexpr std::uint16_t kClassFeederJam = 103;
inline constexpr std::uint16_t kClassFeederCoverOpen = 104;
inline constexpr std::uint16_t kClassFeederEmpty = 105;
inline constexpr std::uint16_t kClassCommandAborted = 110;  // sense key 11 without a code
inline constexpr std::uint16_t kClassFeederAborted = 111;   // the same during a feeder scan
inline constexpr std::uint16_t kClassDocumentSizeMismatch = 118;
inline constexpr std::uint16_t kClassPowerOnInitializing = 120;  // busy reason 0xFF
inline constexpr std::uint16_t kClassFeederDocument = 122;       // the remaining feeder-document sense (0x3A/0x40)
inline constexpr std::uint16_t kClassDeviceBusy = 140;           // the other busy reasons
inline constexpr std::uint16_t kClassWarmUp = 178;
inline constexpr std::uint16_t kClassCarriageLock = 179;
inline constexpr std::uint16_t kClassFilmUnitCheck = 182;  // refined only for models with a film unit
inline constexpr std::uint16_t kClassHardwareError = 190;  // sense key 4, code 0x80/0x06

// What convErrClassForDevice makes of a class for a model.
inline constexpr std::uint16_t kClassPowerOnInitializingLineKind0 = 141;
inline constexpr std::uint16_t kClassFilmUnitCheckRefined = 142;
inline constexpr std::uint16_t kClassWarmUpLineKind = 143;  // option word 8 is 1, device line kind not 0
inline constexpr std::uint16_t kClassWarmUpSensor3 = 144;
inline constexpr std::uint16_t kClassIOColour = 145;         // API version 3 or lower, colour bits 3 or 4
inline constexpr std::uint16_t kClassIOColourOption8 = 146;  // the same with option word 8 set to 1
inline constexpr std::uint16_t kClassWarmUpLineKind0 = 147;  // option word 8 is 1, device line kind 0
inline constexpr std::uint16_t kClassIOLocal = 156;          // API version above 3
inline constexpr std::uint16_t kClassIONetwork = 157;        // API version above 3, a network connection
inline constexpr std::uint16_t kClassCarriageLockRefined = 189;
inline constexpr std::uint16_t kClassHardwareErrorLineKind0 = 191;
