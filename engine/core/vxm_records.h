// Region records, the face list and the debug object of the engine.
#pragma once

#include <cstdint>

#include "engine/core/vxm_class_array.h"

namespace vxm {

struct VXMPoint {
    int32_t x;
    int32_t y;
    bool operator==(const VXMPoint&) const = default;
};

// Corners P0 top-left, P1 top-right, P2 bottom-left, P3 bottom-right, in the region's own
// upright orientation.
struct VXMQuadrangle {
    VXMPoint p[4];

    // What a list creates for a null slot: every word -1.
    static VXMQuadrangle NewRecord() { return {{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}}; }
    // What the context puts in its own quadrangle fields.
    void Reset() { *this = VXMQuadrangle{{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}; }
    bool operator==(const VXMQuadrangle&) const = default;
};

struct VXMFacePosition {
    VXMQuadrangle corners;
    int32_t extra[6];
    uint32_t last;

    static VXMFacePosition NewRecord() { return {VXMQuadrangle::NewRecord(), {-1, -1, -1, -1, -1, -1}, 0}; }
};

struct VXMRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct VXMDebugTime {
    uint32_t time;
    char label[256];
};

// Nothing in the engine adds debug images; the record names what a caller would hand over.
struct VXMDebugImage {
    char label[256];
    int32_t width;
    int32_t height;
};

static_assert(sizeof(VXMFacePosition) == 60);
static_assert(sizeof(VXMQuadrangle) == 32);
static_assert(sizeof(VXMRect) == 16);
static_assert(sizeof(VXMDebugTime) == 260);

class VXMFaceArray : public VXMClassArray<VXMFacePosition, 256> {};
using VXMRectArray = VXMClassArray<VXMRect, 256>;
using VXMQuadArray = VXMClassArray<VXMQuadrangle, 256>;

inline constexpr char kVXMDebugFileName[] = "lmdp_debug_param.csv";

class VXMDebug {
public:
    VXMDebug() = default;
    VXMDebug(const VXMDebug&) = delete;
    VXMDebug& operator=(const VXMDebug&) = delete;
    ~VXMDebug() {
        imageLog.Clear();
        timeLog.Clear();
    }

    VXMClassArray<VXMDebugTime, 256> timeLog;
    VXMClassArray<VXMDebugImage, 256> imageLog;
    const char* fileName = kVXMDebugFileName;
};

// The time log's clock: microseconds of a monotonic clock, wrapping at 32 bits.
uint32_t DebugClock();
// Appends a stamp of that clock and the label, cut at 255 characters; the stamps give the profile
// of a run, step by step.
void LogTime(VXMDebug& debug, const char* label);

}  // namespace vxm
