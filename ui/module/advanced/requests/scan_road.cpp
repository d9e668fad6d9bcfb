// The advanced tab's requests: the table of its five preview requests, the messages and questions
// around a request, the Scan road with its checks, and the scan retry on a worker thread.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/text_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

using Request = ZEZ1800_ExtendMode::Request;

// The base's request arguments of each request of this tab (the second pass keeps the current
// preview-at-start flag; every request has progress status 0).
struct RequestRow {
    Request request;
    bool scan, zoom, changePreviewMode, redraw, originalScan, createCrop;
};
constexpr RequestRow kRequestRows[] = {
    {Request::PlatenPreview, true, false, false, true, false, true},
    {Request::FilmPreview, true, false, false, true, false, true},
    {Request::ZoomIn, true, true, true, true, true, false},
    {Request::ZoomOut, false, false, true, true, true, false},
    {Request::SecondPass, false, false, false, false, true, false},
};

constexpr std::int32_t kMsgNoThumbnailChecked = 1311;
constexpr std::int32_t kMsgThumbnailTooLarge = 1291;
constexpr std::int32_t kMsgScanTooLarge = 1290;
constexpr std::int32_t kMsgSizeOver = 1113, kMsgSizeOverDeep = 1114;
constexpr std::int32_t kMsgSizeOver1300 = 1117, kMsgSizeOverDeep1300 = 1118;
constexpr const char* kAskLargePicture = "CHKBOXDLG_TXT_ASK_LARGEPIC";
constexpr const char* kAskColourBits = "CHKBOXDLG_TXT_ASK_COLORBIT";
// The selected crops together from this many MB ask the large-picture question.
constexpr double kLargePictureMB = 100;
constexpr std::int32_t kToolEyedropper = 3;

bool isDeep(std::int32_t colorMode) { return colorMode == 2 || colorMode == 4; }

// The insertions as "%s" arguments: the table's text is data, never a format.
std::optional<mes::Args> argsOf(const std::vector<std::string>& insertions) {
    if (insertions.empty()) return std::nullopt;
    std::string types;
    std::vector<mes::Arg> values;
    for (const std::string& s : insertions) {
        types += "%s";
        values.emplace_back(s);
    }
    return mes::Args(types, values);
}

struct Limits {
    std::int32_t width = 0, height = 0;
    double dataSize = 0;
};

}  // namespace

// ---- requests

void ZEZ1800_ExtendMode::postRequest(Request request, std::int32_t threshold) {
    for (const RequestRow& row : kRequestRows) {
        if (row.request != request) continue;
        const bool atStart = request == Request::SecondPass ? mPreviewAtStart : false;
        syncRequestNumbers();
        postPreviewWithScan(row.scan, row.zoom, row.changePreviewMode, row.redraw, row.originalScan, atStart,
                            row.createCrop, false, 0, threshold);
        return;
    }
}

void ZEZ1800_ExtendMode::updateImageSetEndPreview() {
    log("updateImageSetEndPreview");
    postRequest(Request::SecondPass, mScannerInfo ? mScannerInfo->thresholdValue() : 0);
}

// The preview model reads the colour mode of a request from the mode's colour-mode number: the
// colour mode of the current source, as the colour-mode pop-up shows it.
void ZEZ1800_ExtendMode::syncRequestNumbers() { mColorMode = currentColorMode(); }

// ---- messages and questions

std::int32_t ZEZ1800_ExtendMode::showRequestMessage(std::int32_t messageId,
                                                    const std::vector<std::string>& insertions) {
    std::string call = "message:" + std::to_string(messageId);
    for (const std::string& s : insertions) call += ":" + s;
    log(call);
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(adjust::kDlgNotKeyFromMain, this);
    showModalDialog();
    const std::int32_t answer = MES_ShowMessageMainThreadMode(messageId, argsOf(insertions));
    closeModalDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyWindow();
    center.post(adjust::kDlgBecomeKeyFromMain, this);
    return answer;
}

std::int32_t ZEZ1800_ExtendMode::askCheckBoxQuestion(const char* key, bool& flag) {
    log(std::string("ask:") + key);
    showModalDialog();
    std::int32_t answer = 0;
    bool checked = false;
    if (auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID(key, 0)) {
        answer = dialog->runModal();
        checked = dialog->isChecked();
    }
    closeModalDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
    if (checked) flag = false;
    return answer;
}

void ZEZ1800_ExtendMode::stopHistogramEyedropper() {
    if (mToolMode == kToolEyedropper && mHistogramDialog && mHistogramDialog->isVisible())
        mHistogramDialog->spoitToolStop();
}

// ---- the Scan road

void ZEZ1800_ExtendMode::scanStart(const ns::Notification&) {
    log("scanStart");
    // 2.
    const std::int32_t c = currentColorMode();
    // 3.
    if (mToolMode == kToolEyedropper && mHistogramDialog && mHistogramDialog->isVisible()) {
        mHistogramDialog->spoitToolStop();
        mToolMode = 0;
    }
    // 4. to 9.
    if (!scanChecksPass(c) || !scanQuestionsPass(c)) return;
    // 10.
    setEnabledAllControl(false);
    syncRequestNumbers();
    postScan();
    mFavorite = 0;
    mToneCurve = 0;
    mScanLoop = true;
}

