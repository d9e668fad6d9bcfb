// The colour pattern picker with fake resize and hue-and-saturation plug-ins and a fake scan
// module: the sample chosen at opening, the base image (direct or through the preview model's
// image without colour balance), the reduction, the requests, the colour buttons walked over the
// whole hexagon, clicks, OK, Cancel and their keys, and the window's level and event filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/testing/finder.h"
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"
#include "ui/module/adjust/colourpattern/testing/delivered_plugins.h"
#include "ui/module/adjust/colourpattern/testing/pattern_desk.h"
#include "ui/module/adjust/colourpattern/testing/sample_fakes.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/views/view_names.h"

namespace {

using namespace colourpattern;
using namespace colourpattern::testing;
using Dialog = ZEZ1800_ColorPatternDialog;
using Triple = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// A crop image whose every pixel differs from the HSL image's.
std::unique_ptr<uim::RGBImage> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Pixels are three bytes in the order red, green, blue, so the loop advances by 3. One colour
    // throughout lets a test judge a whole image by its first pixel.
    auto img = std::make_unique<uim::RGBImage>(w, h);
    for (std::size_t i = 0; i < img->bytes.size(); i += 3) {
        img->bytes[i] = r;
        img->bytes[i + 1] = g;
        img->bytes[i + 2] = b;
    }
    return img;
}

// The tests share one path. place gives the crop its image, rectangle and balance, make builds the
// dialog and with it the samples, and run shows it modally until a key or click ends it. After the
// run the dialog stays alive, so selection, values and images can still be read until the next
// make or TearDown replaces it.
struct uim_colorpattern : PatternDesk {
    std::shared_ptr<ZEZ1800_UIScannerInfo> info = adjust::testing::modelOfGeneration(1700);
    std::shared_ptr<ZEZ1800_CropInfo> crop = ZEZ1800_CropInfo::init();
    // What counts is the address of these two members, not their value. The fake scan module is
    // built on &module and make hands the same address to the dialog, so requests posted for that
    // object find the fake.
    const int twain = 0, module = 0;  // identities of the data source and the module
    FakeSamplePlugIns plugins;
    std::unique_ptr<FakeSampleScanModule> sm;
    std::shared_ptr<Dialog> dialog;
    // The preview model's answer to "updateImageSetHSLPost".
    std::vector<cf::Dictionary> hslRequests;
    // Differs from the rectangle place sets, which starts at 10, 20, so a test can see whether the
    // model's answer moved the rectangle and whether Cancel put it back.
    SRectDouble rectAfterHSL{3, 4, 5, 6};

