// The basic tab's main road: the Preview and Scan buttons, the scan again after a feeder paper
// error, clearing the preview on the tab's own request, and the tab's part of the end of a preview.
//
// The requests themselves are the base mode's; this file prepares the frames and the template
// crop, runs the checks and questions before a scan and disables the tab just before posting.
// The module enables it again when the preview or the scan has ended.
#include <charconv>
#include <system_error>
#include <thread>

#include "platform/ns/run_loop.h"
#include "ui/controls/crop_views.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

// The values that getCropAfterPrev() is compared with. Where there is no preference object, the
// code falls back to kCropAfterAuto.
constexpr std::int32_t kCropAfterAuto = 0;
constexpr std::int32_t kCropAfterKeep = 1;
constexpr std::int32_t kCropAfterNone = 2;

// Messages of the road.
constexpr std::int32_t kMsgNoThumbnailChecked = 1311;
constexpr std::int32_t kMsgThumbnailDataSize = 1291;
constexpr std::int32_t kMsgScanSizeAndData = 1290;
constexpr std::int32_t kMsgScanSize1300 = 1117;
constexpr std::int32_t kMsgScanSize = 1113;
constexpr std::int32_t kMsgNoFilmFrame = 1500;
constexpr const char* kAskLargePicture = "CHKBOXDLG_TXT_ASK_LARGEPIC";
constexpr const char* kAskClearThumbnail = "CHKBOXDLG_TXT_ASK_CLEARTHUMBNAIL";
// The film size that stands for "no frame found".
constexpr std::int32_t kFilmSizeNone = 21;
// The large-image question comes past this many megabytes in all.
constexpr double kLargeScanMB = 100.0;

// The shortest decimal text that reads back as v ("100", "1.5"), without an exponent.
std::string shortestDecimal(double v) {
    // Fixed notation writes out every place, so the buffer is sized for the extremes: the largest
    // double has 309 digits before the point, and the smallest ones need well over 300 places
    // after it.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

// v with one decimal, as "%.1f" shows it.
std::string oneDecimal(double v) {
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0.0");
}

// A check-box question of the "UserInterface" table: 0 when declined; *checked tells the box.
std::int32_t ask(const char* key, bool* checked) {
    // A dialog that cannot be created counts as declined, so the caller stops. *checked is written
    // only once the dialog has run, which is why callers set it to false first.
    const auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID(key, 0);
    if (!dialog) return 0;
    const std::int32_t answer = dialog->runModal();
    *checked = dialog->isChecked();
    return answer;
}

}  // namespace

// ---- the Preview button

void ZEZ1800_StandardMode::previewStart(const ns::Notification*) {
    // The film test alone picks the road. The notification is not read, so a null one does no
    // harm.
    log("previewStart");
    if (isFilmMode())
        filmPreviewStart();
    else
        platenPreviewStart();
}

// The early return comes before showModalDialog(), so that call always stays paired with
// closeModalDialog(). A ticked box clears mBookCorrectMsg, and platenPreviewStart() then no longer
// brings up the notice.
void ZEZ1800_StandardMode::showBookCorrectNotice() {
    const auto notice = ZEZ1800_BookCorrectDialog::initWithSetting(mScannerInfo.get());
    if (!notice) return;
    showModalDialog();
    notice->runModal();
    closeModalDialog();
    if (notice->isChecked()) mBookCorrectMsg = false;
}

