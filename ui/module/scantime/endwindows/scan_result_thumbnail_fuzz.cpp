// libFuzzer over the scan-result window's page intake: any file the data source names is decoded
// by content and reduced to its thumbnail; the first byte picks the thumbnail's side (1 to 16) so
// that the small pictures of the corpus are reduced too.
#include <cstdint>
#include <span>

#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "ui/module/scantime/endwindows/scan_result_thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int side = 1 + (data[0] & 15);
    const auto reps = ui::imageRepsWithData(std::span<const std::uint8_t>(data + 1, size - 1));
    for (const auto& rep : reps) {
        const auto small = endwin::reducedRep(rep, side);
        if (!small) continue;
        if (small->pixelsWide() > side && small != rep) __builtin_trap();
        if (small->pixelsHigh() > side && small != rep) __builtin_trap();
        if (small->byteCount() < static_cast<std::size_t>(small->bytesPerRow()) * small->pixelsHigh()) __builtin_trap();
    }
    return 0;
}
