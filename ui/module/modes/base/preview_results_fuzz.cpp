// What the scan module and the device information hand the end of a preview, as a property list:
// {"Data": [w, h], "Points": [located entries], "Frames": [default frames], "Area": {X, Y, W, H},
// "Dpi": number}. The located entries go through the platen thumbnails, the film frames and the
// reported film frames; the default frames through both film holders' readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/widgets/preview_widgets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d) return 0;
    uim::modes::testing::PlainScanMode mode;
    mode.mPreview = std::make_shared<ZEZ1800_UI_Preview>();
    mode.mPreview->setImageViewRect(ui::Rect(0, 0, 500, 400));
    mode.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    mode.mPreviewFrame->setFrameViewRect(0, 0, 540, 440);
    mode.mFilmPlatenRect_Pixel96 = {0, 0, 2000, 1600};
    mode.mTemplateCrop->setPreviewViewSize({500, 400});
    mode.mTemplateCrop->setVisiblePreviewSize_Pixel96({2000, 1600});
    const cf::Array dataSize = d.get("Data").array();
    if (dataSize && dataSize.size() == 2)
        mode.mPreviewDataSize = {dataSize.at(0).realValue(), dataSize.at(1).realValue()};
    const cf::Array points = d.get("Points").array();
    mode.endPlatenThumbnailPreview({0, 0, 10, 10}, points);
    mode.setCapsFilmSizeRects(points);
    mode.endFilmPlatenPreview(points);
    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    mode.removeThumbnails();
    mode.endFilmThumbnailPreview(points);
    const cf::Array frames = d.get("Frames").array();
    const cf::Dictionary area = d.get("Area").dictionary();
    mode.setDefaultFilmSizeRects(21, frames, area);
    mode.setDefaultFilmSizeRectsForBlowne(frames, d.get("Dpi").realValue(), area);
    mode.mScanMode = uim::modes::kScanFilm;
    mode.mUseCapsFilmSize = false;
    for (std::int32_t code : {21, 23, 25, 28}) {
        mode.mTemplateCrop->setPaperSize(code);
        mode.createDefaultFilmCrop(-1);
    }
    mode.resizePreviewSize(1.0);
    return 0;
}
