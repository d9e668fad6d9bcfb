// The message tables: every message id that the code names (for a window, the progress window
// or the command-line host to show) has its own text in every language's "Message" table, and
// two ids share a text only where they name the same cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/cf/bundle.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Code that ships: no tests, fixtures or fuzz targets.
bool shipped(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string ext = path.extension().string();
    if (ext != ".cpp" && ext != ".h") return false;
    if (name.find("_test") != std::string::npos || name.find("_fuzz") != std::string::npos) return false;
    for (const auto& part : path)
        if (part == "testing" || part == "testdata") return false;
    return true;
}

// Internal codes of the data source's error word that are never shown (10000 and up), and
// numbers below the message range.
bool messageRange(long id) { return id >= 100 && id < 10000; }

// Every message id the shipped code names: the message constants (numbers, and table keys read
// directly), literal ids handed to the message functions, and the ids of the error tables.
std::map<long, std::string> idsTheCodeNames() {
    const std::regex constant(R"re(\bk\w*(?:Msg|Message)\w*\s*=\s*"?(\d+)"?\s*;)re");
    const std::regex errorConstant(R"(\bk\w*Error\w*\s*=\s*(\d{4})\s*;)");
    const std::regex literal(R"(\bMES_Show\w*\(\s*(\d+))");
    const std::regex tableRow(R"(\{\s*(\d{4})\s*,)");
    std::map<long, std::string> ids;
    for (const char* folder : {"ui", "twain_source", "scan_module", "host/twain-scan"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QL_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file() || !shipped(entry.path())) continue;
            const std::string text = readFile(entry.path());
            const std::string where = fs::relative(entry.path(), QL_SOURCE_DIR).string();
            const auto collect = [&](const std::regex& pattern) {
                for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
                     ++it) {
                    const long id = std::stol((*it)[1]);
                    if (messageRange(id)) ids.emplace(id, where);
                }
            };
            collect(constant);
            collect(literal);
            if (where.find("error") != std::string::npos || where.find("notification") != std::string::npos)
                collect(tableRow);
            if (folder == std::string("twain_source")) collect(errorConstant);
        }
    }
    return ids;
}

// Numbers whose names the walk takes for message ids but which are not.
const std::set<long> kNotMessages = {
    122,  150,       // the progress window's heights (progress_layout.h)
    300,  301, 302,  // the controller's kinds of message request (ui_controller.h)
    9100,            // the end of the selector's range of ids (mes_functions.cpp)
};

std::vector<fs::path> messageTables() {
    std::vector<fs::path> tables;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QL_SOURCE_DIR) / "resources/twain_source"))
        if (entry.path().filename() == "Message.strings") tables.push_back(entry.path());
    return tables;
}

TEST(MessageTexts, EveryIdTheCodeNamesHasATextInEveryTable) {
    const auto ids = idsTheCodeNames();
    // The walk finds the ids of every kind: a refusal, a progress page, a device error.
    for (long known : {1110L, 106L, 1720L, 1325L, 1205L, 1216L}) EXPECT_TRUE(ids.count(known)) << known;
    const auto tables = messageTables();
    ASSERT_FALSE(tables.empty());
    for (const fs::path& path : tables) {
        SCOPED_TRACE(path.string());
        std::string error;
        const auto table = cf::parseStringsTable(readFile(path), &error);
        ASSERT_TRUE(table) << error;
        for (const auto& [id, where] : ids) {
            if (kNotMessages.count(id)) continue;
            const auto found = table->find(std::to_string(id));
            EXPECT_TRUE(found != table->end() && !found->second.empty())
                << "message " << id << " (named in " << where << ") has no text";
        }
    }
}

// Texts that say what each use of the id is about: the refusals of entered values, the
// quiet-time waits, the progress pages, the calibration pages.
TEST(MessageTexts, EachTextSaysWhatItsIdIsShownFor) {
    const struct {
        long id;
        std::vector<const char*> words;    // each in the text, any case
        std::vector<const char*> foreign;  // none in the text
    } rows[] = {
        // One id refuses a monitor gamma, an exposure, a crop's size and a window-less request.
        {1110, {"value"}, {"gamma", "exposure", "width", "network"}},
        {1720, {"quiet", "read"}, {"network", "selector"}},
        {1721, {"quiet", "writ"}, {"network", "selector"}},
        {106, {"scanning"}, {}},
        {1313, {"scanning"}, {"output size"}},
        {1317, {"%d"}, {"too many"}},
        {1321, {"frame"}, {"preview image is not"}},
        {1325, {"scanning"}, {"settings file"}},
        {1314, {"calibrat"}, {"saved"}},
        {1330, {"calibrat"}, {"large area"}},
        {1327, {"checking"}, {}},
    };
    for (const fs::path& path : messageTables()) {
        const auto table = cf::parseStringsTable(readFile(path));
        ASSERT_TRUE(table);
        for (const auto& r : rows) {
            SCOPED_TRACE(r.id);
            const auto found = table->find(std::to_string(r.id));
            ASSERT_NE(found, table->end());
            std::string text = found->second;
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            for (const char* w : r.words) EXPECT_NE(text.find(w), std::string::npos) << found->second << " lacks " << w;
            for (const char* w : r.foreign)
                EXPECT_EQ(text.find(w), std::string::npos) << found->second << " holds " << w;
        }
    }
}

// No message shows another's text, except ids that the scanner reports for one cause.
TEST(MessageTexts, NoTwoCausesShareAText) {
    const std::set<std::set<long>> sameCause = {
        {1210, 1238},  // the carriage lock, by two status codes
        {1215, 1221},  // no film unit, at the start and in the scan
        {1245, 1246},  // the scanner starting up, two phases
    };
    for (const fs::path& path : messageTables()) {
        const auto table = cf::parseStringsTable(readFile(path));
        ASSERT_TRUE(table);
        std::map<std::string, std::set<long>> byText;
        for (const auto& [key, text] : *table) {
            if (text.empty() || key.find_first_not_of("0123456789") != std::string::npos) continue;
            byText[text].insert(std::stol(key));
        }
        for (const auto& [text, ids] : byText)
            if (ids.size() > 1) {
                EXPECT_TRUE(sameCause.count(ids)) << "\"" << text << "\" is shown for " << ids.size() << " ids";
            }
    }
}

}  // namespace
