// The scan job: from the request dictionary to the last page. It prepares the kind of scan, runs
// the page loop (device set-up, pump, device end, hand-over) and tells the data source what happens
// through the page and document events, whose order is the contract with the data source.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "filters/crop_geometry/jlb/jlb_filter.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/chain/chain_setup.h"
#include "scan_module/chain/film_geometry.h"
#include "scan_module/jobs/scan_thread.h"
#include "scan_module/session/device_info.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_jobs;

namespace {

// Nanoseconds, as wait_nanosleep takes them: half a second.
constexpr std::uint32_t kDummyPause = 500'000'000;
// Upper bound of one wait for the data source in pumpPage, which then looks at the cancel flag
// again.
constexpr auto kOneSecond = std::chrono::seconds(1);

std::int32_t Trunc(double v) { return sm_chain::Trunc32(v); }

// Null for an index outside the request or the array, or for an empty slot. Callers pass indexes
// without checking them first, so both bounds are needed: crop_num comes with the request and
// could exceed the array. Entry 0 is the frame, entries from 1 on are the crops to deliver.
CropSetting* Crop(ScanInfo& info, std::int32_t i) {
    return i >= 0 && i < info.crop_num && i < kScanInfoMaxCrops ? info.CropItem[i].get() : nullptr;
}

// A half turn of a quarter-turn count.
std::int32_t HalfTurn(std::int32_t rotation) { return rotation >= 0 && rotation <= 3 ? (rotation + 2) % 4 : rotation; }

// The end-of-job placeholder: a device failure of class 110, or a cancel category (0x0d, 0x20).
bool NeedsDummyImage(std::int32_t code) {
    const auto c = static_cast<std::uint32_t>(code);
    if (c == 0) return false;
    const std::uint32_t category = errorCategory(code), second = (c >> 8) & 0xFF;
    // The second byte counts only for a device error; 0x6e is 110. The two categories count
    // whatever their other bytes hold.
    return (isDeviceError(code) && second == 0x6e) || category == 0x0d || category == 0x20;
}

// 1 landscape, 0 portrait, negative undecided. No plug-in (creating no instance) is portrait.
std::int32_t JudgeOrientation(const PlugInInfo* jlb, smBITMAP_5& image) {
    // Portrait is also the answer when the plug-in lacks a function or gives no instance, so kind5
    // still cuts its square to a definite shape.
    if (!jlb || !jlb->interface) return 0;
    // The queried object's first word points at the table.
    const auto* table = *static_cast<JLBFunctionTable* const*>(jlb->interface);
    if (!table || !table->jlb_initialize || !table->jlb_set_image || !table->jlb_judge || !table->jlb_terminate)
        return 0;
    // The judge reads a square of the width's side; a shorter image leaves the size undecided.
    if (image.height < image.width) return kJLBTooSmall;
    void* instance = nullptr;
    // Nothing has been created yet on this path, so there is nothing to terminate. Past this line,
    // the single way out goes through jlb_terminate.
    if (table->jlb_initialize(&instance) != 0 || !instance) return 0;
    // The depth is passed in bits per pixel: three samples of 8 bits give 24.
    table->jlb_set_image(instance, image.GetBitmapPointer(), image.depth * image.samples,
                         static_cast<std::int32_t>(image.lineBytes), image.resolution_x, image.width);
    const std::int32_t r = table->jlb_judge(instance);
    table->jlb_terminate(&instance);
    return r;
}

// One object per job. It keeps what concerns only this run, above all the request and what end()
// must undo; everything that other threads or a later job need to see lives in the module behind
// m_. run() calls start(), then pageLoop() if that succeeded, and end() in either case.
class ScanJob {
public:
    ScanJob(ScanInterface_5& m, cf::Dictionary request) : m_(m), request_(std::move(request)) {}
    void run();

private:
    // Sets the cancel flag unless one is set.
    void cancel() {
        // Test and change happen under one lock, so a flag that already has a value, such as the 2
        // written by end(), is never put back to 1.
        std::lock_guard<std::mutex> guard(*m_.cancel_flag_mutex);
        if (m_.cancel_flag == 0) m_.cancel_flag = 1;
    }
    bool cancelled() { return m_.CancelFlag() != 0; }
    void report(std::int32_t code) { m_.ErrorNotification(code, info_.get()); }
    std::int32_t lastError() {
        std::lock_guard<std::mutex> guard(*m_.ERROR_THREAD_LOCK);
        return m_.last_error;
    }

    bool start();
    std::int32_t prepareKind();
    std::int32_t unionPass();
    void fitFrame(CropSetting& frame);
    std::int32_t savePreviewState();
    void restorePreviewState();
    std::int32_t kind5();
    std::int32_t kind6();
    std::int32_t kind7();
    std::int32_t kind8();
    void filmTotals();
    void pageLoop();
    // The steps of one page; a false answer leaves the loop (the error reported where one is).
    bool startCompressedPage(ScanInfo& info);
    bool scanMultiCropFirstPass(ScanInfo& info);
    // 0 done, else the page's error; `early` set when the page ended early.
    std::int32_t scanChainPage(ScanInfo& info, bool& early);
    bool terminatePageScan(ScanInfo& info, std::int32_t e, bool feeder);
    void announcePageEnd(ScanInfo& info, bool feeder);
    // false: leave the loop.
    bool checkPaper();
    std::int32_t deviceSetUp(ScanInfo& info);
    // 0 done, else the page's error; `early` set when the page ended early.
    std::int32_t pumpPage(ScanInfo& info, bool& early);
    std::int32_t handOver(ScanInfo& info, bool& early);
    // Hands `bitmap` to the data source once it has let the last page go; false on a cancel.
    bool takeTwainBitmap(const std::shared_ptr<smBITMAP_5>& bitmap, bool clearProcess);
    void postImageInfo(const char* name, const TwainImageDescription& d);
    TwainImageDescription description(const smBITMAP_5& b, std::int32_t resolution);
    // Used when a page is left without an error code. The chain ends before the device scan, the
    // same order as for a complete page.
    void endPageEarly(ScanInfo& info) {
        m_.ImageProcess_Terminate(info);
        m_.Scan_Terminate(info);
    }
    void end();

