#include "ui/module/scantime/endwindows/scan_result_thumbnail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/image.h"

namespace endwin {

std::shared_ptr<ui::BitmapImageRep> reducedRep(const std::shared_ptr<ui::BitmapImageRep>& rep, int maxSide) {
    if (!rep || rep->pixelsWide() <= 0 || rep->pixelsHigh() <= 0 || maxSide < 1) return nullptr;
    const int W = rep->pixelsWide(), H = rep->pixelsHigh();
    if (W <= maxSide && H <= maxSide) return rep;
    const double scale = static_cast<double>(maxSide) / std::max(W, H);
    const int w = std::clamp(static_cast<int>(std::lround(W * scale)), 1, maxSide);
    const int h = std::clamp(static_cast<int>(std::lround(H * scale)), 1, maxSide);
    const int spp = rep->samplesPerPixel();
    const int bytesPerSample = rep->bitsPerSample() / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(rep->bytesPerRow());
    if (bytesPerSample < 1 || spp < 1 || rowBytes < static_cast<std::size_t>(W) * spp * bytesPerSample ||
        rep->byteCount() < rowBytes * static_cast<std::size_t>(H))
        return nullptr;
    // Each source column and row falls into one output cell; the cells' sums are averaged.
    std::vector<int> column(static_cast<std::size_t>(W));
    for (int x = 0; x < W; ++x) column[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<std::int64_t>(x) * w / W);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(w) * spp);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * spp);
    const std::uint8_t* data = static_cast<const ui::BitmapImageRep&>(*rep).bitmapData();
    const auto flush = [&](int outRow) {
        std::uint8_t* o = out.data() + static_cast<std::size_t>(outRow) * w * spp;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t n = std::max<std::uint32_t>(counts[static_cast<std::size_t>(x)], 1);
            for (int c = 0; c < spp; ++c) {
                const std::size_t i = static_cast<std::size_t>(x) * spp + c;
                o[i] = static_cast<std::uint8_t>((sums[i] + n / 2) / n);
            }
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    };
    int current = 0;
    for (int y = 0; y < H; ++y) {
        const int outRow = static_cast<int>(static_cast<std::int64_t>(y) * h / H);
        if (outRow != current) {
            flush(current);
            current = outRow;
        }
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * rowBytes;
        // 16-bit samples are stored big-endian: their high byte comes first.
        for (int x = 0; x < W; ++x) {
            const std::size_t cell = static_cast<std::size_t>(column[static_cast<std::size_t>(x)]);
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * spp * bytesPerSample;
            std::uint64_t* s = sums.data() + cell * spp;
            for (int c = 0; c < spp; ++c) s[c] += p[c * bytesPerSample];
            ++counts[cell];
        }
    }
    flush(current);
    auto small = std::make_shared<ui::BitmapImageRep>(w, h, 8, spp, rep->hasAlpha(), w * spp, std::move(out));
    return small->pixelsWide() == w ? small : nullptr;
}

std::shared_ptr<ui::Image> reducedPicture(const ui::Image* picture, int maxSide) {
    auto image = std::make_shared<ui::Image>();
    if (!picture || picture->representations().empty()) return image;
    if (auto rep = reducedRep(picture->representations().front(), maxSide)) {
        image->addRepresentation(rep);
        image->setSize(ui::Size(rep->pixelsWide(), rep->pixelsHigh()));
    }
    return image;
}

std::shared_ptr<ui::Image> pagePicture(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const std::shared_ptr<ui::Image> page = ui::Image::initWithContentsOfFile(path);
    return reducedPicture(page.get());
}

bool eraseRegularFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace endwin