    void SetUp() override {
        PatternDesk::SetUp();
        sm = std::make_unique<FakeSampleScanModule>(&module);
        // Stands in for the preview model: it records the request, then stores an image of 10,
        // 200, 30 on the crop. The direct image is 120, 100, 80, so the neutral sample's first
        // pixel shows which of the two the dialog took.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, uim::preview::kUpdateImageSetHSLPost, nullptr, [this](const ns::Notification& n) {
                hslRequests.push_back(n.userInfo);
                // The size has to be read before the rectangle is replaced below. For a crop of 80
                // by 60 the answer is then an 80 by 60 image; read afterwards, the size would be 5
                // by 6.
                const SRectDouble r = crop->cropCorRect();
                crop->setCropHSLData(solid(toInt32(r.width), toInt32(r.height), 10, 200, 30));
                // The model's rendering moves the crop's corrected rectangle; Cancel gives it back.
                crop->setcropCorRect(rectAfterHSL);
            });
    }
    void TearDown() override {
        // The callback captures this fixture, so it has to go before the fixture does. The same
        // call drops observers that a test registers under this key.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        dialog.reset();
        PatternDesk::TearDown();
    }

    // Data and rectangle are set to the same size, because the simulated model sizes its image
    // from the rectangle. The balance then decides which sample is chosen and which base image is
    // used.
    void place(int w, int h, const ColorBalanceValues& v) {
        crop->setcropCorData(solid(w, h, 120, 100, 80));
        crop->setcropCorRect({10, 20, static_cast<double>(w), static_cast<double>(h)});
        crop->setColorBalance(v);
    }
    // The data source, the module and the plug-in loader must be set before createDialog, since
    // that call already asks for the base image and makes the samples. Without plug-ins the
    // dictionary is null, and resizing and colour adjustment go to the scan module as requests.
    void make(bool withPlugIns, const void* uim = nullptr) {
        dialog = Dialog::initWithCropInfo(crop, info.get(), 0);
        dialog->setTWAINObject(&twain, uim ? uim : &module);
        if (withPlugIns) dialog->setPlugInLoader(plugins.loader());
        dialog->createDialog(withPlugIns ? FakeSamplePlugIns::dictionary() : cf::Dictionary::null());
    }
    // Runs the dialog; inside runs in its modal session, then finish gives the input that ends it.
    std::int32_t run(const std::function<void()>& inside, const std::function<void(ui::testing::Driver&)>& finish) {
        // Handlers stay registered: each one serves the one run it was made for.
        auto used = std::make_shared<bool>(false);
        // The flag is shared because predicate and action are separate lambdas, and a plain bool
        // would be copied into each. The predicate reads the dialog member when it is called, so
        // without the flag an earlier handler would also match the window of a dialog made later
        // in the same test.
        driver.onModal([this, used](ui::Window* w) { return !*used && w == dialog->window(); },
                       [inside, finish, used](ui::testing::Driver& d) {
                           *used = true;
                           inside();
                           finish(d);
                       });
        // Returns once finish has ended the modal session: 1 after OK, 0 after Cancel.
        return dialog->showDialog(mainWindow.get());
    }
    // Counts as Cancel, so a run that ends this way answers 0.
    static void escape(ui::testing::Driver& d) { d.key("\x1b", 53); }
    // Counts as OK, so a run that ends this way answers 1.
    static void enter(ui::testing::Driver& d) { d.key("\r", 36); }

    // Finds the selected sample by pointer identity, not by its values. The answer is -1 when
    // nothing is selected, and that must not be passed on to values, which would index out of
    // range.
    int selected() const {
        const auto& list = dialog->patternList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == dialog->getSelectedInfo()) return static_cast<int>(i);
        return -1;
    }
    // Walks the whole list instead of stopping at the first hit, so that a second base mark shows
    // up. None gives -1 and more than one gives -2, which matches no index a test expects.
    int based() const {
        int index = -1, count = 0;
        const auto& list = dialog->patternList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->isBased()) index = static_cast<int>(i), ++count;
        return count > 1 ? -2 : index;
    }
    // Leaves the saturation out, so samples compare by their three colour values alone. The index
    // must lie in the list; there is no check here.
    Triple values(int index) const {
        const ColorBalanceValues& v = dialog->patternList()[static_cast<std::size_t>(index)]->colorBalance();
        return {v.cyanRed, v.magentaGreen, v.yellowBlue};
    }
    // Posts the notification a tile sends when it is clicked, with the tile's frame view as its
    // object, which is how the dialog knows the sample. It needs no modal driver; real mouse
    // clicks have their own test.
    void clickTile(int index) {
        ns::NotificationCenter::defaultCenter().post(
            zez1800::kMouseClickOnColorPatternFrameViewPost,
            dialog->patternList()[static_cast<std::size_t>(index)]->frameView().get());
    }
    void press(Colour c) { dialog->colourButton(c)->performClick(); }
    std::vector<std::string> valueTexts() const {
        return {dialog->valueField(0)->stringValue(), dialog->valueField(1)->stringValue(),
                dialog->valueField(2)->stringValue()};
    }
    // Null stands for a sample that has no image, which some tests expect. Others assert on it
    // before they read any pixels.
    const ui::BitmapImageRep* sampleBitmap(int index) const {
        const auto& image = dialog->patternList()[static_cast<std::size_t>(index)]->image();
        return image ? image->bestRepresentation() : nullptr;
    }
    // A sample without a bitmap gives an empty vector, so a comparison with an expected colour
    // fails cleanly instead of reading through null.
    std::vector<std::uint8_t> firstPixel(int index) const {
        const ui::BitmapImageRep* rep = sampleBitmap(index);
        if (!rep) return {};
        const std::uint8_t* p = rep->bitmapData();
        return {p[0], p[1], p[2]};
    }
};

// A balance whose three colour parts are zero uses the crop's image directly; otherwise one
// request goes out for the image without colour balance. The sample with exactly these colour
// parts is then both selected and based.
TEST_F(uim_colorpattern, OpeningSelectsAndBasesTheSampleOfTheCropsBalance) {
    struct Case {
        ColorBalanceValues balance;
        int sample;            // -1: none
        bool throughHSLImage;  // the base comes from the image without colour balance
    };
    // The values are saturation, cyan-red, magenta-green and yellow-blue. So {0, -10, 5, 5} is one
    // cyan step and finds sample 4, and {0, 20, -10, -10} is two red steps and finds sample 18.
    // {0, 3, 0, -3} lies between the steps, which are multiples of 5, so it finds none but still
    // needs the image without balance.
    const Case cases[] = {
        {{0, 0, 0, 0}, 9, false},  {{35, 0, 0, 0}, 9, false},  // saturation is no part of the pattern
        {{0, -10, 5, 5}, 4, true}, {{0, 20, -10, -10}, 18, true}, {{0, 3, 0, -3}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance.cyanRed) + "," + std::to_string(c.balance.magentaGreen) + "," +
                     std::to_string(c.balance.yellowBlue));
        hslRequests.clear();
        place(80, 60, c.balance);
        make(true);
        EXPECT_EQ(hslRequests.size(), c.throughHSLImage ? 1u : 0u);
        EXPECT_FALSE(crop->getCropHSLData()) << "the dialog lets the image without colour balance go";
        // The neutral sample shows the base image as it is.
        EXPECT_EQ(firstPixel(9), c.throughHSLImage ? (std::vector<std::uint8_t>{10, 200, 30})
                                                   : (std::vector<std::uint8_t>{120, 100, 80}));
        // Starts at a value that no case expects, so the comparisons below fail if the session
        // body never ran.
        int seenSelected = -2, seenBased = -2;
        std::vector<std::string> texts;
        std::vector<bool> enabled;
        EXPECT_EQ(run(
                      [&] {
                          seenSelected = selected();
                          seenBased = based();
                          texts = valueTexts();
                          for (int b = 0; b < kColourCount; ++b)
                              enabled.push_back(dialog->colourButton(static_cast<Colour>(b))->isEnabled());
                      },
                      escape),
                  0);
        EXPECT_EQ(seenSelected, c.sample);
        EXPECT_EQ(seenBased, c.sample);
        // With no sample chosen the fields and the large view are empty. The case has to end here,
        // because the lines below use the sample number as an index.
        if (c.sample < 0) {
            EXPECT_EQ(texts, (std::vector<std::string>{"", "", ""}));
            EXPECT_EQ(dialog->prevImageView()->image(), nullptr);
            continue;
        }
        auto [r, g, b] = values(c.sample);
        EXPECT_EQ(texts, (std::vector<std::string>{std::to_string(r), std::to_string(g), std::to_string(b)}));
        const ZEZ1800_ColorPatternInfo& s = *dialog->patternList()[static_cast<std::size_t>(c.sample)];
        EXPECT_EQ(dialog->prevImageView()->image(), s.image()) << "the large view shows the chosen sample";
        for (int b2 = 0; b2 < kColourCount; ++b2) EXPECT_EQ(enabled[b2], s.isEnableBtn(static_cast<Colour>(b2)));
    }
}