    ScanInterface_5& m_;
    cf::Dictionary request_;
    // Null when the request could not be read, and again near the end of end(). Every step that
    // runs on a failed start has to allow for that.
    std::unique_ptr<ScanInfo> info_;
    bool compressed_ = false;
    // Set when a first page has been announced. end() offers a placeholder image only while this
    // is false.
    bool pageCompleted_ = false;
    bool noSleep_ = false;
    bool modeSwitched_ = false;  // the job reached scan mode, so its end puts the mode back
    std::int32_t override_ = 0;  // the resolution the image information announces instead of the crop's
    // Set by kind8 when one scan cannot serve all crops; scanMultiCropFirstPass then scans the
    // frame anew for each page.
    bool perCropPass_ = false;
    // Passed on to ScanAndGo; filmTotals raises it to 2 once the totals of a film job are known.
    std::int32_t pumpProgress_ = 1;
    // checkPaper overwrites the rotation and mirror of crop 1 for the back of a sheet, so the
    // front's values are kept here to be put back for the next front.
    std::int32_t frontRotation_ = 0;
    std::int32_t frontMirror_ = 0;
};

void ScanJob::run() {
    // 1.
    std::unique_lock<std::mutex> job(*m_.SCAN_THREAD_LOCK);
    // end() runs whether or not start() succeeded. It relies on flags such as modeSwitched_ and
    // document_start_send_flag to undo and announce only what was reached.
    if (start()) pageLoop();
    end();
}

bool ScanJob::start() {
    // 2.
    m_.error_for_stop = 0;
    m_.SendImageInfo = 0;
    // Also clears the 2 that end() leaves behind after a cancelled job; otherwise the page loop
    // would stop before its first page.
    m_.SetCancelFlag(0);
    // Raised only after the document start has been posted, so a job that fails earlier posts no
    // document end without a start.
    m_.document_start_send_flag = 0;
    m_.MultiScanMode = 0;
    // 3.
    if (const std::int32_t r = m_.GetScanInfo(info_, request_); r != 0 || !info_) {
        // Dropped even if GetScanInfo left something behind, so that end() works on its own empty
        // request. A zero result without a request is reported as lack of memory.
        info_.reset();
        m_.ErrorNotification(r != 0 ? r : kSMErrorNoMemory, nullptr);
        return false;
    }
    ScanInfo& info = *info_;
    // 4.
    if (m_.spam && m_.spam->SLEEPLESS == 2 && info.Setting.UiLessScan == 0) {
        m_.StartNoSleep();
        // Remembered so that end() stops only what this job started.
        noSleep_ = true;
    }
    // 5. A request without a folder keeps the module's own, rather than naming files at the root.
    if (m_.FileUtility && !info.Setting.temporaryPath.empty())
        m_.FileUtility->SetTemporaryPath(info.Setting.temporaryPath);
    if (m_.ProgressDialog) {
        // The message settings are given before the dialog opens. A dialog that fails to open ends
        // the job here, before the mode is switched or the document start posted.
        if (m_.spam) m_.ProgressDialog->smif_progress_SetMode(m_.spam->SFSMES, m_.spam->NETMES);
        if (m_.ProgressDialog->smif_progress_open(request_, m_.Progress_LampWarmUp, m_.Progress_Calibration,
                                                  kSMActionScan, &info) != 0) {
            report(kSMErrorNoMemory);
            return false;
        }
    }
    // 6.
    m_.isADF_flag = isFeederSource(info.InputSource) ? 1 : 0;
    if (m_.isADF_flag) {
        // The rotation comes from the request, the mirror from crop 0. If the source is only found
        // later, kind6 sets both again.
        frontRotation_ = info.Rotation;
        frontMirror_ = Crop(info, 0) ? Crop(info, 0)->Mirror : 0;
    }
    // 7.
    m_.ActionModePrevious = m_.ActionMode;
    m_.ScanMode();
    modeSwitched_ = true;
    m_.twainScanInfo = info;
    m_.twainCropNum = 0;
    // From here on the data source expects a document end, also when the preparation below fails;
    // end() posts it because of the flag on the next line.
    m_.nc->post(kSM_DOCUMENT_START, &m_);
    m_.document_start_send_flag = 1;
    // 8.
    if (info.OnePass == kSMKindPlain) {
        const CropSetting* crop1 = Crop(info, 1);
        // A plain request becomes a pre-scan when its crop needs RuZE and there is no preview to
        // take it from, or when the orientation is to be judged, whether or not a preview exists.
        if ((!m_.PreviewExist && crop1 && crop1->RuZE) || info.AutoHV != 0) info.OnePass = kSMKindPreScan;
    }
    // 9.
    std::fill(std::begin(m_.SourceType), std::end(m_.SourceType), 0);
    m_.setNotUnlock(1);
    // 10.
    const CropSetting* crop0 = Crop(info, 0);
    compressed_ = crop0 && crop0->COMPRESSION != 0;
    std::int32_t r = 0;
    if (compressed_) {
        // The page loop counts crop_num - 1 pages, so a compressed request holding only crop 0
        // would scan nothing. It is raised to 2 here, and startCompressedPage puts it back to 1
        // after the count has been taken.
        info.crop_num = std::max(info.crop_num, 2);
        m_.jpegRemainCrops = -1;
    } else {
        r = prepareKind();
        if (r != 0) {
            report(r);
            return false;
        }
    }
    // Comes after the preparation, which may have changed the source to film and filled in the
    // crops that are added up.
    if (isFilmSource(info.InputSource)) filmTotals();
    return true;
}

// ---- the kinds ----------------------------------------------------------------------------------

void ScanJob::fitFrame(CropSetting& frame) {
    ScanRect& f = frame.ScanRect;
    // The frame grows by 6 on each side and is then cut at the edges. With x = 2 and width = 100,
    // it becomes x = -4 and width = 112, then x = 0 and width = 108, so the right edge stays at
    // 108.
    f.x -= 6, f.y -= 6, f.width += 12, f.height += 12;
    if (f.x < 0) f.width += f.x, f.x = 0;
    if (f.y < 0) f.height += f.y, f.y = 0;
    // A limit of 0 means that none is known. This runs after the left edge has been moved, since
    // the width left over depends on the final x.
    if (m_.MultiCrop_Max_X > 0 && f.x + f.width > m_.MultiCrop_Max_X) f.width = m_.MultiCrop_Max_X - f.x;
    if (m_.MultiCrop_Max_Y > 0 && f.y + f.height > m_.MultiCrop_Max_Y) f.height = m_.MultiCrop_Max_Y - f.y;
}

// Scans the smallest frame around all crops once, so that the pages can later be cut out of that
// one image. The crops' coordinates are made relative to the frame unless MC2USEOFFSET is set.
std::int32_t ScanJob::unionPass() {
    ScanInfo& info = *info_;
    CropSetting* crop0 = Crop(info, 0);
    if (!crop0 || info.crop_num < 2) return kSMErrorStartUp;
    double left = 0, top = 0, right = 0, bottom = 0;
    // Makes the first crop set all four edges; the zeros above would otherwise pull the frame to
    // the origin.
    bool first = true;
    for (std::int32_t j = 1; j < info.crop_num; ++j) {
        const CropSetting* c = Crop(info, j);
        if (!c) continue;
        const ScanRect& r = c->ScanRect;
        // Right and bottom edges are inclusive, hence the - 1 here and the + 1 below. Crops at x =
        // 10, width 20 and x = 50, width 30 have right edges 29 and 79, and the frame gets a width
        // of 79 - 10 + 1 = 70.
        const double cr = r.x + r.width - 1, cb = r.y + r.height - 1;
        if (first) {
            left = r.x, top = r.y, right = cr, bottom = cb;
            first = false;
        } else {
            left = std::min(left, r.x), top = std::min(top, r.y);
            right = std::max(right, cr), bottom = std::max(bottom, cb);
        }
    }
    crop0->ScanRect = {left, top, right - left + 1, bottom - top + 1};
    fitFrame(*crop0);
    if (!m_.spam || m_.spam->MC2USEOFFSET == 0) {
        // Taken after fitFrame, because the margin moves the origin. A frame that started at 10
        // now starts at 4, so a crop at 10 ends up at 6 within the scanned image.
        const double ox = crop0->ScanRect.x, oy = crop0->ScanRect.y;
        const auto ix = static_cast<std::int32_t>(ox), iy = static_cast<std::int32_t>(oy);
        for (std::int32_t j = 1; j < info.crop_num; ++j) {
            CropSetting* c = Crop(info, j);
            if (!c) continue;
            c->ScanRect.x -= ox;
            c->ScanRect.y -= oy;
            // The shape is read as eight integers, x and y of four points, through a local copy.
            // It moves by the whole part of the origin, while the rectangle above moves by the
            // full value.
            std::int32_t points[8];
            std::memcpy(points, c->CropShape.Shape, sizeof points);
            for (int p = 0; p < 4; ++p) points[2 * p] -= ix, points[2 * p + 1] -= iy;
            std::memcpy(c->CropShape.Shape, points, sizeof points);
        }
    }
    // ScanMain is to scan the frame, not a crop. The page loop sets targetCrop to 1 again before
    // the first page.
    info.targetCrop = 0;
    return m_.ScanMain(info, -1);
}

// Sets the preview's results aside, because looking for film frames writes to the same fields.
// restorePreviewState puts them back at the end of the job.
std::int32_t ScanJob::savePreviewState() {
    m_.savedMC2_Array = m_.MC2_Array;
    m_.MC2_Array = cf::Array::null();
    m_.savedBitmapRAW = std::move(m_.smBitmapRAW);
    m_.smBitmapRAW.reset();
    m_.savedFilmType = m_.filmTypeBefore;
    m_.savedFilmKind = m_.filmKindBefore;
    m_.savedAgData.reset();
    m_.savedAgDataSize = 0;
    // Set before the allocation below, so that the image and the arrays already moved are restored
    // even if there is no memory for the copy.
    m_.previewSaved = true;
    // Copied rather than moved: the scan still needs the data in AgDataPtr.
    if (m_.AgDataPtr && m_.AgDataSize > 0) {
        m_.savedAgData = SmAllocate(static_cast<std::uint64_t>(m_.AgDataSize));
        if (!m_.savedAgData) return kSMErrorNoMemory;
        std::memcpy(m_.savedAgData.get(), m_.AgDataPtr.get(), static_cast<std::size_t>(m_.AgDataSize));
        m_.savedAgDataSize = m_.AgDataSize;
    }
    return 0;
}

void ScanJob::restorePreviewState() {
    // end() calls this for every job. Without a preceding save, copying the saved fields back
    // would wipe out a good preview.
    if (!m_.previewSaved) return;
    m_.MC2_Array = m_.savedMC2_Array;
    m_.savedMC2_Array = cf::Array::null();
    m_.smBitmapRAW = std::move(m_.savedBitmapRAW);
    m_.savedBitmapRAW.reset();
    m_.filmTypeBefore = m_.savedFilmType;
    m_.filmKindBefore = m_.savedFilmKind;
    // The present buffer is reused when the saved data fits into it. Otherwise the saved buffer
    // itself takes its place, so the bytes and their size stay matched. With nothing saved, the
    // present data stays.
    if (m_.savedAgData && m_.AgDataPtr && m_.savedAgDataSize <= m_.AgDataSize) {
        std::memcpy(m_.AgDataPtr.get(), m_.savedAgData.get(), static_cast<std::size_t>(m_.savedAgDataSize));
        m_.AgDataSize = m_.savedAgDataSize;
    } else if (m_.savedAgData) {
        m_.AgDataPtr = std::move(m_.savedAgData);
        m_.AgDataSize = m_.savedAgDataSize;
    }
    m_.savedAgData.reset();
    m_.savedAgDataSize = 0;
    m_.previewSaved = false;
}

// Does the work a kind needs before its first page. Afterwards the page loop either reads the
// device page by page or finds an image ready in the module. A result other than 0 is reported by
// start() and ends the job.
std::int32_t ScanJob::prepareKind() {
    ScanInfo& info = *info_;
    switch (info.OnePass) {
    case kSMKindOnePass: return unionPass();
    case kSMKindMultiScan:
    case kSMKindMultiScanSingle: m_.MultiScanMode = 1; return m_.SetupMultiScan(info);
    case kSMKindFilmMultiScan: {
        if (const std::int32_t r = savePreviewState(); r != 0) return r;
        // Read before the set-up, which may change the crops. It becomes the announced resolution
        // only if the set-up succeeds.
        const std::int32_t resolution = Crop(info, 0) ? Crop(info, 0)->Resolution : 0;
        m_.MultiScanMode = 1;
        // Raised just for this call and lowered before the result is looked at, so a failure
        // cannot leave it set for a later job.
        m_.NoPreviewInfo = 1;
        const std::int32_t r = m_.SetupFilmMultiScan(info);
        m_.NoPreviewInfo = 0;
        if (r == 0) override_ = resolution;
        return r;
    }
    case kSMKindPreScan: return kind5();
    case kSMKindAutoSource: return kind6();
    case kSMKindFilmImageCapture: return kind7();
    case kSMKindMultiCrop: return kind8();
    default: return 0;
    }
}

// Scans crop 1 into smBitmapOnePass ahead of the page. If the orientation is to be judged, a
// square is scanned first and cut to shape afterwards.
std::int32_t ScanJob::kind5() {
    ScanInfo& info = *info_;
    CropSetting* crop1 = Crop(info, 1);
    const bool judge = info.AutoHV != 0 && crop1;
    double w = 0, h = 0, L = 0, S = 0;
    bool wide = false;
    if (judge) {
        w = crop1->ScanRect.width, h = crop1->ScanRect.height;
        wide = w > h;
        L = std::max(w, h), S = std::min(w, h);
        // With the longer side used both ways, the page fits in either orientation: 200 by 300 is
        // scanned as 300 by 300.
        crop1->ScanRect.width = crop1->ScanRect.height = L;
    }
    info.targetCrop = 1;
    std::int32_t r = m_.Scan_Initialize(info);
    if (r == 0) r = m_.Scan_Main(info);
    // Stored before Scan_Terminate runs, and only if no earlier error is there. The returned
    // result likewise prefers the scan's error to that of the end.
    if (m_.error_for_stop == 0) m_.error_for_stop = r;
    const std::int32_t s = m_.Scan_Terminate(info);
    if (r == 0) r = s;
    if (r != 0 || !judge) return r;
    // Without an image or with an empty size there is nothing to cut, and the divisions below
    // would have a zero divisor.
    if (!m_.smBitmapOnePass || w <= 0 || h <= 0 || L <= 0) return 0;

    smBITMAP_5& b = *m_.smBitmapOnePass;
    // Kept as floating point so that the ratios below are not cut off by integer division.
    const double B = b.width, H = b.height;
    const std::int32_t o = JudgeOrientation(m_.spam ? m_.spam->JLB.get() : nullptr, b);
    // Undecided: the requested shape is put back and the image cut to it. If 300 by 200 was asked
    // for and the square is 600 pixels wide, the window is 600 by 600 / 300 * 200 = 400.
    if (o < 0) {
        crop1->ScanRect.width = w, crop1->ScanRect.height = h;
        if (wide)
            b.SetWindow(0, 0, 0, Trunc(B), Trunc(B / w * h));
        else
            b.SetWindow(0, 0, 0, Trunc(H / h * w), Trunc(H));
        return 0;
    }
    // Landscape keeps the full width, portrait the full height. For sides 300 and 200 and an image
    // 600 wide, that gives 600 by 400 or 400 by 600.
    if (o > 0) {
        crop1->ScanRect.width = L, crop1->ScanRect.height = S;
        b.SetWindow(0, 0, 0, Trunc(B), Trunc(B / L * S));
    } else {
        crop1->ScanRect.width = S, crop1->ScanRect.height = L;
        b.SetWindow(0, 0, 0, Trunc(B / L * S), Trunc(B));
    }
    // Only with AutoHV at 2 is the page also turned, and only if the judged orientation differs
    // from the requested one, such as a 200 by 300 request judged as landscape.
    if (info.AutoHV == 2 && o != (wide ? 1 : 0)) crop1->Rotation = 1;
    return 0;
}

// Finds out where the original lies and rewrites the request to suit: answer 1 is the feeder, 7
// film, 0 the platen. Any other answer is returned as the error.
std::int32_t ScanJob::kind6() {
    ScanInfo& info = *info_;
    CropSetting* crop0 = Crop(info, 0);
    if (!crop0) return kSMErrorStartUp;
    // Crop 0 is filled in first, since the feeder branch copies it to crop 1 and the other
    // branches hand it to their set-up.
    if (info.Setting.ColorSetting == 0) crop0->AutoTone = 1;
    crop0->UnsharpMask = 1;
    crop0->Resolution = 300;
    crop0->Scale = 100;
    if (m_.fau && m_.ScannerAbilityXp && m_.ScannerAbilityXp->TPU_RGB && m_.ProgressDialog)
        m_.ProgressDialog->smif_progress_showCheckInputSource();
    const std::int32_t answer = m_.CheckInputSource();
    auto update = [&] {
        if (m_.ProgressDialog) m_.ProgressDialog->smif_progress_UpdateScanInfo(info);
    };
    if (answer == 1) {
        // Selects the two-stage path in deviceSetUp: each sheet is scanned through the chain once,
        // and the result becomes the input of the page.
        m_.FA_ADF_MODE = 1;
        info.InputSource = info.FAInputSourceADF;
        info.BAF = 2;
        info.Rotation = info.FAADFRotation;
        // start() saved the front's values only if the request already named a feeder, so they are
        // taken again for the source just found.
        frontRotation_ = info.Rotation;
        frontMirror_ = crop0->Mirror;
        if (crop0->AUTOFINE == 0) info.CopyGamma = 1;
        if (info.ImageDocumentType == 0) info.ImageDocumentType = 4096;
        if (crop0->IMAGEDOCUMENTTYPE == 0) crop0->IMAGEDOCUMENTTYPE = 4096;
        if (!Crop(info, 1)) {
            try {
                // A separate copy, because the changes below must not reach crop 0. crop_num has
                // to follow, or Crop() would still answer null for entry 1, and the pointer below
                // is used without a test.
                info.CropItem[1] = std::make_shared<CropSetting>(*crop0);
            } catch (const std::bad_alloc&) {
                return kSMErrorNoMemory;
            }
            info.crop_num = 2;
        }
        CropSetting* crop1 = Crop(info, 1);
        crop1->RangeMode = 0;
        crop1->CropShape.Format = 0;
        crop1->AutoTone = 0;
        // Worked out again because the source has changed since start() set it.
        m_.isADF_flag = isFeederSource(info.InputSource) ? 1 : 0;
        update();
        std::fill(std::begin(m_.SourceType), std::end(m_.SourceType), 1);
        return 0;
    }
    if (answer == 7) {
        // prepareKind has already chosen its branch by the old kind, so the film set-up runs below
        // and not a second time there. The new kind matters to the page loop.
        info.OnePass = kSMKindFilmMultiScan;
        info.InputSource = kSMSourceFilmAuto;
        info.BAF = 3;
        crop0->Resolution = 1200;
        crop0->Rotation = 1;
        if (crop0->AUTOFINE) {
            if (isColourMode(info.Setting.ColorMode)) crop0->AUTOFINEPHOTO = 1;
            if (m_.spam && m_.spam->IR) crop0->IRScan = 3;
        }
        update();
        if (const std::int32_t r = savePreviewState(); r != 0) return r;
        m_.MultiScanMode = 1;
        m_.NoPreviewInfo = 1;
        const std::int32_t r = m_.SetupFilmMultiScan(info);
        m_.NoPreviewInfo = 0;
        if (r != 0) return r;
        // Read after the set-up, which may have replaced the automatic film source by negative or
        // positive. The kind goes into SourceType for each crop and from there into the image
        // information.
        const std::int32_t kind = info.InputSource == kSMSourceFilmNegative   ? 4
                                  : info.InputSource == kSMSourceFilmPositive ? 5
                                                                              : 0;
        if (kind)
            for (std::int32_t j = 0; j < info.crop_num && j < kScanInfoMaxCrops; ++j) m_.SourceType[j] = kind;
        const FilmCropInfo* csr = m_.csr.get();
        if (csr && csr->count > 0) {
            // The count is limited to the cells the table has. Frame k belongs to crop k + 1,
            // because crop 0 is the frame around them.
            const std::int32_t frames = std::clamp(csr->count, 0, kFilmCropCells);
            if (csr->cell[0].DetectType3 == 256) {
                // Decides how far one frame's finding reaches. With DetectType5 at 0, 1, 0, an
                // IROFFMODE of 1 turns infrared off for crop 2 only; otherwise one frame that is
                // not 0 turns it off for all three.
                if (m_.spam && m_.spam->IROFFMODE == 1) {
                    for (std::int32_t k = 0; k < frames; ++k)
                        if (csr->cell[k].DetectType5 == 1)
                            if (CropSetting* c = Crop(info, k + 1)) c->IRScan = 0;
                } else {
                    bool any = false;
                    for (std::int32_t k = 0; k < frames; ++k) any = any || csr->cell[k].DetectType5 != 0;
                    if (any)
                        for (std::int32_t k = 1; k <= frames; ++k)
                            if (CropSetting* c = Crop(info, k)) c->IRScan = 0;
                }
            }
            // Type 1 with NOROTATEMOUNT takes back the rotation set above, crop 0 included. Types
            // other than 0 and 1 end the job with the mount error.
            const std::int32_t type1 = csr->cell[0].DetectType1;
            if (type1 == 1 && m_.spam && m_.spam->NOROTATEMOUNT == 1)
                for (std::int32_t k = 0; k <= frames; ++k)
                    if (CropSetting* c = Crop(info, k)) c->Rotation = 0;
            if (type1 != 0 && type1 != 1) return kFilmMountState;
        }
        return 0;
    }
    if (answer == 0) {
        info.InputSource = kSMSourcePlaten;
        info.BAF = 1;
        m_.MultiScanMode = 1;
        update();
        return m_.SetupMultiScan(info);
    }
    // The answer is not 0 here, so start() reports it and the page loop does not run. The cancel
    // is set as well, so that others watching the flag see the job stop.
    cancel();
    return answer;
}

// Film capture has two paths. Normally a film preview finds the frames and the crops are updated
// from it; an overview, or a request while OpIcaFilmOverview is set, skips that and becomes a
// plain scan.
std::int32_t ScanJob::kind7() {
    ScanInfo& info = *info_;
    if (info.ICAOverView == 0 && m_.OpIcaFilmOverview == 0) {
        m_.MultiScanMode = 1;
        // The preview runs in its own mode. Scan mode is put back below on failure too, as the
        // pages must not run as a preview.
        m_.ActionMode = kSMActionFilmPreview;
        std::int32_t r = SetupScanInfoForFilmPreview(&info, m_.ScannerAbilityXp);
        if (r == 0) {
            info.targetCrop = 0;
            m_.NoPreviewInfo = 1;
            r = m_.ScanMain(info, -1);
            m_.NoPreviewInfo = 0;
        }
        if (r == 0) r = UpdateScanInfoForFilmScan(&info, m_.ScannerAbilityXp);
        m_.ActionMode = kSMActionScan;
        return r;
    }
    info.OnePass = kSMKindPlain;
    const std::int32_t r = UpdateScanInfoForFilmScan(&info, m_.ScannerAbilityXp);
    if (info.ICAOverView != 0) {
        m_.ActionMode = kSMActionFilmOverview;
        m_.OpIcaFilmOverview = 1;
        // The overview's resolution and gamma are noted in the module, since the request itself is
        // gone when the job ends.
        m_.OpIcaFilmOverviewResolution = Crop(info, 1) ? Crop(info, 1)->Resolution : 0;
        m_.OpIcaFilmOverviewMonitorGamma = info.Setting.MonitorGamma;
    } else {
        m_.ActionMode = kSMActionScan;
    }
    return r;
}

// Decides whether one scan can serve all crops. If so, crop 0 takes the settings of the most
// demanding crop and unionPass scans them together; if not, each page gets its own scan.
std::int32_t ScanJob::kind8() {
    ScanInfo& info = *info_;
    CropSetting* crop0 = Crop(info, 0);
    if (!crop0) return kSMErrorStartUp;
    // The frame plus a single crop: there is nothing to combine, so the crop is scanned by itself.
    if (info.crop_num == 2) {
        perCropPass_ = true;
        return 0;
    }
    crop0->Resolution = 0;
    crop0->Scale = 100;
    crop0->Descreen = 0;
    crop0->ReduceDust = 0;
    // Below any real value, so the first crop is always taken. Later ones must be strictly higher;
    // on a tie the earlier crop's settings stay.
    double highest = -1;
    for (std::int32_t j = 1; j < info.crop_num; ++j) {
        const CropSetting* c = Crop(info, j);
        if (!c) continue;
        const double s = c->Scale == 0 ? 100 : c->Scale;
        // The scale counts only when it has to be met by scanning finer or coarser. A crop of 400
        // at 50 per cent needs 200. At 200 per cent it needs 800 if that is above NORESUPLIMIT,
        // otherwise 400.
        const bool scaled = c->FREESIZE == 1 || s < 100 || (m_.spam && s > m_.spam->NORESUPLIMIT) ||
                            info.InputSource != kSMSourcePlaten;
        const double effective = scaled ? c->Resolution * s / 100 : c->Resolution;
        // One crop above 600 makes all of them separate. What crop 0 has gathered so far does no
        // harm, because scanMultiCropFirstPass copies the target crop's settings for each page.
        if (effective > 600) {
            perCropPass_ = true;
            break;
        }
        if (effective > highest) {
            highest = effective;
            crop0->Resolution = c->Resolution;
            crop0->Scale = c->Scale;
            crop0->FREESIZE = c->FREESIZE;
        }
        if (c->Descreen) crop0->Descreen = c->Descreen;
        if (c->ReduceDust) crop0->ReduceDust = c->ReduceDust;
        if (c->AUTOFINEDOCUMENT) crop0->AUTOFINEDOCUMENT = c->AUTOFINEDOCUMENT;
    }
    return perCropPass_ ? 0 : unionPass();
}

// ---- film totals --------------------------------------------------------------------------------

void ScanJob::filmTotals() {
    ScanInfo& info = *info_;
    m_.FilmScanProcess = 2;
    m_.FilmTotalLines = 0;
    m_.FilmTotalBytes = 0;
    // The loop borrows targetCrop to have each crop's area worked out, so the value is put back
    // afterwards.
    const std::int32_t target = info.targetCrop;
    const bool irTable = m_.spam && m_.spam->ResolutionInfo && m_.spam->ResolutionInfo->IR == 1;
    for (std::int32_t j = 1; j < info.crop_num; ++j) {
        const CropSetting* c = Crop(info, j);
        if (!c) continue;
        info.targetCrop = j;
        // A crop whose area cannot be worked out adds nothing to the estimate.
        if (m_.SetScanResolution(info) != 0 || m_.SetScanArea(info) != 0) continue;
        const bool ir = c->IRScan != 0;
        // Infrared adds a third to the lines: 3000 become 4000.
        m_.FilmTotalLines += static_cast<std::int64_t>(ir ? m_.ImageY * 4 / 3 : m_.ImageY);
        const std::int64_t x = static_cast<std::int64_t>(m_.ImageX), y = static_cast<std::int64_t>(m_.ImageY);
        // Six bytes per pixel, three samples of 16 bits, so 1000 by 2000 pixels count as
        // 12,000,000 bytes. A very small crop counts as 10240.
        m_.FilmTotalBytes += std::max<std::int64_t>(10240, x * y * 6);
        if (!ir) continue;
        // The infrared plane has one byte per pixel, and at some resolutions its size differs from
        // the colour image's. At 2400, a crop of 3000 by 4000 is counted as 1620 by 2000, or
        // 3,240,000 bytes. Resolutions not listed keep the colour size.
        if (irTable) {
            const auto res = static_cast<std::int32_t>(m_.ResolutionX);
            if (res == 400 || res == 600) {
                m_.ImageX += 60;
            } else if (res == 800 || res == 1200) {
                m_.ImageX += 120;
            } else if (res == 1600 || res == 2400) {
                m_.ImageX = m_.ImageX / 2 + 120;
                m_.ImageY /= 2;
            } else if (res == 3200 || res == 4800) {
                m_.ImageX = m_.ImageX / 2 + 240;
                m_.ImageY /= 2;
            }
        }
        m_.FilmTotalBytes += static_cast<std::int64_t>(m_.ImageX) * static_cast<std::int64_t>(m_.ImageY);
    }
    info.targetCrop = target;
    if (m_.ProgressDialog) {
        m_.ProgressDialog->setFilmTotalLines(static_cast<double>(m_.FilmTotalLines));
        m_.ProgressDialog->setFilmTotalBytes(static_cast<double>(m_.FilmTotalBytes));
    }
    pumpProgress_ = 2;
}

// ---- pages --------------------------------------------------------------------------------------

bool ScanJob::checkPaper() {
    // Tells the page loop through RemainCrops what the feeder holds: -1 to scan another side, 0 to
    // stop.
    ScanInfo& info = *info_;
    const std::int32_t paper = m_.CheckADFPaperStatus(&info);
    CropSetting* crop1 = Crop(info, 1);
    switch (paper) {
    case 1:
        m_.RemainCrops = -1;
        // Needed for every front, because the preceding back may have changed both values.
        if (crop1) crop1->Rotation = frontRotation_, crop1->Mirror = frontMirror_;
        return true;
    case 2:
        m_.RemainCrops = -1;
        if (!crop1) return true;
        // The back follows the front with InvertADF at 0, has its own rotation and mirror at 2,
        // and is otherwise the front turned by half: a front of 1 gives (1 + 2) % 4 = 3.
        if (info.InvertADF == 0) {
            crop1->Rotation = frontRotation_;
        } else if (info.InvertADF == 2) {
            crop1->Rotation = HalfTurn(crop1->BACKPAPERROTATION);
            crop1->Mirror = crop1->BACKPAPERMIRROR;
        } else {
            crop1->Rotation = HalfTurn(frontRotation_);
        }
        return true;
    case 0:
        m_.RemainCrops = 0;
        // An empty feeder is an error only before the first sheet; later it is the normal end of
        // the document. With PullPush at 1, even the first page goes ahead.
        if (m_.ADF_Page == 1) {
            if (info.PullPush == 1) {
                m_.RemainCrops = -1;
            } else {
                cancel();
                report(kNoPaper);
            }
        }
        return true;
    default:
        m_.RemainCrops = 0;
        cancel();
        return true;
    }
}

void ScanJob::postImageInfo(const char* name, const TwainImageDescription& d) {
    m_.nc->post(name, &m_, CreateTwainStartDic(&d));
}

TwainImageDescription ScanJob::description(const smBITMAP_5& b, std::int32_t resolution) {
    const ScanInfo& info = *info_;
    TwainImageDescription d;
    d.crops = 0;
    d.samples = b.samples;
    // A black-and-white page is announced with 1 bit per pixel even while its bitmap is still
    // deeper, because handOver packs it before the data source gets it.
    d.pixels = info.Setting.ColorMode == kSMColourBlackWhite ? 1 : b.depth;
    d.width = b.width;
    d.height = b.height;
    d.resolution = override_ != 0 ? override_ : resolution;
    d.NoCloseUI = info.Setting.NoCloseUI;
    d.TemporaryPath = info.Setting.temporaryPath;
    d.InputSource = info.InputSource;
    const std::int32_t t = info.targetCrop;
    d.SourceType = t >= 0 && t < kScanInfoMaxCrops ? m_.SourceType[t] : 0;
    return d;
}

// The slot twainBitmap holds one page at a time. The loop looks at it again under the lock after
// every wait, since being woken does not prove that it is empty.
bool ScanJob::takeTwainBitmap(const std::shared_ptr<smBITMAP_5>& bitmap, bool clearProcess) {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(*m_.TWAIN_BITMAP_LOCK);
            // In modes 1 and 4, pumpPage has already put this page into the slot. Without clearing
            // it, the job would wait for the data source to release the very page it is about to
            // hand over.
            if (clearProcess && m_.twainBitmap && m_.twainBitmap == m_.process_bitmap) m_.twainBitmap.reset();
            if (!m_.twainBitmap) {
                m_.twainBitmap = bitmap;
                m_.twainProcessLine = 0;
                return true;
            }
        }
        // The data source still holds the last page: wait for it rather than drop this one.
        if (!m_.WaitTwainBitmapClear()) return false;
    }
}

