// The moire reduction's kernel and line filters. A 13 x 13 byte kernel becomes point lists and
// extents; a destination line is computed from the source lines around it (null where a line is
// not in the image or not received yet), every x-factor-th column: the weighted filter near the
// edges renormalises by the weights it could use, the interior filter divides by the total W, and
// the sliding box filter serves all-ones kernels at factors 1 x 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace moire {

struct KernelPoint {
    int dx, dy;
    std::uint32_t weight;
};

struct BoxRun {
    int from, to;  // dx of a run of weights along a kernel line
};
struct BoxGroup {
    std::vector<int> lines;  // the dy of the kernel lines with these runs
    std::vector<BoxRun> runs;
};

struct Kernel {
    std::vector<KernelPoint> all;        // non-zero weights in row order
    std::vector<KernelPoint> withRight;  // those whose right neighbour has a weight
    std::vector<KernelPoint> rightEdge;  // the others
    std::vector<KernelPoint> leftEdge;   // dx = -6 or a zero-weight left neighbour
    std::vector<BoxGroup> groups;        // the lines by their runs of weights
    int top = 0, bottom = 0, left = 0, right = 0;
    std::uint32_t W = 0;
    bool allOnes = false;
};
// From the kernel table's 208 bytes (13 rows of 16, the first 13 bytes of each the weights).
Kernel buildKernel(const std::uint8_t* bytes);

enum class Format { Gray8, Gray16, Rgb24, Rgb48 };
bool formatOf(std::uint16_t channels, std::uint16_t depth, Format& f);
int channelsOf(Format f);
int bytesPerPixel(Format f);

// One destination line: `rows[dy + 6]` the source line at dy from the computed line `y` (null
// when absent), `width` the source pixels, every `fx`-th column from 0 computed into `out`.
struct LineJob {
    const std::uint8_t* const* rows;
    int width;
    int fx;
    std::uint8_t* out;
    std::int64_t y;
};

// The interior filter's working room for an image: the sliding box's column sums, and a ring of
// source lines prepared for the interior sums (16-bit samples dealt by column phase), each
// prepared once while the kernel reaches it, found by its line number.
struct Scratch {
    static constexpr std::size_t kLines = 16;  // more than the kernel's 13 lines
    std::vector<std::uint32_t> sums;
    std::vector<std::uint16_t> lines;
    std::int64_t tags[kLines] = {};
    int first = 0;              // the first column a prepared line holds
    std::size_t lineWords = 0;  // the words of one prepared line
    std::int64_t boxLine = -1;  // the line whose column sums the box holds
    // Room for an image of `width` pixels at x factor `fx`, nothing prepared (throws bad_alloc).
    void prepare(const Kernel& k, Format f, int width, int fx, bool box);
    // The words of the ring (every column a phase can hold, for each of its lines) and of the
    // box's column sums of each group with its windows' sums.
    static std::size_t ringWords(Format f, int width, int fx);
    static std::size_t boxWords(const Kernel& k, Format f, int width);
};

class Filters {
public:
    Filters(const Kernel& kernel, Format format, bool box);
    // The weighted filter on source columns [c0, c1) (multiples of fx from c0).
    void weighted(const LineJob& job, int c0, int c1) const noexcept;
    // A whole line: the interior filter (or the box) on [c0, c1), where every kernel point's
    // column exists, the weighted filter's results on the columns outside; the kernel's rows
    // missing from the image are left out as the weighted filter leaves them. Without room in
    // `scratch` (Scratch::prepare) the weighted filter serves.
    void line(const LineJob& job, int c0, int c1, Scratch& scratch) const noexcept;
    bool box() const { return box_; }

private:
    const Kernel& k_;
    Format format_;
    bool box_;
};

// The box path applies to an all-ones kernel at factors 1 x 1 whose edges are fewer than its points.
bool boxApplies(const Kernel& k, int fx, int fy);

}  // namespace moire