// Brings the template and the frames into the state the new preview needs, then posts it. The
// settings of the focused crop have to reach the template before any branch removes the frames, as
// they would go with them.
void ZEZ1800_StandardMode::platenPreviewStart() {
    log("platenPreviewStart");
    if (!mTemplateCrop) return;
    ZEZ1800_CropInfo& T = *mTemplateCrop;
    const auto pref = getPreferenceInfo();
    // 1. The notice cannot be declined: the preview goes on after it.
    const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
    // With a crop focused its own book setting decides; the template speaks only when there is
    // none.
    const ZEZ1800_CropInfo& reference = focus ? *focus : T;
    // mImageSource matters only where ver(1700) holds: there a source of 0 suppresses the notice,
    // while without ver(1700) any source lets it through.
    if (reference.getBookCorrect() != 0 && mBookCorrectMsg && (!ver(1700) || mImageSource != 0))
        showBookCorrectNotice();
    // 2.
    T.setTempOutputSize(0);
    const SSizeDouble platen = getPaperSizeWH_Pixel96(0);
    if (mScanMode == uim::modes::kScanPlatenThumbnail) {
        // 3.
        copyCropFromFocusToTemplate();
        updateCropByMagnification(T);
        if (mHasPreview && focus) T.setTempOutputSize(focus->getOutputSize());
        if (mHasPreview) removeThumbnails();
        resetPreview(true, true, platen);
    } else {
        // 4.
        resetPreview(true, true, platen);
        const std::int32_t g = pref ? pref->getCropAfterPrev() : kCropAfterAuto;
        if (g == kCropAfterAuto) {
            // The new frame takes the template's values and must get the focus here, because the
            // loop below drops each frame that is not focused.
            if (mCropList.empty()) {
                const auto crop = createCropWithView({0, 0, 0, 0});
                copyCrop(T, *crop, true);
                crop->setSelect(true);
                setFocus(crop.get());
                crop->setLineStyle(1);
            }
            // Runs from the back because erase() shifts only the entries behind i, which have been
            // visited already. With three frames and the focus on index 1, index 2 is erased, 1 is
            // hidden and 0 is erased, leaving one frame. The local shared pointer keeps the crop
            // alive through its own removal.
            for (std::size_t i = mCropList.size(); i-- > 0;) {
                const std::shared_ptr<ZEZ1800_CropInfo> crop = mCropList[i];
                if (!crop) continue;
                if (!crop->isFocus()) {
                    crop->removeCropView();
                    mCropList.erase(mCropList.begin() + std::ptrdiff_t(i));
                    continue;
                }
                crop->setHidden(true);
                // An output size of 0 means no fixed size to keep, so the frame takes the
                // template's input area, and its output follows from that area and the frame's own
                // magnification.
                if (crop->getOutputSize() == 0) {
                    const SRectDouble input = T.getInputRect_Pixel96();
                    crop->setInputRect_Pixel96(input);
                    const double m = crop->getMagnification();
                    crop->setOutputSize_Pixel96({maltipleUnit(m, input.width), maltipleUnit(m, input.height)});
                }
            }
        } else if (g == kCropAfterKeep) {
            // The frames stay in the list and are only hidden; clearPreviewWithMessageID() and
            // endPreviewClearImage() show them again under the same preference.
            for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
                if (*it) (*it)->setHidden(true);
        } else if (g == kCropAfterNone) {
            copyCropFromFocusToTemplate();
            updateCropByMagnification(T);
            // Destination 1 always gets unit 2; any other destination gets the unit of the user's
            // locale.
            T.setUnit(T.getDestination() == 1 ? 2 : mUserLocaleUnits.unit);
            removeEveryCrop();
        }
    }
    // 5.
    updateAutoToneByPreviewUpdate(T);
    // Runs after the frames have been sorted out, so that only those still in the list are updated
    // along with the template.
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it) updateAutoToneByPreviewUpdate(**it);
    // 6.
    setValueOfSelectedCrop(0);
    if (mPreview) mPreview->setHiddenTitle(mHasPreview);
    updatePreviewArea();
    // 7.
    setEnabledAllControl(false);
    postPreviewWithScan(true, false, false, true, false, false, true, false, 0,
                        mScannerInfo ? mScannerInfo->thresholdValue() : 0);
}

// The film counterpart of platenPreviewStart(). The after-preview crop preference plays no part
// here: strip frames are always removed, and thumbnails are removed when a preview exists.
void ZEZ1800_StandardMode::filmPreviewStart() {
    log("filmPreviewStart");
    if (!mTemplateCrop) return;
    ZEZ1800_CropInfo& T = *mTemplateCrop;
    const bool thumbnail = isThumbnailMode();
    // 1. Cancel leaves everything as it was.
    if (thumbnail && mHasPreview && mClearThumbnailMsg) {
        bool checked = false;
        showModalDialog();
        const std::int32_t answer = ask(kAskClearThumbnail, &checked);
        closeModalDialog();
        if (answer == 0) return;
        // Reached only after a yes, so a box ticked together with Cancel does not switch the
        // question off.
        if (checked) mClearThumbnailMsg = false;
    }
    // 2.
    const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
    copyCropFromFocusToTemplate();
    // The size is parked in the template because the frame itself is removed below.
    // endFilmPreview_previewInfo() reads it back for the new frames if the film size has stayed
    // the same.
    if (mHasPreview && focus) T.setTempOutputSize(focus->getOutputSize());
    // 3.
    updateAutoToneByPreviewUpdate(T);
    // 4.
    if (thumbnail) {
        if (mHasPreview) removeThumbnails();
    } else {
        removeEveryCrop();
    }
    // 5.
    resetPreview(true, true, getPaperSizeWH_Pixel96(T.getPaperSize()));
    // 6.
    setValueOfSelectedCrop(0);
    if (mPreview) mPreview->setHiddenTitle(mHasPreview);
    updatePreviewArea();
    // 7.
    setEnabledAllControl(false);
    postPreviewWithScan(true, false, false, true, false, false, true, false, 0,
                        mScannerInfo ? mScannerInfo->thresholdValue() : 0);
}