// Only a plain scan sets up the device here. The other kinds have their image from prepareKind or
// the per-crop pass, except in the two-stage feeder mode, which scans a whole sheet first.
std::int32_t ScanJob::deviceSetUp(ScanInfo& info) {
    if (m_.FA_ADF_MODE) {
        std::int32_t r = m_.Scan_Initialize(info);
        // An own reference keeps the image alive while the set-up steps below change the module's
        // fields.
        const std::shared_ptr<smBITMAP_5> onePass = m_.smBitmapOnePass;
        if (r == 0 && !onePass) r = -1;
        if (r == 0)
            r = m_.Process1Init(info, onePass->width, onePass->height, onePass->samples, m_.ScanGamma, nullptr, 0, 0);
        if (r == 0) r = m_.Process2Init(info, onePass->width, onePass->height, onePass->samples, 0, nullptr);
        if (r == 0) {
            // The chain is set up twice per sheet, and this value tells the two apart: 1 for the
            // first stage, 2 for the set-up in scanChainPage. It goes back to 1 with every sheet.
            m_.FA_ADF_MODE = 1;
            r = m_.ImageProcess_Initialize(info);
            m_.FA_ADF_MODE = 2;
        }
        if (r == 0) r = m_.Scan_Main(info);
        // The sheet scanned through the chain is the input of the page's second pass.
        m_.smBitmapOnePass = m_.smResultImage;
        m_.smCropBuffer16 = m_.smResultImage;
        // If both fields named the same image, it would remain as the output buffer of the second
        // stage while also being its input.
        if (m_.smCropBuffer08 == m_.smResultImage) m_.smCropBuffer08.reset();
        m_.smResultImage.reset();
        return r;
    }
    if (info.OnePass == kSMKindPlain) return m_.Scan_Initialize(info);
    return 0;
}