bool ZEZ1800_ExtendMode::scanChecksPass(std::int32_t c) {
    using zez1800::widgets::formatDouble;
    // 4.
    if (mHasPreview && !checkScanCount()) {
        showRequestMessage(kMsgNoThumbnailChecked);
        return false;
    }
    // 5.
    if (mScanMode == uim::modes::kScanPlatenThumbnail && !mThumbnailList.empty() && mScannerInfo) {
        const double T = mScannerInfo->maxThumbnailDataSizeAtColorMode(mTemplateCrop->getColorMode());
        if (!checkScanDataSize(T, uim::modes::kDataUnitMB, false)) {
            showRequestMessage(kMsgThumbnailTooLarge, {formatDouble(T, std::nullopt)});
            return false;
        }
    }
    // 6.
    Limits limits;
    if (const ZEZ1800_UIScannerInfo* s = mScannerInfo.get()) {
        const auto pref = getPreferenceInfo();
        if (s->enableLargeScan() && pref && pref->getEnableLargeScan())
            limits = {s->maxScanWidth_L(), s->maxScanHeight_L(), s->maxScanDataSize_L()};
        else if (isDeep(c))
            limits = {s->maxScanWidth_48(), s->maxScanHeight_48(), s->maxScanDataSize_48()};
        else
            limits = {s->maxScanWidth_24(), s->maxScanHeight_24(), s->maxScanDataSize_24()};
    }
    const std::string width = std::to_string(limits.width), height = std::to_string(limits.height);
    // 7. and 8.
    if (limits.dataSize > 0) {
        if (checkScanSize(c) && checkScanDataSize(limits.dataSize, uim::modes::kDataUnitGB, false)) return true;
        showRequestMessage(kMsgScanTooLarge, {width, height, formatDouble(limits.dataSize, 1)});
        return false;
    }
    if (checkScanSize(c)) return true;
    const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
    const std::int32_t id =
        v1300 ? (isDeep(c) ? kMsgSizeOverDeep1300 : kMsgSizeOver1300) : (isDeep(c) ? kMsgSizeOverDeep : kMsgSizeOver);
    showRequestMessage(id, {width, height});
    return false;
}

bool ZEZ1800_ExtendMode::scanQuestionsPass(std::int32_t c) {
    // 9. A cancel ends the road at once: the second question is never asked after it.
    if (mLargePicMsg && !checkScanDataSize(kLargePictureMB, uim::modes::kDataUnitMB, true) &&
        askCheckBoxQuestion(kAskLargePicture, mLargePicMsg) == 0)
        return false;
    if (mColorBitMsg && isDeep(c) && askCheckBoxQuestion(kAskColourBits, mColorBitMsg) == 0) return false;
    return true;
}

void ZEZ1800_ExtendMode::endScan() {
    log("endScan");
    mScanLoop = false;
}

// ---- the retry

// Called on the thread that delivered the retry notification; it touches nothing of the tab.
void ZEZ1800_ExtendMode::scanStartRerty() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> guard(mRetryWorkersLock);
    // Workers that ended are joined here, so that the list holds only running ones.
    for (auto it = mRetryWorkers.begin(); it != mRetryWorkers.end();) {
        if (*it->done) {
            it->thread.join();
            it = mRetryWorkers.erase(it);
        } else {
            ++it;
        }
    }
    mRetryWorkers.push_back({std::thread([this, done] {
                                 scanStartRertyThread();
                                 *done = true;
                             }),
                             done});
}

void ZEZ1800_ExtendMode::scanStartRertyThread() {
    std::lock_guard<std::mutex> retry(mRetryLock);
    // The steps touch the tab and, through postScan's posts, let the preview model read it: main
    // thread work, carried out while this worker waits with the lock held.
    const std::shared_ptr<std::atomic<bool>> closing = mRetryClosing;
    ns::MainThread::performOnMainThread(
        [this, closing] {
            if (*closing) return;
            log("retry");
            setEnabledAllControl(false);
            syncRequestNumbers();
            postScan();
            mFavorite = 0;
            mToneCurve = 0;
            mScanLoop = true;
        },
        true, ns::kCommonRunLoopModes);
}

void ZEZ1800_ExtendMode::joinRetryWorkers() {
    *mRetryClosing = true;
    std::vector<RetryWorker> workers;
    {
        std::lock_guard<std::mutex> guard(mRetryWorkersLock);
        workers.swap(mRetryWorkers);
    }
    for (RetryWorker& worker : workers) {
        // A worker may wait for its main-thread call, which does nothing now: serve the main loop
        // until the worker ends.
        if (ns::MainThread::isMainThread())
            while (!*worker.done) ns::RunLoop::main().runOnce(0.001, ns::kDefaultRunLoopMode);
        worker.thread.join();
    }
}