// The request has to say what the model should render and where to put it. For a crop the target
// is the crop itself and the platen key is absent; for a thumbnail the target is the thumbnail,
// although the image still comes back through its crop.
TEST_F(uim_colorpattern, TheRequestForTheImageWithoutBalanceNamesItsTarget) {
    place(80, 60, {0, -10, 5, 5});
    make(true);
    ASSERT_EQ(hslRequests.size(), 1u);
    const cf::Dictionary& d = hslRequests[0];
    // The fallbacks passed here and on the next line are values the check rejects, so a missing
    // key fails the test instead of passing as the right answer.
    EXPECT_EQ(d.get(uim::preview::kMode).intValue(-1), 0);
    EXPECT_FALSE(d.get(uim::correction::kThumbnailMode).boolValue(true));
    EXPECT_TRUE(d.get(uim::correction::kPlatenThumbnailMode).isNull());
    EXPECT_EQ(d.get(uim::correction::kImageSetTarget).objectAs<ZEZ1800_CropInfo>(), crop);

    // A thumbnail on the platen: the thumbnail is the target, and its crop the focus crop.
    auto thumbnail = ZEZ1800_ThumbnailInfo::initWithNo(0);
    thumbnail->setCropInfo(crop);
    // The crop keeps its balance of -10, 5, 5 from above, so each dialog posts one request again.
    // Scan mode 1 must set the platen flag, and scan mode 2 must not.
    for (std::int32_t scanMode : {1, 2}) {
        hslRequests.clear();
        dialog = Dialog::initWithThumbnailInfo(thumbnail, info.get(), scanMode);
        dialog->setTWAINObject(&twain, &module);
        dialog->createDialog(cf::Dictionary::null());
        ASSERT_EQ(hslRequests.size(), 1u);
        const cf::Dictionary& t = hslRequests[0];
        EXPECT_TRUE(t.get(uim::correction::kThumbnailMode).boolValue(false));
        EXPECT_EQ(t.get(uim::correction::kPlatenThumbnailMode).boolValue(false), scanMode == 1);
        EXPECT_EQ(t.get(uim::correction::kImageSetTarget).objectAs<ZEZ1800_ThumbnailInfo>(), thumbnail);
    }
}

// The hexagon from the rule alone: the values within two steps of neutral, and each button's step.
std::map<Colour, Triple> steps() {
    // Each step adds up to zero, and opposite colours cancel: red and cyan, green and magenta,
    // blue and yellow. Neighbours combine as well, so red plus green is 5, 5, -10, which is
    // yellow. That is why different routes meet on the same sample.
    return {{kRed, {10, -5, -5}},    {kCyan, {-10, 5, 5}},  {kGreen, {-5, 10, -5}},
            {kMagenta, {5, -10, 5}}, {kBlue, {-5, -5, 10}}, {kYellow, {5, 5, -10}}};
}
Triple plus(const Triple& a, const Triple& b) {
    return {std::get<0>(a) + std::get<0>(b), std::get<1>(a) + std::get<1>(b), std::get<2>(a) + std::get<2>(b)};
}
// Grows the set from neutral by one step per round: 1 value, then 7, then 19. Values reached by
// several routes fall together in the set.
std::set<Triple> hexagon() {
    std::set<Triple> out{{0, 0, 0}};
    for (int depth = 0; depth < 2; ++depth) {
        // The round works on a copy. Inserting into the set being walked would let the loop meet
        // its own additions and go further than one step. Starting from a copy also keeps the
        // values of earlier rounds.
        std::set<Triple> next = out;
        for (const Triple& t : out)
            for (const auto& [c, s] : steps()) next.insert(plus(t, s));
        out = next;
    }
    return out;
}

