// ruze_cli on a generated book page: the corrected page comes out flat, and --dump writes what the
// analysis saw and found.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "filters/book_shadow/testing/book_checks.h"
#include "filters/book_shadow/testing/ruze_testing.h"
#include "platform/testing/pnm_file.h"
#include "platform/testing/temp_folder.h"

namespace {

// Eight characters and eight blanks, the full 16 of a product key. The blanks are why the command
// below puts the key in quotes.
constexpr char kKey[] = "SIM-CCD4        ";

// The page as a binary PNM, 16-bit samples big-endian.
bool writePnm(const std::string& path, const sim::scene::BookPage& p) {
    std::ofstream out(path, std::ios::binary);
    out << (p.samples == 3 ? "P6" : "P5") << "\n"
        << p.width << " " << p.height << "\n"
        << (p.bits == 16 ? 65535 : 255) << "\n";
    // Swaps a copy, because the page's own pixels stay in machine order for the flatness check
    // later on.
    std::vector<std::uint8_t> bytes = p.pixels;
    if (p.bits == 16)
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when opening or any write failed, as the stream keeps its error state.
    return static_cast<bool>(out);
}

// A missing file reads as empty text, so the searches in the test then fail instead of stopping
// it.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(RuZECli, ACorrectedBookIsFlatAndTheDumpTellsWhatWasFound) {
    ql_testing::TempFolder dir("ruze-cli");
    ASSERT_FALSE(dir.path().empty());
    sim::scene::BookPageOptions o;
    // Way 3 puts the shadow across the lines, which is why the test later looks at the row table
    // and at means per line.
    o.way = 3;
    o.dpi = 150;
    o.bits = 16;
    o.kind = 2;
    o.entries = 65536;
    // The gamma and dpi set here are repeated as --gamma 2.2 and --resolution 150 on the command
    // line. They have to agree, or the tool would correct with a tone table or scale that is not
    // the page's.
    o.gamma = 2.2;
    const sim::scene::BookPage page = sim::scene::makeBookPage(o);
    ASSERT_TRUE(writePnm(dir / "book.pnm", page));
    cf::Dictionary source = ruze_testing::parameterSource(1);
    source.set("stepLimits",
               ruze_testing::numbers({40, 60, 8, 200, 30, 100, 100, 100, 2, 50, 50, 1, 3, 60, 60, 2, 4, 70, 70, 3}));
    const std::vector<std::uint8_t> container = ruze_testing::containerWith(kKey, ruze_testing::parameterBlock(source));
    {
        // The inner scope closes the container, and so flushes it, before the tool reads it.
        std::ofstream c(dir / "book.ipp", std::ios::binary);
        c.write(reinterpret_cast<const char*>(container.data()), static_cast<std::streamsize>(container.size()));
    }
    // A band of 1 sends every line through a correction call of its own, the hardest case for
    // keeping track of the position on the page. Output and errors go to out.txt, shown if the run
    // fails.
    const std::string command = std::string(RUZE_CLI) + " --container " + (dir / "book.ipp") + " --key '" + kKey +
                                "' --gamma 2.2 --resolution 150 --band 1 --dump " + (dir / "dump") + " " +
                                (dir / "book.pnm") + " " + (dir / "fixed.pnm") + " > " + (dir / "out.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir / "out.txt");

    const ql_testing::PnmImage fixed = ql_testing::readPnm(dir / "fixed.pnm");
    ASSERT_EQ(fixed.width, std::uint32_t(page.width));
    ASSERT_EQ(fixed.height, std::uint32_t(page.height));
    ASSERT_EQ(fixed.bytesPerSample, 2u);
    std::vector<std::uint8_t> pixels = fixed.data;
    // Back to machine order, because sampleAt copies two bytes straight into a 16-bit number.
    for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) std::swap(pixels[i], pixels[i + 1]);
    const ruze_testing::Flatness f = ruze_testing::flatness(page, pixels, 3, 0.03);
    EXPECT_EQ(f.off, 0) << "of " << f.checked << " lines at least 20 % below, the worst at " << f.worst;
    // Without this the check above would also pass on a page with no shaded lines, where nothing
    // is checked and so nothing is off.
    EXPECT_GT(f.checked, 10);

    const std::string gains = readText(dir / "dump-gains.txt");
    EXPECT_NE(gains.find("way 3\n"), std::string::npos) << gains.substr(0, 200);
    EXPECT_NE(gains.find("lines flags"), std::string::npos);
    // The blank belongs to the search: the table's title line is its name, a blank and the entry
    // count.
    EXPECT_NE(gains.find("row_gutter_table "), std::string::npos);
    std::ifstream tif(dir / "dump.tif", std::ios::binary | std::ios::ate);
    // Header, directory and rationals before the 48-bit pixels of the analysed page.
    EXPECT_GE(static_cast<std::size_t>(tif.tellg()), std::size_t(page.width) * page.height * 6);
}
