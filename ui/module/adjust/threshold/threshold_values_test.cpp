// The threshold panel's rules without a window: what an update shows and whose histogram, what a
// commit accepts, what the main window's closing keeps and the default's range.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ui/module/adjust/threshold/threshold_values.h"

namespace {

using namespace adjust;
using namespace adjust::threshold;

// Builds a crop for the tables below. Its 2 x 2 image only has to be non-empty, since
// shownOnUpdate looks at whether there are bytes and not at what they hold.
std::shared_ptr<ZEZ1800_CropInfo> crop(bool selected, bool focus, std::int32_t threshold, bool image = true,
                                       std::int32_t mode = 0) {
    auto c = ZEZ1800_CropInfo::init();
    c->setSelect(selected);
    c->setFocus(focus);
    c->setThreshold(threshold);
    c->setCropMode(mode);
    if (image) c->setcropBefData(std::make_unique<uim::RGBImage>(2, 2));
    return c;
}

TEST(uim_threshold_values, UpdateShowsTheFocusedCropOverTheSelectedOne) {
    auto templ = ZEZ1800_CropInfo::init();
    // The thresholds in this test differ from crop to crop, so a wrong choice shows up as a wrong
    // number: 99 can only come from the template.
    templ->setThreshold(99);
    templ->setcropBefData(std::make_unique<uim::RGBImage>(1, 1));
    struct Case {
        const char* name;
        CropList list;
        bool preview;
        std::int32_t value;
        int histogramIndex;  // into the list; -1 none, -2 the template crop
    };
    // In "the focus wins" the selected pass first takes crop 1 with 20 and its image, then the
    // focus pass replaces both with crop 0 and 10. Where the focused crop has no image only the
    // value is replaced, so 50 comes from crop 0 and the histogram from crop 1.
    const Case cases[] = {
        {"no crops: the template", {}, true, 99, -2},
        {"no crops, no preview: no histogram", {}, false, 99, -1},
        {"the last selected crop without focus", {crop(true, false, 10), crop(true, false, 20)}, true, 20, 1},
        {"the focus wins", {crop(true, true, 10), crop(true, false, 20)}, true, 10, 0},
        {"an unselected focused crop too", {crop(false, true, 30), crop(true, false, 20)}, true, 30, 0},
        {"a frame being drawn gives its value but not its histogram", {crop(true, false, 40, true, 2)}, true, 40, -1},
        {"a focused crop without an image keeps the selected one's counts",
         {crop(true, true, 50, false), crop(true, false, 60)},
         true,
         50,
         1},
        {"crops but none selected or focused", {crop(false, false, 70), crop(false, false, 80)}, true, 0, -1},
        {"no preview: no histogram", {crop(true, true, 10)}, false, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown s = shownOnUpdate(c.list, templ.get(), c.preview);
        EXPECT_EQ(s.value, c.value);
        // The comparison is by address, not by content, because crops built by the same helper
        // have images of the same size. The table owns the crops and so keeps the borrowed
        // pointers valid.
        ZEZ1800_CropInfo* want = c.histogramIndex == -2   ? templ.get()
                                 : c.histogramIndex == -1 ? nullptr
                                                          : c.list[c.histogramIndex].get();
        EXPECT_EQ(s.histogramCrop, want);
    }
}

TEST(uim_threshold_values, CommitAndMainCloseValues) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> accepted;
        std::optional<std::int32_t> onMainClose;  // with the focused crop at 77
    };
    // The two columns differ only for refused texts: "256" is one above kMax, is not accepted, and
    // closes with the focused crop's 77.
    const Case cases[] = {
        {"0", 0, 0},
        {"255", 255, 255},
        {"007", 7, 7},
        {"256", std::nullopt, 77},
        {"300", std::nullopt, 77},
        {"", std::nullopt, std::nullopt},  // an empty field keeps the crops' thresholds
        {"-1", std::nullopt, 77},
        {"1000", std::nullopt, 77},
    };
    for (const Case& c : cases) {
        // The added quotes make the empty text visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(acceptedValue(c.text), c.accepted);
        EXPECT_EQ(valueOnMainClose(c.text, 77), c.onMainClose);
    }
}

TEST(uim_threshold_values, TheDefaultIsKeptWithinTheRange) {
    for (const auto& [file, shown] : std::initializer_list<std::pair<int, int>>{{300, 255}, {-4, 0}, {128, 128}}) {
        cf::Dictionary d;
        d.set("ThresholdValue", cf::Value(file));
        const ZEZ1800_UIScannerInfo info(d);
        EXPECT_EQ(defaultThreshold(&info), shown) << file;
    }
    // Without any model information the start value 72 is used, which the clamp leaves as it is.
    EXPECT_EQ(defaultThreshold(nullptr), kOlderLayoutStart);
    const ZEZ1800_UIScannerInfo none;
    EXPECT_EQ(defaultThreshold(&none), 72) << "absent from the file";
}

TEST(uim_threshold_values, FocusedThresholdForARefusedText) {
    auto templ = ZEZ1800_CropInfo::init();
    templ->setThreshold(5);
    EXPECT_EQ(focusedThreshold({}, templ.get()), 5);
    // The result is neither the selected crop's 9 nor the template's 5: once crops exist the
    // template is no longer asked, and selection alone does not count.
    EXPECT_EQ(focusedThreshold({crop(true, false, 9)}, templ.get()), 0) << "crops, none focused";
    EXPECT_EQ(focusedThreshold({crop(true, false, 9), crop(true, true, 11)}, templ.get()), 11);
}

}  // namespace
