// Whole-picture corrections of jobs 6 to 11: the brightness and contrast table (6, 7), the
// bright-colour lift (10), the box sharpen and smooth (8, 9) and the circular spot fill (11).
// Every module works on 8.8 host pictures (three channels, 65280 for level 255).
#pragma once

#include <cstdint>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

// Called with a percentage; false asks the module to stop.
using VXMBoxProgress = bool (*)(int32_t percent, void* userData);

// The growable table record of the tone and brightening jobs: frees what it holds, then `count`
// 16-bit entries (`size` holds the count).
void AllocLevelTable(VXMBufferRecord& record, uint32_t count);
inline uint16_t* LevelTable(VXMBufferRecord& record) { return static_cast<uint16_t*>(record.block); }

// Contrast and brightness in -100..100 (else 3) into 65536 entries; a soft failure leaves the
// identity (entry i = min(i, 65280)).
void MakeBrightContrastTable(int32_t contrast, int32_t brightness, VXMBufferRecord& table);
// Every channel through the 65536-entry table; a missing table changes nothing.
void ApplyChannelTable(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, VXMBufferRecord& table);
// Level 1..10 (else 3): bright, colourful pixels gain most.
void ApplyBrightLift(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t level);

// The window radius of a level for a picture's short side.
int32_t BoxRadius(int32_t width, int32_t height, int32_t level);
// Level 1..10 (else 3). A soft failure (a progress answer of false among them) puts the source
// back into the destination.
void ApplyBoxSharpen(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t level,
                     VXMBoxProgress progress, void* userData);
void ApplyBoxSmooth(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t level,
                    VXMBoxProgress progress, void* userData);
// The box filter at a given radius, without the soft-failure rule: 2 x value - mean (sharpen) or
// the mean of the window clipped to the picture. Raises 10 when the progress answers false.
void BoxFilter(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t radius, bool sharpen,
               VXMBoxProgress progress, void* userData);

struct VXMSpotCircle {
    int32_t cx, cy, radius;
};
// The circle must lie inside the picture (else 3); the spot takes the colour around it, fully at
// its centre. A soft failure puts the source back into the destination.
void ApplySpotFill(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMSpotCircle& circle);

}  // namespace vxm
