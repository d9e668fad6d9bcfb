// The adaptive tone filter as the scan module drives it: the line interface, the page checks, the
// grey path, the workers, failures, generated office pages, and the bundle through the loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "filters/tone_colour/tdg/tdg_filter.h"
#include "filters/tone_colour/tdg/tdg_run.h"
#include "filters/tone_colour/tdg/tdg_testing.h"
#include "filters/tone_colour/tdg/tdg_workers.h"
#include "platform/plugin/plugin_loader.h"

namespace {

using namespace tdg_testing;

// Samples are interleaved and rows lie packed without padding, so bpl() is also the distance
// between rows and px should hold bpl() * h bytes.
struct Page {
    int w, h, dpi, samples;
    Bytes px;
    int bpl() const { return w * samples; }
};

Page rgbPage(const char* scene, int w, int h, int dpi) {
    return {w, h, dpi, 3, officePage(scene, double(w) / dpi, double(h) / dpi, dpi)};
}

// The page through the line interface: every line in, then every line out. Answers the first
// non-1 result of tdg_get_line (the processing's code) or 1 when the page came out whole.
struct Outcome {
    std::int32_t code = 1;
    Bytes out;
};
// Each call gets a context of its own, so two results can be compared without one page touching
// the other. The checks are EXPECT and not ASSERT because ASSERT returns from the function without
// a value, which gtest allows in void functions only.
Outcome run(const Page& page, const Bytes& block = modelBlock()) {
    void* c = nullptr;
    EXPECT_EQ(tdg_initialize(&c), 0);
    tdg_set_parameter(c, block.data());
    tdg_set_width(c, page.w);
    tdg_set_height(c, page.h);
    tdg_set_sample(c, static_cast<std::uint16_t>(page.samples));
    tdg_set_depth(c, 8);
    tdg_set_resolution(c, page.dpi);
    tdg_set_MonitorGamma(c, 2.2);
    EXPECT_EQ(tdg_update(c), 0);
    Outcome r;
    // Zero-filled at full size: when the processing fails, the rows not delivered stay as they are
    // here and the buffer can still be compared.
    r.out.assign(page.px.size(), 0);
    Bytes line(page.bpl());
    for (int y = 0; y < page.h; ++y) {
        // Asking for output while lines are still being collected must answer 0 and leave the
        // collected lines alone.
        if (y < page.h - 1) {
            EXPECT_EQ(tdg_get_line(c, line.data()), 0) << "nothing before the last line";
        }
        tdg_set_line(c, page.px.data() + std::size_t(page.bpl()) * y);
    }
    for (int y = 0; y < page.h; ++y) {
        const std::int32_t got = tdg_get_line(c, r.out.data() + std::size_t(page.bpl()) * y);
        if (got != 1) {
            r.code = got;
            break;
        }
    }
    // Only a page that came out whole has a defined end to probe. After a failure the code itself
    // is the result.
    if (r.code == 1) {
        EXPECT_EQ(tdg_get_line(c, line.data()), -1) << "past the last line";
    }
    // Terminate takes the address of the pointer, since it also clears the caller's copy.
    tdg_terminate(&c);
    EXPECT_EQ(c, nullptr);
    return r;
}

// The worker hooks and the allocation failure count are process-wide, so a test that sets them
// would change the tests after it. Resetting them in TearDown also covers a test that left early
// through a failed ASSERT.
class TdgPlugin : public ::testing::Test {
protected:
    void TearDown() override {
        tdg::WorkerHooks& h = tdg::workerHooks();
        h.inlineWorkers = false;
        h.failStarts = 0;
        h.callerDelayMs = 0;
        h.workerDelayMs = 0;
        tdg::failNextRunAllocationsForTesting(0);
    }
};

TEST_F(TdgPlugin, LinesAreCollectedThenDelivered) {
    const Page page = rgbPage("text-page", 300, 300, 300);
    void* c = nullptr;
    ASSERT_EQ(tdg_initialize(&c), 0);
    tdg_set_parameter(c, modelBlock().data());
    tdg_set_width(c, 300);
    tdg_set_height(c, 300);
    tdg_set_sample(c, 3);
    tdg_set_depth(c, 8);
    tdg_set_resolution(c, 300);
    tdg_set_MonitorGamma(c, 2.2);
    ASSERT_EQ(tdg_update(c), 0);
    ASSERT_EQ(tdg_update(c), 0) << "a second update starts a new page (and leaks none)";
    Bytes line(900), first(900);
    for (int y = 0; y < 300; ++y) tdg_set_line(c, page.px.data() + 900 * y);
    // A row of sevens stands out from the page, so a line accepted wrongly would disturb the
    // result.
    Bytes junk(900, 7);
    tdg_set_line(c, junk.data());  // past the height: ignored
    // The first request after the last line is where the processing's result shows. This row is
    // kept apart because it is compared with an undisturbed run below.
    ASSERT_EQ(tdg_get_line(c, first.data()), 1);
    tdg_set_line(c, junk.data());  // output has started: ignored
    for (int y = 1; y < 300; ++y) ASSERT_EQ(tdg_get_line(c, line.data()), 1);
    EXPECT_EQ(tdg_get_line(c, line.data()), -1);
    EXPECT_NE(line, junk);
    tdg_terminate(&c);
    // The reference has one update and no surplus lines, so equality shows that the second update
    // and both junk lines left no trace in row 0.
    const Outcome whole = run(page);
    EXPECT_EQ(Bytes(whole.out.begin(), whole.out.begin() + 900), first) << "line 0 came processed";

    // A context that never had an update holds no page: reading answers -1 and a line handed in
    // must do no harm. The second terminate receives the pointer the first one cleared.
    void* empty = nullptr;
    ASSERT_EQ(tdg_initialize(&empty), 0);
    EXPECT_EQ(tdg_get_line(empty, line.data()), -1) << "no page";
    tdg_set_line(empty, line.data());
    tdg_terminate(&empty);
    tdg_terminate(&empty);
}

// Two outcomes are kept apart here: a page outside the size limits answers 1 and returns its own
// bytes, while a resolution or sample count that is not supported answers 0x80001. The limits are
// inclusive: 675 / 75 is exactly 9 inches and 2175 / 150 exactly 14.5.
TEST_F(TdgPlugin, PageSizesAndSets) {
    // At 75 dpi: 9 inches wide is processed, a pixel more or less than an inch comes back as it went.
    const struct {
        const char* what;
        int w, h, dpi, samples;
        std::int32_t code;
        bool changed;
    } cases[] = {
        {"9 inches wide", 675, 75, 75, 3, 1, true},          {"a pixel wider", 676, 75, 75, 3, 1, false},
        {"14.5 inches high", 150, 2175, 150, 3, 1, true},    {"a line higher", 150, 2176, 150, 3, 1, false},
        {"narrower than an inch", 74, 100, 75, 3, 1, false}, {"200 dpi", 200, 200, 200, 3, 0x80001, false},
        {"two samples", 150, 150, 150, 2, 0x80001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Page page = rgbPage("text-page-cream", c.w, c.h, c.dpi);
        // The generated page is RGB, so the two-sample case swaps in a flat buffer of matching
        // size.
        if (c.samples == 2) page = {c.w, c.h, c.dpi, 2, Bytes(std::size_t(c.w) * c.h * 2, 200)};
        const Outcome r = run(page);
        EXPECT_EQ(r.code, c.code);
        // After a refusal the output is still zeros and would differ from the page for no useful
        // reason, so the bytes count only with code 1.
        if (c.code == 1) {
            EXPECT_EQ(r.out != page.px, c.changed);
        }
    }
    const Page page = rgbPage("text-page", 150, 150, 150);
    // The setter's answer is not looked at. A bad block has to surface as the code of the first
    // line read.
    for (const auto& [name, block] : tdg_source::malformed(modelBlock())) {
        if (name == "one set only") continue;  // its 75-dpi colour set would load
        SCOPED_TRACE(name);
        EXPECT_EQ(run(page, block).code, 0x80001);
    }
}

TEST_F(TdgPlugin, EveryResolutionClassRuns) {
    for (int dpi : {75, 150, 300, 600}) {
        SCOPED_TRACE(dpi);
        // The width is exactly one inch, the least that is processed. The heights are 82, 157, 307
        // and 607 rows, the last three prime, so no reduction factor divides them evenly.
        const Page page = rgbPage("text-page", dpi, dpi + 7, dpi);
        const Outcome r = run(page);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out, page.px);
    }
}

TEST_F(TdgPlugin, AGreyPageIsTheMeanOfItsExpansion) {
    // The model's grey and colour sets hold the same values, so the paths can be compared.
    const Page rgb = rgbPage("text-page", 300, 310, 300);
    Page grey{300, 310, 300, 1, Bytes(300 * 310)};
    Page expanded = rgb;
    for (std::size_t i = 0; i < grey.px.size(); ++i) {
        // The green sample becomes the grey level, and the expanded page carries that level in all
        // three samples, so both runs start from the same picture.
        grey.px[i] = rgb.px[3 * i + 1];
        std::memset(&expanded.px[3 * i], grey.px[i], 3);
    }
    const Outcome g = run(grey), e = run(expanded);
    ASSERT_EQ(g.code, 1);
    ASSERT_EQ(e.code, 1);
    // The mean is an integer division that drops the remainder: 200, 201 and 201 give 200.
    // Rounding to nearest would break the equality.
    for (std::size_t i = 0; i < grey.px.size(); ++i)
        ASSERT_EQ(g.out[i], (e.out[3 * i] + e.out[3 * i + 1] + e.out[3 * i + 2]) / 3) << i;
}

// How the work is split or timed must not show in the bytes. The reference is taken before any
// hook is set.
TEST_F(TdgPlugin, TheSameBytesWithWorkersInlineFailingOrDelayed) {
    const Page page = rgbPage("dot-screen", 320, 331, 300);
    const Outcome reference = run(page);
    ASSERT_EQ(reference.code, 1);
    tdg::WorkerHooks& hooks = tdg::workerHooks();
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        // All four hooks are assigned in every round, so the modes never combine: 1 runs the
        // workers inline, 2 makes three starts fail, 3 delays the caller and 4 the workers.
        hooks.inlineWorkers = mode == 1;
        hooks.failStarts = mode == 2 ? 3 : 0;
        hooks.callerDelayMs = mode == 3 ? 20 : 0;
        hooks.workerDelayMs = mode == 4 ? 20 : 0;
        EXPECT_EQ(run(page).out, reference.out);
    }
}

