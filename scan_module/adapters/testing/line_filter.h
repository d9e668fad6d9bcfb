// The base of the fake line filters: the work record behind a fake's handle, the queue between
// set-line and get-line, the flush at the end of the image, the sticky error and the one
// composition of error codes. A kernel brings only the pixel work:
//
//   struct Invert {
//       static constexpr int kWindow = 1;  // lines process() sees, odd; 1 when absent
//       std::int32_t prepare(const line_filter::ImageShape& shape, line_filter::Setup& setup);
//       void process(const line_filter::LineWindow<1>& in, std::uint8_t* out, std::size_t pixels) noexcept;
//   };
//
// prepare() does everything that can fail (validation, tables, allocation) and answers 0 or the
// plug-in's code; process() turns the window's centre line into one output line and allocates
// nothing. Lines come out in the order they went in, one per input line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace line_filter {

// What get-line answers besides an error code.
inline constexpr std::int32_t kLineDelivered = 1;
inline constexpr std::int32_t kNoLineYet = 0;
inline constexpr std::int32_t kPastLastLine = -1;

// The one composition of a line filter's error codes: the class from bit 16 on, the detail in the
// low 16 bits. lineFilterError(1, 0) is 0x10000.
constexpr std::int32_t lineFilterError(std::uint32_t errorClass, std::uint32_t detail) {
    return static_cast<std::int32_t>((errorClass << 16) | (detail & 0xFFFF));
}
inline constexpr std::uint32_t kClassMemory = 1;   // the queue could not be allocated
inline constexpr std::uint32_t kClassOverrun = 3;  // more lines set than the queue holds before any get

// The image a filter is made for.
struct ImageShape {
    std::uint32_t width = 0;    // pixels per line
    std::uint32_t height = 0;   // lines; 0 when only finish() tells where the image ends
    std::uint16_t samples = 0;  // 1 or 3
    std::uint16_t depth = 0;    // bits per sample, 8 or 16
    std::size_t lineBytes = 0;  // bytes of one input line; 0: width x samples x depth / 8

    std::size_t inputLineBytes() const { return lineBytes ? lineBytes : std::size_t{width} * samples * (depth / 8u); }
};

// What prepare() may change beyond its kernel's own state.
struct Setup {
    // Lines held back after a line before it comes out (at least the window's half; the end of the
    // image lets them all out).
    std::size_t holdBack = 0;
    // Lines the queue holds beyond the window and the held-back lines, for callers that set more
    // than one line before they take.
    std::size_t spareLines = 1;
};

template <class Kernel>
class LineFilter;

// The N neighbouring input lines around the one being produced: in[0] is that line, in[-1] the one
// above, in[1] the one below. At the image's top and bottom the nearest line stands in for the
// missing ones.
template <int N>
class LineWindow {
    static_assert(N >= 1 && N % 2 == 1, "a window has an odd number of lines");

public:
    static constexpr int kHalf = N / 2;

    const std::uint8_t* operator[](int offset) const { return lines_[offset + kHalf]; }
    // The row of in[0] in the image.
    std::uint32_t row() const { return row_; }

private:
    template <class>
    friend class LineFilter;
    const std::uint8_t* lines_[N] = {};
    std::uint32_t row_ = 0;
};

// The input lines a filter keeps: a ring of whole lines numbered from the image's top. Also usable
// alone by a filter that works in bands.
class LineQueue {
public:
    LineQueue() = default;
    LineQueue(const LineQueue&) = delete;
    LineQueue& operator=(const LineQueue&) = delete;
    ~LineQueue();

    // Room for `capacity` lines of `lineBytes`; false when memory runs out (the queue stays empty).
    bool reserve(std::size_t capacity, std::size_t lineBytes) noexcept;

    // Copies min(bytes, line bytes) of `line` in as the next row (the rest of the row is zero);
    // false when the ring is full.
    bool push(const std::uint8_t* line, std::size_t bytes) noexcept;
    bool push(const std::uint8_t* line) noexcept { return push(line, lineBytes_); }
    // A row from begin() to end() - 1.
    const std::uint8_t* at(std::uint32_t row) const noexcept;
    std::uint8_t* at(std::uint32_t row) noexcept;
    // Forgets the rows before `row`.
    void dropBefore(std::uint32_t row) noexcept;

    std::uint32_t begin() const noexcept { return first_; }  // the oldest row kept
    std::uint32_t end() const noexcept { return next_; }     // the next row to come
    std::size_t size() const noexcept { return next_ - first_; }
    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t lineBytes() const noexcept { return lineBytes_; }

private:
    std::uint8_t* ring_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t lineBytes_ = 0;
    std::uint32_t first_ = 0;
    std::uint32_t next_ = 0;
};

namespace detail {
template <class K, class = void>
struct WindowOf : std::integral_constant<int, 1> {};
template <class K>
struct WindowOf<K, std::void_t<decltype(K::kWindow)>> : std::integral_constant<int, K::kWindow> {};
}  // namespace detail