// Runs one page through the chain. With a transfer mode other than 0, the data source hears of the
// image before the pump starts; with mode 0, handOver tells it afterwards.
std::int32_t ScanJob::pumpPage(ScanInfo& info, bool& early) {
    const std::int32_t t = info.targetCrop;
    // The longest line of the output images; ten of them, capped at the 32-bit limit, are passed
    // to the pump below.
    std::uint64_t L = 0;
    if (m_.smCropBuffer08) L = std::max(L, m_.smCropBuffer08->lineBytes);
    if (m_.smResultImage) L = std::max(L, m_.smResultImage->lineBytes);
    if (!m_.smResultImage) return kSMErrorStartUp;

    if (m_.TwainTransferMode != 0) {
        if (cancelled()) {
            early = true;
            return 0;
        }
        if (!takeTwainBitmap(m_.smResultImage, false)) {
            early = true;
            report(kSMErrorNoMemory);
            return 0;
        }
        const CropSetting* crop = Crop(info, t);
        postImageInfo(kSM_IMAGEINFO, description(*m_.smResultImage, crop ? crop->Resolution : 0));
        ++m_.SendImageInfo;
        {
            std::unique_lock<std::mutex> lock(m_.start_cond->mutex);
            // The wait ends at the latest after a second and is then repeated, so a cancel that
            // signals nothing is still noticed. The flag is cleared afterwards for the next page.
            while (!m_.smStartScanDone && !cancelled())
                m_.start_cond->waitOnce(lock, kOneSecond, [this] { return m_.smStartScanDone || cancelled(); });
            m_.smStartScanDone = 0;
        }
        if (m_.TwainTransferMode == 3 || m_.TwainTransferMode == 4) {
            // Mode 3 hands lines over while scanning, which works only if no step needs the whole
            // page. Otherwise mode 4 delivers it at the end. This is decided anew for each page,
            // so a page in mode 4 does not fix the mode for the next.
            const bool whole = (info.OnePass != kSMKindPlain && info.OnePass != kSMKindMultiScanSingle) || m_.IRWork ||
                               m_.SIRWork || m_.divurWork || m_.af_photo_work || m_.af_document_work || m_.rotateWork;
            m_.TwainTransferMode = whole ? 4 : 3;
        }
        if (m_.TwainTransferMode == 2 || m_.TwainTransferMode == 3)
            m_.SendPageStart(kSM_PAGE_START, nullptr, 0, cf::Dictionary::null());
    }
    if (isFilmSource(info.InputSource) && t == 1) {
        // The start thread reads the count while this one sets it.
        std::atomic_ref<std::int64_t>(m_.FilmReadBytes).store(0);
        m_.ScanLineTime = m_.mld_procs ? m_.mld_procs->smif_scan_Get_ScanLineTime(m_.mld_work) : 0;
        if (m_.ScanLineTime != 0 && m_.ProgressDialog) {
            m_.ProgressDialog->setScanLineTime(m_.ScanLineTime);
            m_.ProgressDialog->smif_setEstimatedRemainingTime(0.0);
        }
    }
    // Six bytes per pixel, as in the film totals, so that progress and total use the same measure.
    m_.FilmBytesPerLine = static_cast<std::int64_t>(6 * m_.ImageX);
    m_.FDP_Detect_Faces = 0;

    const bool ring = m_.TwainTransferMode == 2 || m_.TwainTransferMode == 3;
    // Null for a plain scan, whose lines come from the device; the other kinds read the image
    // prepared earlier. The number of lines is taken from the same place.
    std::shared_ptr<smBITMAP_5> from = info.OnePass == kSMKindPlain ? nullptr : m_.smCropBuffer16;
    const std::int32_t lines = from ? from->height : m_.ImageYint;
    std::shared_ptr<smBITMAP_5> to;
    if (ring) {
        // The slot is shared with the data source, so it is read under the lock. In the modes 2
        // and 3 the pump writes straight into the page that was announced.
        std::lock_guard<std::mutex> guard(*m_.TWAIN_BITMAP_LOCK);
        to = m_.twainBitmap;
    } else {
        to = m_.smResultImage;
    }
    const std::int32_t r =
        m_.ScanAndGo(lines, from, to, static_cast<std::int32_t>(std::min<std::uint64_t>(10 * L, INT32_MAX)),
                     pumpProgress_, m_.RemainCrops, ring ? 1 : 0);
    if (from) {
        // The input may be known under several names. Each is cleared only if it means this image,
        // so another preview or one-pass image survives.
        if (m_.smBitmapOnePass == from) m_.smBitmapOnePass.reset();
        if (m_.previewForRuZE == from) m_.previewForRuZE.reset();
        m_.smCropBuffer16.reset();
    }
    // Only pages delivered as a whole are left for handOver; in the modes 2 and 3 the data source
    // already has the lines.
    if (!ring) m_.process_bitmap = m_.smResultImage;
    if (CropSetting* crop = Crop(info, t)) crop->FaceDetectNumber = m_.FDP_Detect_Faces;
    m_.smCropBuffer08.reset();
    m_.smResultImage.reset();
    m_.ImageProcess_Terminate(info);
    return r;
}

