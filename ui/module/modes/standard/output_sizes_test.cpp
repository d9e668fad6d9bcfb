// The basic tab's output sizes: the pop-up without frames, fitting a fixed size into the preview
// and into the old frame, display pixels and their resolution, the anchor of a rotated preview,
// the direction button, deleting frames on the platen and on film, the automatic crop that found
// nothing, and sizes nothing could show.
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"

namespace {

using namespace uim::standard::testing;
using ui::testing::Finder;

// Preview pixels at 300 dpi: the least frame side is 48.
constexpr std::int32_t kDpi = 300;

void addSize(ZEZ1800_BaseScanMode& m, std::int32_t index, std::int32_t destination, std::int32_t unit, double w,
             double h) {
    // The three lists do not exist until they are created, and the line choosing one dereferences
    // it.
    if (!m.mPrintArray) m.createOutputSizeObjects();
    auto size = std::make_shared<ZEZ1800_OutputSize>(index, destination, "size " + std::to_string(index), unit);
    size->setSize(unit, w, h);
    auto& list = destination == 0 ? *m.mPrintArray : destination == 1 ? *m.mDisplayArray : *m.mOcrArray;
    list.push_back(size);
}

// A mode without a window, at 300 dpi, with four sizes: 10 x 15 cm, 640 x 480 pixels for the
// display and for text recognition, and a saved 0 x 0.
struct Sizes {
    ZEZ1800_StandardMode m;
    explicit Sizes(const std::string& generation = "1500") {
        m.setScannerInfo(scannerOf(generation));
        // With the platen at 300 dpi a pixel size at 300 dpi equals its preview pixels, and 10 x
        // 15 cm is about 1181.1 x 1771.7.
        m.setPlatenResolution(kDpi);
        // The leading 1 is the unit, centimetres; a test for an inch user replaces it by 0.
        m.setDefaultUserLocaleUnits({1, 10, 3});
        addSize(m, 1, 0, 1, 10, 15);
        addSize(m, 17, 1, 2, 640, 480);
        addSize(m, 30, 2, 2, 640, 480);
        addSize(m, 40, 0, 1, 0, 0);
    }
    // Makes a frame that has no view and is not in the mode's list. The update functions take the
    // frame as an argument, so they can be tested without a window.
    std::shared_ptr<ZEZ1800_CropInfo> crop(const SRectDouble& input, const SSizeDouble& visible) {
        auto c = ZEZ1800_CropInfo::init();
        c->setInputRect_Pixel96(input);
        c->setVisiblePreviewSize_Pixel96(visible);
        c->setPreviewSize_Pixel96(visible);
        return c;
    }
};

// Fitted sides come from divisions, so they are compared with a tolerance.
void expectRect(const SRectDouble& r, const SRectDouble& e) {
    EXPECT_NEAR(r.x, e.x, 1e-6);
    EXPECT_NEAR(r.y, e.y, 1e-6);
    EXPECT_NEAR(r.width, e.width, 1e-6);
    EXPECT_NEAR(r.height, e.height, 1e-6);
}

TEST(uim_basic_sizes, TheFlexibleEntryWithoutFramesDoesNothingAFixedSizeMakesOneFrame) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    addSize(m, 1, 0, 1, 10, 15);
    m.setMenuItem_OutputSizePopupBT(0);
    // Selecting an entry does not run the handler, so the notification is delivered by hand.
    const auto choose = [&](std::int32_t size) {
        m.mOutputSizePopup->selectAtRepresentedNumber(size);
        m.outputSizeChange(ns::Notification{"OutputSizeChangePost", nullptr, {}});
    };
    // Drops the calls made while the tab was being set up, so the comparison below sees those of
    // the handler alone.
    recordedCalls(m).clear();
    choose(0);
    EXPECT_TRUE(m.getCropList().empty());
    // The handler records its name and then returns, as there is neither a frame nor a size.
    EXPECT_EQ(recordedCalls(m), std::vector<std::string>{"outputSizeChange"}) << "not even a refresh";
    choose(1);
    ASSERT_EQ(m.getCropList().size(), 1u);
    const auto& crop = *m.getCropList()[0];
    EXPECT_EQ(crop.getOutputSize(), 1);
    EXPECT_TRUE(crop.isFixesRatio());
    EXPECT_TRUE(crop.isSelected() && crop.isFocus());
    EXPECT_EQ(crop.getColorMode(), m.getTemplateCrop()->getColorMode()) << "the template's settings";
    EXPECT_GT(crop.getInputRect_Pixel96().width, 0);
}

