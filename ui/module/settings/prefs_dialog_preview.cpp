// The Preview tab: start with a preview, the crop frame after a preview, the thumbnail size. Each
// radio group writes its row into the working copy as soon as the user picks it.
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_sections.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::settings;

// Builds two or three radio sections, hands them to the tab view and connects the radio controls
// to their change handlers. Choices travel both ways as plain row numbers: setDataToPreviewView
// selects the row held in mTempPrefs, and a change handler writes the selected row back. Building
// has to come first, because stacking, filling and tool tips all work on the sections and groups
// made here. The thumbnail section is built just for scanners that report FAU or platen
// thumbnails, so the later steps treat it as optional.
void ZEZ1800_PrefsDialog::createPreviewView() {
    mTabView->setPreviewTabViewLabel(text("PREVIEW"));
    createPreviewView_StartAtPreview();
    createPreviewView_CropFramePreviewed();
    if (mScannerInfo && (mScannerInfo->isFAU() || mScannerInfo->platenThumbnail())) createPreviewView_ThumbnailSize();
    for (const auto& view : {mStartPrevView, mCropPrevView, mThumbSizeView}) {
        if (!view) continue;
        mTabView->setPreviewTabViewItem(view, view->frame());
        // mMaxWidth only grows, so it ends up covering the widest section seen so far, on this tab
        // or another.
        mMaxWidth = std::max(mMaxWidth, view->frame().maxX());
    }
    // Observes the inner radio control as the sender. The null test matters for mThumbRadio, which
    // stays empty when its section was not built.
    const auto on = [this](const char* name, const std::shared_ptr<ZEZ1800_UI_PREF_RadioButton>& group,
                           void (ZEZ1800_PrefsDialog::*handler)(const ns::Notification&)) {
        if (group) observe(name, group->getRadioBT().get(), handler);
    };
    on(kPrefStartPrevRadioChangePost, mPrevRadio, &ZEZ1800_PrefsDialog::StartPrevRadioChange);
    on(kPrefCropPrevRadioChangePost, mCropRadio, &ZEZ1800_PrefsDialog::CropPrevRadioChange);
    on(kPrefThumbSizeRadioChangePost, mThumbRadio, &ZEZ1800_PrefsDialog::ThumbSizeRadioChange);
}

void ZEZ1800_PrefsDialog::createPreviewView_StartAtPreview() {
    // The row order is part of the stored setting: 0 is automatic, 1 is save, 2 is none.
    // StartPrevRadioChange saves the index unmapped, so reordering the titles would change what
    // saved values mean.
    mPrevRadio = makeRadioGroup(kPrefStartPrevRadioChangePost, "mPrevRadio",
                                {text("PREF_RADIO_PREV_AUTO"), text("PREF_RADIO_PREV_SAVE"), text("NONE")});
    const bool ver1400 = mScannerInfo && mScannerInfo->isVer1400Later();
    SectionBuilder section;
    section.radioGroup(*mPrevRadio,
                       ver1400 ? captioned(text("PREF_LABEL_PREV_START_1400")) : text("PREF_LABEL_PREV_START_1200"));
    mStartPrevView = section.finish(mStartPrevSep);
    mStartPrevView->setIdentifier("mStartPrevView");
}

void ZEZ1800_PrefsDialog::createPreviewView_CropFramePreviewed() {
    mCropRadio = makeRadioGroup(kPrefCropPrevRadioChangePost, "mCropRadio",
                                {text("PREF_RADIO_CROP_AUTO_1200"), text("PREF_RADIO_CROP_BEFORE"), text("NONE")});
    SectionBuilder section;
    section.radioGroup(*mCropRadio, text("PREF_LABEL_PREV_CROP"));
    mCropPrevView = section.finish(mCropPrevSep);
    mCropPrevView->setIdentifier("mCropPrevView");
}

// Needs mScannerInfo to be set; createPreviewView tests it before calling.
void ZEZ1800_PrefsDialog::createPreviewView_ThumbnailSize() {
    mThumbRadio = makeRadioGroup(
        kPrefThumbSizeRadioChangePost, "mThumbRadio",
        {text("PREF_RADIO_THUMB_LARGE"), text("PREF_RADIO_THUMB_NORMAL"), text("PREF_RADIO_THUMB_SMALL")});
    // The newest version is tested first, so a scanner that answers yes to both tests gets the
    // 1500 title and not the 1400 one.
    const char* title = mScannerInfo->isVer1500Later()   ? "PREF_LABEL_THUMB_SIZE_1500"
                        : mScannerInfo->isVer1400Later() ? "PREF_LABEL_THUMB_SIZE_1400"
                                                         : "PREF_LABEL_THUMB_SIZE_1200";
    SectionBuilder section;
    section.radioGroup(*mThumbRadio, text(title));
    mThumbSizeView = section.finish(mThumbSizeSep);
    mThumbSizeView->setIdentifier("mThumbSizeView");
}