// ---- the Scan button

void ZEZ1800_StandardMode::scanStart(const ns::Notification& n) { scanStart(&n); }

// A chain of checks in which the first failure shows its message and returns. Nothing is disabled
// or posted until all have passed. The argument is not read; the retry passes nullptr.
void ZEZ1800_StandardMode::scanStart(const ns::Notification*) {
    log("scanStart");
    if (!mTemplateCrop || !mScannerInfo) return;
    const ZEZ1800_UIScannerInfo& s = *mScannerInfo;
    const std::int32_t colorMode = mTemplateCrop->getColorMode();
    const auto message = [this](std::int32_t id, const std::optional<mes::Args>& args) {
        showModalDialog();
        MES_ShowMessageMainThreadMode(id, args);
        closeModalDialog();
    };
    // 1.
    if (mHasPreview && !checkScanCount()) {
        message(kMsgNoThumbnailChecked, std::nullopt);
        return;
    }
    // 2.
    if (mScanMode == uim::modes::kScanPlatenThumbnail && !mThumbnailList.empty()) {
        // This limit depends on the colour mode and is counted in megabytes, unlike the general
        // data limit below, which is in gigabytes.
        const double limit = s.maxThumbnailDataSizeAtColorMode(colorMode);
        if (!checkScanDataSize(limit, uim::modes::kDataUnitMB, false)) {
            message(kMsgThumbnailDataSize, mes::Args("%s", {shortestDecimal(limit)}));
            return;
        }
    }
    // 3.
    const auto pref = getPreferenceInfo();
    // The larger limits need both the scanner's support and the user's preference. Data size,
    // width and height must all come from the same set, since they are checked and shown together.
    const bool large = s.enableLargeScan() && pref && pref->getEnableLargeScan();
    const double dataLimit = large ? s.maxScanDataSize_L() : s.maxScanDataSize_24();
    const std::int32_t widthLimit = large ? s.maxScanWidth_L() : s.maxScanWidth_24();
    const std::int32_t heightLimit = large ? s.maxScanHeight_L() : s.maxScanHeight_24();
    const std::string widthText = std::to_string(widthLimit), heightText = std::to_string(heightLimit);
    // 4.
    if (dataLimit > 0) {
        if (!checkScanSize(colorMode) || !checkScanDataSize(dataLimit, uim::modes::kDataUnitGB, false)) {
            message(kMsgScanSizeAndData, mes::Args("%s%s%s", {widthText, heightText, oneDecimal(dataLimit)}));
            return;
        }
    } else if (!checkScanSize(colorMode)) {
        message(s.isVer1300Later() ? kMsgScanSize1300 : kMsgScanSize, mes::Args("%s%s", {widthText, heightText}));
        return;
    }
    // 5.
    if (mLargePicMsg && !checkScanDataSize(kLargeScanMB, uim::modes::kDataUnitMB, true)) {
        bool checked = false;
        showModalDialog();
        const std::int32_t answer = ask(kAskLargePicture, &checked);
        closeModalDialog();
        if (answer == 0) return;
        if (checked) mLargePicMsg = false;
    }
    // 6.
    setEnabledAllControl(false);
    postScan();
}

// ---- the scan again

// The thread holds the retry lock while the main thread runs the whole scan sequence, so that the
// steps keep their order, one retry runs at a time and every window is touched on the main thread.
void ZEZ1800_StandardMode::scanStartRerty() {
    log("scanStartRerty");
    // Counted before the thread exists. If the thread did this itself, the destructor could see 0
    // and finish while a detached thread was still about to use the tab.
    ++mRetryThreads;
    std::thread([this] { scanStartRertyThread(); }).detach();
}