TEST(uim_basic_sizes, ASizeLargerThanThePreviewIsTheLargestFrameOfItsAspect) {
    Sizes s;
    // An empty input rectangle means there is no old frame, so the whole preview of 500 x 500 is
    // the box to fit into.
    auto c = s.crop({0, 0, 0, 0}, {500, 500});
    s.m.updateCropByOutputSize(1, *c, true);
    const double w = 10 / 2.54 * kDpi, h = 15 / 2.54 * kDpi;
    EXPECT_EQ(c->getOutputSize(), 1);
    // 1181.1 x 1771.7 shrinks to 333.3 x 500, which fills the height and starts at the left
    // border.
    expectRect(c->getInputRect_Pixel96(), {0, 0, 500 * w / h, 500});
    // The magnification makes up for the shrinking: 1181.1 / 333.3 is about 3.54, so 354 %.
    EXPECT_EQ(c->getMagnification(), toInt32(100 * w / (500 * w / h)));
    EXPECT_GT(c->getMagnification(), 100);
    EXPECT_EQ(c->getUnit(), 1) << "centimetres become the locale unit";
    EXPECT_EQ(c->getResolution(), 300);
    Sizes inches;
    inches.m.setDefaultUserLocaleUnits({0, 10, 3});
    // A preview this large holds the size without shrinking, so frame and output are equal.
    auto d = inches.crop({0, 0, 0, 0}, {5000, 5000});
    inches.m.updateCropByOutputSize(1, *d, true);
    EXPECT_EQ(d->getUnit(), 0) << "an inch user keeps inches";
    EXPECT_EQ(d->getMagnification(), 100);
}

TEST(uim_basic_sizes, DisplayPixelsAreMadeAt300AndThenTakenTo150) {
    Sizes s;
    // At 150 dpi the size is 1280 x 960 preview pixels, too large for 1000 x 1000, but it passes
    // because it can be shown as 1000 x 750.
    EXPECT_TRUE(s.m.checkOutputSizeInPreview(17, 0, 0, {1000, 1000}));
    auto display = s.crop({0, 0, 0, 0}, {2000, 2000});
    s.m.updateCropByOutputSize(17, *display, true);
    // Without an old frame the upper left corner is kept. The axis points up, hence y is 2000 -
    // 480.
    expectRect(display->getInputRect_Pixel96(), {0, 2000 - 480, 640, 480});
    EXPECT_EQ(display->getResolution(), 150);
    EXPECT_DOUBLE_EQ(display->getOutputSize_Pixel96().width, 1280) << "the pixel count kept at 150 dpi";
    EXPECT_DOUBLE_EQ(display->getOutputSize_Pixel96().height, 960);
    // The output of 1280 over a frame of 640.
    EXPECT_EQ(display->getMagnification(), 200);
    // Text recognition uses the same pixels but stays at 300 dpi, so the final step converts
    // nothing.
    auto ocr = s.crop({0, 0, 0, 0}, {2000, 2000});
    s.m.updateCropByOutputSize(30, *ocr, true);
    EXPECT_EQ(ocr->getResolution(), 300);
    EXPECT_DOUBLE_EQ(ocr->getOutputSize_Pixel96().width, 640);
    EXPECT_EQ(ocr->getMagnification(), 100);
    // The fit test fits the size in and then holds it to the least side.
    EXPECT_TRUE(s.m.checkOutputSizeInPreview(30, 0, 0, {70, 50}));
    // 4:3 shrinks to 40 x 30 and is raised to 48 x 36, then to 64 x 48, which is wider than 60. In
    // the case above it is 66.7 x 50, already over the least side.
    EXPECT_FALSE(s.m.checkOutputSizeInPreview(30, 0, 0, {60, 30})) << "the least side does not fit";
}

