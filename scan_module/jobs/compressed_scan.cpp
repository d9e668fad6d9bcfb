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

std::int32_t ScanInterface_5::StartYXScan(ScanInfo& request, const std::string& file) {
    MLDFunctionTable* t = mld_procs;
    if (!t || !TWAIN_BITMAP_LOCK) return kSMErrorStartUp;
    // 1.
    if (ProgressDialog) ProgressDialog->progress_yx();
    // 2. The data source's start question needs a transfer bitmap; the page itself is the file.
    {
        std::lock_guard<std::mutex> guard(*TWAIN_BITMAP_LOCK);
        if (!twainBitmap) twainBitmap = std::make_shared<smBITMAP_5>();
    }
    // 3.
    TwainTransferMode = 1;
    const std::int32_t colour = request.Setting.ColorMode;
    ScanSamples = isColourMode(colour) ? 3 : 1;
    std::int32_t source = request.InputSource;
    if (source == kSMSourceFeederDuplex && request.OrderRejection) source = kSMSourceFeederOrdered;
    // 4.
    const std::int32_t kind = request.OnePass;
    const std::int32_t compression = kind == kSMKindMultiScanSingle ? 1 : kind == kSMKindMultiScan ? 2 : 0;
    request.targetCrop = compression != 0 ? 0 : 1;
    const CropSetting* crop = sm_chain::TargetCrop(request);
    if (!crop) return kSMErrorStartUp;
    // 5, 6.
    const ScanRect& f = crop->ScanRect;
    t->smif_scan_SetScanParameter(mld_work, source, ActionMode, ScanSamples, 8, 0, f.x, f.y, f.width, f.height,
                                  crop->Resolution, crop->Resolution, request.Calibration, request.Silent, 0, 0);
    if (t->setScanParameterJPEG)
        t->setScanParameterJPEG(mld_work, crop->COMPRESSION, compression, crop->Descreen, request.CopyGamma,
                                crop->UnsharpMask, crop->FadingCorrect, 0, crop->RuZE,
                                DocumentClass(crop->IMAGEDOCUMENTTYPE));
    // 7.
    const bool yxProgress = spam && spam->YXPROGRESS != 0 && ProgressDialog;
    if (yxProgress && compression != 0) {
        if (YX_TOTAL_PAGE == 0)
            ProgressDialog->progress_yx_prescan();
        else
            ProgressDialog->progress_yx_interval();
    }
    // 8.
    if (const std::uint32_t r = t->smif_scan_StartScan(mld_work, request.PullPush)) return static_cast<std::int32_t>(r);
    // 9. A feeder job goes on while there is paper; the platen's count is the device's.
    if (jpegRemainCrops == -1 && RemainCrops != -1 && t->getCropNumber) {
        jpegRemainCrops = t->getCropNumber(mld_work);
        RemainCrops = jpegRemainCrops;
    }
    // 10.
    if (yxProgress) {
        ++YX_SCAN_PAGE;
        if (isFeederSource(request.InputSource)) {
            ProgressDialog->progress_yx_pages(YX_SCAN_PAGE);
        } else if (compression != 0) {
            ProgressDialog->progress_yx();
            ProgressDialog->progress_yx_crops(YX_SCAN_PAGE, YX_TOTAL_PAGE);
        }
    }
    // 11. A fresh private file: never an existing one, never through a planted link.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return kSmErrOpen;
    // 12. Two 600-dpi colour lines across the glass.
    const MLDAbilityArea* glass = ScannerAbilityXp ? ScannerAbilityXp->Flatbed_Ex : nullptr;
    const double inches = glass && BaseResolution > 0 ? glass->width / BaseResolution : 0;
    const auto capacity = static_cast<std::uint64_t>(inches > 0 ? 2 * 3 * 600 * inches : 0);
    SmBlock buffer = capacity > 0 ? SmAllocate(capacity) : nullptr;
    std::int32_t e = 0;
    if (!buffer) e = kSmErrMemory;
    // 13.
    while (e == 0) {
        if (const std::uint32_t r = t->smif_scan_ReadScan(mld_work, buffer.get())) {
            e = static_cast<std::int32_t>(r);
            break;
        }
        // The block size is the device's word: one larger than the buffer is a broken transfer.
        const std::uint32_t size = t->get_read_size ? t->get_read_size(mld_work) : 0;
        if (size > capacity) {
            e = kSmErrRead;
            break;
        }
        if (!WriteAll(fd, buffer.get(), size)) {
            e = kSmErrWrite;
            break;
        }
        if (t->get_line_count && t->get_line_count(mld_work) != 0) {
            buffer.reset();
            if (::close(fd) != 0) {
                ::unlink(file.c_str());
                return kSmErrWrite;
            }
            TwainImageDescription d;
            d.crops = RemainCrops - 1;
            d.samples = ScanSamples;
            d.pixels = 8;
            d.width = sm_chain::Trunc32(f.width);
            d.height = sm_chain::Trunc32(f.height);
            d.resolution = crop->Resolution;
            d.NoCloseUI = request.Setting.NoCloseUI;
            d.TemporaryPath = request.Setting.temporaryPath;
            d.InputSource = request.InputSource;
            d.SourceType = 1;
            nc->post(kSM_IMAGEINFO, this, CreateTwainStartDic(&d));
            ++SendImageInfo;
            cf::Dictionary page;
            page.set(kFile, file);
            SendPageStart(kSM_PAGE_START, nullptr, 0, page);
            return 0;
        }
        if (CancelFlag()) e = kDeviceCancelled;
    }
    // 14.
    buffer.reset();
    ::close(fd);
    ::unlink(file.c_str());
    return e;
}