// Delivers a finished page in the modes 0, 1 and 4 and then gives up the module's hold on it.
std::int32_t ScanJob::handOver(ScanInfo& info, bool& early) {
    const std::int32_t mode = m_.TwainTransferMode;
    if (mode != 0 && mode != 1 && mode != 4) return 0;
    if (!m_.process_bitmap) return kSMErrorStartUp;
    if (info.Setting.ColorMode == kSMColourBlackWhite) {
        // A black-and-white page travels as a packed 1-bit store.
        {
            std::lock_guard<std::mutex> guard(*m_.TWAIN_BITMAP_LOCK);
            // The unpacked page leaves the slot before the packed one replaces it. Once
            // process_bitmap has changed, the comparison in takeTwainBitmap would no longer
            // recognise it.
            if (m_.twainBitmap == m_.process_bitmap) m_.twainBitmap.reset();
        }
        const std::string name = m_.FileUtility ? m_.FileUtility->GetTemporaryFileName() : std::string();
        smBITMAP_5& src = *m_.process_bitmap;
        std::shared_ptr<smBITMAP_5> bw = std::make_shared<smBITMAP_5>();
        if (name.empty() ||
            bw->CreateSMBitmap(0, 1, src.width, src.height, 1, 1, src.resolution_x, src.resolution_y, name) != 0) {
            cancel();
            return kSMErrorNoMemory;
        }
        // Both images are read and written line by line from a moving position, so both must start
        // at the top. The packed one is reset again after the copy for its next reader.
        src.Reset();
        bw->Reset();
        // The two stores may pad their lines differently; the shorter length keeps the copy inside
        // both.
        const std::uint64_t n = std::min(bw->lineBytes, src.lineBytes);
        for (std::int32_t y = 0; y < src.height; ++y) std::memcpy(NextWrite(*bw), NextRead(src), n);
        bw->Reset();
        m_.process_bitmap = std::move(bw);
    }
    if (!takeTwainBitmap(m_.process_bitmap, mode != 0)) {
        early = true;
        report(kSMErrorNoMemory);
        return 0;
    }
    std::shared_ptr<smBITMAP_5> page = std::move(m_.process_bitmap);
    m_.process_bitmap.reset();
    if (mode == 0) {
        postImageInfo(kSM_IMAGEINFO, description(*page, page->resolution_x));
        ++m_.SendImageInfo;
    }
    void* pixels = nullptr;
    std::size_t bytes = 0;
    cf::Dictionary file = cf::Dictionary::null();
    {
        std::lock_guard<std::mutex> guard(*m_.TWAIN_BITMAP_LOCK);
        // A page in memory is passed as pointer and size, a page in a file by its name. This is
        // collected before the bitmap is detached, as it no longer owns either afterwards.
        if (page->fp == 0) {
            pixels = page->GetBitmapPointer();
            bytes = static_cast<std::size_t>(page->GetBitmapSize());
        } else {
            file = cf::Dictionary();
            file.set(kFile, page->filename);
        }
        // The data source owns the pixels, or the file, from now on.
        page->deattachBitmap();
    }
    m_.SendPageStart(kSM_PAGE_START, pixels, bytes, file);
    return 0;
}

