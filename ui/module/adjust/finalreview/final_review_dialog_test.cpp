// The final review panel on the desk: the counts of the corrected preview pixels and the curve
// inputs of the focused crop, the pixel read-out with and without a whole zoom block, the channel
// across colour modes, the enabling overlay and the close gating of the protocol.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/pixel_values.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using namespace adjust;
using namespace adjust::testing;
using Dialog = ZEZ1800_FinalReviewDialog;

// 4 × 3 pixels: red 0, 10, ... 110; green 100, 101, 102 in turn; blue 255 down to 244.
std::unique_ptr<uim::RGBImage> preview4x3() {
    // Pixels are interleaved, three bytes each at i * 3. The last one, i = 11, gets red 110, green
    // 100 + 11 % 3 = 102 and blue 244.
    auto img = std::make_unique<uim::RGBImage>(4, 3);
    for (int i = 0; i < 12; ++i) {
        img->bytes[static_cast<std::size_t>(i) * 3 + 0] = static_cast<std::uint8_t>(i * 10);
        img->bytes[static_cast<std::size_t>(i) * 3 + 1] = static_cast<std::uint8_t>(100 + i % 3);
        img->bytes[static_cast<std::size_t>(i) * 3 + 2] = static_cast<std::uint8_t>(255 - i);
    }
    return img;
}

// One pixel of value v, repeated n times.
std::unique_ptr<uim::RGBImage> flat(int n, std::uint8_t v) {
    auto img = std::make_unique<uim::RGBImage>(n, 1);
    // The fill covers all three channels, so a counted image puts n pixels in bin v of red, green
    // and blue alike.
    std::fill(img->bytes.begin(), img->bytes.end(), v);
    return img;
}

// The black point and the pixels differ from crop to crop, so the curve inputs and the counts each
// tell which crop they were taken from.
std::shared_ptr<ZEZ1800_CropInfo> reviewCrop(bool selected, bool focus, std::int32_t black,
                                             std::unique_ptr<uim::RGBImage> corrected) {
    auto c = crop(selected, focus, {});
    HistogramPoints h;
    h.black = {black, black, black, black};
    c->setHistogram(h);
    // The rectangle names more than the image holds: only what it holds is counted.
    c->setcropCorRect({0, 0, 100, 100});
    // Ownership of the image moves to the crop; passing null later takes its corrected pixels away
    // again.
    c->setcropCorData(std::move(corrected));
    return c;
}

// Depth-first search for a text field whose whole string matches, so "30" would not be found in
// "300". A null view counts as showing nothing.
bool showsText(const ui::View* v, const std::string& text) {
    if (!v) return false;
    if (auto* f = dynamic_cast<const ui::TextField*>(v); f && f->stringValue() == text) return true;
    for (const auto& s : v->subviews()) {
        if (showsText(s.get(), text)) return true;
    }
    return false;
}

// Shared desk for the tests. SetUp fills the crops and make() builds the panel from them, so a
// test that needs other crops at the first update must change them before make(). The accessors
// below dereference the panel's graph and need make() first.
struct uim_finalreview : Desk {
    CropDesk crops;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<Dialog> review;
    const void* F = nullptr;