TEST(uim_basic_sizes, TheAnchorCornerFollowsRotationAndMirror) {
    // The expected flags name the edge that must stay: right instead of left, lower instead of
    // upper.
    struct Case {
        int rotation;
        bool mirror;
        bool right, lower;
    };
    // The last two cases show that mirroring exchanges left and right but leaves the vertical edge
    // alone.
    for (const Case& k : {Case{0, false, false, false}, Case{1, false, false, true}, Case{2, false, true, true},
                          Case{3, false, true, false}, Case{0, true, true, false}, Case{2, true, false, true}}) {
        // The trace number joins both inputs: 21 is rotation 2 with mirroring.
        SCOPED_TRACE(k.rotation * 10 + k.mirror);
        Sizes s;
        // The edges of this frame are 100 and 500 across, 100 and 400 upwards; the checks below
        // use them. Upright the new frame is 200 x 300, for rotations 1 and 3 it is 400 x 266.7.
        auto c = s.crop({100, 100, 400, 300}, {2000, 2000});
        c->setRotation(k.rotation);
        c->setMirror(k.mirror);
        s.m.updateCropByOutputSize(1, *c, true);
        const SRectDouble r = c->getInputRect_Pixel96();
        if (k.right)
            EXPECT_NEAR(r.x + r.width, 500, 1e-6);
        else
            EXPECT_NEAR(r.x, 100, 1e-6);
        if (k.lower)
            EXPECT_NEAR(r.y, 100, 1e-6);
        else
            EXPECT_NEAR(r.y + r.height, 400, 1e-6);
        // The new frame has to stay within the old one, whichever corner it keeps.
        EXPECT_LE(r.width, 400 + 1e-6);
        EXPECT_LE(r.height, 300 + 1e-6);
    }
}

TEST(uim_basic_sizes, TheDirectionKeepsTheUpperEdgeOrMovesAWideFrameToTheLeft) {
    Sizes s;
    auto top = s.crop({100, 1500, 300, 400}, {2000, 2000});
    top->setOutputSize_Pixel96({300, 400});
    top->setRatio(3, 4);
    s.m.updateCropByDirection(*top);
    // The top stays at 1900: the old 1500 + 400 and the new 1600 + 300.
    expectRect(top->getInputRect_Pixel96(), {100, 1600, 400, 300});
    EXPECT_DOUBLE_EQ(top->getOutputSize_Pixel96().width, 400);
    EXPECT_DOUBLE_EQ(top->getRatio().width, 4);
    // Turned, this frame would be 1200 wide in a preview of 1000, so it is shrunk to 1000 x 166.7
    // and moved to the left border.
    auto wide = s.crop({100, 100, 200, 1200}, {1000, 2000});
    s.m.updateCropByDirection(*wide);
    const SRectDouble r = wide->getInputRect_Pixel96();
    EXPECT_DOUBLE_EQ(r.x, 0);
    EXPECT_NEAR(r.width, 1000, 1e-6);
    EXPECT_NEAR(r.y + r.height, 1300, 1e-6) << "the upper edge stays";
}