TEST_F(TdgPlugin, AFailedRunIsAnsweredAgainWithoutRunningAgain) {
    const Page page = rgbPage("text-page", 300, 300, 300);
    void* c = nullptr;
    ASSERT_EQ(tdg_initialize(&c), 0);
    tdg_set_parameter(c, modelBlock().data());
    tdg_set_width(c, 300);
    tdg_set_height(c, 300);
    tdg_set_sample(c, 3);
    tdg_set_depth(c, 8);
    tdg_set_resolution(c, 300);
    ASSERT_EQ(tdg_update(c), 0);
    for (int y = 0; y < 300; ++y) tdg_set_line(c, page.px.data() + 900 * y);
    // Armed after the lines are in and right before the first read, so the failure falls into the
    // processing and not into the setup.
    tdg::failNextRunAllocationsForTesting(3);  // the work record survives; a later buffer does not
    Bytes line(900);
    const std::int32_t first = tdg_get_line(c, line.data());
    // Either code is accepted; what the test fixes is that later reads repeat the same one.
    EXPECT_TRUE(first == 0x10002 || first == 0x80001) << std::hex << first;
    // The handle is the line context itself, so the cast reaches its page buffer. A snapshot after
    // the failure lets a second run be noticed by the bytes it would change.
    const Bytes after(static_cast<_TDGLINECONTEXT*>(c)->page,
                      static_cast<_TDGLINECONTEXT*>(c)->page + static_cast<_TDGLINECONTEXT*>(c)->pageBytes);
    EXPECT_EQ(tdg_get_line(c, line.data()), first);
    EXPECT_EQ(tdg_get_line(c, line.data()), first);
    const Bytes later(static_cast<_TDGLINECONTEXT*>(c)->page,
                      static_cast<_TDGLINECONTEXT*>(c)->page + static_cast<_TDGLINECONTEXT*>(c)->pageBytes);
    EXPECT_EQ(later, after) << "not processed a second time";
    tdg_terminate(&c);
}

