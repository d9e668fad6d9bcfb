/*
 * Averages decoded pages down to small 8-bit bitmaps and decides which paths may be read or
 * erased. pagePicture checks the path, decodes the file and passes the page to reducedPicture,
 * which gives its first representation to reducedRep. There the page is divided into cells, a row
 * adder sums the samples of each, and the sums are divided by the pixel counts. Reading follows a
 * link while erasing refuses one. The two are separate calls, so a caller that wants both must
 * read first.
 */
#include "ui/module/scantime/endwindows/scan_result_thumbnail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/image_file.h"

namespace endwin {

namespace {

// One source row added to the output row's sums: the pixels of cell cx are the run
// [starts[cx], starts[cx + 1]), summed in one pass with the sample layout fixed at compile time.
template <int Spp, int Bytes>
void addRow(const std::uint8_t* row, const std::vector<int>& starts, std::uint64_t* sums) {
    // starts holds one boundary more than there are cells, the last being the page width.
    const std::size_t cells = starts.size() - 1;
    for (std::size_t cx = 0; cx < cells; ++cx) {
        const std::uint8_t* p = row + static_cast<std::size_t>(starts[cx]) * Spp * Bytes;
        const std::uint8_t* const end = row + static_cast<std::size_t>(starts[cx + 1]) * Spp * Bytes;
        // The 32-bit sums cover one run of one row and are then added to the 64-bit totals. At 255
        // a sample they hold for runs of up to about 16.8 million pixels.
        std::uint32_t a[Spp] = {};
        // 16-bit samples are stored big-endian: their high byte comes first.
        for (; p < end; p += Spp * Bytes)
            for (int c = 0; c < Spp; ++c) a[c] += p[c * Bytes];
        // Adds to what earlier rows left, so the caller must clear sums before each output row.
        for (int c = 0; c < Spp; ++c) sums[cx * Spp + c] += a[c];
    }
}

using RowAdder = void (*)(const std::uint8_t*, const std::vector<int>&, std::uint64_t*);

RowAdder rowAdder(int spp, int bytes) {
    static constexpr RowAdder table[2][4] = {{addRow<1, 1>, addRow<2, 1>, addRow<3, 1>, addRow<4, 1>},
                                             {addRow<1, 2>, addRow<2, 2>, addRow<3, 2>, addRow<4, 2>}};
    // Must come before the table lookup. One-bit samples arrive as 0 bytes and 32-bit ones as 4,
    // and both get nullptr.
    if (spp < 1 || spp > 4 || bytes < 1 || bytes > 2) return nullptr;
    return table[bytes - 1][spp - 1];
}

}  // namespace

// A rep that fits comes back as the same object, not a copy, so a small 16-bit page stays 16-bit.
// A sample layout without a row adder, or a buffer too short for its stated size, gives nullptr.
std::shared_ptr<ui::BitmapImageRep> reducedRep(const std::shared_ptr<ui::BitmapImageRep>& rep, int maxSide) {
    if (!rep || rep->pixelsWide() <= 0 || rep->pixelsHigh() <= 0 || maxSide < 1) return nullptr;
    const int W = rep->pixelsWide(), H = rep->pixelsHigh();
    if (W <= maxSide && H <= maxSide) return rep;
    const double scale = static_cast<double>(maxSide) / std::max(W, H);
    // The lower bound keeps very long pages alive: 1000 x 3 would scale to a height of 0.3,
    // rounded to 0, and becomes 100 x 1.
    const int w = std::clamp(static_cast<int>(std::lround(W * scale)), 1, maxSide);
    const int h = std::clamp(static_cast<int>(std::lround(H * scale)), 1, maxSide);
    const int spp = rep->samplesPerPixel();
    const int bytesPerSample = rep->bitsPerSample() / 8;
    const RowAdder add = rowAdder(spp, bytesPerSample);
    const std::size_t rowBytes = static_cast<std::size_t>(rep->bytesPerRow());
    // The loops below read through a raw pointer, so the row length and the whole buffer are
    // checked against the stated size first.
    if (!add || rowBytes < static_cast<std::size_t>(W) * spp * bytesPerSample ||
        rep->byteCount() < rowBytes * static_cast<std::size_t>(H))
        return nullptr;
    // Output cell cx averages the source columns [starts[cx], starts[cx + 1]), and output row cy the
    // source rows [rows[cy], rows[cy + 1]); each holds at least one.
    const auto bounds = [](int from, int to) {
        // Boundary i is i * from / to rounded up: 10 columns into 4 cells gives 0, 3, 5, 8, 10. As
        // to is never above from here, no cell is empty. The product is formed in 64 bits so that
        // it cannot overflow an int.
        std::vector<int> b(static_cast<std::size_t>(to) + 1);
        for (int i = 0; i <= to; ++i)
            b[static_cast<std::size_t>(i)] = static_cast<int>((static_cast<std::int64_t>(i) * from + to - 1) / to);
        return b;
    };
    const std::vector<int> starts = bounds(W, w), rows = bounds(H, h);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(w) * spp);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * spp);
    const std::uint8_t* data = static_cast<const ui::BitmapImageRep&>(*rep).bitmapData();
    for (int cy = 0; cy < h; ++cy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = rows[static_cast<std::size_t>(cy)], y1 = rows[static_cast<std::size_t>(cy) + 1];
        for (int y = y0; y < y1; ++y) add(data + static_cast<std::size_t>(y) * rowBytes, starts, sums.data());
        std::uint8_t* o = out.data() + static_cast<std::size_t>(cy) * w * spp;
        for (int cx = 0; cx < w; ++cx) {
            // The number of source pixels under this cell; it varies between cells when the sizes
            // do not divide evenly.
            const std::uint64_t n = static_cast<std::uint64_t>(starts[static_cast<std::size_t>(cx) + 1] -
                                                               starts[static_cast<std::size_t>(cx)]) *
                                    static_cast<std::uint64_t>(y1 - y0);
            for (int c = 0; c < spp; ++c) {
                const std::size_t i = static_cast<std::size_t>(cx) * spp + c;
                // Adding n / 2 rounds to nearest: samples 0 and 255 give (255 + 1) / 2 = 128. A
                // sum is at most 255 * n, so the result fits a byte.
                o[i] = static_cast<std::uint8_t>(n ? (sums[i] + n / 2) / n : 0);
            }
        }
    }
    auto small = std::make_shared<ui::BitmapImageRep>(w, h, 8, spp, rep->hasAlpha(), w * spp, std::move(out));
    return small->pixelsWide() == w ? small : nullptr;
}

