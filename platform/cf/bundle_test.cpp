/*
 * Tests bundles against real folders on disk and the string-table parser against texts in memory.
 * The fixture lays out an empty bundle in a temporary folder; a test writes the Info.plist and
 * files it needs, opens the bundle and compares the answers. Refusals are checked together with
 * their reasons, since callers show those. Many tests also plant a file exactly where a bad name
 * would lead, so that a refusal can only come from the check of the name. The registry test runs
 * lookups in several threads while a bundle is being registered.
 */
#include "platform/cf/bundle.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The body goes in as it is, unescaped, so it must be valid XML of keys and values. An empty body
// gives an empty dictionary, which is still a good Info.plist.
std::string infoPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           body + "</dict></plist>\n";
}

// A bundle laid out in a fresh temporary folder, removed at the end of the test.
class BundleFolder : public ::testing::Test {
protected:
    // Info.plist is left out on purpose: a test must call writeInfo() before open() can succeed.
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        root_ = temp_.path();
        bundle_ = root_ / "Test.plugin";
        fs::create_directories(bundle_ / "Contents/Linux");
        fs::create_directories(bundle_ / "Contents/Resources");
    }

    // Makes the parent folders as needed and replaces a file that is already there. The stream is
    // a temporary, so the bytes are flushed and the file closed before the function returns.
    void write(const fs::path& relative, std::string_view bytes) {
        const fs::path p = bundle_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void writeInfo(const std::string& body) { write("Contents/Info.plist", infoPlist(body)); }
    // May answer null after recording the failure, because a fatal assertion cannot be used in a
    // function that returns a value. Tests therefore assert the result before using it.
    std::shared_ptr<cf::Bundle> open() {
        std::string error;
        auto b = cf::Bundle::open(bundle_.string(), &error);
        EXPECT_TRUE(b) << error;
        return b;
    }

    ql_testing::TempFolder temp_{"cf_bundle_test"};
    fs::path root_;
    fs::path bundle_;
};

// UTF-16 bytes with a byte-order mark, from ASCII-only text plus the given extra code units.
std::string utf16(std::u16string_view text, bool littleEndian) {
    // Neither mark contains a zero byte, so building the string from a plain literal keeps both
    // bytes.
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
        // Each unit is cut into its two bytes: 0x00E9 gives lo E9 and hi 00, written E9 00 in
        // little-endian order and 00 E9 in big-endian order.
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

TEST_F(BundleFolder, ReadsInfoIdentifierAndExecutable) {
    writeInfo(
        "<key>CFBundleIdentifier</key><string>com.quillora.test</string>"
        "<key>CFBundleExecutable</key><string>Test.so</string>");
    auto b = open();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->identifier(), "com.quillora.test");
    EXPECT_EQ(b->infoDictionary().get("CFBundleExecutable").stringValue(), "Test.so");
    EXPECT_FALSE(b->executablePath()) << "the file isn't there yet";

    write("Contents/Linux/Test.so", "");
    // The same bundle object now finds the file, which shows that the executable is looked up on
    // each call and not remembered from the opening.
    EXPECT_EQ(b->executablePath(), (bundle_ / "Contents/Linux/Test.so").string());
}

// The paths answered are the bundle's path joined as given: one separator after it, whether or not
// the path ends in one.
TEST_F(BundleFolder, PathsJoinTheBundlePathAsGiven) {
    writeInfo("<key>CFBundleExecutable</key><string>Test.so</string>");
    write("Contents/Linux/Test.so", "");
    write("Contents/Resources/en.lproj/r.txt", "");
    const std::string plain = bundle_.string();
    // All three name the same folder, yet the answers must keep the spelling given: "/." stays in
    // the path and gets a separator after it, while a trailing slash is not doubled.
    for (const std::string& given : {plain, plain + "/", plain + "/."}) {
        SCOPED_TRACE(given);
        const std::string base = given.back() == '/' ? given : given + "/";
        std::string error;
        auto b = cf::Bundle::open(given, &error);
        ASSERT_TRUE(b) << error;
        EXPECT_EQ(b->executablePath(), base + "Contents/Linux/Test.so");
        EXPECT_EQ(b->resourcesPath(), base + "Contents/Resources");
        // The file lies in en.lproj alone, so the search has to pass Resources and English.lproj
        // first and still join each path in the same way.
        EXPECT_EQ(b->resourcePath("r", "txt"), base + "Contents/Resources/en.lproj/r.txt");
        EXPECT_FALSE(b->resourcePath("missing", "txt"));
    }
}