void ZEZ1800_StandardMode::scanStartRertyThread() {
    {
        // The inner block releases the lock before the count goes down. mRetryLock belongs to the
        // tab, so unlocking it after the count had reached 0 could touch a destroyed mutex.
        std::lock_guard<std::mutex> lock(mRetryLock);
        ns::MainThread::performOnMainThread(
            [this] {
                // Tested on the main thread at the moment the scan would begin, so a retry that
                // waited for the lock does nothing if the flag has been cleared meanwhile.
                if (mRetryAlive) scanStart(nullptr);
            },
            true);
    }
    // The last touch of the tab: its destructor may go on once the count is 0.
    --mRetryThreads;
}

// ---- clearing the preview

bool ZEZ1800_StandardMode::clearPreviewWithMessageID(std::int32_t messageId, bool clearColorSetting) {
    // Returns false only when the user declines the message, in which case nothing has changed. An
    // id of -1 skips the question, and clearColorSetting picks which tone update the crops get at
    // the end.
    log("clearPreview:" + std::to_string(messageId) + ":" + (clearColorSetting ? "1" : "0"));
    // 1.
    if (messageId != -1) {
        showModalDialog();
        const std::int32_t answer = MES_ShowMessageMainThreadMode(messageId);
        closeModalDialog();
        if (answer == 0) return false;
    }
    // Without a template there is nothing to prepare, yet the caller is still told that the
    // clearing may count as done.
    if (!mTemplateCrop) return true;
    ZEZ1800_CropInfo& T = *mTemplateCrop;
    // 2.
    mToolMode = 0;
    mZoomScan = false;
    const bool thumbnail = isThumbnailMode();
    if (isFilmMode()) {
        // 3.
        const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
        copyCropFromFocusToTemplate();
        if (focus) T.setTempOutputSize(focus->getOutputSize());
        // Read after the focused crop has been copied, so that the size is taken from the template
        // as it now stands.
        const SSizeDouble size = getPaperSizeWH_Pixel96(T.getPaperSize());
        if (thumbnail)
            removeThumbnails();
        else
            removeEveryCrop();
        resetPreview(true, false, size);
    } else {
        // 4.
        const SSizeDouble size = getPaperSizeWH_Pixel96(0);
        if (thumbnail) {
            copyCropFromFocusToTemplate();
            updateCropByMagnification(T);
            removeThumbnails();
            resetPreview(true, false, size);
        } else {
            resetPreview(true, false, size);
            const auto pref = getPreferenceInfo();
            const std::int32_t g = pref ? pref->getCropAfterPrev() : kCropAfterAuto;
            if (g == kCropAfterNone) {
                copyCropFromFocusToTemplate();
                updateCropByMagnification(T);
                // With no frame left the template carries the settings alone, and its ratio is
                // released.
                T.setFixesRatio(false);
                removeEveryCrop();
            } else if (g == kCropAfterKeep) {
                // Undoes the hiding done by platenPreviewStart() for the same preference.
                for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
                    if (*it) (*it)->setHidden(false);
            } else if (!mCropList.empty()) {
                // The focused crop with the highest index; with none focused the topmost frame.
                std::shared_ptr<ZEZ1800_CropInfo> kept;
                for (auto it = mCropList.rbegin(); it != mCropList.rend() && !kept; ++it)
                    if (*it && (*it)->isFocus()) kept = *it;
                if (!kept) kept = mCropList.back();
                // The kept crop is removed from the list too, but the shared pointer holds it, so
                // its values can still be read below.
                removeEveryCrop();
                // A frame with a fixed output size is rebuilt: a new one starts from an empty
                // rectangle, takes over the settings, is sized from the output size and then gets
                // the focus.
                if (kept && kept->getOutputSize() != 0) {
                    const auto crop = createCropWithView({0, 0, 0, 0});
                    copyCrop(*kept, *crop, false);
                    updateCropByOutputSize(kept->getOutputSize(), *crop, true);
                    crop->setSelect(true);
                    setFocus(crop.get());
                    crop->setLineStyle(1);
                } else if (kept) {
                    // With an output size of 0 no frame comes back. The settings move to the
                    // template, are recalculated for its resolution, and the ratio follows the
                    // input size without being locked.
                    copyCrop(*kept, T, false);
                    updateCropByResolusion(T.getResolution(), T);
                    T.setRatio(T.getInputSize_Pixel96());
                    T.setFixesRatio(false);
                }
            } else {
                T.setRatio(T.getInputSize_Pixel96());
                T.setFixesRatio(false);
            }
        }
    }
    // 5.
    const auto tone = [this, clearColorSetting](ZEZ1800_CropInfo& c) {
        if (clearColorSetting)
            updateAutoToneByClearPreview(c);
        else
            updateAutoToneByPreviewUpdate(c);
    };
    tone(T);
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it) tone(**it);
    // 6.
    setHiddenToolbar_CropCount(static_cast<std::int32_t>(mCropList.size()));
    if (mPreview) mPreview->setHiddenTitle(mHasPreview);
    updatePreviewArea();
    updateMouseCursorRects();
    setValueOfSelectedCrop(0);
    return true;
}

