// The detection and repair kernels of the film dust removal. Mode 1 fills short runs of dirt along
// a line or a column from the two pixels that bound them; mode 2 repairs whole spots that are the
// darkest or brightest point of a uniform surrounding, with a square window (or the cross of radii
// below 1) around each pixel, running histograms of its 8-bit values and the per-channel median. The band streaming
// (tiva_stream) supplies the working band and says which lines and columns are processed; tests
// drive these directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filters/crop_geometry/tiva/tiva_filter.h"

namespace tiva {

enum class Format { Gray8, Gray16, Rgb24, Rgb48 };
// The format of a bits-per-pixel value; false for one the kernels do not take.
bool formatOf(std::uint16_t bitsPerPixel, Format& format);
int bytesPerPixel(Format f);

struct Point {
    int dx, dy;
};

// The window and its point lists.
struct Window {
    int extent = 0;              // the largest |dx| and |dy|
    std::vector<Point> all;      // every inside point, in row order
    std::vector<Point> right;    // right-edge points (dx + 1 outside)
    std::vector<Point> noRight;  // the others
    std::vector<Point> left;     // left-edge points (dx - 1 outside)
    std::vector<Point> border;   // points with any edge mark
    int count() const { return static_cast<int>(all.size()); }
};
Window buildWindow(double radius);

// The working band: lines `lineBytes` apart, working line 0 first; `destination[i]` is where the
// repaired pixels of working line i go (null: nowhere). `mapped[i]`, when given, is a second
// place for them, which takes `mappedValue[m]` for a repair value m instead of the sample value
// (data converted back from gamma 2.2), or for 16-bit samples `mappedValue16[v]` for a repair's
// full sample v.
struct Band {
    const std::uint8_t* lines;
    std::size_t lineBytes;
    int count;
    int width;
    std::uint8_t* const* destination;
    std::uint8_t* const* mapped = nullptr;
    const std::uint16_t* mappedValue = nullptr;
    const std::uint16_t* mappedValue16 = nullptr;
};

// What a kernel needs besides the band, built at an image's first band.
struct Kernel {
    Format format = Format::Rgb24;
    Lune2ParamRecord record{};
    Window window;
    int brightShare = 0, darkShare = 0;
    // The point lists as byte offsets in a band of `lineBytes`.
    std::size_t lineBytes = 0;
    std::vector<std::ptrdiff_t> allAt, rightAt, leftAt, borderAt;
};
// The kernel for a record (mode 1 or 2), format and the line bytes of the bands it runs on.
Kernel prepareKernel(const Lune2ParamRecord& record, Format format, std::size_t lineBytes);

// Runs the record's mode over columns [x0, x1) of working line y of a band of the kernel's line
// bytes. The caller keeps the window
// inside the band: y +- extent lines, x0 - left margin and x1 - 1 + right margin columns.
void runLine(const Kernel& kernel, const Band& band, int y, int x0, int x1) noexcept;

// |i - j| for 8-bit values, built once.
const std::uint8_t* absoluteDifferences();

}  // namespace tiva
