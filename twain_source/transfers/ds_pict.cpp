/*
 * Converts a page's temporary TIFF into a picture file: LoadTiff brings the page into memory, its
 * shape is checked against the fields the caller set, and qd::WritePictFile pulls the rows through
 * a callback. The output is closed at the end of the inner block, before a failed file is unlinked
 * or the size is reported.
 */
#include "twain_source/transfers/ds_pict.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <memory>

#include "platform/qd/pict.h"
#include "scan_module/files/tiff.h"

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

constexpr std::int32_t kFailed = 255;

}  // namespace

std::int32_t DSPICTBASE_KV582N_180100::createPictFile(const std::string& pict, const std::string& tif,
                                                      std::uint32_t& size) {
    size = 0;
    std::unique_ptr<smBITMAP_5> page;
    if (LoadTiff(tif, page, "") != 0 || !page) return kFailed;
    // The TIFF must be the page the writer was set up for.
    if (page->width != width || page->height != height || page->depth != bitsPerSample ||
        page->samples != samplesPerPixel)
        return kFailed;
    const qd::PictPage picture{page->width, page->height, page->samples * page->depth, xResolution, yResolution};
    qd::Rect frame;
    if (!qd::PictFrameFor(picture, frame)) return kFailed;

    std::uint64_t written = 0;
    std::int32_t r = kFailed;
    {
        // A temporary copy of a scanned page: the user's alone, and never through a planted link.
        const int fd = ::open(pict.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        // The mode given to open applies only to a file it creates; fchmod also narrows one that
        // already existed.
        const std::unique_ptr<std::FILE, CloseFile> out(fd < 0 || ::fchmod(fd, 0600) != 0 ? nullptr
                                                                                          : ::fdopen(fd, "wb"));
        if (!out) {
            // Without a stream nothing owns the descriptor yet; after a successful fdopen, fclose
            // closes it.
            if (fd >= 0) ::close(fd);
            return kFailed;
        }
        page->Reset();
        smBITMAP_5& store = *page;
        // The row number is ignored: each call hands out the current line and steps on by
        // lineBytes, so rows must be asked for once each, from the top.
        const auto rows = [&store](std::int32_t) -> const std::uint8_t* {
            const std::uint8_t* line = store.readPoint;
            store.readPoint += store.lineBytes;
            return line;
        };
        if (qd::WritePictFile(out.get(), picture, rows, written) == 0 &&
            written <= std::numeric_limits<std::uint32_t>::max())
            r = 0;
    }
    if (r != 0) {
        ::unlink(pict.c_str());
        return kFailed;
    }
    size = static_cast<std::uint32_t>(written);
    return 0;
}
