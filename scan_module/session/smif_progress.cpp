/*
 * Turns the state of a scan into notifications that tell a progress window what to show. Opening
 * stores the flags and a parsed copy of the request, and smif_progress_show_1st then opens the
 * window and picks the first page. A page method fills a dictionary and hands it to postPage,
 * which posts the contents, an optional position and the order to show. The flag pwindow_obj gates
 * the pages and updates: while it is 0 they return without posting, except for progress_yx_pages
 * and progress_yx_crops. Page methods catch a failed allocation and return kSMErrorNoMemory.
 */
#include "scan_module/session/smif_progress.h"

#include <new>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "scan_module/session/error_decode.h"

using namespace progress;

namespace {

// The start of an information page: the keys every page sets in the same order.
cf::Dictionary page(bool title, std::int32_t message) {
    cf::Dictionary d;
    // Without a title the key is left out altogether, not set to an empty value.
    if (title) d.set(kProgressTitle, kPROGRESS_CAPTION);
    d.set(kMessageID, message);
    return d;
}

// The total is a pointer so that null can mean "no total": kTotalVal is then absent. The source
// number is 1 for ordinary crops, 2 for film and 3 for a feeder or for pages.
cf::Dictionary position(std::int32_t now, const std::int32_t* total, std::int32_t source) {
    cf::Dictionary d;
    d.set(kNowVal, now);
    if (total) d.set(kTotalVal, *total);
    d.set(kSourceVal, source);
    return d;
}

}  // namespace

// A nonzero network value keeps the first remaining-time estimate from being posted; see
// smif_setEstimatedRemainingTime.
void smif_progress_5::smif_progress_SetMode(std::int32_t mode, std::int32_t net) {
    filmMode = mode;
    network = net;
}

// ---- the request ----