// ---- the end of a preview

void ZEZ1800_StandardMode::endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                                  const cf::Array& mcPoints) {
    // The base mode takes in the result first; the controls and the preview area are refreshed
    // from the state it leaves.
    ZEZ1800_BaseScanMode::endPreview_previewInfo(model, autoCropRect, mcPoints);
    mTabChanging = false;
    setValueOfSelectedCrop(0);
    if (mPreview) mPreview->setHiddenTitle(mHasPreview);
    updatePreviewArea();
}

void ZEZ1800_StandardMode::setThumbnailRectFromCropCorRect() {
    if (mCreateFilmCrop) {
        ZEZ1800_BaseScanMode::setThumbnailRectFromCropCorRect();
        // Loops over a copy of the list, so the loop stays valid even if a step inside it changes
        // mCropList, and each crop stays alive until its turn is over.
        for (const auto& crop : std::vector<std::shared_ptr<ZEZ1800_CropInfo>>(mCropList.begin(), mCropList.end())) {
            if (!crop) continue;
            updateCropByOutputSize(crop->getOutputSize(), *crop, true);
            crop->setHidden(false);
        }
    } else {
        log("setThumbnailRectFromCropCorRect");
    }
    setValueOfSelectedCrop(0);
}

// Takes in the result of a film preview: stores its data, settles the film size, has the frames
// made by the base road for strip or thumbnails, then sizes and shows them. mHasPreview is set
// early and taken back if no frames come out of it.
void ZEZ1800_StandardMode::endFilmPreview_previewInfo(ZEZ1800_PreviewInfo* model, const cf::Array& rects,
                                                      std::int32_t filmSize) {
    log("endFilmPreview_previewInfo:" + std::to_string(filmSize));
    handedOver("previewRects", cf::Value(rects));
    // 1.
    mHasPreview = true;
    mHasNonThumPreview = true;
    if (model) mPreviewDataSize = {double(model->getPreviewWidth()), double(model->getPreviewHeight())};
    // 2.
    if (ver(1600)) setCapsFilmSizeRects(rects);
    const bool thumbnail = isThumbnailMode();
    // 3.
    if (mCreateFilmCrop && mTemplateCrop) {
        ZEZ1800_CropInfo& T = *mTemplateCrop;
        // Missing or empty rectangles override the reported film size with kFilmSizeNone.
        const std::int32_t size = !rects || rects.size() == 0 ? kFilmSizeNone : convFilmSizeCapsToUIM(filmSize);
        const std::int32_t before = T.getPaperSize();
        T.setPaperSize(size);
        // A parked output size is good only for the film size it was chosen for. Going from 3 to
        // 21 clears it to 0, while 3 to 3 keeps it for the loop below.
        if (size != before) T.setTempOutputSize(0);
        if (mScanMode == uim::modes::kScanFilm)
            endFilmPlatenPreview(rects);
        else
            endFilmThumbnailPreview(rects);
        mEnableThumbnailBtn = getProgressStatus() != -1;
        for (const auto& crop : std::vector<std::shared_ptr<ZEZ1800_CropInfo>>(mCropList.begin(), mCropList.end())) {
            if (!crop) continue;
            // Three cases. If mChangeThumbnailSize is false, each frame gets the size parked in
            // the template; if it is true, the frame keeps its own size where ver(1500) holds and
            // gets 0 elsewhere.
            const std::int32_t outputSize =
                mChangeThumbnailSize ? (ver(1500) ? crop->getOutputSize() : 0) : T.getTempOutputSize();
            updateCropByOutputSize(outputSize, *crop, true);
            updateCropByMagnification(*crop);
            crop->setHidden(false);
        }
        updateAutoToneByPreviewUpdate(T);
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if (*it) updateAutoToneByPreviewUpdate(**it);
        // Must come before the two refresh calls, so that they already work with the preview
        // marked as absent.
        if (thumbnail && mThumbnailList.empty()) mHasPreview = false;
        setValueOfSelectedCrop(0);
        updatePreviewArea();
        // The message waits until the display is up to date, and is left out during a tab change.
        // mTabChanging is therefore cleared only further down, after this test.
        if (!mTabChanging && thumbnail && mThumbnailList.empty()) {
            showModalDialog();
            MES_ShowMessageMainThreadMode(kMsgNoFilmFrame);
            closeModalDialog();
        }
    }
    // 4.
    if (mCropList.empty()) mHasPreview = false;
    // 5.
    mTabChanging = false;
    setHiddenToolbar_CropCount(static_cast<std::int32_t>(mCropList.size()));
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->contentView())
        mMainWindow->getWindow()->contentView()->setNeedsDisplay(true);
}

