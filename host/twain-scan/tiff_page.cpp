#include "host/twain-scan/tiff_page.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// The page file as libtiff sees it. Every strip is appended where the one before it ended, so the
// strips lent from the caller's rows are gathered into one write a run of them: a strip a write(2)
// (a row each at 600 dpi colour) cost a system call and a seek a row. Anything else libtiff
// writes (the header, the directory, a strip of its own) goes out at once, after the run.
struct TiffPageWriter::File {
    int fd = -1;
    std::uint64_t offset = 0;  // libtiff's position
    std::uint64_t size = 0;    // the file's size, the run not yet written included
    const std::uint8_t* lentBegin = nullptr;
    const std::uint8_t* lentEnd = nullptr;
    const std::uint8_t* run = nullptr;  // the run, within the lent rows
    std::uint64_t runLength = 0;
    std::uint64_t runAt = 0;
    bool failed = false;
    std::unique_ptr<TIFF, TiffCloser> tiff;  // closed before the descriptor

    ~File() {
        tiff.reset();
        flush();
        if (fd >= 0) ::close(fd);
    }

    bool put(const std::uint8_t* data, std::uint64_t n, std::uint64_t at) {
        while (n > 0) {
            const ssize_t done = ::pwrite(fd, data, n, static_cast<off_t>(at));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return false;
            data += done;
            n -= static_cast<std::uint64_t>(done);
            at += static_cast<std::uint64_t>(done);
        }
        return true;
    }
    // Writes the run; false once any write has failed.
    bool flush() {
        if (runLength > 0 && !failed) failed = !put(run, runLength, runAt);
        runLength = 0;
        return !failed;
    }
    // The rows that writes may point into until flush(); none after.
    void lend(const std::uint8_t* rows, std::uint64_t bytes) {
        lentBegin = rows;
        lentEnd = rows + bytes;
    }

    tmsize_t write(const std::uint8_t* data, tmsize_t n) {
        if (failed || n < 0) return -1;
        const auto bytes = static_cast<std::uint64_t>(n);
        const auto at = reinterpret_cast<std::uintptr_t>(data);
        const bool lent = at >= reinterpret_cast<std::uintptr_t>(lentBegin) &&
                          at + bytes <= reinterpret_cast<std::uintptr_t>(lentEnd);
        const bool follows = runLength > 0 && data == run + runLength && offset == runAt + runLength;
        if (lent && follows) {
            runLength += bytes;
        } else if (!flush()) {
            return -1;
        } else if (lent) {
            run = data;
            runLength = bytes;
            runAt = offset;
        } else if (!put(data, bytes, offset)) {
            failed = true;
            return -1;
        }
        offset += bytes;
        size = std::max(size, offset);
        return n;
    }
    toff_t seek(toff_t to, int whence) {
        const auto by = static_cast<std::int64_t>(to);
        std::int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<std::int64_t>(offset);
        if (whence == SEEK_END) base = static_cast<std::int64_t>(size);
        if (base + by < 0) return static_cast<toff_t>(-1);
        offset = static_cast<std::uint64_t>(base + by);
        return offset;
    }
    tmsize_t read(std::uint8_t* into, tmsize_t n) {
        if (!flush() || n < 0) return -1;
        const ssize_t done = ::pread(fd, into, static_cast<std::size_t>(n), static_cast<off_t>(offset));
        if (done > 0) offset += static_cast<std::uint64_t>(done);
        return done;
    }

    static File& of(thandle_t h) { return *static_cast<File*>(h); }
    bool open(const std::string& path) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        tiff.reset(TIFFClientOpen(
            path.c_str(), "w", this,
            [](thandle_t h, void* into, tmsize_t n) { return of(h).read(static_cast<std::uint8_t*>(into), n); },
            [](thandle_t h, void* data, tmsize_t n) { return of(h).write(static_cast<const std::uint8_t*>(data), n); },
            [](thandle_t h, toff_t to, int whence) { return of(h).seek(to, whence); }, [](thandle_t) { return 0; },
            [](thandle_t h) { return static_cast<toff_t>(of(h).size); }, [](thandle_t, void**, toff_t*) { return 0; },
            [](thandle_t, void*, toff_t) {}));
        return tiff != nullptr;
    }
};

TiffPageWriter::TiffPageWriter() = default;
TiffPageWriter::~TiffPageWriter() = default;

std::optional<std::string> TiffPageWriter::open(const std::string& path, const Page& page) {
    if (auto why = geometryProblem(page)) return why;
    // Quiet: a failure is reported below with the file's name.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    auto file = std::make_unique<File>();
    if (!file->open(path)) return "cannot create " + path;
    TIFF* t = file->tiff.get();
    setPageTags(t, page);
    std::uint32_t rowsPerStrip = 0;
    TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const tmsize_t scanline = TIFFScanlineSize(t);
    if (rowsPerStrip == 0 || scanline <= 0) return "cannot create " + path;
    file_ = std::move(file);
    path_ = path;
    length_ = page.length;
    bytesPerRow_ = page.bytesPerRow;
    scanlineBytes_ = static_cast<std::uint32_t>(scanline);
    rowsPerStrip_ = rowsPerStrip;
    next_ = 0;
    partial_.clear();
    return std::nullopt;
}