    void SetUp() override {
        Desk::SetUp();
        // Index 0 is selected only, index 1 is selected and focused, index 2 is neither. Several
        // tests rely on these positions, on the black points 20, 30 and 40 and on the pixel counts
        // 5, 12 and 2.
        crops.list = {reviewCrop(true, false, 20, flat(5, 7)), reviewCrop(true, true, 30, preview4x3()),
                      reviewCrop(false, false, 40, flat(2, 9))};
        crops.templateCrop->setcropCorData(flat(3, 200));
    }
    // Generations below 1200 get the older layout with its lower content size. A false hasPreview
    // reaches both update calls although the crops still hold corrected pixels.
    void make(int generation = 1700, bool hasPreview = true) {
        info = modelOfGeneration(generation);
        build({[this, generation] {
            if (generation < 1200) {
                review = UIM360_FinalReviewDialog::initFinalReviewDialog(&crops.list, crops.templateCrop.get(), nullptr,
                                                                         info.get(), main->window());
                review->createFinalReviewDialog({220, 352});
            } else {
                review = Dialog::initFinalReviewDialog(&crops.list, crops.templateCrop.get(), nullptr, info.get(),
                                                       main->window());
                review->createFinalReviewDialog({220, 400});
            }
        }});
        // A void pointer keeps only an address, and a base subobject may lie at another address
        // than the whole object, so the cast fixes which one the expected posts are compared with.
        F = static_cast<AdjustPanel*>(review.get());
        review->setColorMode(3);
        review->showWindow();
        review->updateToneCurve(&crops.list, hasPreview, crops.templateCrop.get(), nullptr);
        review->drawHistgram(&crops.list, hasPreview, crops.templateCrop.get());
        // Pending work is run before the spy is emptied, so posts caused by building and showing
        // the panel don't mix with those a test expects.
        driver.runUntilIdle();
        spy.clear();
    }
    ZEZ1800_FinalReviewGraph& graph() { return *review->graph()->getGraphView(); }
    const zez1800::RgbHistograms& counts() { return graph().histograms(); }
    std::int32_t total(const std::int32_t* c) {
        std::int32_t n = 0;
        for (int i = 0; i < 256; ++i) n += c[i];
        return n;
    }
    static cf::Dictionary readout(std::size_t zoomBytes) {
        cf::Dictionary d;
        const char* keys[8] = {hist::kRedValue,       hist::kGreenValue,    hist::kBlueValue,
                               hist::kGrayValue,      hist::kAfterRedValue, hist::kAfterGreenValue,
                               hist::kAfterBlueValue, hist::kAfterGrayValue};
        // The corrected red is "300", above the byte range, to exercise the clamp. The gray values
        // repeat the green ones, 22 and 44.
        const char* values[8] = {"11", "22", "33", "22", "300", "44", "55", "44"};
        for (int i = 0; i < 8; ++i) d.set(keys[i], cf::Value(values[i]));
        // Zero leaves the key out altogether, which is a different case from a block that is
        // present but too short.
        if (zoomBytes) d.set(hist::kZoomViewData, cf::Value(cf::Bytes(zoomBytes, 90)));
        return d;
    }
};

TEST_P(uim_finalreview, CountsTheFocusedCropsCorrectedPixelsPerChannel) {
    make();
    const zez1800::RgbHistograms& c = counts();
    EXPECT_EQ(total(c.red), 12) << "the image's own 4 x 3, not the rectangle's 100 x 100";
    struct Case {
        const char* what;
        std::int32_t got, want;
    };
    // The master counts are read after the window has been drawn.
    review->window()->display();
    const std::int32_t* master = graph().master();
    // Green 101 comes from pixels 1, 4, 7 and 10. Blue ends at 244, so bin 243 stays empty. Gray
    // 10 is pixel 1, whose first byte is 10. Master 100 adds the red of pixel 10 to the green of
    // pixels 0, 3, 6 and 9, and the master total is 12 pixels times 3 channels.
    const Case cases[] = {
        {"red 0", c.red[0], 1},
        {"red 110", c.red[110], 1},
        {"green 101", c.green[101], 4},
        {"blue 250", c.blue[250], 1},
        {"blue 243", c.blue[243], 0},
        {"gray: the first byte", c.gray[10], 1},
        {"gray 100", c.gray[100], 1},
        {"master 100 = red 1 + green 4", master[100], 5},
        {"master 101", master[101], 4},
        {"master 250", master[250], 1},
        {"master total", total(master), 36},
    };
    for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
    EXPECT_EQ(graph().toneParameters().shadow[0], 30u) << "the focused crop's curve inputs";
}

TEST_P(uim_finalreview, AnEmptyListUsesTheTemplateCrop) {
    // Cleared before make(), so the panel never sees a filled list and nothing from an earlier
    // crop can remain.
    crops.list.clear();
    HistogramPoints h;
    h.white = {200, 200, 200, 200};
    crops.templateCrop->setHistogram(h);
    make();
    // The three pixels of value 200 come from SetUp, while the 200 checked next is the white point
    // set above.
    EXPECT_EQ(counts().red[200], 3);
    EXPECT_EQ(graph().toneParameters().hilight[0], 200u);
}