TEST(uim_basic_sizes, DeletingEveryFrameOnFilmLeavesOneOnTheFirstDefaultFrame) {
    Tab t(scannerOf("1500", {{"FAU", true}}));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    m.mScanMode = uim::modes::kScanFilm;
    // The area that the default frame is scaled from to find its place in the image view.
    m.setFilmPlatenRect_Pixel96({0, 0, 20000, 30000});
    cf::Array frames;
    cf::Dictionary first;
    first.set("X", 1000.0);
    first.set("Y", 2000.0);
    first.set("W", 8000.0);
    first.set("H", 6000.0);
    frames.push_back(first);
    // The default frames belong to paper size 22, which both frames below are given.
    m.addDefaultFilmSizeRects(22, frames);
    auto other = m.createCropWithView({5, 5, 40, 40});
    auto focus = m.createCropWithView({50, 50, 40, 40});
    // Both must be selected, otherwise deleteCrops takes its branch for a partial deletion and
    // makes no new frame.
    for (const auto& c : {other, focus}) {
        c->setSelect(true);
        c->setPaperSize(22);
    }
    // Two frames are deleted but one comes back, so the focus decides whose settings it has.
    m.setFocus(focus.get());
    focus->setColorMode(1);
    focus->setResolution(1200);
    m.deleteCrops();
    ASSERT_EQ(m.getCropList().size(), 1u);
    const auto& kept = *m.getCropList()[0];
    EXPECT_EQ(kept.getColorMode(), 1) << "the deleted focused frame's settings";
    EXPECT_EQ(kept.getResolution(), 1200);
    // The rectangle is stored in platen pixels as the dictionary gives it, not in the coordinates
    // of the view.
    expectRect(kept.getInputRect_Pixel96(), {1000, 2000, 8000, 6000});
    EXPECT_TRUE(kept.isFocus() && kept.isSelected());
    // Film sizes without default frames: the frame folds into the template.
    auto lone = m.createCropWithView({5, 5, 40, 40});
    // The frame kept from the first half has to be selected too, so that again every frame goes.
    m.getCropList()[0]->setSelect(true);
    lone->setSelect(true);
    // No default frames were added for this paper size, which leads to the template.
    lone->setPaperSize(23);
    lone->setColorMode(0);
    m.setFocus(lone.get());
    m.deleteCrops();
    EXPECT_TRUE(m.getCropList().empty());
    EXPECT_EQ(m.getTemplateCrop()->getColorMode(), 0);
}

TEST(uim_basic_sizes, DeletingEveryFlexibleFrameOnThePlatenFoldsTheFocusedIntoTheTemplate) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    auto a = m.createCropWithView({5, 5, 40, 40});
    auto b = m.createCropWithView({60, 60, 40, 40});
    a->setSelect(true);
    b->setSelect(true);
    b->setColorMode(0);
    // The frame b has settings unlike those of a, so the template shows which of the two it took
    // over.
    b->setInputRect_Pixel96({600, 600, 4000, 3000});
    b->setMagnification(150);
    m.setFocus(b.get());
    m.deleteCrops();
    EXPECT_TRUE(m.getCropList().empty());
    const auto& tpl = *m.getTemplateCrop();
    EXPECT_EQ(tpl.getColorMode(), 0);
    // The output is recalculated from the template's own rectangle at 150 %.
    EXPECT_DOUBLE_EQ(tpl.getOutputSize_Pixel96().width, tpl.getInputRect_Pixel96().width * 1.5);
    // Some selected: only those go, the next one gets the focus.
    auto c = m.createCropWithView({5, 5, 40, 40});
    auto d = m.createCropWithView({60, 60, 40, 40});
    // With c unselected this is a partial deletion: c stays the same object and nothing is folded
    // into the template.
    d->setSelect(true);
    m.setFocus(d.get());
    m.deleteCrops();
    ASSERT_EQ(m.getCropList().size(), 1u);
    EXPECT_EQ(m.getCropList()[0], c);
    EXPECT_TRUE(c->isFocus() && c->isSelected());
}

