// libFuzzer over the moire reduction's sub-block reader, size request and streaming: the input is
// a container; for each reduction factor the destination size is asked and 16 lines of a 24-bit
// page go through the execute a line per call into a buffer of that size and 20 lines more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/crop_geometry/moire/moire_execute.h"
#include "filters/crop_geometry/moire/moire_filter.h"

namespace {

constexpr char kKey[] = "SIM-CCD2        ";
constexpr int kWidth = 40, kLines = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> page = [] {
        std::vector<std::uint8_t> p(std::size_t(kWidth) * 3 * kLines);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37) % 251);
        return p;
    }();
    std::vector<std::uint8_t> container(data, data + size);
    const MoireImageInfo line{3, 8, kWidth, kWidth * 3, 1, 300, 300, 1, 0};
    for (std::uint16_t factor : {1, 2, 3}) {
        MoireCalcRequest q{};
        q.destination.alignment = 4;
        q.source = line;
        q.source.lines = factor;
        q.factorX = q.factorY = factor;
        q.param = container.data();
        q.paramSize = static_cast<std::uint32_t>(container.size());
        q.deviceName = kKey;
        const std::uint32_t bytes = CalcDestImage(&q);
        if (bytes == 0) continue;
        std::vector<std::uint8_t> band(bytes + 20 * std::size_t(kWidth) * 3);
        MoireExecuteRequest e{};
        e.destination = q.destination;
        e.destinationBuffer = band.data();
        e.factorX = e.factorY = factor;
        e.param = q.param;
        e.paramSize = q.paramSize;
        e.deviceName = kKey;
        int total = 0;
        for (int y = 0; y < kLines; ++y) {
            e.source = line;
            e.sourceBuffer = page.data() + std::size_t(y) * kWidth * 3;
            e.firstLine = y == 0;
            e.lastLine = y == kLines - 1;
            if (Execute(&e) != 0) break;
            if (std::size_t(e.destination.lines) * std::size_t(e.destination.lineBytes) > band.size()) __builtin_trap();
            total += e.destination.lines;
        }
        Cancel();
        if (total > kLines / factor) __builtin_trap();
    }
    return 0;
}
