// The restore of the advanced tab's window state over one property list (the user's
// "InitSetting.xml" section): a fresh tab with its colour dialogs and preview area restores it, and
// the restored state keeps its invariants. Saving it again must read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/cf/plist.h"
#include "platform/ui/testing/lsan_fontconfig.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

bool finite(const SRectDouble& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
bool finite(const ui::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}
void check(bool ok) {
    // Aborting makes the fuzzer report the input as a crash, and unlike assert it still works when
    // NDEBUG is defined.
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    // Bytes that do not parse as a property list end the run early, since there is nothing to
    // restore.
    if (!root) return 0;
    const cf::Dictionary saved = root->dictionary();
    auto window = std::make_shared<ZEZ1800_UI_MainWindow>();
    window->setDefaultRect(ui::Rect(100, 100, 800, 600));
    cf::Dictionary info;
    // All the generation flags are set, so that code depending on the scanner's generation, such
    // as the saving of the manual film size, is reached.
    for (const char* generation : {"Ver1200Later", "Ver1300Later", "Ver1400Later", "Ver1500Later", "Ver1600Later"})
        info.set(generation, true);
    auto mode = std::make_shared<ZEZ1800_ExtendMode>();
    mode->setMainWindow(window);
    mode->setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(info));
    mode->setPreferenceInfo(std::make_shared<ZEZ1800_PreferenceInfo>());
    // The resolution must be set before the restore, which uses it to turn a preview size in
    // centimetres into pixels.
    mode->setPlatenResolution(600);
    mode->createExtendItem(std::make_shared<ZEZ1800_UI_TabView>());
    mode->createPreviewAreaItem(std::make_shared<ZEZ1800_UI_PreviewFrame>());
    // The preview and the dialogs have to exist before setLastSetting, or it would pass over them
    // and leave those paths untried. The checks below also dereference them without a test for
    // null.
    mode->initModelessDialogs();
    // A list whose root is not a dictionary is restored as an empty one, which exercises the
    // defaults.
    mode->setLastSetting(saved ? saved : cf::Dictionary());

    // The ranges are written out as numbers, so they must be changed along with the tables in the
    // restore if a source, colour mode or channel is added.
    check(mode->mImageSource >= 0 && mode->mImageSource <= 6);
    check(mode->mRotation >= 0 && mode->mRotation <= 3);
    // The count and the list are checked separately, because the restore sets the count itself
    // while the thumbnails are made elsewhere.
    check(mode->mThumbnailCount >= 0 && mode->mThumbnailCount <= ZEZ1800_BaseScanMode::kMaxThumbnails);
    check(mode->getThumbnailList().size() <= static_cast<std::size_t>(ZEZ1800_BaseScanMode::kMaxThumbnails));
    check(mode->mFavorite == 0 && mode->mToneCurve == 0);
    for (const auto& crop : mode->getCropList()) {
        check(finite(crop->getInputRect_Pixel96()));
        check(crop->getColorMode() >= 0 && crop->getColorMode() <= 6);
    }
    check(finite(mode->getTemplateCrop()->getInputRect_Pixel96()));
    for (const ImgSrcSetting& r : mode->mImgSrcSetting)
        for (std::int32_t m : r.colorMode) check(m >= 0 && m <= 6);
    // The casts give the differing window types one common pointer type, which the braced list
    // needs to be deduced. The info dialog's window is not among them.
    for (ui::Window* w : {static_cast<ui::Window*>(mode->mToneBCDialog->window()),
                          static_cast<ui::Window*>(mode->mHistogramDialog->window()),
                          static_cast<ui::Window*>(mode->mToneCurveDialog->window()),
                          static_cast<ui::Window*>(mode->mFinalReviewDialog->window()),
                          static_cast<ui::Window*>(mode->mThresholdDialog->window()),
                          static_cast<ui::Window*>(mode->mColorBalanceDialog->getWindow())})
        check(finite(w->frame()));
    for (std::int32_t channel :
         {mode->mToneBCDialog->getSelectChanel(), mode->mHistogramDialog->getSelectChanel(),
          mode->mToneCurveDialog->getSelectChanel(), mode->mFinalReviewDialog->getSelectChanel()})
        check(channel >= 0 && channel <= 3);
    const SSizeDouble visible = mode->getPreviewView()->getVisiblePreviewSize_Pixel96();
    // Only finiteness is asked for here; the size is not required to be positive.
    check(std::isfinite(visible.width) && std::isfinite(visible.height));
    // The state saved again is a property list.
    check(cf::writePlist(cf::Value(mode->getLastSetting())).has_value());
    return 0;
}
