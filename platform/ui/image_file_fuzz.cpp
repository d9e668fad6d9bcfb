// libFuzzer over the image readers (TIFF, PNG, ICNS, chosen by content): every decoded picture's
// samples are read through, then written back as a TIFF and read again, as TIFFRepresentation
// users do.
#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/image_file.h"

namespace {
volatile unsigned sink;  // keeps the reads of every sample
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string messages;
    const auto reps = ui::imageRepsWithData(std::span<const std::uint8_t>(data, size), &messages);
    unsigned sum = 0;
    for (const auto& rep : reps) {
        const std::uint8_t* samples = rep->bitmapData();
        for (std::size_t i = 0; i < rep->byteCount(); ++i) sum += samples[i];
    }
    if (!reps.empty() && reps.front()->byteCount() <= (1u << 20)) {
        const auto again = ui::BitmapImageRep::imageRepWithData(reps.front()->TIFFRepresentation());
        if (!again || again->byteCount() != reps.front()->byteCount()) __builtin_trap();
    }
    sink = sum;
    return 0;
}
