// The in-driver colour conversion: each line goes in place through the 3D lattice that the
// model's colour-conversion file holds for the scan's source kind, film type and device mode.
//
// The file (host byte order): 20 bytes not read, the 32-bit entry count at byte 20, then 24-byte
// entries: mode word (0), grid points per axis (2), input bits per sample (18) and the byte
// offset of the entry's lattice from the start of the file (20). A lattice holds grid³ points of
// three output samples of the entry's sample size, the first input sample varying slowest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "devices/lld/driver/lld_context.h"
#include "filters/crop_geometry/fsh_table/fsh_table.h"

inline constexpr std::size_t kKTFCountAt = 20;
inline constexpr std::size_t kKTFEntriesAt = 24;
inline constexpr std::size_t kKTFEntryBytes = 24;
inline constexpr std::uint16_t kKTFModeWordFixed = 0x0400;

// The conversion work of one scan.
struct KTFConversionWork {
    void* work = nullptr;  // the conversion's FSHWORK
    const std::uint8_t* lattice = nullptr;
    std::int32_t pixels = 0;
    std::uint32_t lines = 0;
    std::unique_ptr<std::uint8_t[]> lineBuffer;
    std::int32_t lineBytes = 0;
};

// The mode word of a source kind (0 to 6) and a device mode bit (1, 2, 4, 8).
std::uint16_t ktfModeWord(std::uint8_t sourceKind, std::uint8_t modeBit);

// Finds the file's entry for the kind, mode bit and bits per sample (8 or 16) and prepares the
// conversion: 0, or 152/44 (no memory), 151/83 (no entry, or a file whose count, grid or lattice
// does not fit its `size` bytes), 152/11 or 151/30 (the conversion refused).
std::uint16_t ktfshlib_initialize(KTFConversionWork** out, const ParamInfo_struct* file, std::size_t size,
                                  std::uint8_t sourceKind, std::uint8_t modeBit, std::int32_t pixels,
                                  std::uint32_t lines, std::uint8_t bitsPerSample);
// Converts one line of `pixels` 3-sample pixels in place: 0, or 151/30.
std::uint16_t ktfshlib_set_and_get_line(KTFConversionWork* work, std::uint8_t* line);
void ktfshlib_terminate(KTFConversionWork** work);
void ktfshlib_terminate(LLDOwned<KTFConversionWork>& work);
