// libFuzzer over the film dust removal's parameter reader and streaming: the input is a container;
// each document group's window height is asked, the record read is written back into a copy, and a
// 16-line 24-bit strip with a speck and a scratch goes through the execute a line per call.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "filters/crop_geometry/tiva/tiva_param.h"
#include "filters/crop_geometry/tiva/tiva_stream.h"

namespace {

constexpr char kKey[] = "SIM-CCD2        ";
constexpr int kWidth = 48, kLines = 16;

std::vector<std::uint8_t> strip() {
    std::vector<std::uint8_t> s(std::size_t(kWidth) * 3 * kLines);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(90 + (i * 7) % 13);
    for (int y = 0; y < kLines; ++y) std::memset(s.data() + (std::size_t(y) * kWidth + 20) * 3, 240, 3);
    std::memset(s.data() + (std::size_t(8) * kWidth + 10) * 3, 5, 6);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> image = strip();
    // A copy of exactly the input's length, so that any read past it is seen.
    std::vector<std::uint8_t> container(data, data + size);
    const auto length = static_cast<std::int32_t>(container.size());
    for (std::uint16_t type : {0x0000, 0x1000, 0x2000}) {
        for (std::int32_t dpi : {1200, 600}) {
            std::int32_t height = -1;
            if (Lune2BandHeight(&height, dpi, dpi, 1, type, kKey, container.data(), length) != 0) continue;
            if (height < 1 || height > 66) __builtin_trap();
            Lune2ParamRecord record{};
            if (Lune2Param(&record, dpi, 1, type, kKey, container.data(), length, tiva::kRead) != 0) __builtin_trap();
            std::vector<std::uint8_t> copy = container;
            Lune2Param(&record, dpi, 1, type, kKey, copy.data(), length, tiva::kWrite);
            // The caller's buffer: the window height and one line more.
            std::vector<std::uint8_t> band(std::size_t(kWidth) * 3 * std::size_t(height + 1));
            int total = 0;
            for (int y = 0; y < kLines; ++y) {
                LuneImageInfo in{
                    kWidth, kWidth * 3,  1,
                    0,      kLuneNoLine, dpi,
                    dpi,    24,          static_cast<std::uint16_t>((y == 0 ? 1 : 0) | (y == kLines - 1 ? 2 : 0))};
                LuneImageInfo out{};
                const std::uint8_t r =
                    Lune2ExecuteV2(&out, band.data(), &in, image.data() + std::size_t(y) * kWidth * 3, 1, type,
                                   static_cast<std::uint16_t>(y % 2), kKey, container.data(), length);
                if (r != 0) break;
                if (out.lines < 0 || out.lines > height + 1) __builtin_trap();
                total += out.lines;
            }
            Lune2Cancel();
            if (total > kLines) __builtin_trap();
        }
    }
    return 0;
}
