// The brightness and contrast values without the panel: which channel a write reaches, what it
// keeps, what Defaults resets, what the stepper previews.
#include <gtest/gtest.h>

#include "ui/module/adjust/tonebc/tone_bc_values.h"

namespace {

using namespace adjust;
using namespace adjust::tonebc;

std::shared_ptr<ZEZ1800_CropInfo> crop(bool selected, bool focus, const ToneBCValues& v) {
    auto c = ZEZ1800_CropInfo::init();
    c->setSelect(selected);
    c->setFocus(focus);
    c->setToneBC(v);
    return c;
}

TEST(uim_tonebc_values, AWriteReachesOneChannelOfOneQuantityAndNothingForOtherChannels) {
    const ToneBCValues start{{1, 2, 3, 4}, {5, 6, 7, 8}};
    struct Case {
        Quantity q;
        std::int32_t channel;
        ToneBCValues expected;
    };
    const Case cases[] = {
        {Quantity::Brightness, 0, {{-9, 2, 3, 4}, {5, 6, 7, 8}}},
        {Quantity::Brightness, 3, {{1, 2, 3, -9}, {5, 6, 7, 8}}},
        {Quantity::Contrast, 1, {{1, 2, 3, 4}, {5, -9, 7, 8}}},
        {Quantity::Contrast, 4, start},
        {Quantity::Brightness, -1, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        CropList list = {crop(true, false, start), crop(false, true, start), crop(true, false, start)};
        const auto targets = writeTargets(list, nullptr);
        EXPECT_EQ(wouldChange(targets, c.q, c.channel, -9), !(c.expected == start));
        const auto last = write(targets, c.q, c.channel, -9);
        ASSERT_TRUE(last);
        EXPECT_EQ(*last, quantity(c.expected, c.q)) << "the first selected crop in list order is written last";
        EXPECT_EQ(list[0]->getToneBC(), c.expected);
        EXPECT_EQ(list[1]->getToneBC(), start) << "not selected";
        EXPECT_EQ(list[2]->getToneBC(), c.expected);
        EXPECT_EQ(channelValue(quantity(c.expected, c.q), c.channel), c.channel >= 0 && c.channel <= 3 ? -9 : 0);
    }
    EXPECT_FALSE(write({}, Quantity::Brightness, 0, 1)) << "no crop written";
}

TEST(uim_tonebc_values, DefaultsResetsEveryChannelAndTellsWhetherAValueWasSet) {
    CropList list = {crop(true, false, {}), crop(true, false, {{0, 0, 0, 0}, {0, 0, 0, 1}})};
    list[0]->setToneBC_Channel(3);
    EXPECT_TRUE(reset(writeTargets(list, nullptr)));
    for (const auto& c : list) {
        EXPECT_EQ(c->getToneBC(), ToneBCValues{});
        EXPECT_EQ(c->getToneBC_Channel(), 0);
    }
    EXPECT_FALSE(reset(writeTargets(list, nullptr)));
}

TEST(uim_tonebc_values, TheStepperPreviewsTheShownCropOrTheTemplate) {
    auto templateCrop = crop(false, false, {{9, 9, 9, 9}, {9, 9, 9, 9}});
    CropList list = {crop(true, true, {{1, 1, 1, 1}, {2, 2, 2, 2}}), crop(true, false, {})};
    EXPECT_EQ(previewValues(&list, templateCrop.get(), 2, 50, -50), (ToneBCValues{{1, 1, 50, 1}, {2, 2, -50, 2}}));
    list[0]->setFocus(false);
    EXPECT_EQ(previewValues(&list, templateCrop.get(), 0, 3, 4), (ToneBCValues{{3, 9, 9, 9}, {4, 9, 9, 9}}));
    EXPECT_EQ(storedValue(&list, templateCrop.get(), Quantity::Contrast, 0), 0) << "no focused crop";
}

}  // namespace