TEST(uim_basic_sizes, AnAutomaticCropNarrowerThan12On1700RemovesTheFocusedFrame) {
    // The limit of 12 applies from 1700 on, so the same empty rectangle must leave the frame alone
    // on 1600.
    for (const char* generation : {"1700", "1600"}) {
        SCOPED_TRACE(generation);
        Tab t(scannerOf(generation));
        ZEZ1800_StandardMode& m = *t.mode;
        t.show();
        auto crop = m.createCropWithView({5, 5, 40, 40});
        crop->setSelect(true);
        crop->setColorMode(1);
        m.setFocus(crop.get());
        ZEZ1800_PreviewInfo model;  // its automatic-crop rectangle is empty
        m.setAutoCropRect(&model);
        const bool v1700 = std::string(generation) == "1700";
        // On 1600 the empty rectangle goes on through the ordinary path, and the frame remains in
        // the list.
        EXPECT_EQ(m.getCropList().empty(), v1700);
        if (v1700) {
            EXPECT_EQ(m.getTemplateCrop()->getColorMode(), 1) << "a flexible frame folds into the template";
        }
    }
}

TEST(uim_basic_sizes, NoFocusedCropNoDefaultFrameNoModelRunClean) {
    Tab t(scannerOf("1700", {{"FAU", true}}));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    // The first three calls meet an empty list and a null model, and each has to return early.
    m.deleteCrops();
    m.deleteCropByAutoCrop();
    m.setAutoCropRect(static_cast<ZEZ1800_PreviewInfo*>(nullptr));
    auto a = m.createCropWithView({5, 5, 40, 40});
    // Selected but not focused, the state in which the automatic crop finds no frame to delete.
    a->setSelect(true);
    m.deleteCropByAutoCrop();
    EXPECT_EQ(m.getCropList().size(), 1u) << "no focused frame to remove";
    m.deleteCrops();
    // The replacement is made from the focused frame, so without one neither a frame nor the
    // template is touched.
    EXPECT_TRUE(m.getCropList().empty()) << "all selected, none focused: nothing comes back";
    m.mScanMode = uim::modes::kScanFilm;
    auto b = m.createCropWithView({5, 5, 40, 40});
    b->setSelect(true);
    m.setFocus(b.get());
    // A fixed size on film without default frames: the branch that brings a fixed frame back is
    // for the platen, so the list must end empty.
    b->setOutputSize(1);
    m.deleteCrops();
    EXPECT_TRUE(m.getCropList().empty());
    m.updateCropByDirection(*m.getTemplateCrop());
}

TEST(uim_basic_sizes, ASizeOfZeroNeverFitsAndZeroDivisorsKeep100) {
    Sizes s;
    // Rejected before any fitting, since an aspect cannot be formed from two zeros.
    EXPECT_FALSE(s.m.checkOutputSizeInPreview(40, 0, 0, {2000, 2000})) << "a saved 0 x 0";
    EXPECT_TRUE(s.m.checkOutputSizeInPreview(99, 0, 0, {2000, 2000})) << "no such size: nothing to test";
    // The flexible entry returns before the preview is looked at, so even an empty preview passes.
    EXPECT_TRUE(s.m.checkOutputSizeInPreview(0, 0, 0, {0, 0}));
    EXPECT_FALSE(s.m.checkOutputSizeInPreview(1, 0, 0, {0, 0})) << "no visible preview";
    auto c = s.crop({10, 10, 100, 100}, {2000, 2000});
    // The size is refused by the fit test inside, so the frame ends flexible, and on 1500 that
    // means 100 %.
    s.m.updateCropByOutputSize(40, *c, true);
    EXPECT_EQ(c->getOutputSize(), 0);
    EXPECT_EQ(c->getMagnification(), 100);
    // A fixed frame without width: flexible at 100 %.
    auto flat = s.crop({10, 10, 0, 0}, {2000, 2000});
    flat->setOutputSize(1);
    // The size exists, but a frame width of 0 would be the divisor of the magnification, so the
    // frame is released instead.
    s.m.updateCropByResolusion(150, *flat);
    EXPECT_EQ(flat->getMagnification(), 100);
    EXPECT_EQ(flat->getOutputSize(), 0);
    // The film rule of older models with a zero reference.
    Sizes old("1300");
    // Film on a model before 1400 is the combination that enters the covering rule; a reference of
    // zero must then keep the starting value.
    old.m.mScanMode = uim::modes::kScanFilm;
    auto film = old.crop({0, 0, 0, 0}, {0, 0});
    old.m.updateCropByMagnification(*film);
    EXPECT_EQ(film->getMagnification(), 100);
}