// Checks the dialog's table of neighbours against the arithmetic: from all samples, with all six
// colours, the button must lead to the sample whose values are the old ones plus the step. If no
// such sample exists, the button must be disabled.
TEST_F(uim_colorpattern, EveryButtonMovesExactlyOneStepOfItsColourOrIsDisabled) {
    place(40, 40, {});
    make(true);
    const std::set<Triple> all = hexagon();
    ASSERT_EQ(all.size(), 19u);
    // Compared as a set, so this proves which values the samples have and not the order they are
    // listed in.
    std::set<Triple> listed;
    for (int i = 0; i < kSampleCount; ++i) listed.insert(values(i));
    EXPECT_EQ(listed, all);
    // On screen: red up and right, yellow up, green up and left, cyan down and left, blue down,
    // magenta down and right.
    const std::map<Colour, std::pair<int, int>> direction = {{kRed, {1, 1}},    {kYellow, {0, 1}}, {kGreen, {-1, 1}},
                                                             {kCyan, {-1, -1}}, {kBlue, {0, -1}},  {kMagenta, {1, -1}}};
    // Reduces a distance to its direction, so the check does not depend on tile size or spacing.
    auto sign = [](double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; };
    int moves = 0;
    run(
        [&] {
            for (int from = 0; from < kSampleCount; ++from) {
                for (const auto& [colour, step] : steps()) {
                    SCOPED_TRACE("sample " + std::to_string(from) + " colour " + std::to_string(colour));
                    // The press of the previous round may have moved the selection, so each pair
                    // starts again from its own sample.
                    clickTile(from);
                    // A failing assertion here leaves the lambda, not the test. The run still gets
                    // its Escape and ends, and the count of moves below then fails too.
                    ASSERT_EQ(selected(), from);
                    // From sample 18, at 20, -10, -10, red would give 30, -15, -15, which is
                    // outside the hexagon. Green gives 15, 0, -15, which is red plus yellow and so
                    // inside.
                    const Triple want = plus(values(from), step);
                    const bool inside = all.count(want) != 0;
                    EXPECT_EQ(dialog->colourButton(colour)->isEnabled(), inside);
                    // Pressed even when disabled, to show that the selection then stays where it
                    // is.
                    press(colour);
                    if (!inside) {
                        EXPECT_EQ(selected(), from) << "a disabled button's move stays on the sample";
                        continue;
                    }
                    ++moves;
                    ASSERT_GE(selected(), 0);
                    EXPECT_EQ(values(selected()), want);
                    const ColorBalanceValues got = dialog->getColorBalance();
                    EXPECT_EQ(Triple(got.cyanRed, got.magentaGreen, got.yellowBlue), want);
                    const ui::Rect a = dialog->patternList()[static_cast<std::size_t>(from)]->frameView()->frame();
                    const ui::Rect b =
                        dialog->patternList()[static_cast<std::size_t>(selected())]->frameView()->frame();
                    EXPECT_EQ(std::make_pair(sign(b.minX() - a.minX()), sign(b.minY() - a.minY())),
                              direction.at(colour));
                }
            }
        },
        escape);
    // 84 of the 114 pairs are moves. The total catches a loop that ended early, which the checks
    // inside it could not report.
    EXPECT_EQ(moves, 6 + 6 * 6 + 6 * 4 + 6 * 3) << "the centre and the inner ring 6 moves, edges 4, corners 3";
}

// Fixes a few sample numbers that the walk over the hexagon leaves open: yellow leads from 9 to
// 10, and blue, its opposite, leads back.
TEST_F(uim_colorpattern, ButtonsFromTheNeutralSampleAndTheEdge) {
    place(40, 40, {});
    make(true);
    std::vector<Triple> seen;
    std::vector<bool> onEdge;
    run(
        [&] {
            press(kYellow);
            seen.push_back(values(selected()));
            EXPECT_EQ(selected(), 10);
            press(kBlue);
            EXPECT_EQ(selected(), 9);
            // Sample 18 is the corner two red steps out. Green, blue and cyan lead back inside,
            // while red, magenta and yellow would leave the hexagon.
            clickTile(18);
            for (Colour c : {kRed, kGreen, kBlue, kCyan, kMagenta, kYellow})
                onEdge.push_back(dialog->colourButton(c)->isEnabled());
        },
        escape);
    EXPECT_EQ(seen, (std::vector<Triple>{{5, 5, -10}}));
    EXPECT_EQ(onEdge, (std::vector<bool>{false, true, true, true, false, false}));
}

// The crop's balance of 3, 0, -3 has no neighbours to move to. The press therefore selects sample
// 0 and does not add magenta's step to the crop's values.
TEST_F(uim_colorpattern, WithoutAMatchingSampleTheFirstButtonChoosesSampleZero) {
    place(40, 40, {0, 3, 0, -3});
    make(true);
    int after = -2;
    run(
        [&] {
            EXPECT_EQ(selected(), -1);
            press(kMagenta);
            after = selected();
        },
        escape);
    EXPECT_EQ(after, 0);
}