void ZEZ1800_PrefsDialog::setFramePreviewView() {
    // Without a thumbnail section the last pair holds null pointers.
    stackSections({{mStartPrevView.get(), mStartPrevSep.get()},
                   {mCropPrevView.get(), mCropPrevSep.get()},
                   {mThumbSizeView.get(), mThumbSizeSep.get()}});
}

void ZEZ1800_PrefsDialog::setDataToPreviewView() {
    const bool platenThumbnail = mScannerInfo && mScannerInfo->platenThumbnail();
    const bool fau = mScannerInfo && mScannerInfo->isFAU();
    // False only in feeder mode on a scanner that is not 1600 or later, or with no scanner info. A
    // 1500 model with mADFMode set therefore shows its start and crop choices greyed out.
    const bool enabledAtFeeder = (mScannerInfo && mScannerInfo->isVer1600Later()) || !mADFMode;
    for (const auto& group : {mPrevRadio, mCropRadio}) {
        if (!group) continue;
        // Both groups share this loop, so comparing pointers decides which preference is read.
        group->selectItemAtIndex(group == mPrevRadio ? mTempPrefs->getPrevStart() : mTempPrefs->getCropAfterPrev());
        group->setEnabled(enabledAtFeeder);
    }
    if (mThumbRadio) {
        if (enabledAtFeeder) {
            // With platen thumbnails there are two stored sizes, and mFilmMode picks the one
            // shown, matching the choice ThumbSizeRadioChange makes when it saves.
            if (platenThumbnail) {
                mThumbRadio->selectItemAtIndex(mFilmMode ? mTempPrefs->getFilmThumbnailSize()
                                                         : mTempPrefs->getPlatenThumbnailSize());
                mThumbRadio->setEnabled(true);
            } else {
                // Only the film size exists here, so the rows can be changed in film mode on an
                // FAU scanner and are just displayed otherwise.
                mThumbRadio->selectItemAtIndex(mTempPrefs->getFilmThumbnailSize());
                mThumbRadio->setEnabled(mFilmMode && fau);
            }
        } else {
            // In the locked feeder case the thumbnail rows still follow platen support: they show
            // the platen size and stay usable, or show the film size greyed out.
            mThumbRadio->selectItemAtIndex(platenThumbnail ? mTempPrefs->getPlatenThumbnailSize()
                                                           : mTempPrefs->getFilmThumbnailSize());
            mThumbRadio->setEnabled(platenThumbnail);
        }
    }
    setEnabledToolTipsPreviewView();
}

void ZEZ1800_PrefsDialog::setEnabledToolTipsPreviewView() {
    if (mPrevRadio)
        applyRowToolTips(*mPrevRadio, {toolTip("TT_PGPREF_AUTOPREVIEW_QL"), toolTip("TT_PGPREF_SAVEPREVIEW_QL"),
                                       toolTip("TT_PGPREF_NONE_QL")});
    if (mCropRadio)
        applyRowToolTips(*mCropRadio, {toolTip("TT_PGPREF_EXE_AUTOCROP"), toolTip("TT_PGPREF_BFR_CROP"),
                                       toolTip("TT_PGPREF_NONE_CROP")});
    if (mThumbRadio)
        applyRowToolTips(*mThumbRadio, {toolTip("TT_PGPREF_THUMB_SIZE_LARGE"), toolTip("TT_PGPREF_THUMB_SIZE_NORMAL"),
                                        toolTip("TT_PGPREF_THUMB_SIZE_SMALL")});
}

void ZEZ1800_PrefsDialog::StartPrevRadioChange(const ns::Notification&) {
    if (mTempPrefs && mPrevRadio) mTempPrefs->setPrevStart(mPrevRadio->selectedItemIndex());
}

void ZEZ1800_PrefsDialog::CropPrevRadioChange(const ns::Notification&) {
    if (mTempPrefs && mCropRadio) mTempPrefs->setCropAfterPrev(mCropRadio->selectedItemIndex());
}

// The platen size while the platen offers thumbnails and is the source; the film size otherwise.
void ZEZ1800_PrefsDialog::ThumbSizeRadioChange(const ns::Notification&) {
    if (!mTempPrefs || !mThumbRadio) return;
    const std::int32_t row = mThumbRadio->selectedItemIndex();
    // With no scanner info the test fails and the row goes to the film size.
    if (mScannerInfo && mScannerInfo->platenThumbnail() && !mFilmMode)
        mTempPrefs->setPlatenThumbnailSize(row);
    else
        mTempPrefs->setFilmThumbnailSize(row);
}
