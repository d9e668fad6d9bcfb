#include "ui/controls/img_src_settings.h"

namespace {

// The integer value of a number, as a stored record is read; anything else (or nothing) is 0.
std::int32_t intOf(const cf::Dictionary& d, const char* key) {
    return d ? static_cast<std::int32_t>(d.get(key).intValue(0)) : 0;
}

}  // namespace

cf::Dictionary ImgSrcSettingsC1400::getDictionary() const {
    cf::Dictionary d;
    d.set(kImgSrcImageSourceKey, mImgSrc);
    d.set(kImgSrcPaperSizeKey, mPaperSize);
    d.set(kImgSrcColorModeKey, mColorMode);
    d.set(kImgSrcResolutionKey, mResolution);
    return d;
}

void ImgSrcSettingsC1400::setDictionary(const cf::Dictionary& dictionary) {
    mImgSrc = intOf(dictionary, kImgSrcImageSourceKey);
    mPaperSize = intOf(dictionary, kImgSrcPaperSizeKey);
    mColorMode = intOf(dictionary, kImgSrcColorModeKey);
    mResolution = intOf(dictionary, kImgSrcResolutionKey);
}