// Uses real mouse events, unlike clickTile. The image view lies over its tile, so a click that
// lands on the image has to choose the sample just as one on the tile does. The case of sample 9
// clicks the one already chosen.
TEST_F(uim_colorpattern, ClicksOnATileOrItsImageChooseIt) {
    place(40, 40, {});
    struct Case {
        int sample;
        bool onImage;
    };
    for (const Case& c : {Case{3, true}, Case{15, false}, Case{9, false}}) {
        SCOPED_TRACE(std::to_string(c.sample) + (c.onImage ? " image" : " tile"));
        // A new dialog per case, so each starts with the neutral sample selected and based.
        make(true);
        const auto& s = *dialog->patternList()[static_cast<std::size_t>(c.sample)];
        ui::View* target = c.onImage ? static_cast<ui::View*>(s.imageView().get()) : s.frameView().get();
        // The click belongs in finish because it needs the driver. Escape closes the dialog
        // afterwards, but the selection can still be read.
        run([] {},
            [&](ui::testing::Driver& d) {
                d.click(dialog->window(), ui::testing::Finder::centre(target));
                escape(d);
            });
        EXPECT_EQ(selected(), c.sample);
        EXPECT_TRUE(s.frameView()->isSelected());
        EXPECT_EQ(dialog->patternList()[9]->frameView()->isSelected(), c.sample == 9);
        EXPECT_TRUE(dialog->patternList()[9]->frameView()->isBased()) << "the base stays marked";
        auto [r, g, b] = values(c.sample);
        EXPECT_EQ(valueTexts(), (std::vector<std::string>{std::to_string(r), std::to_string(g), std::to_string(b)}));
    }
}

// The longer side is limited to 100 pixels and the other follows in proportion; smaller images
// stay as they are. Both ways of resizing, plug-in and scan module, must arrive at the same sizes.
TEST_F(uim_colorpattern, BaseImagesAreReducedBeforeTheSamplesAreMade) {
    struct Case {
        int w, h, rw, rh;
    };
    // 400 by 300 is divided by 4 and gives 100 by 75. 90 by 120 is limited by its height and gives
    // 75 by 100. 1000 by 5 would come out half a pixel high and is kept at 1, so that no image is
    // empty.
    const Case cases[] = {{400, 300, 100, 75}, {50, 80, 50, 80}, {1000, 5, 100, 1}, {90, 120, 75, 100}};
    for (bool withPlugIns : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(withPlugIns ? "plug-ins " : "scan module ") + std::to_string(c.w) + "x" +
                         std::to_string(c.h));
            // The fakes outlive the single case, so sizes and counters are cleared before each
            // one.
            const FakeSamplePlugIns::Size none{};
            plugins.dst = plugins.src = none;
            plugins.zoomOpens = plugins.zoomSends = plugins.zoomReads = plugins.zoomCloses = 0;
            sm->requests.clear();
            place(c.w, c.h, {});
            make(withPlugIns);
            const bool reduced = c.w != c.rw || c.h != c.rh;
            if (withPlugIns) {
                EXPECT_EQ(plugins.zoomOpens, reduced ? 1 : 0);
                // An opened resize must be closed again, and one that was not needed must not be
                // closed.
                EXPECT_EQ(plugins.zoomCloses, plugins.zoomOpens);
                if (reduced) {
                    EXPECT_EQ(
                        std::make_tuple(plugins.dst.width, plugins.dst.height, plugins.src.width, plugins.src.height),
                        std::make_tuple(c.rw, c.rh, c.w, c.h));
                    EXPECT_EQ(plugins.zoomSends, c.h) << "every input row";
                    EXPECT_EQ(plugins.zoomReads, c.rh) << "every output row";
                }
            } else {
                int resizes = 0;
                for (const auto& r : sm->requests) {
                    // The list also holds the colour adjustment requests, which are not counted
                    // here.
                    if (r.name != sm::kResizeBitmap) continue;
                    ++resizes;
                    EXPECT_EQ(std::make_tuple(r.srcW, r.srcH, r.dstW, r.dstH), std::make_tuple(c.w, c.h, c.rw, c.rh));
                    // Rows are packed without padding: 400 by 300 pixels give 360000 bytes, and
                    // the reduced 100 by 75 give 22500.
                    EXPECT_EQ(r.srcBytes, std::size_t(c.w) * c.h * 3);
                    EXPECT_EQ(r.dstBytes, std::size_t(c.rw) * c.rh * 3);
                }
                EXPECT_EQ(resizes, reduced ? 1 : 0);
            }
            for (int i = 0; i < kSampleCount; ++i) {
                const ui::BitmapImageRep* rep = sampleBitmap(i);
                ASSERT_TRUE(rep) << i;
                EXPECT_EQ(std::make_pair(rep->pixelsWide(), rep->pixelsHigh()), std::make_pair(c.rw, c.rh));
                // Rows stay packed at three bytes per pixel even where that is no multiple of 4,
                // as with 75 pixels and 225 bytes.
                EXPECT_EQ(rep->bytesPerRow(), c.rw * 3);
            }
            EXPECT_EQ(firstPixel(9), (std::vector<std::uint8_t>{120, 100, 80})) << "the reduction keeps the pixels";
        }
    }
}