std::optional<std::string> TiffPageWriter::writeRows(const std::uint8_t* rows, std::uint32_t count) {
    if (!file_) return "no page is open";
    if (count > length_ - next_) return "more rows than the page has for " + path_;
    TIFF* t = file_->tiff.get();
    const std::uint64_t strip = std::uint64_t{rowsPerStrip_} * scanlineBytes_;
    // Whole strips go to libtiff as they lie in `rows` (uncompressed, in the host's order, the
    // bytes are the file's); the rows of a strip that runs on past `rows`, or of rows with
    // padding, are gathered first.
    const bool inPlace = bytesPerRow_ == scanlineBytes_;
    file_->lend(rows, std::uint64_t{count} * bytesPerRow_);
    bool ok = true;
    while (count > 0 && ok) {
        const std::uint32_t index = next_ / rowsPerStrip_;
        const std::uint32_t first = index * rowsPerStrip_;
        const std::uint32_t stripRows = std::min(rowsPerStrip_, length_ - first);
        const std::uint32_t take = std::min(count, first + stripRows - next_);
        if (inPlace && next_ == first && take == stripRows) {
            // libtiff only reads a raw strip it is given.
            ok = TIFFWriteRawStrip(t, index, const_cast<std::uint8_t*>(rows),
                                   static_cast<tmsize_t>(std::uint64_t{scanlineBytes_} * take)) >= 0;
        } else {
            if (partial_.capacity() < strip) partial_.reserve(strip);
            for (std::uint32_t i = 0; i < take; ++i) {
                const std::uint8_t* row = rows + std::uint64_t{i} * bytesPerRow_;
                partial_.insert(partial_.end(), row, row + scanlineBytes_);
            }
            if (next_ + take == first + stripRows) {
                ok = TIFFWriteRawStrip(t, index, partial_.data(), static_cast<tmsize_t>(partial_.size())) >= 0;
                partial_.clear();
            }
        }
        rows += std::uint64_t{take} * bytesPerRow_;
        count -= take;
        next_ += take;
    }
    ok = file_->flush() && ok;
    file_->lend(nullptr, 0);
    if (!ok) return "cannot write " + path_;
    return std::nullopt;
}

std::optional<std::string> TiffPageWriter::finish() {
    if (!file_) return "no page is open";
    if (next_ != length_) return "the page ended after " + std::to_string(next_) + " of its rows";
    const bool flushed = TIFFFlush(file_->tiff.get()) != 0 && file_->flush();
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
    TiffPageWriter writer;
    if (auto why = writer.open(path, page)) return why;
    if (auto why = writer.writeRows(page.pixels.data(), page.length)) return why;
    return writer.finish();
}

std::optional<std::string> writeTiffPage(const std::string& path, const Page& geometry, const PageRowSource& row) {
    TiffPageWriter writer;
    if (auto why = writer.open(path, geometry)) return why;
    // Rows are gathered into runs, so that the file takes a write a run; a run small enough to
    // be still in the cache when it is written.
    constexpr std::uint32_t kRunBytes = 256 << 10;
    const std::uint32_t runRows = std::clamp<std::uint32_t>(kRunBytes / geometry.bytesPerRow, 1, geometry.length);
    std::vector<std::uint8_t> buffer(std::uint64_t{runRows} * geometry.bytesPerRow);
    for (std::uint32_t y = 0; y < geometry.length;) {
        const std::uint32_t rows = std::min(runRows, geometry.length - y);
        for (std::uint32_t i = 0; i < rows; ++i) row(y + i, buffer.data() + std::uint64_t{i} * geometry.bytesPerRow);
        if (auto why = writer.writeRows(buffer.data(), rows)) return why;
        y += rows;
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
    // The page's strips go over as they lie in its file when both files cut the rows alike (the
    // page file was written by this writer); else row by row.
    std::uint32_t inRows = 0, outRows = 0;
    std::uint16_t compression = 0;
    TIFFGetField(in.get(), TIFFTAG_ROWSPERSTRIP, &inRows);
    TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &outRows);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_COMPRESSION, &compression);
    if (inRows == outRows && compression == COMPRESSION_NONE && TIFFNumberOfStrips(in.get()) > 0) {
        std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFStripSize(in.get())));
        for (std::uint32_t s = 0; s < TIFFNumberOfStrips(in.get()); ++s) {
            const std::uint32_t rows = std::min(inRows, page.length - s * inRows);
            const tmsize_t bytes = static_cast<tmsize_t>(std::uint64_t{rows} * page.bytesPerRow);
            if (TIFFReadRawStrip(in.get(), s, strip.data(), bytes) != bytes) return "cannot read " + pagePath;
            if (TIFFWriteRawStrip(t, s, strip.data(), bytes) < 0) return "cannot add a page to " + multiPath;
        }
    } else {
        std::vector<std::uint8_t> line(page.bytesPerRow);
        for (std::uint32_t y = 0; y < page.length; ++y) {
            if (TIFFReadScanline(in.get(), line.data(), y, 0) < 0) return "cannot read " + pagePath;
            if (TIFFWriteScanline(t, line.data(), y, 0) < 0) return "cannot add a page to " + multiPath;
        }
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
