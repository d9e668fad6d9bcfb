// In-memory images: bitmap representations of packed samples and the images that draw them.
//
// A bitmap keeps its samples exactly as laid out (bytes per row as given, no padding added) and a
// drawable copy converted for cairo, made on first drawing and kept until the samples may have
// changed: the mutable bitmapData() and recache() drop it, the const bitmapData() does not, so a
// view that only reads the samples (the loupe) does not pay for a new conversion. Drawn below half
// its size, a bitmap is first reduced by a box filter straight from its packed samples.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/graphics_context.h"

namespace ui {

class BitmapImageRep {
public:
    // Planar data is not supported: samples are packed, 8 or 16 bits, 1 to 4 per pixel (gray,
    // gray+alpha, RGB, RGBA). bytesPerRow 0 means width × bytes per pixel. An impossible layout
    // gives an empty rep (width and height 0).
    BitmapImageRep(int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel, bool hasAlpha,
                   int bytesPerRow = 0);
    // The same layout over samples the caller hands over (no zero-filled block first, no copy);
    // samples of another size than the layout's give an empty rep.
    BitmapImageRep(int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel, bool hasAlpha,
                   int bytesPerRow, std::vector<std::uint8_t>&& samples);
    ~BitmapImageRep();
    BitmapImageRep(const BitmapImageRep&) = delete;
    BitmapImageRep& operator=(const BitmapImageRep&) = delete;

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    int bitsPerSample() const { return bitsPerSample_; }
    int samplesPerPixel() const { return samplesPerPixel_; }
    int bitsPerPixel() const { return bitsPerSample_ * samplesPerPixel_; }
    bool hasAlpha() const { return hasAlpha_; }
    int bytesPerRow() const { return bytesPerRow_; }
    std::size_t byteCount() const { return data_.size(); }

    // Writable samples: the caller may change them, so the drawable copy is dropped.
    std::uint8_t* bitmapData();
    // Read-only samples: the drawable copy stays.
    const std::uint8_t* bitmapData() const { return data_.data(); }
    // The samples changed behind the rep's back (through a pointer kept from bitmapData()).
    void recache();

    Size size() const { return size_; }  // points; pixels at 72 dpi unless set
    void setSize(const Size& s) { size_ = s; }

    // Draws the whole rep into dst of the current context with opacity fraction.
    void drawInRect(const Rect& dst, CompositingOperation op = CompositeSourceOver, double fraction = 1.0) const;
    // Draws the part src (in pixels of the rep, y up) into dst.
    void drawInRect(const Rect& dst, const Rect& src, CompositingOperation op, double fraction) const;

    // image_file.cpp: the first (largest) picture of a TIFF, PNG or ICNS in memory, nullptr when
    // unreadable; the rep as an uncompressed TIFF in memory.
    static std::shared_ptr<BitmapImageRep> imageRepWithData(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> TIFFRepresentation() const;

    // How many conversions have run (tests of the cache).
    int conversionCount() const { return conversions_; }

private:
    struct Surface;
    // Takes the layout and answers its byte count; 0 (and an empty rep) for an impossible one.
    std::size_t setLayout(int w, int h, int bps, int spp, bool hasAlpha, int bytesPerRow);
    Surface* surfaceFor(int reduction) const;  // the drawable copy, reduced by a whole factor

    int width_ = 0, height_ = 0, bitsPerSample_ = 8, samplesPerPixel_ = 3, bytesPerRow_ = 0;
    bool hasAlpha_ = false;
    Size size_;
    std::vector<std::uint8_t> data_;
    mutable std::unique_ptr<Surface> cache_;
    mutable int conversions_ = 0;
};

class Image {
public:
    Image() = default;  // empty: draws nothing, size 0
    explicit Image(const Size& size) : size_(size) {}
    static std::shared_ptr<Image> withRep(std::shared_ptr<BitmapImageRep> rep);
    // image_file.cpp: the file's pictures, an empty image when it is missing or unreadable. By
    // reference or not, the file is read at once (later changes to it are not seen).
    static std::shared_ptr<Image> initWithContentsOfFile(const std::string& path, bool byReference = false);

    Size size() const { return size_; }
    void setSize(const Size& s) { size_ = s; }
    bool isValid() const { return !reps_.empty(); }
    void addRepresentation(std::shared_ptr<BitmapImageRep> rep);
    void removeRepresentation(const BitmapImageRep* rep);
    const std::vector<std::shared_ptr<BitmapImageRep>>& representations() const { return reps_; }
    BitmapImageRep* bestRepresentation() const { return reps_.empty() ? nullptr : reps_.front().get(); }
    void recache();

    void drawInRect(const Rect& dst, const Rect& src, CompositingOperation op, double fraction) const;
    void drawInRect(const Rect& dst) const { drawInRect(dst, Rect(), CompositeSourceOver, 1.0); }
    void drawAtPoint(const Point& p, const Rect& src, CompositingOperation op, double fraction) const;
    // Draws at p unscaled, ignoring the current transform's scale and rotation (AppKit's compositing).
    void compositeToPoint(const Point& p, CompositingOperation op, double fraction = 1.0) const;
    // The best representation as an uncompressed TIFF in memory; empty without one.
    std::vector<std::uint8_t> TIFFRepresentation() const;

private:
    Size size_;
    std::vector<std::shared_ptr<BitmapImageRep>> reps_;
};

}  // namespace ui