// A compressed page is scanned into a temporary file.
bool ScanJob::startCompressedPage(ScanInfo& info) {
    // Without a crop 1 the request goes back to its single entry. The page count was already taken
    // in pageLoop, so the page is still scanned.
    if (!Crop(info, 1)) info.crop_num = 1;
    const std::string name = m_.FileUtility ? m_.FileUtility->GetTemporaryFileName() : std::string();
    const std::int32_t e = name.empty() ? kSMErrorNoMemory : m_.StartYXScan(info, name);
    if (e != 0) {
        report(e);
        return false;
    }
    return true;
}

// With one pass per crop, the whole frame is scanned first with the target crop's settings.
bool ScanJob::scanMultiCropFirstPass(ScanInfo& info) {
    // The other kinds, and crops served by one common scan, have nothing to do here.
    if (info.OnePass != kSMKindMultiCrop || !perCropPass_) return true;
    CropSetting* crop0 = Crop(info, 0);
    const CropSetting* c = Crop(info, info.targetCrop);
    if (crop0 && c) {
        crop0->Resolution = c->Resolution;
        crop0->Scale = c->Scale;
        crop0->Descreen = c->Descreen;
        crop0->ReduceDust = c->ReduceDust;
        crop0->AUTOFINEDOCUMENT = c->AUTOFINEDOCUMENT;
        crop0->ScanRect = c->ScanRect;
        fitFrame(*crop0);
    }
    // The previous crop's image is dropped first, so it cannot be taken for this one's if the scan
    // fails.
    m_.smBitmapOnePass.reset();
    m_.MultiCrop2_targetCrop = info.targetCrop;
    // The frame is scanned as crop 0. The real number is kept in the module meanwhile and put back
    // before the result is looked at, on failure too.
    info.targetCrop = 0;
    const std::int32_t e = m_.ScanMain(info, -1);
    info.targetCrop = m_.MultiCrop2_targetCrop;
    if (e != 0) {
        report(e);
        return false;
    }
    return true;
}

