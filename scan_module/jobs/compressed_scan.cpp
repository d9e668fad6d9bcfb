// A page that the scanner compresses itself: its blocks are copied into a file, and the file is the
// page handed to the data source.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "scan_module/chain/chain_setup.h"
#include "scan_module/jobs/scan_thread.h"
#include "scan_module/session/device_info.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_jobs;

namespace {

// The document class the device compresses for: photographs and mixed pages (2), or text (1).
std::int32_t DocumentClass(std::int32_t type) {
    const std::int32_t masked = type & 0xF00F;
    return masked == 0x3000 || masked == 0x3003 || masked == 0x0003 ? 2 : 1;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

namespace {

// The data source's start question needs a transfer bitmap; the page itself is the file.
void prepareTransferBitmap(ScanInterface_5& m) {
    std::lock_guard<std::mutex> guard(*m.TWAIN_BITMAP_LOCK);
    if (!m.twainBitmap) m.twainBitmap = std::make_shared<smBITMAP_5>();
}

// The device's parameters of the crop's frame, and its compression settings.
void sendCompressedScanParameters(ScanInterface_5& m, const ScanInfo& request, const CropSetting& crop,
                                  std::int32_t source, std::int32_t compression) {
    MLDFunctionTable* t = m.mld_procs;
    const ScanRect& f = crop.ScanRect;
    t->smif_scan_SetScanParameter(m.mld_work, source, m.ActionMode, m.ScanSamples, 8, 0, f.x, f.y, f.width, f.height,
                                  crop.Resolution, crop.Resolution, request.Calibration, request.Silent, 0, 0);
    if (t->setScanParameterJPEG)
        t->setScanParameterJPEG(m.mld_work, crop.COMPRESSION, compression, crop.Descreen, request.CopyGamma,
                                crop.UnsharpMask, crop.FadingCorrect, 0, crop.RuZE,
                                DocumentClass(crop.IMAGEDOCUMENTTYPE));
}

void showCompressedPrescan(ScanInterface_5& m, bool yxProgress, std::int32_t compression) {
    if (!yxProgress || compression == 0) return;
    if (m.YX_TOTAL_PAGE == 0)
        m.ProgressDialog->progress_yx_prescan();
    else
        m.ProgressDialog->progress_yx_interval();
}

// A feeder job goes on while there is paper; the platen's count is the device's.
void takeDeviceCropCount(ScanInterface_5& m) {
    MLDFunctionTable* t = m.mld_procs;
    if (m.jpegRemainCrops == -1 && m.RemainCrops != -1 && t->getCropNumber) {
        m.jpegRemainCrops = t->getCropNumber(m.mld_work);
        m.RemainCrops = m.jpegRemainCrops;
    }
}

void countCompressedPage(ScanInterface_5& m, const ScanInfo& request, bool yxProgress, std::int32_t compression) {
    if (!yxProgress) return;
    ++m.YX_SCAN_PAGE;
    if (isFeederSource(request.InputSource)) {
        m.ProgressDialog->progress_yx_pages(m.YX_SCAN_PAGE);
    } else if (compression != 0) {
        m.ProgressDialog->progress_yx();
        m.ProgressDialog->progress_yx_crops(m.YX_SCAN_PAGE, m.YX_TOTAL_PAGE);
    }
}

// Room for two 600-dpi colour lines across the glass (0 without a glass).
std::uint64_t compressedBlockCapacity(const ScanInterface_5& m) {
    const MLDAbilityArea* glass = m.ScannerAbilityXp ? m.ScannerAbilityXp->Flatbed_Ex : nullptr;
    const double inches = glass && m.BaseResolution > 0 ? glass->width / m.BaseResolution : 0;
    return static_cast<std::uint64_t>(inches > 0 ? 2 * 3 * 600 * inches : 0);
}

// The page's description and its start, for the data source.
void announceCompressedPage(ScanInterface_5& m, const ScanInfo& request, const CropSetting& crop,
                            const std::string& file) {
    TwainImageDescription d;
    d.crops = m.RemainCrops - 1;
    d.samples = m.ScanSamples;
    d.pixels = 8;
    d.width = sm_chain::Trunc32(crop.ScanRect.width);
    d.height = sm_chain::Trunc32(crop.ScanRect.height);
    d.resolution = crop.Resolution;
    d.NoCloseUI = request.Setting.NoCloseUI;
    d.TemporaryPath = request.Setting.temporaryPath;
    d.InputSource = request.InputSource;
    d.SourceType = 1;
    m.nc->post(kSM_IMAGEINFO, &m, CreateTwainStartDic(&d));
    ++m.SendImageInfo;
    cf::Dictionary page;
    page.set(kFile, file);
    m.SendPageStart(kSM_PAGE_START, nullptr, 0, page);
}

// The device's blocks into the file until the page ends: 0 with `ended` set, or the error that
// stopped the copy.
std::int32_t copyCompressedBlocks(ScanInterface_5& m, int fd, std::uint8_t* buffer, std::uint64_t capacity,
                                  bool& ended) {
    MLDFunctionTable* t = m.mld_procs;
    for (;;) {
        if (const std::uint32_t r = t->smif_scan_ReadScan(m.mld_work, buffer)) return static_cast<std::int32_t>(r);
        // The block size is the device's word: one larger than the buffer is a broken transfer.
        const std::uint32_t size = t->get_read_size ? t->get_read_size(m.mld_work) : 0;
        if (size > capacity) return kSmErrRead;
        if (!WriteAll(fd, buffer, size)) return kSmErrWrite;
        if (t->get_line_count && t->get_line_count(m.mld_work) != 0) {
            ended = true;
            return 0;
        }
        if (m.CancelFlag()) return kDeviceCancelled;
    }
}

}  // namespace

std::int32_t ScanInterface_5::StartYXScan(ScanInfo& request, const std::string& file) {
    MLDFunctionTable* t = mld_procs;
    if (!t || !TWAIN_BITMAP_LOCK) return kSMErrorStartUp;
    if (ProgressDialog) ProgressDialog->progress_yx();
    prepareTransferBitmap(*this);
    TwainTransferMode = 1;
    ScanSamples = isColourMode(request.Setting.ColorMode) ? 3 : 1;
    std::int32_t source = request.InputSource;
    if (source == kSMSourceFeederDuplex && request.OrderRejection) source = kSMSourceFeederOrdered;
    const std::int32_t kind = request.OnePass;
    const std::int32_t compression = kind == kSMKindMultiScanSingle ? 1 : kind == kSMKindMultiScan ? 2 : 0;
    request.targetCrop = compression != 0 ? 0 : 1;
    const CropSetting* crop = sm_chain::TargetCrop(request);
    if (!crop) return kSMErrorStartUp;
    sendCompressedScanParameters(*this, request, *crop, source, compression);
    const bool yxProgress = spam && spam->YXPROGRESS != 0 && ProgressDialog;
    showCompressedPrescan(*this, yxProgress, compression);
    if (const std::uint32_t r = t->smif_scan_StartScan(mld_work, request.PullPush)) return static_cast<std::int32_t>(r);
    takeDeviceCropCount(*this);
    countCompressedPage(*this, request, yxProgress, compression);

    // A fresh private file: never an existing one, never through a planted link.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return kSmErrOpen;
    const std::uint64_t capacity = compressedBlockCapacity(*this);
    SmBlock buffer = capacity > 0 ? SmAllocate(capacity) : nullptr;
    bool ended = false;
    const std::int32_t e = buffer ? copyCompressedBlocks(*this, fd, buffer.get(), capacity, ended) : kSmErrMemory;
    buffer.reset();
    if (ended) {
        if (::close(fd) != 0) {
            ::unlink(file.c_str());
            return kSmErrWrite;
        }
        announceCompressedPage(*this, request, *crop, file);
        return 0;
    }
    ::close(fd);
    ::unlink(file.c_str());
    return e;
}