TEST(uim_basic_sizes, TheOutputSizeDialogClosedWithCancelChangesNothing) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    m.setSettingFilePath(::testing::TempDir());
    t.show();
    auto crop = m.createCropWithView({5, 5, 40, 40});
    crop->setSelect(true);
    m.setFocus(crop.get());
    // Recorded while the dialog is open, as the flag is already cleared again when
    // outputSizeChange returns.
    bool modalInside = false;
    // Registered before the dialog is opened, because the call that opens it does not return until
    // the dialog is closed.
    t.driver.onModal([](ui::Window* w) { return w != nullptr; },
                     [&](ui::testing::Driver& d) {
                         modalInside = m.mModal;
                         ui::Window* w = ui::App().modalWindow();
                         ASSERT_TRUE(w);
                         // The dialog's Cancel: the lower right button (its texts need the data source).
                         ui::View* cancel = Finder::first(w, [](ui::View* v) {
                             // The button is told apart by its class and its horizontal position,
                             // so moving it in the dialog's layout breaks this search.
                             return dynamic_cast<NoFocusButtonC1400*>(v) && v->frame().origin.x == 325;
                         });
                         ASSERT_TRUE(cancel);
                         d.click(w, Finder::centre(cancel));
                     });
    m.setMenuItem_OutputSizePopupBT(0);
    // The entry with -1 opens the dialog instead of naming a size.
    m.mOutputSizePopup->selectAtRepresentedNumber(-1);
    m.outputSizeChange(ns::Notification{"OutputSizeChangePost", nullptr, {}});
    EXPECT_TRUE(modalInside) << "the dialog runs inside the modal bracket";
    EXPECT_FALSE(m.mModal);
    ASSERT_EQ(m.getCropList().size(), 1u);
    EXPECT_EQ(crop->getOutputSize(), 0);
}

TEST(uim_basic_sizes, ASizeThatDoesNotFitShowsItsMessageAndChangesNothing) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    m.setPlatenResolution(kDpi);
    addSize(m, 30, 2, 2, 640, 480);
    m.mDestination = 2;
    m.setMenuItem_OutputSizePopupBT(2);
    auto crop = m.createCropWithView({5, 5, 40, 40});
    crop->setSelect(true);
    m.setFocus(crop.get());
    // The preview area that makes size 30 fail: the least side of 48 turns 4:3 into 64 x 48.
    crop->setVisiblePreviewSize_Pixel96({60, 30});
    int asked = 0;
    t.driver.onModal([](ui::Window* w) { return w != nullptr; },
                     [&](ui::testing::Driver& d) {
                         ++asked;
                         ui::Window* w = ui::App().modalWindow();
                         ASSERT_TRUE(w);
                         ui::View* ok = Finder::byTitle(w, "OK");
                         ASSERT_TRUE(ok);
                         d.click(w, Finder::centre(ok));
                     });
    m.mOutputSizePopup->selectAtRepresentedNumber(30);
    m.outputSizeChange(ns::Notification{"OutputSizeChangePost", nullptr, {}});
    // The size is tested before any frame is changed, so there is one message and the frame below
    // is still flexible.
    EXPECT_EQ(asked, 1) << "message 1465";
    EXPECT_EQ(crop->getOutputSize(), 0);
    EXPECT_FALSE(crop->isFixesRatio());
    // The flag must be cleared on the refusal path too, or the tab would stay in its modal state.
    EXPECT_FALSE(m.mModal);
}

}  // namespace
