#include "host/twain-scan/tiff_page.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>

namespace twain_scan {

namespace {

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Why no TIFF can hold a page of this geometry, if it cannot.
std::optional<std::string> geometryProblem(const Page& page) {
    const bool known = (page.samplesPerPixel == 1 &&
                        (page.bitsPerSample == 1 || page.bitsPerSample == 8 || page.bitsPerSample == 16)) ||
                       (page.samplesPerPixel == 3 && (page.bitsPerSample == 8 || page.bitsPerSample == 16));
    if (!known)
        return "no TIFF form for " + std::to_string(page.samplesPerPixel) + " samples of " +
               std::to_string(page.bitsPerSample) + " bits";
    const std::uint64_t bits = std::uint64_t{page.width} * page.samplesPerPixel * page.bitsPerSample;
    if (page.width == 0 || page.length == 0 || page.bytesPerRow < (bits + 7) / 8)
        return "the page's rows do not hold its width";
    return std::nullopt;
}

// The tags of an uncompressed page of this geometry, top row first.
void setPageTags(TIFF* t, const Page& page) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.length);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, page.samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(page.xResolution));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(page.yResolution));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
}

}  // namespace

struct TiffPageWriter::File {
    std::unique_ptr<TIFF, TiffCloser> tiff;
};

TiffPageWriter::TiffPageWriter() = default;
TiffPageWriter::~TiffPageWriter() = default;

std::optional<std::string> TiffPageWriter::open(const std::string& path, const Page& page) {
    if (auto why = geometryProblem(page)) return why;
    // Quiet: a failure is reported below with the file's name.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    auto file = std::make_unique<File>();
    file->tiff.reset(TIFFOpen(path.c_str(), "w"));
    if (!file->tiff) return "cannot create " + path;
    setPageTags(file->tiff.get(), page);
    file_ = std::move(file);
    path_ = path;
    length_ = page.length;
    bytesPerRow_ = page.bytesPerRow;
    next_ = 0;
    return std::nullopt;
}

std::optional<std::string> TiffPageWriter::writeRows(std::uint8_t* rows, std::uint32_t count) {
    if (!file_) return "no page is open";
    if (count > length_ - next_) return "more rows than the page has for " + path_;
    for (std::uint32_t i = 0; i < count; ++i, ++next_)
        if (TIFFWriteScanline(file_->tiff.get(), rows + std::uint64_t{i} * bytesPerRow_, next_, 0) < 0)
            return "cannot write " + path_;
    return std::nullopt;
}

std::optional<std::string> TiffPageWriter::finish() {
    if (!file_) return "no page is open";
    if (next_ != length_) return "the page ended after " + std::to_string(next_) + " of its rows";
    const bool flushed = TIFFFlush(file_->tiff.get()) != 0;
    file_.reset();
    if (!flushed) return "cannot write " + path_;
    return std::nullopt;
}

Page bitmapPageGeometry(const twain_dib::Format& f) {
    Page geometry;
    geometry.width = static_cast<std::uint32_t>(f.width);
    geometry.length = static_cast<std::uint32_t>(f.height);
    geometry.samplesPerPixel = f.bitsPerPixel == 24 ? 3 : 1;
    geometry.bitsPerSample = f.bitsPerPixel == 1 ? 1 : 8;
    geometry.bytesPerRow = static_cast<std::uint32_t>(twain_dib::pageRowBytes(f));
    geometry.xResolution = f.xResolution;
    geometry.yResolution = f.yResolution;
    return geometry;
}

std::optional<std::string> writeTiffPage(const std::string& path, const Page& page) {
    if (auto why = geometryProblem(page)) return why;
    if (page.pixels.size() < std::uint64_t{page.length} * page.bytesPerRow)
        return "the page's rows do not hold its width";
    return writeTiffPage(path, page, [&page](std::uint32_t y, std::uint8_t* into) {
        const std::uint8_t* src = page.pixels.data() + std::uint64_t{y} * page.bytesPerRow;
        std::copy(src, src + page.bytesPerRow, into);
    });
}

std::optional<std::string> writeTiffPage(const std::string& path, const Page& geometry, const PageRowSource& row) {
    TiffPageWriter writer;
    if (auto why = writer.open(path, geometry)) return why;
    // A buffer of its own: libtiff may change the row it writes.
    std::vector<std::uint8_t> buffer(geometry.bytesPerRow);
    for (std::uint32_t y = 0; y < geometry.length; ++y) {
        row(y, buffer.data());
        if (auto why = writer.writeRows(buffer.data(), 1)) return why;
    }
    return writer.finish();
}

std::optional<std::string> appendTiffPage(const std::string& pagePath, const std::string& multiPath) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    std::unique_ptr<TIFF, TiffCloser> in(TIFFOpen(pagePath.c_str(), "r"));
    if (!in) return "cannot read " + pagePath;
    Page page;
    float xres = 0, yres = 0;
    TIFFGetField(in.get(), TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(in.get(), TIFFTAG_IMAGELENGTH, &page.length);
    TIFFGetField(in.get(), TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetField(in.get(), TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetField(in.get(), TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(in.get(), TIFFTAG_YRESOLUTION, &yres);
    page.xResolution = xres;
    page.yResolution = yres;
    const tmsize_t row = TIFFScanlineSize(in.get());
    if (row <= 0) return "cannot read " + pagePath;
    page.bytesPerRow = static_cast<std::uint32_t>(row);
    if (auto why = geometryProblem(page)) return why;

    // Appending writes the new directory after the pages there and links it last, so that a
    // failure in the middle leaves the earlier pages readable.
    std::unique_ptr<TIFF, TiffCloser> out(TIFFOpen(multiPath.c_str(), "a"));
    if (!out) return "cannot add a page to " + multiPath;
    TIFF* t = out.get();
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    setPageTags(t, page);
    std::vector<std::uint8_t> line(page.bytesPerRow);
    for (std::uint32_t y = 0; y < page.length; ++y) {
        if (TIFFReadScanline(in.get(), line.data(), y, 0) < 0) return "cannot read " + pagePath;
        if (TIFFWriteScanline(t, line.data(), y, 0) < 0) return "cannot add a page to " + multiPath;
    }
    if (!TIFFWriteDirectory(t)) return "cannot add a page to " + multiPath;
    return std::nullopt;
}

std::optional<std::string> pageFileName(const std::string& pattern, int number) {
    const auto at = pattern.find("%d");
    if (at == std::string::npos) {
        if (number != 1) return std::nullopt;
        return pattern;
    }
    std::string name = pattern;
    name.replace(at, 2, std::to_string(number));
    return name;
}

}  // namespace twain_scan