std::int32_t smif_progress_5::smif_progress_setScanDic(const cf::Dictionary& request) {
    try {
        // The old request goes first, and the new one is stored only after both conversions have
        // worked. A failure therefore leaves no parsed request, and smif_progress_requested
        // answers false.
        smif_freeScanInfo();
        auto info = std::make_unique<ScanInfo>();
        if (GetDictionary_ScanInfo(request, *info) != 0) return kSMErrorNoMemory;
        // The dictionary sent with the pages is rebuilt from the parsed structure instead of
        // keeping the caller's.
        cf::Dictionary dic = CreateDictionary_ScanInfo(*info);
        if (!dic) return kSMErrorNoMemory;
        myScanInfo = std::move(info);
        myScanDic = dic;
        return 0;
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_UpdateScanInfo(const ScanInfo& info) {
    // The structure is turned into a dictionary before smif_progress_setScanDic frees the stored
    // one, so info may even refer to the current myScanInfo.
    const cf::Dictionary dic = CreateDictionary_ScanInfo(info);
    if (!dic) return kSMErrorNoMemory;
    return smif_progress_setScanDic(dic);
}

std::int32_t smif_progress_5::smif_progress_open(const cf::Dictionary& request, std::int32_t lamp,
                                                 std::int32_t calibration, std::int32_t actionMode,
                                                 const ScanInfo* info) {
    // The flags are handed over before the first page is chosen, because that choice depends on
    // ActionMode and Progress_LampWarmUp.
    smif_flag_lampWarmUp(lamp);
    smif_flag_calibration(calibration);
    smif_flag_actionmode(actionMode);
    std::int32_t result = 0;
    // A request dictionary wins over info. With neither, result stays 0 and whatever request was
    // stored earlier is shown.
    if (request)
        result = smif_progress_setScanDic(request);
    else if (info)
        result = smif_progress_UpdateScanInfo(*info);
    if (result != 0) return result;
    return smif_progress_show_1st();
}

bool smif_progress_5::smif_progress_requested() const {
    // Only UiLessScan 1 suppresses the window. Another nonzero value still opens it, and the page
    // methods then choose a reduced form.
    return myScanInfo && myScanInfo->Setting.NeedScan != 0 && myScanInfo->Setting.UiLessScan != 1;
}

std::int32_t smif_progress_5::smif_progress_show_1st() {
    // No window wanted is a success, not an error, so the caller gets 0 and the later page calls
    // do nothing while pwindow_obj is 0.
    if (!smif_progress_requested()) return 0;
    // The window has to be opened before any page method is called, since those return at once
    // while pwindow_obj is 0.
    smif_progress_openWindow();
    // The order sets the priority: lamp warm-up hides every other page, and a one-pass scan is
    // recognised before the input source is looked at. Film starts at frame 1.
    if (Progress_LampWarmUp == 1) return smif_progress_lampWarmUp();
    if (ActionMode == kSMActionScan) {
        if (myScanInfo->OnePass != kSMKindPlain) return smif_progress_onepass_scan_internal();
        if (!isFilmSource(myScanInfo->InputSource)) return smif_progress_scan_internal(1);
        return smif_progress_scan_film_internal(1, myScanInfo->crop_num);
    }
    return smif_progress_preview_internal();
}

void smif_progress_5::smif_progress_close() {
    smif_freeScanInfo();
    smif_progress_closeWindow();
}

void smif_progress_5::smif_freeScanInfo() { Free_ScanInfo(myScanInfo); }

void smif_progress_5::smif_progress_openWindow() {
    create_progress_window_post();
    pwindow_obj = 1;
}

void smif_progress_5::smif_progress_closeWindow() {
    // A second close posts nothing, so closing may be repeated or called when no window was
    // opened.
    if (pwindow_obj == 0) return;
    close_progress_window_post();
    release_progress_window_post();
    pwindow_obj = 0;
}

// ---- pages ----

std::int32_t smif_progress_5::postPage(const cf::Dictionary& info, const cf::Dictionary& where) {
    // The contents and the position go out before the order to show, so that the window has them
    // when it appears. The result is 0 whenever no exception is thrown; callers turn bad_alloc
    // into an error code.
    set_information_data_post(info);
    if (where) set_scanning_info_post(where);
    show_progress_windows_post();
    return 0;
}

std::int32_t smif_progress_5::smif_progress_lampWarmUp() {
    if (pwindow_obj == 0) return 0;
    try {
        cf::Dictionary d = page(true, kMessageLampWarmUp);
        d.set(kProgressBar, 0);
        d.set(kCancelButton, keyCancelButtonYES != 0);
        d.set(kDetailInfo, 0);
        return postPage(d, cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_preview_internal() {
    if (pwindow_obj == 0 || !myScanInfo) return 0;
    try {
        const ScanInfo& s = *myScanInfo;
        // Film with an automatic source or any UiLessScan value gets an untitled page with the
        // preview message. Everything else, including a flatbed scan with UiLessScan 2, gets the
        // title and message number -1.
        const bool quiet = (s.OnePass == kSMKindAutoSource || s.Setting.UiLessScan != 0) && isFilmSource(s.InputSource);
        cf::Dictionary d = quiet ? page(false, kMessagePreview) : page(true, -1);
        d.set(kProgressBar, true);
        d.set(kCancelButton, keyCancelButtonYES != 0);
        d.set(kDetailInfo, false);
        return postPage(d, cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_scan_internal(std::int32_t crop) {
    if (pwindow_obj == 0 || !myScanInfo) return 0;
    try {
        const ScanInfo& s = *myScanInfo;
        const bool V = ProgressForV15 != 0, U = s.Setting.UiLessScan != 0, R = s.RefSumMode != 0;
        const std::int32_t O = s.OnePass, I = s.InputSource;
        enum class Detail { None, Full, Simple } detail = Detail::None;
        // The step is a small state that only moves forward: 2 chooses between 3 and 4, 3 gives
        // full details or moves to 4, and 4 decides between simple and none. Step 0 is final and
        // keeps the detail already set.
        int step = 2;
        // For example, with V and U set, source 0 and O 0 end at once with simple details. With
        // source 3 instead, step 2 leads to 4 because U is set, and no details are shown unless
        // the source is a feeder and O is 6.
        if (V && (U || R)) {
            if (I >= 1 && I <= 8)
                step = 2;
            else if (O == 0 || O == 5)
                step = 0, detail = Detail::Simple;
            else
                step = 2;
        } else if (V) {
            step = 3;
        }
        // These three tests must stay in this order, as each may pass its step on to the next.
        // With V, U and R all false and O 0, the path is 2, 3, full details; with O 6 it is 2, 3,
        // 4.
        if (step == 2) step = U ? 4 : 3;
        if (step == 3) {
            if (O != 6)
                detail = Detail::Full;
            else
                step = 4;
        }
        if (step == 4) detail = isFeederSource(I) && O == 6 ? Detail::Simple : Detail::None;

        cf::Dictionary d = page(true, kMessageScan);
        d.set(kProgressBar, true);
        d.set(kCancelButton, keyCancelButtonYES != 0);
        d.set(kDetailInfo, detail != Detail::None);
        // The simple key is present only when it applies, while the film page sets it to true or
        // false each time.
        if (detail == Detail::Simple) d.set(kDetailInfoSimple, true);
        d.set(kRemainTimeInfo, false);
        if (detail != Detail::None && myScanDic) d.set(kScanInfo, myScanDic);
        // The total posted is one less than crop_num: a crop_num of 3 is shown as 2.
        const std::int32_t total = s.crop_num - 1;
        return postPage(d, position(crop, &total, isFeederSource(I) ? 3 : 1));
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_scan_film_internal(std::int32_t frame, std::int32_t crops) {
    // Frame and count are kept even with no window, because the remaining-time estimate uses them.
    // ShowEstimateTime becomes 1 only once the film page can be shown, so no estimate is posted
    // without it.
    film_num = frame;
    film_crops = crops;
    ShowEstimateTime = 0;
    if (pwindow_obj == 0 || !myScanInfo) return 0;
    ShowEstimateTime = 1;
    try {
        const ScanInfo& s = *myScanInfo;
        cf::Dictionary d = page(true, kMessageScan);
        d.set(kProgressBar, true);
        d.set(kCancelButton, keyCancelButtonYES != 0);
        d.set(kDetailInfo, true);
        d.set(kRemainTimeInfo, true);
        d.set(kDetailInfoSimple, s.Setting.UiLessScan != 0 || s.OnePass == kSMKindAutoSource);
        if (myScanDic) d.set(kScanInfo, myScanDic);
        const std::int32_t total = crops - 1;
        return postPage(d, position(frame, &total, 2));
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_onepass_scan_internal() {
    if (pwindow_obj == 0) return 0;
    try {
        // Reads nothing from the stored request, so an open window is its only condition.
        cf::Dictionary d = page(false, kMessageOnePass);
        d.set(kProgressBar, true);
        d.set(kCancelButton, keyCancelButtonYES != 0);
        d.set(kDetailInfo, false);
        d.set(kRemainTimeInfo, false);
        return postPage(d, cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_scan_refsum() {
    if (pwindow_obj == 0) return 0;
    try {
        cf::Dictionary d = page(false, kMessageOnePass);
        d.set(kProgressBar, true);
        d.set(kCancelButton, keyCancelButtonYES != 0);
        // Uses the one-pass message, but with simple details and the scan information, and without
        // a remaining-time key.
        d.set(kDetailInfo, true);
        d.set(kDetailInfoSimple, true);
        if (myScanDic) d.set(kScanInfo, myScanDic);
        return postPage(d, cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_showCheckInputSource() {
    if (pwindow_obj == 0) return 0;
    try {
        cf::Dictionary d = page(true, kMessageCheckInputSource);
        d.set(kProgressBar, false);
        // Cancel is off here whatever keyCancelButtonYES says.
        d.set(kCancelButton, false);
        d.set(kDetailInfo, false);
        d.set(kRemainTimeInfo, false);
        return postPage(d, cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_scan(std::int32_t crop) { return smif_progress_scan_internal(crop); }

std::int32_t smif_progress_5::smif_progress_scan_film(std::int32_t frame, std::int32_t crops) {
    return smif_progress_scan_film_internal(frame, crops);
}

std::int32_t smif_progress_5::smif_progress_onepass_scan() { return smif_progress_onepass_scan_internal(); }

std::int32_t smif_progress_5::smif_progress_preview() { return smif_progress_preview_internal(); }

std::int32_t smif_progress_5::smif_progress_onepass_crop(std::int32_t crop, std::int32_t total) {
    if (pwindow_obj == 0) return 0;
    // Only when ProgressForV15 is 0 is the one-pass page posted ahead of the message; otherwise
    // the message field alone is updated on the page already shown.
    if (ProgressForV15 == 0) {
        const std::int32_t result = smif_progress_onepass_scan_internal();
        if (result != 0) return result;
    }
    try {
        cf::Dictionary d;
        d.set(kMessageID, kMessageOnePassCrop);
        d.set(kPFormat, kOnePassCropFormat);
        cf::Array parameters;
        // The order has to match the format: total - 1, the crop, then total - 1 again. A total of
        // 4 and crop 2 give 3, 2, 3.
        parameters.push_back(total - 1);
        parameters.push_back(crop);
        parameters.push_back(total - 1);
        d.set(kPParameter, parameters);
        set_message_field_info_post(d);
        return 0;
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::smif_progress_deviceSilent(std::int32_t seconds) {
    if (pwindow_obj == 0) return 0;
    try {
        // The message field takes one to three numbers.
        cf::Dictionary d;
        // Zero or a negative number ends the silent notice by putting the scan message back; the
        // parameter list keeps its one entry in both cases.
        d.set(kMessageID, seconds > 0 ? kMessageDeviceSilent : kMessageScan);
        d.set(kPFormat, seconds > 0 ? kDeviceSilentFormat : "");
        cf::Array parameters;
        parameters.push_back(seconds);
        d.set(kPParameter, parameters);
        set_message_field_info_post(d);
        return 0;
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

// ---- the YX host's pages ----

namespace {
// The common form of these pages: a progress bar and no cancel button, independent of
// keyCancelButtonYES. The callers differ in message and in percentText, which is 0 for the
// interval page and -1 for the others.
cf::Dictionary yxPage(bool titled, std::int32_t message, std::int32_t percentText) {
    cf::Dictionary d = page(titled, message);
    d.set(kProgressBar, true);
    d.set(kCancelButton, false);
    d.set(kDetailInfo, false);
    d.set(kRemainTimeInfo, false);
    d.set(kPercentText, percentText);
    return d;
}
}  // namespace

std::int32_t smif_progress_5::progress_yx_prescan() {
    if (pwindow_obj == 0) return 0;
    try {
        return postPage(yxPage(true, kMessagePreview, -1), cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::progress_yx_interval() {
    if (pwindow_obj == 0) return 0;
    try {
        return postPage(yxPage(true, kMessageScan, 0), cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

std::int32_t smif_progress_5::progress_yx() {
    if (pwindow_obj == 0) return 0;
    try {
        return postPage(yxPage(true, kMessageScan, -1), cf::Dictionary::null());
    } catch (const std::bad_alloc&) {
        return kSMErrorNoMemory;
    }
}

// These two are posted whether or not the window is open.
void smif_progress_5::progress_yx_pages(std::int32_t page) {
    // Sends only a position and the order to show, with no information page, so the page contents
    // posted earlier are not replaced. The number of pages is left out.
    set_scanning_info_post(position(page, nullptr, 3));
    show_progress_windows_post();
}

void smif_progress_5::progress_yx_crops(std::int32_t crop, std::int32_t total) {
    set_scanning_info_post(position(crop, &total, 1));
    show_progress_windows_post();
}

// ---- updates ----

void smif_progress_5::smif_setPercentage(std::int32_t percent) {
    if (pwindow_obj == 0) return;
    cf::Dictionary d;
    // The value is passed on without limits, so the caller has to keep it in range.
    d.set(kPercentVal, percent);
    set_percentage_post(d);
}

// The argument selects the estimate: 0 starts a frame and estimates from line count and line time,
// a positive value is the amount done so far and extrapolates from the elapsed time, and a
// negative one is passed on as it is.
void smif_progress_5::smif_setEstimatedRemainingTime(double x) {
    if (ShowEstimateTime == 0 || pwindow_obj == 0 || !myScanInfo) return;
    // Allows 12 seconds for each frame still to come: with 5 frames and frame 2 running, 36
    // seconds are added.
    const double framesLeft = static_cast<double>(film_crops - film_num) * 12.0;
    if (x == 0) {
        if (ScanLineTime == 0) return;
        FilmRemainCrops = myScanInfo->crop_num - myScanInfo->targetCrop;
        // The division makes ScanLineTime microseconds: 3000 lines at 4000 each take 12 seconds.
        EstimateTime = FilmTotalLines * ScanLineTime / 1000000.0 + framesLeft;
        // Must be set before the network return below, since the later estimates measure elapsed
        // time from it.
        FilmStartTime = static_cast<std::int64_t>(ns::currentClock().nowSeconds());
        if (network != 0) return;  // kept for the later estimates, not shown
    } else if (x > 0) {
        const double elapsed =
            static_cast<double>(static_cast<std::int64_t>(ns::currentClock().nowSeconds()) - FilmStartTime);
        // The remainder is assumed to run at the speed so far. With 250 of 1000 done after 10
        // seconds, 750 / 250 * 10 gives 30 seconds plus the allowance. x is above zero in this
        // branch, so the division holds.
        EstimateTime = (FilmTotalBytes - x) / x * elapsed + framesLeft;
    } else {
        EstimateTime = x;  // -1 marks the end
    }
    // Whole minutes rounded up, but left as the exact quotient: 90 s is 149/60.
    const double t = EstimateTime;
    // Anything from 0 up to but not including 60 seconds is sent as 0, and 60 seconds as 119/60.
    // Negative values match neither test and go out unchanged.
    if (t >= 60)
        EstimateTime = (t + 59) / 60;
    else if (t >= 0)
        EstimateTime = 0;
    cf::Dictionary d;
    d.set(kTimeVal, EstimateTime);
    postNotificationName_smif_progress(kSetEstimatedRemainingTimePost, d);
}

// ---- posting ----

void smif_progress_5::postNotificationName_smif_progress(const char* name, const cf::Dictionary& userInfo) {
    // Each notification from this class passes through here, so all of them carry the same name
    // scheme and the sender sender_qlsm.
    ns::NotificationCenter::defaultCenter().post(name, sender_qlsm, userInfo);
}

void smif_progress_5::create_progress_window_post() {
    postNotificationName_smif_progress(kCreateProgressWindowPost, cf::Dictionary::null());
}

void smif_progress_5::show_progress_windows_post() {
    postNotificationName_smif_progress(kShowProgressWindowPost, cf::Dictionary::null());
}

void smif_progress_5::close_progress_window_post() {
    postNotificationName_smif_progress(kCloseProgressWindowPost, cf::Dictionary::null());
}

void smif_progress_5::release_progress_window_post() {
    postNotificationName_smif_progress(kReleaseProgressWindowPost, cf::Dictionary::null());
}

void smif_progress_5::set_information_data_post(const cf::Dictionary& info) {
    // The const reference still allows the write because the dictionary is a handle, so the
    // caller's own dictionary gains the key. In this mode the scan information goes with every
    // information page, even one that shows no details.
    if (ProgressForV15 != 0 && myScanDic) info.set(kScanInfo, myScanDic);
    postNotificationName_smif_progress(kSetInformationDataPost, info);
}

void smif_progress_5::set_scanning_info_post(const cf::Dictionary& info) {
    postNotificationName_smif_progress(kSetScanningInfoPost, info);
}

void smif_progress_5::set_percentage_post(const cf::Dictionary& info) {
    postNotificationName_smif_progress(kSetPercentagePost, info);
}

void smif_progress_5::set_message_field_info_post(const cf::Dictionary& info) {
    postNotificationName_smif_progress(kSetMessageFieldInfoPost, info);
}