// The work record of one image: the kernel, the queue and the counters.
template <class Kernel>
class LineFilter {
public:
    static constexpr int kWindow = detail::WindowOf<Kernel>::value;
    using Window = LineWindow<kWindow>;

    // Makes the record for one image: the kernel is built from `args` (which must not fail), then
    // prepare() runs and the queue is allocated. 0 with *out set, or prepare()'s code or the memory
    // code with *out null.
    template <class... Args>
    static std::int32_t create(LineFilter** out, const ImageShape& shape, Args&&... args) noexcept {
        if (!out) return lineFilterError(kClassMemory, 0);
        *out = nullptr;
        auto* f = new (std::nothrow) LineFilter(shape, std::forward<Args>(args)...);
        if (!f) return lineFilterError(kClassMemory, 0);
        Setup setup;
        setup.holdBack = Window::kHalf;
        if (const std::int32_t r = f->kernel_.prepare(f->shape_, setup); r != 0) {
            delete f;
            return r;
        }
        f->holdBack_ = setup.holdBack < static_cast<std::size_t>(Window::kHalf) ? Window::kHalf : setup.holdBack;
        if (!f->queue_.reserve(Window::kHalf + f->holdBack_ + 1 + setup.spareLines, f->shape_.inputLineBytes())) {
            delete f;
            return lineFilterError(kClassMemory, 0);
        }
        *out = f;
        return 0;
    }

    // Frees the record behind the caller's variable and clears it; nothing for a null one.
    static void destroy(LineFilter** slot) noexcept {
        if (!slot || !*slot) return;
        delete *slot;
        *slot = nullptr;
    }

    // Takes the next input line. 0; kPastLastLine (nothing kept) once the image has all its lines;
    // the sticky error, also the one it sets when the queue overruns.
    std::int32_t setLine(const std::uint8_t* line) noexcept { return setLine(line, queue_.lineBytes()); }
    std::int32_t setLine(const std::uint8_t* line, std::size_t bytes) noexcept {
        if (error_ != 0) return error_;
        if (ended_) return kPastLastLine;
        queue_.dropBefore(given_ >= static_cast<std::uint32_t>(Window::kHalf) ? given_ - Window::kHalf : 0);
        if (!line || !queue_.push(line, bytes)) return error_ = lineFilterError(kClassOverrun, 0);
        if (shape_.height != 0 && queue_.end() >= shape_.height) ended_ = true;
        return 0;
    }

    // Writes the next output line into `out`: kLineDelivered; kNoLineYet while the line still
    // waits for the ones after it; kPastLastLine once every line came out; or the sticky error.
    std::int32_t getLine(std::uint8_t* out) noexcept {
        if (error_ != 0) return error_;
        if (ready() == 0) return ended_ ? kPastLastLine : kNoLineYet;
        Window window;
        window.row_ = given_;
        const std::uint32_t last = queue_.end() - 1;
        for (int k = -Window::kHalf; k <= Window::kHalf; ++k) {
            const std::int64_t row = std::int64_t{given_} + k;
            const std::uint32_t at = row < 0 ? 0 : row > last ? last : static_cast<std::uint32_t>(row);
            window.lines_[k + Window::kHalf] = queue_.at(at);
        }
        kernel_.process(window, out, shape_.width);
        ++given_;
        return kLineDelivered;
    }

    // Ends the image where it stands (an image of unknown height, or one cut short): the lines held
    // back come out, with the last line standing in below.
    void finish() noexcept { ended_ = true; }

    // Lines getLine would give now.
    std::size_t ready() const noexcept {
        const std::uint32_t in = queue_.end();
        const std::size_t releasable = ended_ ? in : (in > holdBack_ ? in - holdBack_ : 0);
        return releasable > given_ ? releasable - given_ : 0;
    }

    // Records a failure met outside the queue (the plug-in's own step); from then on every set and
    // get answers it. 0 leaves the record as it is.
    void fail(std::int32_t code) noexcept {
        if (error_ == 0) error_ = code;
    }
    std::int32_t error() const noexcept { return error_; }

    bool ended() const noexcept { return ended_; }
    std::uint32_t linesSet() const noexcept { return queue_.end(); }
    std::uint32_t linesGiven() const noexcept { return given_; }
    std::size_t holdBack() const noexcept { return holdBack_; }
    const ImageShape& shape() const noexcept { return shape_; }
    Kernel& kernel() noexcept { return kernel_; }

private:
    template <class... Args>
    explicit LineFilter(const ImageShape& shape, Args&&... args)
        : shape_(shape), kernel_(std::forward<Args>(args)...) {}

    ImageShape shape_;
    Kernel kernel_;
    LineQueue queue_;
    std::size_t holdBack_ = 0;
    std::uint32_t given_ = 0;
    std::int32_t error_ = 0;
    bool ended_ = false;
};

}  // namespace line_filter