// Needs a valid F and a template; endPreviewClearImage() checks both. A frame with an output size
// stays and is rebuilt from empty, while one without is dissolved into the template.
void ZEZ1800_StandardMode::foldFocusAfterEmptyPreview(const std::shared_ptr<ZEZ1800_CropInfo>& F) {
    ZEZ1800_CropInfo& T = *mTemplateCrop;
    if (F->getOutputSize() != 0) {
        // Saved first because the lines below set the output size to 0; the frame is then laid out
        // afresh from this value.
        const std::int32_t former = F->getOutputSize();
        F->setInputRect_Pixel96({0, 0, 0, 0});
        F->setOutputSize_Pixel96({0, 0});
        if (F->getCropView()) F->getCropView()->setFrame(ui::Rect());
        F->setOutputSize(0);
        updateCropByOutputSize(former, *F, true);
        F->setHidden(false);
        return;
    }
    copyCrop(*F, T, false);
    T.setInputRect_Pixel96(T.getInputRect_Pixel96());
    const double m = T.getMagnification();
    const SRectDouble input = T.getInputRect_Pixel96();
    // The template's output is worked out anew from its input area and magnification, as it now
    // stands in for the frame.
    T.setOutputSize_Pixel96({maltipleUnit(m, input.width), maltipleUnit(m, input.height)});
    T.setRatio(T.getInputSize_Pixel96());
    F->removeBaseCropOfDataPersistence();
    F->removeCropView();
    // Compares the objects themselves, not their values, and stops at once because erase() makes
    // the iterator invalid. The caller's own pointer keeps the crop alive beyond this.
    for (auto it = mCropList.begin(); it != mCropList.end(); ++it)
        if (it->get() == F.get()) {
            mCropList.erase(it);
            break;
        }
}

// Ends a platen preview that leaves no image. Both preview flags are cleared and the frames are
// treated by the same preference as in platenPreviewStart(); for kCropAfterNone nothing is done
// here, as that method has removed the frames already.
void ZEZ1800_StandardMode::endPreviewClearImage() {
    log("endPreviewClearImage");
    resetPreview(true, true, getPaperSizeWH_Pixel96(0));
    mHasPreview = false;
    mHasNonThumPreview = false;
    mEnableThumbnailBtn = true;
    if (isThumbnailMode()) {
        removeThumbnails();
    } else {
        const auto pref = getPreferenceInfo();
        const std::int32_t g = pref ? pref->getCropAfterPrev() : kCropAfterAuto;
        if (g == kCropAfterKeep) {
            for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
                if (*it) (*it)->setHidden(false);
        } else if (g == kCropAfterAuto && mTemplateCrop && !mCropList.empty()) {
            // With none focused the topmost frame stands in; nothing is copied from an absent crop.
            std::shared_ptr<ZEZ1800_CropInfo> F = getFocusCrop();
            if (!F) F = mCropList.back();
            if (F) foldFocusAfterEmptyPreview(F);
        }
    }
    // A size parked for the preview has no further use, so the next one does not inherit it.
    if (mTemplateCrop) mTemplateCrop->setTempOutputSize(0);
    mTabChanging = false;
    if (mPreview) mPreview->setHiddenTitle(mHasPreview);
    updatePreviewArea();
}

void ZEZ1800_StandardMode::endFilmPreviewClearImage() {
    log("endFilmPreviewClearImage");
    mHasPreview = false;
    if (isThumbnailMode())
        removeThumbnails();
    else
        removeEveryCrop();
    // The preview takes the size of the template's current film; size 0, the one used for the
    // platen, serves when there is no template.
    resetPreview(true, true, getPaperSizeWH_Pixel96(mTemplateCrop ? mTemplateCrop->getPaperSize() : 0));
    mTabChanging = false;
    // Follows the removal above, so the toolbar is set from the number of frames that remain.
    setHiddenToolbar_CropCount(static_cast<std::int32_t>(mCropList.size()));
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->contentView())
        mMainWindow->getWindow()->contentView()->setNeedsDisplay(true);
}
