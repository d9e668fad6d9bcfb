// Writing a transferred page as a TIFF file, and the page file names of -o.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/twain/dib.h"

namespace twain_scan {

// A page as the memory transfer delivered it: rows of bytesPerRow bytes, chunky samples in the
// host's byte order, 0 the darkest value.
struct Page {
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint16_t samplesPerPixel = 0;  // 1 or 3
    std::uint16_t bitsPerSample = 0;    // 1, 8 or 16
    std::uint32_t bytesPerRow = 0;
    double xResolution = 0;  // dots per inch
    double yResolution = 0;
    std::vector<std::uint8_t> pixels;  // length × bytesPerRow
};

// The geometry of a native transfer's bitmap as a page (no pixels): grey or RGB samples of 8
// bits, or 1-bit rows.
Page bitmapPageGeometry(const twain_dib::Format& format);

// Writes an uncompressed TIFF with the resolution tags, in the host's byte order, strips of about
// 8 KB; the reason when it cannot.
std::optional<std::string> writeTiffPage(const std::string& path, const Page& page);
// The same file from rows that live elsewhere: `row(y, into)` puts row y (0 the top) into `into`,
// bytesPerRow bytes, one row at a time; the geometry's pixels are unused.
using PageRowSource = std::function<void(std::uint32_t y, std::uint8_t* into)>;
std::optional<std::string> writeTiffPage(const std::string& path, const Page& geometry, const PageRowSource& row);

// Writes a page's rows as they arrive, top to bottom, so that no whole page is held: open() with
// the page's geometry (its pixels unused), writeRows() for each run of rows, finish() after the
// last. The file is the same as writeTiffPage's. Each step answers the reason when it cannot.
class TiffPageWriter {
public:
    TiffPageWriter();
    ~TiffPageWriter();
    TiffPageWriter(const TiffPageWriter&) = delete;
    TiffPageWriter& operator=(const TiffPageWriter&) = delete;

    std::optional<std::string> open(const std::string& path, const Page& geometry);
    // `rows` holds count rows of the geometry's bytesPerRow; they are read only while the call lasts.
    std::optional<std::string> writeRows(const std::uint8_t* rows, std::uint32_t count);
    std::optional<std::string> finish();
    std::uint32_t rowsWritten() const { return next_; }

private:
    int fd_ = -1;
    std::string path_;
    Page geometry_;                    // its pixels unused
    std::uint32_t scanlineBytes_ = 0;  // of a row in the file
    std::uint32_t next_ = 0;
    bool failed_ = false;                // a write failed: the page is lost
    std::vector<std::uint8_t> staging_;  // padded rows gathered without their padding
};

// Adds the page of the TIFF `page` (one this writer made) to the end of the multi-page TIFF
// `multi` as one more directory, the pages before it untouched; the reason when it cannot. A
// `multi` that is not there begins with the page.
std::optional<std::string> appendTiffPage(const std::string& page, const std::string& multi);

// The file of page `number` (from 1): the first "%d" of `pattern` becomes the number. A pattern
// without "%d" names page 1 only; nullopt for a later page.
std::optional<std::string> pageFileName(const std::string& pattern, int number);

}  // namespace twain_scan