TEST_F(TdgPlugin, OfficePagesAt300Dpi) {
    // Cream paper comes out white, and the ink no lighter than it went in.
    const Page cream = rgbPage("text-page-cream", 900, 900, 300);
    const Outcome r = run(cream);
    ASSERT_EQ(r.code, 1);
    double sum[3] = {0, 0, 0};
    int paper = 0;
    int inkBefore = 0, inkAfter = 0, inkPixels = 0;
    for (std::size_t i = 0; i < cream.px.size() / 3; ++i) {
        const std::uint8_t* a = &cream.px[3 * i];
        const std::uint8_t* b = &r.out[3 * i];
        // Pixels are sorted by the green sample of the input: above 200 is paper, below 60 is ink,
        // and the edge tones between are left out because they belong to neither.
        if (a[1] > 200) {
            for (int c = 0; c < 3; ++c) sum[c] += b[c];
            ++paper;
        } else if (a[1] < 60) {
            inkBefore += a[1];
            inkAfter += b[1];
            ++inkPixels;
        }
    }
    // These counts keep the means from dividing by zero and the test from passing on a page
    // without paper or ink.
    ASSERT_GT(paper, 1000);
    ASSERT_GT(inkPixels, 100);
    // Each channel is held to the limit by itself, so a cast left in one of them cannot hide
    // behind the other two.
    for (double s : sum) EXPECT_GE(s / paper, 250.0);
    EXPECT_LE(inkAfter, inkBefore) << "ink mean " << double(inkAfter) / inkPixels;

    // The halftone page: its 8 x 8 block means stay within three levels.
    const Page dots = rgbPage("dot-screen", 600, 600, 300);
    const Outcome d = run(dots);
    ASSERT_EQ(d.code, 1);
    int worst = 0;
    // Blocks 1 to 73 of 0 to 74 are compared, which leaves out the outermost ring of the page.
    for (int by = 1; by < 600 / 8 - 1; ++by)
        for (int bx = 1; bx < 600 / 8 - 1; ++bx) {
            int a = 0, b = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Index of the green sample: block (1, 1) starts at pixel 8 * 600 + 8 = 4808,
                    // byte 14425.
                    const std::size_t i = (std::size_t(by * 8 + y) * 600 + bx * 8 + x) * 3 + 1;
                    a += dots.px[i];
                    b += d.out[i];
                }
            // The block sums differ by 64 times the mean difference, and the division truncates: a
            // difference of 255 counts as 3, one of 256 as 4.
            worst = std::max(worst, std::abs(a - b) / 64);
        }
    EXPECT_LE(worst, 3);
}

