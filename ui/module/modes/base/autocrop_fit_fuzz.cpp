// The scan module's auto-crop answer on a preview: the preview data size, the found rectangle, the
// frame's turn, mirror and fixed output size, as doubles and flags read from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/plain_mode.h"

namespace {

// Input that runs out reads as 0, so short inputs still go through the whole run. Bytes are copied
// because data need not be aligned for a double, and NaN or infinity can come out as well as
// ordinary numbers.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    double number() {
        double v = 0;
        if (size < sizeof v) return 0;
        std::memcpy(&v, data, sizeof v);
        data += sizeof v, size -= sizeof v;
        return v;
    }
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    uim::modes::testing::PlainScanMode mode;
    mode.setPlatenResolution(600);
    // One byte carries all the choices: bits 0 and 1 turn, 2 mirror, 3 fixed size, 4 fixed ratio,
    // 5 orientation by output, 6 and 7 unit. 74 gives turn 2, a fixed size and unit 1.
    const std::uint8_t flags = in.byte();
    auto& t = *mode.mTemplateCrop;
    t.setRotation(flags & 3);
    t.setMirror((flags & 4) != 0);
    t.setOutputSize((flags & 8) ? 3 : 0);
    t.setFixesRatio((flags & 16) != 0);
    t.setRatio(in.number(), in.number());
    t.setVisiblePreviewSize_Pixel96({in.number(), in.number()});
    t.setPreviewViewSize({in.number(), in.number()});
    const SSizeDouble dataSize{in.number(), in.number()};
    const SRectDouble found{in.number(), in.number(), in.number(), in.number()};
    mode.setAutoCropRect(dataSize, found);
    // A refused rectangle makes no frame, and the fits are then skipped.
    if (const auto crop = mode.getFocusCrop()) {
        ZEZ1800_OutputSize entry(3, 0, std::string("fuzz"), flags >> 6);
        entry.setSize(flags >> 6, in.number(), in.number());
        // Runs from 0 to 2550; 0 reaches the branch for pixel sizes without a resolution.
        crop->setResolution(static_cast<std::int32_t>(in.byte()) * 10);
        mode.updateCropForFixedAutoCrop(entry, *crop, (flags & 32) != 0);
        mode.updateCropForFlexibleAutoCrop(*crop);
        const SRectDouble area = mode.updateCropByZoomScan(*crop);
        // The area's own size stands in for the whole preview, so the frame is not expected back
        // at its first position.
        mode.updateCropByResetZoomScan(*crop, {area.width, area.height});
        crop->saveRect();
        crop->setResizeMode(in.byte() & 15);
        const SPointDouble a{in.number(), in.number()}, b{in.number(), in.number()};
        mode.mouseDragForResizeCrop(*crop, a, mode.checkMouseDragForResizeCrop(*crop, a, b));
        mode.normalizeCropRect(*crop);
    }
    return 0;
}