// The neutral sample shows the base directly, which leaves 18 adjustments. Both ways have to make
// them in list order and with the same values.
TEST_F(uim_colorpattern, EverySampleButTheNeutralOneIsAdjustedOnce) {
    // Both sides are below 100, so no resize takes place and the recorded requests are adjustments
    // alone.
    place(50, 40, {});
    for (bool withPlugIns : {true, false}) {
        SCOPED_TRACE(withPlugIns ? "plug-ins" : "scan module");
        sm->requests.clear();
        sm->hsls = 0;
        plugins.settings.clear();
        plugins.hslInits = plugins.hslTerminates = 0;
        make(withPlugIns);
        std::vector<Triple> adjustedWith;
        if (withPlugIns) {
            EXPECT_EQ(plugins.hslInits, 18);
            EXPECT_EQ(plugins.hslTerminates, 18);
            for (const ColorBalanceSetting& s : plugins.settings) {
                adjustedWith.emplace_back(s.cyanRed, s.magentaGreen, s.yellowBlue);
                // A line of 50 pixels takes 150 bytes. The saturation is 0 because the samples
                // differ in colour balance alone.
                EXPECT_EQ(std::make_tuple(s.pixelsPerLine, s.lineCount, s.bytesPerLine, s.saturation, s.pixelFormat),
                          std::make_tuple(50, 40, 150, 0, kHSLFormatRGB8));
            }
            EXPECT_EQ(sm->hsls, 0);
        } else {
            EXPECT_EQ(sm->hsls, 18);
            for (const auto& r : sm->requests) {
                adjustedWith.emplace_back(r.cyanRed, r.magentaGreen, r.yellowBlue);
                EXPECT_EQ(std::make_tuple(r.srcW, r.srcH, r.srcBytes, r.dstBytes, r.saturation),
                          std::make_tuple(50, 40, std::size_t(6000), std::size_t(6000), 0));
            }
        }
        std::vector<Triple> want;
        for (int i = 0; i < kSampleCount; ++i)
            if (i != kNeutralSample) want.push_back(values(i));
        // Compared as lists, so a wrong order, a repeated sample or a missing one fails.
        EXPECT_EQ(adjustedWith, want);
        // Each sample shows its own balance on the base.
        for (int i = 0; i < kSampleCount; ++i) {
            auto [r, g, b] = values(i);
            // The fakes add the balance to the pixel. Sample 4, at -10, 5, 5, turns 120, 100, 80
            // into 110, 105, 85. With values between -20 and 20 the sums stay within a byte.
            EXPECT_EQ(firstPixel(i),
                      (std::vector<std::uint8_t>{static_cast<std::uint8_t>(120 + r), static_cast<std::uint8_t>(100 + g),
                                                 static_cast<std::uint8_t>(80 + b)}))
                << i;
        }
    }
}

TEST_F(uim_colorpattern, ImagesFollowTheCropsRotationAndMirror) {
    place(40, 20, {});
    // Rotation and mirror are set before make, which builds the samples from the crop. The crop
    // counts quarter turns, so 1 becomes 90 degrees on the sample.
    crop->setRotation(1);
    crop->setMirror(true);
    make(false);
    for (const auto& s : dialog->patternList()) {
        EXPECT_EQ(s->rotation(), 90);
        EXPECT_TRUE(s->mirror());
        EXPECT_EQ(s->imageView()->image(), s->image());
    }
}

// Missing help must not stop the dialog. Without a resize the samples are larger, without the
// adjustment plug-in or the image data they are blank, and choosing a balance still works.
TEST_F(uim_colorpattern, WhatCannotBeHadLeavesSamplesUnreducedOrBlank) {
    // No resize plug-in, or one that cannot start: the unreduced image.
    for (bool openFails : {false, true}) {
        // The first round has no resize plug-in at all; the second has one that refuses to open.
        plugins.zoomMissing = !openFails;
        plugins.zoomOpenFails = openFails;
        place(200, 100, {});
        make(true);
        ASSERT_TRUE(sampleBitmap(0));
        EXPECT_EQ(sampleBitmap(0)->pixelsWide(), 200);
    }
    plugins.zoomMissing = plugins.zoomOpenFails = false;
    // A resize plug-in that offers more lines than asked for: they are taken and dropped.
    plugins.zoomExtraLines = 5;
    plugins.zoomReads = 0;
    make(true);
    // 200 by 100 is reduced to 100 by 50, so 50 rows belong to the image. The 5 further rows have
    // to be read from the plug-in but must not be written, as the image has no room for them.
    EXPECT_EQ(plugins.zoomReads, 50 + 5);
    ASSERT_TRUE(sampleBitmap(0));
    EXPECT_EQ(std::make_pair(sampleBitmap(0)->pixelsWide(), sampleBitmap(0)->pixelsHigh()), std::make_pair(100, 50));
    plugins.zoomExtraLines = 0;
    // No hue-and-saturation plug-in: no sample image at all.
    plugins.hslMissing = true;
    make(true);
    // This includes the neutral sample, which needs no adjustment itself.
    for (int i = 0; i < kSampleCount; ++i) EXPECT_FALSE(sampleBitmap(i)) << i;
    plugins.hslMissing = false;
    // No image data: nothing is made, the dialog still opens and chooses.
    crop->setcropCorData(nullptr);
    make(true);
    EXPECT_FALSE(sampleBitmap(9));
    EXPECT_EQ(run([&] { press(kRed); }, enter), 1);
    // One red step from neutral: the values come from the sample, not from an image.
    EXPECT_EQ(dialog->getColorBalance(), (ColorBalanceValues{0, 10, -5, -5}));
}

