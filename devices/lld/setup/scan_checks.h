// Checks of a scan request against the scanner's abilities, the resolution record a scan uses,
// the predicates that switch the driver's own post-processing on, and the conversions between
// base-resolution units and pixels at the scan resolution.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_context.h"

// 0, or 151 × 256 + detail for the first check that fails; *areaError is 1 when the detail
// concerns the scan area.
std::uint16_t CheckScanParameter(const LLDContext* c, const SCANPARAMETER* request, const SCANNERABILITYXP* abilities,
                                 std::uint16_t* areaError);

// Copies the record that fits the request into `selected` (which owns its kernel and its list of
// substitute resolutions): 1, or 0 without memory. Nothing fits: `selected` stays, 1.
std::uint8_t setResDependParam(ResolutionInfo_struct* selected, const ResolutionInfo_struct* records,
                               std::uint32_t count, const SCANPARAMETER* request);

// 1 when the driver doubles the width (the record of an equal-resolution request is x-doubled).
std::uint8_t sideMultiple(const LLDContext* c, std::uint8_t source, std::uint16_t x, std::uint16_t y);
// 1 when a 75 × 75 dpi 48-bit platen scan is made at 150 dpi and reduced.
std::uint8_t cmp150x150to75x75orNot(std::uint8_t source, std::uint16_t x, std::uint16_t y, std::uint8_t bits);
// 1 for a compressed scan mode: the device delivers finished lines (plain read).
std::uint8_t jrOrNot(std::uint8_t scanMode);
// 1 when the record's line-filter kernel has more than one value.
std::uint8_t jgyOrNot(const ResolutionInfo_struct* record);
// 1 for the feeder sources 1 and 3.
std::uint8_t ADFOrNot(std::uint8_t source);

// value / (base resolution / resolution); 0 when the base resolution is 0. A resolution above
// the base (quotient 0) or of 0 cannot be converted: *refused is set and the result is 0.
std::uint32_t CalDWORDToScanResFromBaseRes(const LLDContext* c, std::uint32_t value, std::uint16_t resolution,
                                           bool* refused = nullptr);
std::uint32_t conv_unit_pixel(const LLDContext* c, std::uint32_t value, std::uint16_t resolution,
                              bool* refused = nullptr);
// The line width in pixels of the request as sent, one more for an odd doubled width.
std::uint32_t LLD_CalOriginalWidth_PXL(const LLDContext* c, bool* refused = nullptr);
// The largest read request for the connection kind.
std::uint32_t CalMaxRequestSize(const LLDContext* c);

// Resolutions, area and the 24 option bytes.
void cpScanParam(SCANPARAMETER* destination, const SCANPARAMETER* source);
void cpDirectionControl(DIRECTIONCONTROL* destination, const DIRECTIONCONTROL* source);
