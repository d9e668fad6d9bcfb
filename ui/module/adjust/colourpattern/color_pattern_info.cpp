/*
 * Fills a picker sample from its row of the constant table and keeps its later state, handing each
 * change on to whichever view is attached at that moment.
 */
#include "ui/module/adjust/colourpattern/color_pattern_info.h"

std::unique_ptr<ZEZ1800_ColorPatternInfo> ZEZ1800_ColorPatternInfo::fromTable(int index) {
    using namespace colourpattern;
    auto info = std::make_unique<ZEZ1800_ColorPatternInfo>();
    // An index outside the table still yields an object rather than null: its buttons are all
    // disabled and its next indexes are all 0, not the index that was asked for.
    if (index < 0 || index >= kSampleCount) return info;
    const SampleRow& row = kPatternSamples[static_cast<std::size_t>(index)];
    info->mColorBalance = {0, row.cyanRed, row.magentaGreen, row.yellowBlue};
    for (int c = 0; c < kColourCount; ++c) {
        const std::int8_t next = row.next[static_cast<std::size_t>(c)];
        info->mEnableBtn[static_cast<std::size_t>(c)] = next != kNone;
        info->mNextIndex[static_cast<std::size_t>(c)] = next != kNone ? next : index;
    }
    return info;
}

void ZEZ1800_ColorPatternInfo::setSelected(bool on) {
    mSelected = on;
    if (mFrameView) mFrameView->setSelected(on);
}

void ZEZ1800_ColorPatternInfo::setBased(bool on) {
    mBased = on;
    if (mFrameView) mFrameView->setBased(on);
}

void ZEZ1800_ColorPatternInfo::setImage(std::shared_ptr<ui::Image> image, std::int32_t rotation, bool mirror) {
    mImage = std::move(image);
    mRotation = rotation;
    mMirror = mirror;
    if (mImageView) mImageView->setImage(mImage, rotation, mirror);
}
