// One processing run of the adaptive tone filter over a collected page, and the line context the
// plug-in's interface table works on. One run at a time per process (the parameter variables are
// process-wide): the run mutex is held for the whole of tdg_main.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/tone_colour/tdg/tdg_records.h"

typedef struct _TDGLINECONTEXT {
    std::int32_t lineCounter;
    std::int32_t outputStarted;
    _TDGWORK* work;
    const void* parameters;  // the caller's block, not owned
    _TDGIMAGEINFO input;
    _TDGIMAGEINFO output;
    std::uint8_t* page;  // height x bytes per line, owned
    std::size_t pageBytes;
    std::int32_t latchedError;  // a failed run's code, answered again without running again
} _TDGLINECONTEXT;

std::int32_t TDGInit(_TDGWORK** handle, const void* parameters);
std::int32_t TDGExec(_TDGWORK** handle, _TDGIMAGEINFO* inInfo, std::uint8_t* in, _TDGIMAGEINFO* outInfo,
                     std::uint8_t* out);
std::int32_t TDGFree(_TDGWORK** handle);
std::int32_t ExecuteImage(_TDGWORK* work, const _TDGIMAGEINFO* inInfo, const std::uint8_t* in,
                          const _TDGIMAGEINFO* outInfo, std::uint8_t* out);
std::int32_t tdg_main(_TDGLINECONTEXT* context);

// The interface table's operations.
std::int32_t tdg_initialize(void** context);
void tdg_terminate(void** context);
std::int32_t tdg_update(void* context);
void tdg_set_parameter(void* context, const void* parameter);
void tdg_set_line(void* context, const std::uint8_t* line);
std::int32_t tdg_get_line(void* context, std::uint8_t* out);
void tdg_set_width(void* context, std::uint32_t value);
void tdg_set_height(void* context, std::uint32_t value);
void tdg_set_sample(void* context, std::uint16_t value);
void tdg_set_depth(void* context, std::uint16_t value);
void tdg_set_resolution(void* context, std::uint32_t value);
void tdg_set_MonitorGamma(void* context, double value);

namespace tdg {
// Tests: the next `count` allocations of a run fail.
void failNextRunAllocationsForTesting(int count);
}  // namespace tdg
