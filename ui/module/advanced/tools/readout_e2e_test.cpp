// The read-out end to end: twain-scan on sim-ccd2 with the chart scene, headless. After a preview
// in the advanced tab the histogram dialog is opened, the pointer rests on a step of the chart's
// grey ramp and the dialog's gray-balance eyedropper reads it and takes it; after a right turn
// from the toolbar the pointer goes to where that step is now and reads the same value. Delete
// leaves the template, and Close ends with status 0.
//
// The turn is the only toolbar change: sim-ccd2 is a generation-1400 model, whose toolbar tables
// disable mirror on the platen (its layout there has no mirror button).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/testing/installed_copy.h"
#include "platform/testing/view_dump.h"
#include "platform/ui/image_file.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

namespace fs = std::filesystem;

// The preview view shows the whole platen (the tab's paper size 0): 216 x 297 mm.
constexpr double kPlatenW = 216 / 25.4, kPlatenH = 297 / 25.4;

using ql_testing::readTextFile;

// The value the dump shows in the field after the title text, "" when there is none.
std::string valueAfter(const std::string& tree, const std::string& title) {
    const std::size_t at = tree.find("\"text\": \"" + title + "\"");
    if (at == std::string::npos) return "";
    const std::size_t next = tree.find("\"text\": \"", at + 1);
    if (next == std::string::npos) return "";
    const std::size_t start = next + 9, end = tree.find('"', start);
    return tree.substr(start, end - start);
}

// The state the dump shows for the button of that tool tip, -1 without one.
int stateOf(const std::string& tree, const std::string& toolTip) {
    const std::size_t at = tree.find("\"toolTip\": \"" + toolTip + "\", \"buttonType\"");
    if (at == std::string::npos) return -1;
    const std::size_t state = tree.find("\"state\": ", at);
    return state == std::string::npos ? -1 : std::atoi(tree.c_str() + state + 9);
}

std::string share(double v) {
    std::ostringstream s;
    s.precision(6);
    s << std::fixed << v;
    return s.str();
}

struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb&) const = default;
};

// A snapshot's pixel at a share of the view that view-rect wrote ("x y width height", pixels from
// the top-left corner), and whether its 7 x 7 neighbourhood is the same colour (inside one step).
struct Shown {
    Rgb pixel;
    bool uniform = false;
};
std::optional<Shown> shownAt(const fs::path& png, const fs::path& rect, double fx, double fy) {
    const auto reps = ui::imageRepsWithContentsOfFile(png.string());
    if (reps.empty()) return std::nullopt;
    const ui::BitmapImageRep& rep = *reps.front();
    double x = 0, y = 0, w = 0, h = 0;
    if (!(std::istringstream(readTextFile(rect)) >> x >> y >> w >> h) || w < 100 || h < 100) return std::nullopt;
    const int px = int(std::floor(x + fx * w)), py = int(std::floor(y + fy * h));
    const int channels = rep.bitsPerPixel() / 8;
    if (channels < 3 || px < 3 || py < 3 || px + 3 >= rep.pixelsWide() || py + 3 >= rep.pixelsHigh())
        return std::nullopt;
    const auto at = [&](int u, int v) {
        const std::uint8_t* p =
            rep.bitmapData() + std::size_t(v) * rep.bytesPerRow() + std::size_t(u) * std::size_t(channels);
        return Rgb{p[0], p[1], p[2]};
    };
    Shown s{at(px, py), true};
    for (int v = py - 3; v <= py + 3; ++v)
        for (int u = px - 3; u <= px + 3; ++u) s.uniform = s.uniform && at(u, v) == s.pixel;
    return s;
}