// The device and the chain set up, then the page pumped through them.
std::int32_t ScanJob::scanChainPage(ScanInfo& info, bool& early) {
    std::int32_t e = deviceSetUp(info);
    if (e == 0) e = m_.ImageProcess_Initialize(info);
    if (e != 0) {
        // Clears up a chain that was only partly set up. The device scan is left to
        // terminatePageScan, which runs for failed pages as well.
        m_.ImageProcess_Terminate(info);
        return e;
    }
    return pumpPage(info, early);
}

// The device's scan ended; its error or the page's ends the job.
bool ScanJob::terminatePageScan(ScanInfo& info, std::int32_t e, bool feeder) {
    // Compressed pages in flows before 2010 have no scan to end here.
    if (compressed_ && !(m_.spam && m_.spam->SCANFLOW >= 2010)) return true;
    // Scan_Terminate runs next, so the page's error is stored before it; an earlier error is kept.
    if (m_.error_for_stop == 0) m_.error_for_stop = e;
    const std::int32_t s = m_.Scan_Terminate(info);
    if (s == 0 && e != 0) {
        cancel();
        report(e);
        return false;
    }
    // A failed end alone is fatal for a feeder and for generations after 2007. An older platen job
    // goes on with its page. If both failed, the page's error is reported, as it came first.
    if (s != 0 && (e != 0 || sm_chain::Generation(m_) > 2007 || feeder)) {
        cancel();
        report(e != 0 ? e : s);
        return false;
    }
    return true;
}