TEST_F(uim_colorpattern, TheDeliveredPlugInsAreLoadedFromTheInstallationsFolderOnly) {
    place(400, 300, {});
    // Built without make, so no fake loader is set and the dialog loads the delivered bundles
    // itself.
    dialog = Dialog::initWithCropInfo(crop, info.get(), 0);
    dialog->createDialog(deliveredPlugIns());
    const std::vector<std::uint8_t> base{120, 100, 80};
    for (int i = 0; i < kSampleCount; ++i) {
        const ui::BitmapImageRep* rep = sampleBitmap(i);
        ASSERT_TRUE(rep) << i;
        EXPECT_EQ(std::make_pair(rep->pixelsWide(), rep->pixelsHigh()), std::make_pair(100, 75));
        if (i == kNeutralSample)
            EXPECT_EQ(firstPixel(i), base);
        else
            EXPECT_NE(firstPixel(i), base) << i << " shows its own balance";
    }
    // The dictionary names code to run: a bundle outside the installation's plug-in folder is not
    // loaded, and without the hue-and-saturation plug-in no sample is made.
    for (const std::string& outside :
         {std::string("../bundles/hsl_filter.plugin"), std::string(QL_TEST_DIR), std::string("/tmp")}) {
        dialog = Dialog::initWithCropInfo(crop, info.get(), 0);
        dialog->createDialog(deliveredPlugIns(outside));
        EXPECT_FALSE(sampleBitmap(0)) << outside;
    }
}

// Without a module there is no object to post the requests for, so none may go out. The samples
// still get bitmaps of the reduced size, filled with zeros.
TEST_F(uim_colorpattern, WithoutTheModuleNoRequestIsPostedAndTheSamplesStayBlank) {
    place(400, 300, {});
    sm->requests.clear();
    int anyObject = 0;
    // Observes both requests with no object given, so a post from any sender would be counted.
    for (const char* name : {sm::kResizeBitmap, sm::kExecuteHSL})
        ns::NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                            [&](const ns::Notification&) { ++anyObject; });
    dialog = Dialog::initWithCropInfo(crop, info.get(), 0);
    dialog->createDialog(cf::Dictionary::null());
    EXPECT_EQ(anyObject, 0);
    for (int i = 0; i < kSampleCount; ++i) {
        const ui::BitmapImageRep* rep = sampleBitmap(i);
        ASSERT_TRUE(rep);
        EXPECT_EQ(std::make_pair(rep->pixelsWide(), rep->pixelsHigh()), std::make_pair(100, 75));
        const std::uint8_t* p = rep->bitmapData();
        // The reduction is itself a request, so even the neutral sample has no pixels: all 22500
        // bytes of its 100 by 75 bitmap are zero.
        EXPECT_EQ(std::count(p, p + rep->byteCount(), 0), static_cast<long>(rep->byteCount())) << i;
    }
    // With the module, a scan module that leaves a destination alone leaves zeros, never old memory.
    sm->ignoreHSL = true;
    // The resize is still answered and only the adjustment is left undone. So sample 0 is zeros,
    // while the neutral sample shows the reduced base.
    make(false);
    const ui::BitmapImageRep* rep = sampleBitmap(0);
    ASSERT_TRUE(rep);
    EXPECT_EQ(std::count(rep->bitmapData(), rep->bitmapData() + rep->byteCount(), 0),
              static_cast<long>(rep->byteCount()));
    EXPECT_EQ(firstPixel(9), (std::vector<std::uint8_t>{120, 100, 80}));
}

TEST_F(uim_colorpattern, OkAnswersTheChosenBalanceWithoutChroma) {
    place(40, 40, {44, 0, 0, 0});
    make(true);
    EXPECT_EQ(run([&] { press(kGreen); },
                  [this](ui::testing::Driver& d) {
                      clickView(dialog->okButton());
                      (void)d;
                  }),
              1);
    EXPECT_TRUE(dialog->isOkClose());
    // The crop's saturation of 44 is not carried over: the answer has 0 there, followed by one
    // green step from neutral.
    EXPECT_EQ(dialog->getColorBalance(), (ColorBalanceValues{0, -5, 10, -5}));
    EXPECT_TRUE(dialog->didChangeColorBalance());
    EXPECT_FALSE(dialog->window()->isVisible());
    EXPECT_EQ(crop->getColorBalance(), (ColorBalanceValues{44, 0, 0, 0}))
        << "the basic mode applies it, not the dialog";
    // Return presses OK; nothing moved: no change.
    make(true);
    // The crop still has its saturation of 44, which no sample carries. Closing without a move
    // must not count that difference as a change.
    EXPECT_EQ(run([] {}, enter), 1);
    EXPECT_FALSE(dialog->didChangeColorBalance());
}