// The two updates treat a missing focus differently: the curve update leaves its inputs alone, the
// count falls back to a selected crop. The list isn't empty, so the template crop's 200s are not
// used.
TEST_P(uim_finalreview, WithoutAFocusedCropTheCurvesStayAndTheFirstSelectedCropIsCounted) {
    make();
    for (auto& c : crops.list) c->setFocus(false);
    review->updateToneCurve(&crops.list, true, crops.templateCrop.get(), nullptr);
    review->drawHistgram(&crops.list, true, crops.templateCrop.get());
    EXPECT_EQ(graph().toneParameters().shadow[0], 30u) << "kept from before";
    EXPECT_EQ(counts().red[7], 5) << "the first selected crop";
    // Five and not 17: a new count replaces the earlier 12 pixels instead of adding to them.
    EXPECT_EQ(total(counts().red), 5);

    // A crop without corrected pixels leaves the counts as they were.
    crops.list[0]->setcropCorData(nullptr);
    // Crop 1 is still selected and has pixels, but the search does not move on to it; otherwise
    // bin 7 would drop to 0.
    review->drawHistgram(&crops.list, true, crops.templateCrop.get());
    EXPECT_EQ(counts().red[7], 5);
}

TEST_P(uim_finalreview, PixelReadoutWithAndWithoutAWholeZoomBlock) {
    make();
    ZEZ1800_FRZoomView& zoom = *review->zoomView()->getZoomView();
    struct Case {
        const char* what;
        std::size_t zoomBytes;
        bool zoomShown;
    };
    // The whole block comes last, so the zoom view is showing when the null dictionary below has
    // to hide it.
    const Case cases[] = {
        {"no ZoomViewData", 0, false}, {"1000 bytes", 1000, false}, {"a whole block", hist::kZoomBytes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        review->pixelValueSet(readout(c.zoomBytes));
        // A missing or short block hides only the magnified view; the numbers are still shown.
        EXPECT_EQ(!zoom.isHidden(), c.zoomShown);
        EXPECT_TRUE(showsText(review->colorReadout(), "11"));
        EXPECT_TRUE(showsText(review->colorReadout(), "255")) << "300 clamped";
        EXPECT_FALSE(showsText(review->colorReadout(), "300"));
    }
    review->pixelValueSet(cf::Dictionary::null());
    EXPECT_TRUE(zoom.isHidden());
    EXPECT_FALSE(showsText(review->colorReadout(), "11")) << "cleared";

    // Gray modes show the gray values.
    review->setColorMode(1);
    review->pixelValueSet(readout(hist::kZoomBytes));
    EXPECT_TRUE(showsText(review->grayReadout(), "22"));
    EXPECT_TRUE(showsText(review->grayReadout(), "44"));
    EXPECT_FALSE(zoom.isHidden());
    // Hiding the zoom view also empties the read-out.
    review->zoomViewHidden();
    EXPECT_TRUE(zoom.isHidden());
    EXPECT_FALSE(showsText(review->grayReadout(), "22"));
}

TEST_P(uim_finalreview, BeforeAPreviewTheReadoutStaysEmpty) {
    make(1700, false);
    review->pixelValueSet(readout(hist::kZoomBytes));
    EXPECT_TRUE(review->zoomView()->getZoomView()->isHidden());
    EXPECT_FALSE(showsText(review->colorReadout(), "11"));
    EXPECT_EQ(total(counts().red), 0) << "nothing counted without a preview";
}

TEST_P(uim_finalreview, TheChannelSurvivesColourModesAndIsResetByGray) {
    make();
    review->setSelectChanel(2);
    review->updateToneCurve(&crops.list, true, crops.templateCrop.get(), nullptr);
    EXPECT_EQ(review->channelPopup().selected(), 2);
    // Changing to another colour mode puts the chooser back on item 0 but keeps the panel's own
    // channel, which the next curve update applies again.
    review->setColorMode(4);
    EXPECT_EQ(review->getSelectChanel(), 2);
    EXPECT_EQ(review->channelPopup().selected(), 0) << "until the next curve update";
    review->updateToneCurve(&crops.list, true, crops.templateCrop.get(), nullptr);
    EXPECT_EQ(review->channelPopup().selected(), 2);
    // A gray mode leaves one item, so the stored channel goes back to 0 too.
    review->setColorMode(2);
    EXPECT_EQ(review->getSelectChanel(), 0);
    EXPECT_EQ(review->channelPopup().getPopupBT()->numberOfItems(), 1);
    review->setColorMode(0);
    EXPECT_EQ(review->channelPopup().getPopupBT()->numberOfItems(), 0) << "black and white: no items";
}

TEST_P(uim_finalreview, UpdatesByNotificationOnlyWhileVisible) {
    make();
    HistogramPoints h;
    h.black = {55, 55, 55, 55};
    // The focused crop changes while the graph still holds the old values, so a handled
    // notification would show as 55 and four pixels of 66.
    crops.list[1]->setHistogram(h);
    crops.list[1]->setcropCorData(flat(4, 66));
    review->close();
    post(kFinalreviewUpdate, this);
    post(kDrawHistgram, this);
    EXPECT_EQ(graph().toneParameters().shadow[0], 30u);
    EXPECT_EQ(counts().red[66], 0);
    review->showWindow();
    // Both notifications are posted again because those sent while the panel was closed had no
    // effect.
    post(kFinalreviewUpdate, this);
    post(kDrawHistgram, this);
    EXPECT_EQ(graph().toneParameters().shadow[0], 55u);
    EXPECT_EQ(counts().red[66], 4);
}

TEST_P(uim_finalreview, TwoDisablesLayOneOverlay) {
    make();
    const auto overlays = [this] {
        int n = 0;
        // Only direct children of the content view are counted, each matching type adding one.
        for (const auto& v : review->window()->contentView()->subviews())
            n += dynamic_cast<DisabledViewC1400*>(v.get()) != nullptr;
        return n;
    };
    review->setEnabledAllControl(false);
    review->setEnabledAllControl(false);
    EXPECT_EQ(overlays(), 1);
    EXPECT_EQ(review->closeButton()->toolTip(), "");
    // One enable undoes two disables, so the calls are not counted as nested.
    review->setEnabledAllControl(true);
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(review->closeButton()->toolTip(), "Closes the final review window.");
}

TEST_P(uim_finalreview, TheFirstCloseDuringAnotherPanelsBadEditIsRefused) {
    make();
    review->pixelValueSet(readout(hist::kZoomBytes));
    // After this post closeOK() is false, and the title bar close that follows is refused.
    post(kHistChgToDlg, this);
    EXPECT_FALSE(review->closeOK());
    closeByTitleBar(review->window());
    EXPECT_TRUE(review->isVisible());
    // The refused close sends these three in exactly this order, with the panel as sender.
    EXPECT_EQ(spy.posts({kHistMakeKeyFromFinal, kControlSetYes, kMainMakeKeyFromDlg}),
              (std::vector<Post>{{kHistMakeKeyFromFinal, F}, {kControlSetYes, F}, {kMainMakeKeyFromDlg, F}}));
    pause();
    closeByTitleBar(review->window());
    EXPECT_FALSE(review->isVisible());
    // The read-out at the start had opened the zoom view; a close that succeeds hides it.
    EXPECT_TRUE(review->zoomView()->getZoomView()->isHidden());
}

TEST_P(uim_finalreview, TheOlderLayoutHasNoZoomView) {
    make(1100);
    EXPECT_EQ(review->zoomView(), nullptr);
    // With no zoom view, a whole zoom block, a rotation and a hide request must all pass without
    // one, and the numbers still appear.
    review->pixelValueSet(readout(hist::kZoomBytes));
    EXPECT_TRUE(showsText(review->colorReadout(), "44"));
    review->setRotation(1);
    review->zoomViewHidden();
    EXPECT_EQ(review->window()->styleMask(),
              unsigned(ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask));
    EXPECT_EQ(review->channelPopup().getPopupBT()->itemTitleAtIndex(1), "Red");
}

// Each test runs once per order, so its expectations have to hold in both.
INSTANTIATE_TEST_SUITE_P(Orders, uim_finalreview, ::testing::Values(Order::Forward, Order::Reverse), orderName);

}  // namespace