// The page is counted and its end sent; the next waits until the data source has let it go.
void ScanJob::announcePageEnd(ScanInfo& info, bool feeder) {
    m_.ALMNotify(info);
    if (feeder) {
        // A feeder has no known number of sheets: the count stays at -1, and checkPaper decides
        // about the next one. Crops count down while the target moves up.
        m_.RemainCrops = -1;
        ++m_.ADF_Page;
    } else {
        --m_.RemainCrops;
        ++info.targetCrop;
    }
    m_.SendPageEnd(info);
    // The next page would need the same slot. If a cancel ends the wait, pageLoop sees it right
    // after this call.
    m_.WaitTwainBitmapClear();
    pageCompleted_ = true;
}

void ScanJob::pageLoop() {
    ScanInfo& info = *info_;
    // Taken after the preparation, since kind6 may have replaced the source.
    const bool feeder = isFeederSource(info.InputSource);
    m_.ADF_Page = 1;
    info.targetCrop = 1;
    // With crop_num at 4, three pages run, for targetCrop 1, 2 and 3. For a feeder, checkPaper
    // overwrites the count before it is first tested.
    m_.RemainCrops = info.crop_num - 1;
    m_.YX_SCAN_PAGE = 0;
    for (;;) {
        if (isFeederSource(info.InputSource)) checkPaper();
        if (m_.RemainCrops == 0 || cancelled()) break;
        m_.StadDocumentType = 0;
        m_.LineRingReset();
        std::int32_t e = 0;
        bool early = false;
        if (compressed_) {
            if (!startCompressedPage(info)) break;
        } else {
            if (!scanMultiCropFirstPass(info)) break;
            e = scanChainPage(info, early);
            // The page was given up without an error code; whatever needed reporting has been
            // reported. The chain and the device still have to be ended.
            if (early) {
                endPageEarly(info);
                break;
            }
        }
        // The cancel is tested after the device scan has ended, so a cancelled page still closes
        // its scan but is not handed over.
        if (!terminatePageScan(info, e, feeder) || cancelled()) break;
        if (!compressed_) {
            e = handOver(info, early);
            if (e != 0) {
                report(e);
                break;
            }
            if (early) break;
        }
        announcePageEnd(info, feeder);
        if (cancelled()) break;
    }
}

// ---- job end ------------------------------------------------------------------------------------

void ScanJob::end() {
    ScanInfo none;
    // After a failed request there is no info_, and the steps below work on an empty one instead.
    ScanInfo& info = info_ ? *info_ : none;
    // E1.
    if (!pageCompleted_) {
        if (info_) m_.ALMNotify(info);
        // Some failures before the first page still need an image event, so a blank page's
        // description is announced. The pause that follows separates it from the page end.
        if (NeedsDummyImage(lastError())) {
            TwainImageDescription d;
            d.samples = 3;
            d.pixels = 8;
            d.width = 2552;
            d.height = 3508;
            d.resolution = 300;
            d.NoCloseUI = info.Setting.NoCloseUI;
            d.TemporaryPath = info.Setting.temporaryPath;
            postImageInfo(kSM_IMAGEINFO_DUMMY, d);
            wait_nanosleep(kDummyPause);
        }
    }
    // E2.
    m_.SendPageEnd(info);
    m_.setNotUnlock(0);
    const std::int32_t c = m_.StopScanCommon(0);
    // A failed stop is reported only for a feeder and only if nothing else went wrong, so it
    // cannot hide the error that ended the job.
    if (info_ && isFeederSource(info.InputSource) && lastError() == 0 && c != 0) {
        cancel();
        report(c);
    }
    // E3.
    {
        std::lock_guard<std::mutex> guard(*m_.TWAIN_BITMAP_LOCK);
        // Both references go under the lock, because the data source uses the same slot.
        m_.process_bitmap.reset();
        m_.twainBitmap.reset();
    }
    // E4.
    restorePreviewState();
    // E5. A job that never switched to scan mode leaves the mode alone.
    if (modeSwitched_) {
        // Preview and crop correction return to preview mode; every other earlier mode returns to
        // zoom mode.
        if (m_.ActionModePrevious == kSMActionPreview || m_.ActionModePrevious == kSMActionCropCorrect)
            m_.PreviewMode();
        else
            m_.ZoomMode();
    }
    // E6.
    if (noSleep_) m_.StopNoSleep();
    // The reference used above ends its life here, so no step below may touch the request.
    info_.reset();
    // E7.
    {
        std::lock_guard<std::mutex> guard(*m_.cancel_flag_mutex);
        // A cancel goes from 1 to 2 to show that the job has taken it in. It must be written
        // before the signal, or a woken waiter would still read the old value. A job without a
        // cancel keeps 0.
        if (m_.cancel_flag) m_.cancel_flag = 2;
    }
    m_.cancel_cond->signal();
    // E8.
    m_.MultiScanMode = 0;
    m_.FA_ADF_MODE = 0;
    m_.FA_ADF_ReadLines = 0;
    m_.MultiCrop2_targetCrop = 0;
    // The dialog closes before the final events, so it is gone when the data source reacts to
    // them.
    if (m_.ProgressDialog) m_.ProgressDialog->smif_progress_close();
    m_.nc->post(kEndScanPost, &m_);
    // E9.
    if (m_.document_start_send_flag) {
        // The document end comes last and carries the job's last error, 0 for none. It is sent
        // only if the start was.
        cf::Dictionary status;
        status.set(kSTATUS, lastError());
        m_.nc->post(kSM_DOCUMENT_END, &m_, status);
    }
    // E10: the caller's lock goes with the job.
}

}  // namespace

void ScanInterface_5::StartScanThread(cf::Dictionary request) {
    // Without one of these objects the job could neither lock, wait nor post, so it does not
    // begin, and no event is sent.
    if (!SCAN_THREAD_LOCK || !TWAIN_BITMAP_LOCK || !cancel_flag_mutex || !ERROR_THREAD_LOCK || !start_cond ||
        !end_cond || !cancel_cond || !nc)
        return;
    // Runs the whole job on the calling thread and returns only after its final events have been
    // posted.
    ScanJob(*this, std::move(request)).run();
}