TEST(adv_tools_e2e, TheEyedropperReadsTheRampAndKeepsItAfterATurn) {
    const auto scene = sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const sim::scene::TruthBox* step = truth.find("ramp.11");  // the middle of the 21 steps
    ASSERT_TRUE(step);
    // The step's centre as shares of the preview view, y from the top. A right turn (a quarter
    // turn clockwise) takes the view's point at shares (x, y) to (1 - y, x).
    const double fx = step->centreX() / kPlatenW, fy = step->centreY() / kPlatenH;
    const double tx = 1 - fy, ty = fx;

    ql_testing::InstalledCopy install(QL_BINARY_DIR, "advanced-readout");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);

    const std::string gray = "Picks a point that should be neutral gray to correct the colors.";
    const std::string at = " " + share(fx) + " " + share(fy) + "\n",
                      turnedAt = " " + share(tx) + " " + share(ty) + "\n";
    std::ostringstream script;
    script << "wait window Quillora Scan\nclick tab Advanced Mode\nclick title OK\nwait done\n"
              "click title Preview\nwait done\n"
              "snapshot preview.png\nview-rect ZEZ1800_PreviewView preview-rect.txt\ndump previewed.json\n"
              "click tooltip Adjusts the image with the histogram.\nwait idle\n"
              // The eyedropper on, the pointer over the step: the dialog (the key window) reads it.
              "click tooltip "
           << gray << "\nwait idle\n"
           << "move-fraction ZEZ1800_PreviewView" << at
           << "dump plain.json\n"
           // The turn from the toolbar keeps the eyedropper; the main window is key then.
           << "click tooltip Rotates the image 90 degrees to the right.\nwait idle\n"
              "snapshot turned.png\nview-rect ZEZ1800_PreviewView turned-rect.txt\n"
              // A click on the dialog's label gives it the keys back (its buttons take no first
              // click), then the pointer goes where the step is now.
              "click title R:\nwait idle\n"
           << "move-fraction ZEZ1800_PreviewView" << turnedAt
           << "dump turned.json\n"
           // The click there takes the pick.
           << "click-fraction ZEZ1800_PreviewView" << turnedAt << "wait idle\n"
           << "click title R:\nwait idle\ndump taken.json\n"
           << "click tooltip Deletes the selected crop frame.\nwait idle\ndump deleted.json\n"
              "click title Close\n";
    std::ofstream(work / "readout.ui") << script.str();

    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" + (work / "home").string() + "' TMPDIR='" +
        (work / "tmp").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() + "' --ui --sim-scene chart --ui-script readout.ui -o page.tiff 2>&1";
    const ql_testing::CommandRun run = ql_testing::runCommand(command);
    const std::string& output = run.output;
    const std::string tail = output.size() > 6000 ? output.substr(output.size() - 6000) : output;
    ASSERT_EQ(run.status, 0) << tail;
    EXPECT_EQ(output.find("script line"), std::string::npos) << tail;

    // The read-out is the preview's pixel at the point, a grey, inside the step.
    const std::string plain = readTextFile(work / "plain.json");
    const Rgb read{std::atoi(valueAfter(plain, "R:").c_str()), std::atoi(valueAfter(plain, "G:").c_str()),
                   std::atoi(valueAfter(plain, "B:").c_str())};
    ASSERT_FALSE(valueAfter(plain, "R:").empty()) << plain;
    const auto shown = shownAt(work / "preview.png", work / "preview-rect.txt", fx, fy);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->uniform) << "the point lies inside the step";
    EXPECT_EQ(read, shown->pixel);
    EXPECT_TRUE(read.r == read.g && read.g == read.b) << read.r << " " << read.g << " " << read.b;
    // The pick was taken: the eyedropper is off again and the read-out cleared.
    const std::string taken = readTextFile(work / "taken.json");
    EXPECT_EQ(stateOf(plain, gray), 1) << plain;
    EXPECT_EQ(stateOf(taken, gray), 0) << taken;
    EXPECT_EQ(valueAfter(taken, "R:"), "");
    // Turned, the step shows where the rule puts it, and the eyedropper reads the same there.
    const auto turnedShown = shownAt(work / "turned.png", work / "turned-rect.txt", tx, ty);
    ASSERT_TRUE(turnedShown);
    EXPECT_TRUE(turnedShown->uniform);
    EXPECT_EQ(turnedShown->pixel, shown->pixel);
    const std::string turned = readTextFile(work / "turned.json");
    EXPECT_EQ(valueAfter(turned, "R:"), std::to_string(read.r)) << turned;
    EXPECT_EQ(valueAfter(turned, "G:"), std::to_string(read.g));
    EXPECT_EQ(valueAfter(turned, "B:"), std::to_string(read.b));
    // The preview's automatic frame is gone after Delete: the template is what is scanned.
    EXPECT_NE(readTextFile(work / "previewed.json").find("\"class\": \"CropViewC1400\""), std::string::npos);
    EXPECT_EQ(readTextFile(work / "deleted.json").find("\"class\": \"CropViewC1400\""), std::string::npos);
}

}  // namespace