TEST_F(BundleFolder, ExecutableNameNeverLeavesTheBundle) {
    write("Contents/Linux/Test.so", "");
    // From Contents/Linux, "../Info.so" leads to this very file. Because it exists, a lookup that
    // tested only for existence would answer it.
    write("Contents/Info.so", "");
    for (const char* name : {"../Info.so", "/etc/passwd", "..", ""}) {
        writeInfo(std::string("<key>CFBundleExecutable</key><string>") + name + "</string>");
        auto b = open();
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->executablePath()) << name;
    }
}

TEST_F(BundleFolder, MissingOrBadInfoPlistIsRefusedWithAReason) {
    struct Case {
        const char* what;
        const char* info;  // nullptr: no Info.plist at all
        const char* reason;
    };
    const Case cases[] = {
        {"no Info.plist", nullptr, "has no Contents/Info.plist"},
        {"truncated XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a", "bad Info.plist"},
        {"root is an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", "not a dictionary"},
    };
    for (const auto& c : cases) {
        // Clears what the case before left, so that the null case really has no file. Removing a
        // file that is not there is no error.
        fs::remove(bundle_ / "Contents/Info.plist");
        if (c.info) write("Contents/Info.plist", c.info);
        std::string error;
        EXPECT_FALSE(cf::Bundle::open(bundle_.string(), &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // The whole reason of a malformed one: the bundle, then the file and the reader's own.
    std::string error;
    write("Contents/Info.plist", "<plist>");
    EXPECT_FALSE(cf::Bundle::open(bundle_.string(), &error));
    // rfind with position 0 can match only at the very start, so this tests a prefix and leaves
    // the reader's own words after it open.
    EXPECT_EQ(error.rfind("bad Info.plist in " + bundle_.string() + ": " + bundle_.string() +
                              "/Contents/Info.plist: "
                              "malformed property list, line 1: ",
                          0),
              0u)
        << error;

    fs::remove(bundle_ / "Contents/Info.plist");
    // A folder under the file's name must count as no Info.plist, not as one that could not be
    // read.
    fs::create_directory(bundle_ / "Contents/Info.plist");
    EXPECT_FALSE(cf::Bundle::open(bundle_.string(), &error));
    EXPECT_NE(error.find("has no Contents/Info.plist"), std::string::npos) << error;
    fs::remove(bundle_ / "Contents/Info.plist");

    std::ofstream(root_ / "File.plugin") << "not a folder";
    for (const std::string& path :
         {(root_ / "Nothing.plugin").string(), (root_ / "File.plugin").string(), std::string()}) {
        EXPECT_FALSE(cf::Bundle::open(path, &error)) << path;
        EXPECT_EQ(error, "no bundle folder at " + path);
    }

    // An Info.plist that is there but cannot be opened: the open's own reason.
    writeInfo("");
    fs::permissions(bundle_ / "Contents/Info.plist", fs::perms::none);
    // Permissions do not stop a privileged user such as root, who could still read the file; the
    // check is skipped then, as the open would succeed.
    if (::access((bundle_ / "Contents/Info.plist").c_str(), R_OK) != 0) {
        EXPECT_FALSE(cf::Bundle::open(bundle_.string(), &error));
        EXPECT_NE(error.find("bad Info.plist in " + bundle_.string() + ": cannot open "), std::string::npos) << error;
    }
}

TEST_F(BundleFolder, ResourcesAreFoundUnlocalisedFirstThenEnglishThenDevelopmentRegion) {
    writeInfo("<key>CFBundleDevelopmentRegion</key><string>ja</string>");
    // both.txt and eng.txt each exist in two folders, so their cases prove the order of the
    // search; the other names exist once and prove that each folder is searched at all.
    write("Contents/Resources/both.txt", "plain");
    write("Contents/Resources/English.lproj/both.txt", "english");
    write("Contents/Resources/English.lproj/eng.txt", "english");
    write("Contents/Resources/en.lproj/eng.txt", "en");
    write("Contents/Resources/en.lproj/en.txt", "en");
    write("Contents/Resources/ja.lproj/ja.txt", "ja");
    write("Contents/Resources/fr.lproj/fr.txt", "fr");
    write("Contents/Resources/noext", "");
    // Lies one level above Resources, where "../Info" with type "txt" would lead.
    write("Contents/Info.txt", "");
    auto b = open();
    ASSERT_TRUE(b);
    const fs::path res = bundle_ / "Contents/Resources";
    struct Case {
        const char* name;
        const char* type;
        // Without a value, the resource must not be found.
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"both", "txt", res / "both.txt"},
        {"eng", "txt", res / "English.lproj/eng.txt"},
        {"en", "txt", res / "en.lproj/en.txt"},
        {"ja", "txt", res / "ja.lproj/ja.txt"},
        {"noext", "", res / "noext"},
        {"fr", "txt", std::nullopt},  // not a language we look in
        {"missing", "txt", std::nullopt},
        {"../Info", "txt", std::nullopt},
        {"..", "", std::nullopt},
        {"both", "txt/../x", std::nullopt},
    };
    for (const auto& c : cases) {
        // The type is checked like the name: "txt/../x" holds a separator and is refused before
        // any folder is searched.
        auto found = b->resourcePath(c.name, c.type);
        if (c.expected) {
            EXPECT_EQ(found, c.expected->string()) << c.name << "." << c.type;
        } else {
            EXPECT_FALSE(found) << c.name << "." << c.type << " -> " << found.value_or("");
        }
    }
}

TEST(CfStrings, ParsesUtf8AndUtf16WithCommentsAndEscapes) {
    // The doubled backslashes leave single ones for the parser, so it sees \U00e9 as an escape and
    // \UD83D\UDE00 as a pair that must join into one character of four UTF-8 bytes. The pair
    // inside the line comment must not appear in the table, and "plain" comes twice to show that
    // the later value stays.
    const std::string utf8 =
        "/* a comment\n   over two lines */\n"
        "\"plain\" = \"Scan\";\n"
        "// line comment \"not\" = \"a pair\";\n"
        "\"esc\"=\"a\\\"b\\\\c\\nd\\te\\U00e9\\UD83D\\UDE00\";\n"
        "\"raw\" = \"caf\xC3\xA9\";\n"
        "\"plain\" = \"Last wins\";";
    const cf::StringsTable expected{
        {"plain", "Last wins"}, {"esc", "a\"b\\c\nd\te\xC3\xA9\xF0\x9F\x98\x80"}, {"raw", "caf\xC3\xA9"}};
    std::string error;
    EXPECT_EQ(cf::parseStringsTable(utf8, &error), expected) << error;
    EXPECT_EQ(cf::parseStringsTable("\xEF\xBB\xBF" + utf8, &error), expected) << error;

    // é and 😀 as UTF-16 code units, the escapes as plain text.
    const std::u16string text = u"\"k\" = \"caf\u00e9 \U0001F600\"; /* c */ \"e\" = \"\\U0041\";";
    const cf::StringsTable expected16{{"k", "caf\xC3\xA9 \xF0\x9F\x98\x80"}, {"e", "A"}};
    EXPECT_EQ(cf::parseStringsTable(utf16(text, true), &error), expected16) << error;
    EXPECT_EQ(cf::parseStringsTable(utf16(text, false), &error), expected16) << error;
    // Empty input is a good table with no entries, which differs from a refusal.
    EXPECT_EQ(cf::parseStringsTable("", &error), cf::StringsTable{});
}

TEST(CfStrings, MalformedTablesAreRefusedWithTheirLine) {
    struct Case {
        std::string bytes;
        const char* reason;
    };
    // Expected lines are those where the parser stands when it gives up, except for open strings
    // and comments, which name the line they began on. In the invalid UTF-8 case seven ASCII
    // characters come first, so the bad byte has index 7. In the odd-length case the literal ends
    // at its zero byte when it becomes a string, which leaves three bytes.
    const Case cases[] = {
        {"\"a\" = \"b\"", "line 1: missing ';'"},
        {"\"a\" = \"b\";\n\"c\" \"d\";", "line 2: expected '='"},
        {"\"a\" = b;", "line 1: expected a quoted value"},
        {"a = \"b\";", "line 1: expected a quoted key"},
        {"\"a\" = \"b;\n\n", "line 1: unterminated string"},
        {"\"a\" = \"b\";\n/* open", "line 2: unterminated comment"},
        // Lines are counted inside texts, escapes and comments.
        {"/* a\nb */ \"a\" = \"b\"\n", "line 3: missing ';'"},
        {"\"a\" = \"x\ny\\\"z\n\" \"b\";", "line 3: expected ';'"},
        {"// one\n// two\n\"a\" \"b\";", "line 3: expected '='"},
        {"\"a\" =", "line 1: missing value"},
        {"\"a\" = \"\\U12\";", "four hex digits"},
        {"\"a\" = \"\\UD83D\";", "unpaired surrogate"},
        {"\"a\" = \"\\UDE00\";", "unpaired surrogate"},
        {"\"a\" = \"\xC3\";", "invalid UTF-8 at byte 7"},
        {"\"a\" = \"\xC0\xAF\";", "invalid UTF-8"},  // overlong '/'
        {"\xFF\xFE\"\x00", "odd length"},
        {utf16(u"\"a\" = \"\xD800\";", true), "unpaired UTF-16 surrogate"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(cf::parseStringsTable(c.bytes, &error)) << c.bytes;
        // A search for a part of the text, so a case may give only the words that matter to it and
        // leave out the line.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.bytes << ": " << error;
    }
}

TEST_F(BundleFolder, LocalizedStringAnswersTheKeyWhenTableOrKeyIsMissing) {
    writeInfo("");
    // The table is UTF-16 and lies in the second localisation folder, so this one lookup passes
    // through the folder search and the decoding as well as the parser.
    write("Contents/Resources/en.lproj/Localizable.strings", utf16(u"\"Scan\" = \"Scannen\";", true));
    write("Contents/Resources/English.lproj/Errors.strings", "\"E1\" = \"Paper jam\";");
    write("Contents/Resources/English.lproj/Broken.strings", "\"E1\" = \"no end");
    auto b = open();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->localizedString("Scan"), "Scannen");
    EXPECT_EQ(b->localizedString("Preview"), "Preview");
    EXPECT_EQ(b->localizedString("E1", "Errors"), "Paper jam");
    EXPECT_EQ(b->localizedString("E1", "Missing"), "E1");
    // A malformed table must not disturb the caller of localizedString: the key comes back as for
    // a missing one.
    EXPECT_EQ(b->localizedString("E1", "Broken"), "E1");

    std::string error;
    // The table has already failed in the lookup above, which asked for no reason. That the reason
    // still arrives shows that it was kept along with the failure.
    EXPECT_FALSE(b->stringsTable("Broken", &error));
    EXPECT_NE(error.find("Broken.strings: line 1: unterminated string"), std::string::npos) << error;
    EXPECT_FALSE(b->stringsTable("Missing", &error));
    EXPECT_NE(error.find("no Missing.strings"), std::string::npos) << error;
    EXPECT_FALSE(b->stringsTable("../Info", &error));

    // A FIFO or a folder in a table's place is refused, never waited on or read as an empty table.
    ASSERT_EQ(::mkfifo((bundle_ / "Contents/Resources/Fifo.strings").c_str(), 0600), 0);
    fs::create_directory(bundle_ / "Contents/Resources/Folder.strings");
    for (const char* table : {"Fifo", "Folder"}) {
        EXPECT_FALSE(b->stringsTable(table, &error)) << table;
        // The reason says "cannot read" and not "cannot open", and names the file that was found.
        EXPECT_EQ(error, "cannot read " + (bundle_ / "Contents/Resources" / table).string() + ".strings");
    }
}

TEST_F(BundleFolder, RegistryFindsBundlesByIdentifierFromAnyThread) {
    writeInfo("<key>CFBundleIdentifier</key><string>com.quillora.registry-test</string>");
    // Two separate objects from the same folder with the same identifier: the registry must tell
    // them apart by object and not by path or identifier.
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    // The registry is shared by the whole process, so this test uses an identifier of its own and
    // checks first that it is free.
    EXPECT_FALSE(cf::Bundle::bundleWithIdentifier("com.quillora.registry-test"));

    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([] {
            // The answers are ignored, because a lookup may come before or after the registration.
            // The point is that lookups and registration may overlap.
            for (int i = 0; i < 200; ++i) (void)cf::Bundle::bundleWithIdentifier("com.quillora.registry-test");
        });
    EXPECT_TRUE(cf::Bundle::registerBundle(first));
    for (auto& t : readers) t.join();

    EXPECT_TRUE(cf::Bundle::registerBundle(first)) << "registering again is harmless";
    EXPECT_FALSE(cf::Bundle::registerBundle(second)) << "the identifier is taken";
    EXPECT_EQ(cf::Bundle::bundleWithIdentifier("com.quillora.registry-test"), first);
    EXPECT_FALSE(cf::Bundle::bundleWithIdentifier("com.quillora.other"));

    // Rewriting the file does not touch the bundles opened before, which keep the dictionary they
    // read; only the bundle opened next has no identifier.
    writeInfo("");
    EXPECT_FALSE(cf::Bundle::registerBundle(open())) << "no identifier";
    EXPECT_FALSE(cf::Bundle::registerBundle(nullptr));
}

}  // namespace