// The bundle through the scan module's loader: its identifiers, its table and one page.
TEST_F(TdgPlugin, TheBundleLoadsAndRunsAPage) {
    cf::Dictionary entry;
    entry.set("Plugin", std::string(QL_BUNDLE_DIR) + "/tdg_filter.plugin");
    entry.set("Factory", std::string(kTDGFactoryID));
    entry.set("Interface", std::string(kTDGInterfaceID));
    entry.set("Type", std::string(kTDGPlugInTypeID));
    PlugInInfo* info = nullptr;
    ASSERT_EQ(getPluginInfo(cf::Value(entry), &info), 0);
    ASSERT_NE(info, nullptr);
    // Ownership is taken before the next ASSERT can leave the test, so the record is released on
    // that path too.
    PlugInInfoPtr owned(info);
    ASSERT_NE(info->interface, nullptr);
    // The interface is a pointer to a pointer to the function table, hence the extra dereference.
    const auto* table = *static_cast<const TDGFunctionTable* const*>(info->interface);
    const Page page = rgbPage("text-page", 300, 300, 300);
    void* c = nullptr;
    ASSERT_EQ(table->tdg_initialize(&c), 0);
    table->tdg_set_parameter(c, modelBlock().data());
    table->tdg_set_width(c, 300);
    table->tdg_set_height(c, 300);
    table->tdg_set_sample(c, 3);
    table->tdg_set_depth(c, 8);
    table->tdg_set_resolution(c, 300);
    table->tdg_set_MonitorGamma(c, 2.2);
    ASSERT_EQ(table->tdg_update(c), 0);
    for (int y = 0; y < 300; ++y) table->tdg_set_line(c, page.px.data() + 900 * y);
    Bytes out(page.px.size());
    for (int y = 0; y < 300; ++y) ASSERT_EQ(table->tdg_get_line(c, out.data() + 900 * y), 1);
    table->tdg_terminate(&c);
    EXPECT_EQ(out, run(page).out) << "the bundle's run equals the library's";
}

}  // namespace