// Never returns nullptr: a null picture, one without representations and a failed reduction all
// give an empty image.
std::shared_ptr<ui::Image> reducedPicture(const ui::Image* picture, int maxSide) {
    auto image = std::make_shared<ui::Image>();
    if (!picture || picture->representations().empty()) return image;
    if (auto rep = reducedRep(picture->representations().front(), maxSide)) {
        image->addRepresentation(rep);
        // One point per pixel, so the resolution stored in the file does not affect the
        // thumbnail's size.
        image->setSize(ui::Size{static_cast<double>(rep->pixelsWide()), static_cast<double>(rep->pixelsHigh())});
    }
    return image;
}

std::shared_ptr<ui::Image> pagePicture(const std::string& path) {
    struct stat st {};
    // stat follows links, and the type check keeps folders, pipes and devices from the decoder.
    // nullptr here means no file, unlike the empty image for a file that cannot be decoded.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // A TIFF page is decoded from the file as it is read, so that only the decoded page is held
    // (never a copy of the file), and is freed as soon as it is reduced.
    std::shared_ptr<ui::Image> thumbnail;
    {
        ui::Image page;
        for (auto& rep : ui::imageRepsWithContentsOfFile(path)) page.addRepresentation(std::move(rep));
        // A page small enough to be kept as it is shares its rep with the thumbnail, so the rep
        // outlives page.
        thumbnail = reducedPicture(&page);
    }
    return thumbnail ? thumbnail : std::make_shared<ui::Image>();
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// False means that nothing was erased, whether the path was refused or unlink failed.
bool eraseRegularFile(const std::string& path) { return isRegularFile(path) && ::unlink(path.c_str()) == 0; }

}  // namespace endwin