TEST_F(uim_colorpattern, CancelAfterMovesAnswersZeroAndGivesTheRectangleBack) {
    place(60, 40, {0, -10, 5, 5});
    // Read before make, because the request made while the dialog is built already moves the
    // rectangle.
    const SRectDouble opened = crop->cropCorRect();
    for (bool byKey : {false, true}) {
        make(true);
        // Without this check the comparison at the end would also pass if nothing had moved the
        // rectangle.
        EXPECT_EQ(crop->cropCorRect().x, rectAfterHSL.x) << "the model moved it while the base was made";
        const std::int32_t code = run(
            [&] {
                press(kRed);
                press(kYellow);
                clickTile(0);
            },
            [&](ui::testing::Driver& d) {
                if (byKey)
                    escape(d);
                else
                    clickView(dialog->cancelButton());
            });
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(dialog->isOkClose());
        const SRectDouble now = crop->cropCorRect();
        EXPECT_EQ(std::make_tuple(now.x, now.y, now.width, now.height),
                  std::make_tuple(opened.x, opened.y, opened.width, opened.height));
        // Puts the rectangle back by hand, so that a failure in the first round does not spoil the
        // second.
        crop->setcropCorRect(opened);
    }
}

TEST_F(uim_colorpattern, TheWindowKeepsItsLevelAndTakesNothingAfterClosing) {
    place(40, 40, {});
    make(true);
    ZEZ1800_ColorPatternDlgWindow* w = dialog->window();
    EXPECT_EQ(w->title(), "Color Pattern");
    EXPECT_EQ(w->level(), kPatternWindowLevel);
    EXPECT_EQ(w->styleMask(), static_cast<unsigned>(ui::TitledWindowMask)) << "no close box";
    EXPECT_EQ(w->contentView()->frame().size, (ui::Size{850, 590}));
    EXPECT_FALSE(w->isVisible()) << "built hidden";
    int levelWhileShown = 0;
    bool centred = false;
    run(
        [&] {
            // Sets another level from outside and then lets the window update, which has to bring
            // its own level back.
            w->setLevel(3);
            w->update();
            levelWhileShown = w->level();
            const ui::Rect p = mainWindow.get()->frame(), f = w->frame();
            // A tolerance of 1 allows for rounding when the sizes differ by an odd amount.
            centred = std::abs(p.midX() - f.midX()) <= 1 && std::abs(p.midY() - f.midY()) <= 1;
        },
        escape);
    EXPECT_EQ(levelWhileShown, kPatternWindowLevel);
    EXPECT_TRUE(centred);
    // Closed: the filter drops a click on a tile.
    ASSERT_TRUE(w->closeFlg());
    const int before = selected();
    // Brings the closed window back on screen so that the click has a target. The close flag is
    // then what keeps the click from the tile, and the selection stays on the neutral sample.
    w->orderFront();
    driver.click(w, ui::testing::Finder::centre(dialog->patternList()[0]->frameView().get()));
    EXPECT_EQ(selected(), before);
}

// Looks buttons and titles up by colour, so texts given to the wrong button are noticed.
TEST_F(uim_colorpattern, TooltipsAndCaptions) {
    place(40, 40, {});
    make(true);
    EXPECT_EQ(dialog->colourButton(kGreen)->toolTip(), "Adds green to the image.");
    EXPECT_EQ(dialog->colourButton(kMagenta)->toolTip(), "Adds magenta to the image.");
    EXPECT_EQ(dialog->colourButtonTitle(kYellow)->stringValue(), "Yellow");
    EXPECT_EQ(dialog->okButton()->title(), "OK");
    EXPECT_EQ(dialog->cancelButton()->title(), "Cancel");
}

TEST_F(uim_colorpattern, LongCaptionsWidenByTheirColumn) {
    // Registered before make, which builds the captions. Cyan's text is not replaced, so its
    // caption serves as the one that still fits.
    dataSource = adjust::testing::registerDataSource("com.pelva.test.colorpattern-long",
                                                     "\"COLOR_BALANCE_GREEN\" = \"Green Green Green Green\";\n"
                                                     "\"COLOR_BALANCE_YELLOW\" = \"Yellow Yellow Yellow Yellow\";\n"
                                                     "\"COLOR_BALANCE_RED\" = \"Red Red Red Red Red Red Red\";\n");
    place(40, 40, {});
    make(true);
    const ui::Rect green = dialog->colourButtonTitle(kGreen)->frame();
    const ui::Rect yellow = dialog->colourButtonTitle(kYellow)->frame();
    const ui::Rect red = dialog->colourButtonTitle(kRed)->frame();
    const ui::Rect cyan = dialog->colourButtonTitle(kCyan)->frame();
    // 60 is the width of a caption that fits, as cyan's frame below shows. Wider ones grow to the
    // right in column 0, to both sides in column 1 and to the left in column 2, so none leaves the
    // group of buttons.
    EXPECT_GT(green.width(), 60);
    EXPECT_EQ(green.minX(), 0) << "column 0 keeps its x";
    EXPECT_GT(yellow.width(), 60);
    EXPECT_LE(std::abs(yellow.midX() - 105), 1) << "column 1 keeps its centre";
    EXPECT_GT(red.width(), 60);
    EXPECT_LE(red.maxX(), 215.5) << "column 2 keeps its right edge inside";
    EXPECT_EQ(cyan, ui::Rect(0, 10, 60, 22)) << "a caption that fits keeps its frame";
}

}  // namespace
