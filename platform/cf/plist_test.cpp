/*
 * Tests the property-list reader and writer against each other, against fixed XML fragments and
 * against Python's plistlib. Most tests walk a table or a loop of inputs: values are written and
 * read back, and faulty documents must give no value and, where the message is looked at, a usable
 * reason. Hand-written bodies get their XML header and closing tag from one helper, and one small
 * nested tree is the shared sample for round trips, truncation, shallow reads and files. The file
 * tests run in a temporary folder owned by a fixture, whose listing also shows whether a write
 * left anything behind.
 */
#include "platform/cf/plist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "platform/cf/read_file.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
// Puts `body` where the root value belongs. Nothing is escaped or checked, so a test can pass
// broken markup, no value at all or two values. The frame adds 71 bytes, which makes
// `doc("<string></string>")` 88 bytes long.
std::string doc(const std::string& body) { return kHead + body + "\n</plist>\n"; }

// Binary mode keeps each byte as it is on disk. A file that cannot be opened gives an empty
// string, the same as an empty file, so a comparison means something only when the file is known
// to hold text.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The containers reach depth 3: the root dictionary is at 0, "a" at 1, `inner` and the empty
// dictionary at 2, and "list" at 3. The shallow-read test counts on these depths, so a change in
// nesting here has to be matched by its range of `kept`.
cf::Value nestedTree() {
    cf::Dictionary inner;
    inner.set("n", -3);
    inner.set("list", cf::Array());
    cf::Array a;
    a.push_back("x");
    a.push_back(inner);
    a.push_back(cf::Dictionary());
    cf::Dictionary top;
    top.set("a", a);
    top.set("r", 2.5);
    return top;
}

// Writes each value, looks for the expected element, then reads the text back and compares. The
// fixed fragments matter because a writer and a reader with the same mistake would still agree
// with each other.
TEST(CfPlist, EveryKindRoundTripsInItsXmlForm) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        cf::Value value;
        const char* xml;  // expected element, when it matters for other readers
    };
    // The dates mark the ends of a signed 32-bit count of seconds from 2001-01-01: -2147483648
    // falls in 1932 and 2147483647 in 2069. In "escapes" the carriage return must come out as
    // `&#13;`, since XML parsers turn a raw CR LF into a single LF and the character would be
    // lost.
    const Case cases[] = {
        {"true", true, "<true/>"},
        {"false", false, "<false/>"},
        {"zero", 0, "<integer>0</integer>"},
        {"negative", -1, "<integer>-1</integer>"},
        {"int64 min", std::numeric_limits<std::int64_t>::min(), "<integer>-9223372036854775808</integer>"},
        {"int64 max", std::numeric_limits<std::int64_t>::max(), "<integer>9223372036854775807</integer>"},
        {"eighteen digits", -999999999999999999, "<integer>-999999999999999999</integer>"},
        {"nineteen digits", 1000000000000000000, "<integer>1000000000000000000</integer>"},
        {"tenth", 0.1, "<real>0.1</real>"},
        {"whole real stays real", 3.0, "<real>3</real>"},
        {"third", 1.0 / 3, nullptr},
        {"negative zero", -0.0, "<real>-0</real>"},
        {"smallest denormal", 5e-324, nullptr},
        {"largest", 1.7976931348623157e308, nullptr},
        {"infinity", inf, "<real>+infinity</real>"},
        {"minus infinity", -inf, "<real>-infinity</real>"},
        {"empty string", "", "<string></string>"},
        {"escapes", "<a & b>\r\n\t\"'", "<string>&lt;a &amp; b&gt;&#13;\n\t\"'</string>"},
        {"utf-8", "Gr\u00fcn \u20ac \U0001F600", nullptr},
        {"empty data", cf::Bytes{}, "<data></data>"},
        {"data", cf::Bytes{0, 1, 2, 0xFF}, "<data>AAEC/w==</data>"},
        {"reference date", cf::Date{0}, "<date>2001-01-01T00:00:00Z</date>"},
        {"leap day", cf::Date{730902896}, "<date>2024-02-29T12:34:56Z</date>"},
        {"before 1970", cf::Date{-1230768000}, "<date>1962-01-01T00:00:00Z</date>"},
        {"first storable date", cf::Date{-2147483648.0}, "<date>1932-12-13T20:45:52Z</date>"},
        {"last storable date", cf::Date{2147483647}, "<date>2069-01-19T03:14:07Z</date>"},
        {"empty array", cf::Array(), "<array/>"},
        {"empty dictionary", cf::Dictionary(), "<dict/>"},
        {"nested", nestedTree(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto xml = cf::writePlist(c.value, &error);
        ASSERT_TRUE(xml) << error;
        // Cases with nullptr leave the exact spelling to the writer, for instance how many digits
        // a third gets, and are checked only by reading them back.
        if (c.xml) {
            EXPECT_NE(xml->find(c.xml), std::string::npos) << *xml;
        }
        const auto back = cf::readPlist(*xml, &error);
        ASSERT_TRUE(back) << error << "\n" << *xml;
        // Compared on its own so that the test does not depend on how `==` treats an integer 3 and
        // a real 3: the whole real is written as `<real>3</real>` and has to come back as a real.
        EXPECT_EQ(back->kind(), c.value.kind());
        EXPECT_TRUE(*back == c.value) << *xml;
        // -0.0 equals 0.0 in floating-point comparison, so a lost minus sign would pass the
        // equality check above.
        if (c.value.kind() == cf::Kind::Real) {
            EXPECT_EQ(std::signbit(back->realValue()), std::signbit(c.value.realValue()));
        }
    }

    // Reals come back bit for bit, whatever their digits.
    std::mt19937_64 random(2001);
    cf::Array reals;
    while (reals.size() < 2000) {
        // Any 64-bit pattern may come up, so very large, very small and denormal numbers all get
        // their turn. Patterns that are infinite or NaN are dropped, and the loop goes on until
        // 2000 finite ones are collected. The fixed seed gives the same numbers on each run, so a
        // failure can be repeated.
        const double d = std::bit_cast<double>(random());
        if (std::isfinite(d)) reals.push_back(d);
    }
    const auto realsBack = cf::readPlist(*cf::writePlist(reals));
    ASSERT_TRUE(realsBack);
    // Compared as integers, bit by bit: a wrong last digit or a lost sign of zero shows up as a
    // difference.
    for (std::size_t i = 0; i < reals.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(realsBack->array().at(i).realValue()),
                  std::bit_cast<std::uint64_t>(reals.at(i).realValue()));

    // NaN is unequal to itself and would fail the equality check of the table, hence its own test
    // with `isnan`.
    const auto nan = cf::readPlist(*cf::writePlist(std::nan("")));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(nan->realValue()));
    // The XML form has whole seconds: a fraction goes to the second it lies in.
    EXPECT_NE(cf::writePlist(cf::Date{-0.5})->find("<date>2000-12-31T23:59:59Z</date>"), std::string::npos);
}

TEST(CfPlist, DictionariesKeepTheirOrderBothWays) {
    cf::Dictionary d;
    // The names are out of alphabetical order on purpose of the check: a dictionary or writer that
    // sorted its keys would put "alpha" before "zulu" and fail.
    for (const char* k : {"zulu", "alpha", "mike"}) d.set(k, 1);
    const std::string xml = *cf::writePlist(d);
    EXPECT_LT(xml.find("zulu"), xml.find("alpha"));
    EXPECT_LT(xml.find("alpha"), xml.find("mike"));

    const auto back = cf::readPlist(doc("<dict><key>b</key><true/><key>a</key><false/><key>c</key><dict/></dict>"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dictionary().keys(), (std::vector<std::string>{"b", "a", "c"}));
}

// Covers spellings that our writer does not need to produce but the reader must take: a DOCTYPE
// and a comment before the root, hexadecimal and signed integers, spaces around a number, base64
// broken over lines, character references, CDATA and an empty element written as a pair of tags.
TEST(CfPlist, ReadsWhatOtherWritersProduce) {
    const auto v = cf::readPlist(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<!-- written by hand -->\n"
        "<plist version=\"1.0\"><dict>\n"
        "\t<key>hex</key><integer> 0x10 </integer>\n"
        "\t<key>plus</key><integer>+5</integer>\n"
        "\t<key>exp</key><real>-1.5E+3</real>\n"
        "\t<key>wrapped</key><data>\n\tAAEC\n\t/w==\n\t</data>\n"
        "\t<key>&lt;k&gt;</key><string>&#65;&#x20AC;<![CDATA[<raw>]]></string>\n"
        "\t<key>no</key><false></false>\n"
        "</dict></plist>\n");
    ASSERT_TRUE(v);
    const cf::Dictionary d = v->dictionary();
    EXPECT_EQ(d.get("hex").intValue(), 16);
    EXPECT_EQ(d.get("plus").intValue(), 5);
    EXPECT_EQ(d.get("exp").realValue(), -1500.0);
    EXPECT_EQ(*d.get("wrapped").data(), (cf::Bytes{0, 1, 2, 0xFF}));
    // The key was written as `&lt;k&gt;`, so references are resolved in keys as well as in values.
    // In the value `&#65;` gives A, `&#x20AC;` gives the euro sign, and the CDATA section adds
    // `<raw>` as plain characters.
    EXPECT_EQ(d.get("<k>").stringValue(), "A\u20ac<raw>");
    EXPECT_EQ(d.get("no").kind(), cf::Kind::Boolean);
}

// Text inside an element may arrive in several runs, split by comments and CDATA sections. The
// reader has to join the runs before it interprets the value, and the cases below split strings,
// dates, data and integers that way.
TEST(CfPlist, TextRunsReferencesAndEqualKeysReadAsXmlMeansThem) {
    std::string many = "<dict>";
    for (int i = 0; i < 30; ++i)
        many += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    // Repeats a key that already stands at index 3, with a value of another kind, once all thirty
    // are in. The dictionary must stay at 30 entries.
    many += "<key>k3</key><string>later</string></dict>";
    const auto v = cf::readPlist(
        doc("<dict>\n"
            "<key>refs</key><string>&amp;&lt;&gt;&quot;&apos;&#65;&#xe9;&#X20AC;&#x1F600;</string>\n"
            "<key>runs</key><string> a<!-- gone -->b<![CDATA[&amp;<c>]]>&amp;d </string>\n"
            "<key>dateRuns</key><date><!-- c -->2001-01-01T00:00:01Z<!-- c --></date>\n"
            "<key>padded</key><date>\n\t\t\t\t\t\t2001-01-01T00:00:02Z\n\t\t\t\t\t\t</date>\n"
            "<key>dataRuns</key><data>AA<!-- c -->EC<![CDATA[/w==]]></data>\n"
            "<key>intRuns</key><integer>-0x<!-- c -->1F</integer>\n"
            "<key>huge</key><real>1e400</real><key>tiny</key><real>-1e-400</real><key>nan</key><real>-NaN</real>\n"
            "<key>empty</key><string/><key></key><data/>\n"
            "<key>a</key><integer>1</integer><key>b</key><true/><key>a</key><array><false/></array>\n"
            "<key>many</key>" +
            many +
            "\n"
            "</dict>"));
    ASSERT_TRUE(v);
    const cf::Dictionary d = v->dictionary();
    EXPECT_EQ(d.get("refs").stringValue(), "&<>\"'A\u00e9\u20ac\U0001F600");
    // The comment vanishes without leaving a gap, `&amp;` inside CDATA stays five characters while
    // the one outside becomes a single `&`, and the spaces at both ends are kept. Unlike numbers
    // and dates, strings are not trimmed.
    EXPECT_EQ(d.get("runs").stringValue(), " ab&amp;<c>&d ");
    EXPECT_TRUE(d.get("dateRuns") == cf::Value(cf::Date{1}));
    EXPECT_TRUE(d.get("padded") == cf::Value(cf::Date{2}));
    // The base64 text comes in three pieces, "AA", "EC" and "/w==". The first group of four
    // characters is itself split, so decoding each run separately would fail.
    EXPECT_EQ(*d.get("dataRuns").data(), (cf::Bytes{0, 1, 2, 0xFF}));
    // Sign and prefix stand before the comment and the digits after it: "-0x" and "1F" join to
    // -0x1F, which is -31.
    EXPECT_EQ(d.get("intRuns").intValue(), -31);
    // A real too large for a double is not an error: 1e400 becomes infinity. At the other end
    // -1e-400 becomes zero and keeps its sign, which needs the separate `signbit` check because
    // -0.0 equals 0.0.
    EXPECT_EQ(d.get("huge").realValue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.get("tiny").realValue(), 0.0);
    EXPECT_TRUE(std::signbit(d.get("tiny").realValue()));
    EXPECT_TRUE(std::isnan(d.get("nan").realValue()));
    EXPECT_TRUE(d.get("empty") == cf::Value(""));
    // An empty key is a valid key and is found like the others.
    EXPECT_TRUE(d.get("") == cf::Value(cf::Bytes{}));
    // The later of equal keys wins, at the place of the first.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"refs", "runs", "dateRuns", "padded", "dataRuns", "intRuns", "huge",
                                                  "tiny", "nan", "empty", "", "a", "b", "many"}));
    // "a" was first an integer and then an array. The array is what remains, while the key list
    // above still has "a" before "b".
    EXPECT_EQ(d.get("a").kind(), cf::Kind::Array);
    const cf::Dictionary m = d.get("many").dictionary();
    // Stops the test here if the count is wrong, before the list of keys is indexed.
    ASSERT_EQ(m.size(), 30u);
    EXPECT_EQ(m.keys()[3], "k3");
    EXPECT_EQ(m.get("k3").stringValue(), "later");
    EXPECT_EQ(m.get("k29").intValue(), 29);

    // A root without <plist> around it.
    const auto bare = cf::readPlist("<array><integer>1</integer></array>\n");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->array().size(), 1u);
}

// Each text has to be refused with a reason that is not empty and stays on one line. Most cases
// break one rule inside an otherwise good document, so that a refusal points to that rule.
TEST(CfPlist, MalformedDocumentsAreRefusedWhole) {
    // Opened and closed in balance, so the only thing wrong with this document is its depth of 600
    // arrays.
    std::string deep;
    for (int i = 0; i < 600; ++i) deep += "<array>";
    for (int i = 0; i < 600; ++i) deep += "</array>";
    // A good document that cases below cut short or extend. Cutting 5 characters into the first
    // `</integer>` leaves it ending in `</int`, and 4 characters into `<integer>` leaves `<int`.
    const std::string full = doc("<dict><key>a</key><integer>1</integer></dict>");
    struct Case {
        const char* name;
        // A string with its own length, not a C string, because some texts hold NUL bytes.
        std::string text;
    };
    // Texts with a NUL byte pass their length explicitly, since the constructor would otherwise
    // stop at the NUL; the count must follow when such a literal is edited. Several cases sit
    // right at a limit: 9223372036854775808 is one above the largest int64, and `&#x110000;` one
    // above the last Unicode code point. `&#x0000041;` names a plain A and is still refused for
    // its length.
    const Case cases[] = {
        {"empty input", ""},
        {"only white space", " \n"},
        {"garbage", "garbage"},
        {"binary garbage", std::string("\0\x01\xff\xfe<\x80", 6)},
        {"binary plist", std::string("bplist00\xd1\x01\x02", 11)},
        {"truncated mid-element", full.substr(0, full.find("</integer>") + 5)},
        {"truncated inside a tag", full.substr(0, full.find("<integer>") + 4)},
        {"unclosed dict", full.substr(0, full.find("</dict>"))},
        {"unclosed plist", full.substr(0, full.find("</plist>"))},
        {"key without value", doc("<dict><key>a</key><integer>1</integer><key>b</key></dict>")},
        {"two keys in a row", doc("<dict><key>a</key><key>b</key><true/></dict>")},
        {"value without key", doc("<dict><integer>1</integer></dict>")},
        {"key in an array", doc("<array><key>k</key></array>")},
        {"two values in plist", doc("<array/><array/>")},
        {"empty plist", doc("")},
        {"text after the root", full + "trailing"},
        {"element after the root", full + "<array/>"},
        {"stray text", doc("<array>text<true/></array>")},
        {"mismatched end tag", doc("<array><true/></dict>")},
        {"unknown element", doc("<array><foo/></array>")},
        {"element inside a string", doc("<string>a<true/></string>")},
        {"integer with junk", doc("<integer>12abc</integer>")},
        {"integer over two lines", doc("<integer>1\n2</integer>")},
        {"empty integer", doc("<integer></integer>")},
        {"integer in exponent form", doc("<integer>1e3</integer>")},
        {"integer with a leading zero", doc("<integer>010</integer>")},
        {"integer above int64", doc("<integer>9223372036854775808</integer>")},
        {"integer below int64", doc("<integer>-9223372036854775809</integer>")},
        {"integer with two signs", doc("<integer>+-1</integer>")},
        {"integer with a digit after junk", doc("<integer>1x2</integer>")},
        {"integer below int64", doc("<integer>-9223372036854775809</integer>")},
        {"real that is no number", doc("<real>x</real>")},
        {"real with a cut exponent", doc("<real>1.5e</real>")},
        {"garbage date", doc("<date>garbage</date>")},
        {"impossible date", doc("<date>2001-02-29T00:00:00Z</date>")},
        {"date without zone", doc("<date>2001-01-01T00:00:00</date>")},
        {"date beyond the 32-bit range", doc("<date>2150-01-01T00:00:00Z</date>")},
        {"base64 without padding", doc("<data>AAE</data>")},
        {"base64 with bad characters", doc("<data>!!!!</data>")},
        {"true with text", doc("<true>no</true>")},
        {"unknown entity", doc("<string>&bogus;</string>")},
        {"bare ampersand", doc("<string>a & b</string>")},
        {"invalid UTF-8", doc("<string>\xc3\x28</string>")},
        {"NUL byte in a string", doc(std::string("<string>a\0b</string>", 20))},
        {"NUL byte in a key", doc(std::string("<dict><key>a\0</key><true/></dict>", 33))},
        {"NUL reference in a string", doc("<string>a&#0;b</string>")},
        {"NUL hex reference in a key", doc("<dict><key>&#x00;</key><true/></dict>")},
        {"nested too deep", doc(deep)},
        // References only as XML has them.
        {"entity name with more after it", doc("<string>&ampx;</string>")},
        {"empty reference", doc("<string>&;</string>")},
        {"'&' ending the text", doc("<string>AT&</string>")},
        {"'&' ending a run before CDATA", doc("<string>a&<![CDATA[b]]></string>")},
        {"0x inside a hex reference", doc("<string>&#x0x41;</string>")},
        {"space inside a reference", doc("<string>&# 65;</string>")},
        {"signed reference", doc("<string>&#+65;</string>")},
        {"reference without digits", doc("<string>&#x;</string>")},
        {"reference too long", doc("<string>&#x0000041;</string>")},
        {"reference beyond Unicode", doc("<string>&#x110000;</string>")},
        {"surrogate reference", doc("<string>&#xD800;</string>")},
        // Markup that XML readers take in different ways.
        {"empty-element key", doc("<dict><key/><true/></dict>")},
        {"processing instruction in a string", doc("<string>a<?pi?>b</string>")},
        {"declaration in a string", doc("<string>a<!DOCTYPE x>b</string>")},
        {"CDATA outside a value", doc("<array><![CDATA[ ]]></array>")},
        {"comment closed by its own dashes", doc("<array><!-->--></array>")},
        {"comment of three dashes", doc("<array><!---><true/>--></array>")},
        {"quoted end of a processing instruction", "<?pi \"?>\" ?>" + full},
        {"processing instruction with an open quote", "<?pi \" ?>" + full},
        {"declaration other than DOCTYPE", "<!ELEMENT plist ANY>" + full},
        {"DOCTYPE with a quoted '>'", "<!DOCTYPE plist \"a>b\">" + full},
        {"DOCTYPE with a quoted ']>'", "<!DOCTYPE plist [ <!ENTITY a \"]>\"> ]>" + full},
        {"attribute with a '>' in single quotes", "<plist version='>'><true/></plist>"},
        {"attribute with a '<'", "<plist a<b><true/></plist>"},
        {"slash inside a tag name", doc("<array><true/x></array>")},
        {"slash before white space", doc("<array><true/ ></array>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(cf::readPlist(c.text, &error));
        // The error string is new for each case, so a reason left over from an earlier one cannot
        // satisfy this.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(CfPlist, EveryTruncationOfADocumentIsRefused) {
    const std::string full = *cf::writePlist(nestedTree());
    // The position just after `</plist>`, which is 8 characters long. The document is complete
    // there, so the line break that follows is not needed, and of all the lengths tried only this
    // one may be accepted.
    const std::size_t end = full.rfind("</plist>") + 8;
    for (std::size_t n = 0; n <= end; ++n) {
        // An exact-size copy without a terminator, so that the address sanitizer sees a read past the end.
        const auto cut = std::make_unique<char[]>(n);
        std::memcpy(cut.get(), full.data(), n);
        // One comparison covers both directions: each shorter prefix must be refused, and the full
        // length must be accepted.
        EXPECT_EQ(cf::readPlist(std::string_view(cut.get(), n)).has_value(), n == end) << "cut after " << n << " bytes";
    }
}

// The tree with every container deeper than `kept` read as null.
cf::Value pruned(const cf::Value& v, int depth, int kept) {
    // Values that are not containers are returned at whatever depth they are met. With `kept` 0
    // the array `[{...}, "text"]` becomes `[null, "text"]`: the dictionary at depth 1 is dropped,
    // the string beside it is not.
    if (v.kind() != cf::Kind::Array && v.kind() != cf::Kind::Dictionary) return v;
    // Checked before the items are visited, so nothing below a dropped container is reached. The
    // container's place in its parent is kept and holds null.
    if (depth > kept) return cf::Value();
    if (v.kind() == cf::Kind::Array) {
        cf::Array out;
        for (const cf::Value& item : v.array()) out.push_back(pruned(item, depth + 1, kept));
        return out;
    }
    cf::Dictionary out;
    for (const auto& [key, item] : v.dictionary()) out.set(key, pruned(item, depth + 1, kept));
    return out;
}

// Compares shallow reads with a full tree pruned by hand, then checks that faults in the levels
// that are not built are still found.
TEST(CfPlist, AShallowReadChecksTheDeepLevelsButBuildsNoneOfThem) {
    cf::Array entries;
    // Wrapped in an array, the sample tree moves one level down: its dictionary is at depth 1, "a"
    // at 2, the inner dictionary at 3 and "list" at 4.
    entries.push_back(nestedTree());
    entries.push_back("text");
    const cf::Value root(entries);
    const std::string xml = *cf::writePlist(root);
    // Runs from 0, where only the root array is built, to 4, where nothing is left out and the
    // result must equal the whole tree.
    for (int kept = 0; kept <= 4; ++kept) {
        const auto v = cf::readPlist(xml, nullptr, kept);
        ASSERT_TRUE(v) << kept;
        EXPECT_EQ(*v, pruned(root, 0, kept)) << kept;
    }
    // A fault below the kept levels still refuses the document, with the reason a full read gives.
    const std::string deep[] = {
        "<array><dict><key>a</key><dict><key>n</key><integer>12abc</integer></dict></dict></array>",
        "<array><dict><key>a</key><array><string>&bogus;</string></array></dict></array>",
        "<array><dict><key>a</key><dict><key>&#0;</key><true/></dict></dict></array>",
        "<array><dict><key>a</key><dict><key>n</key></dict></dict></array>",
        "<array><dict><key>a</key><array><key>n</key></array></dict></array>",
        "<array><dict><key>a</key><array><date>2001-02-30T00:00:00Z</date></array></dict></array>",
    };
    for (const std::string& body : deep) {
        std::string full, shallow;
        EXPECT_FALSE(cf::readPlist(doc(body), &full)) << body;
        // With a kept depth of 1 the root array and its dictionary are built. The container under
        // "a" is at depth 2, and that is where each of these bodies has its fault.
        EXPECT_FALSE(cf::readPlist(doc(body), &shallow, 1)) << body;
        // The same words, not just a refusal in both cases: a caller may choose a depth without
        // changing the message its user sees.
        EXPECT_EQ(shallow, full) << body;
    }
}

// For each value the writer must answer nothing and give a reason that contains the expected word.
// A null inside a dictionary has to be reported with its key, here "hole", so that it can be found
// in a large tree.
TEST(CfPlist, WriteRefusesWhatAPlistCannotHold) {
    cf::Dictionary withNull;
    withNull.set("fine", 1);
    withNull.set("hole", cf::Value());
    // The array becomes an item of itself, so walking it never reaches a bottom. The writer has to
    // stop at its depth limit and say so instead of recursing until the stack runs out.
    cf::Array cycle;
    cycle.push_back(cycle);
    struct Case {
        const char* name;
        cf::Value value;
        const char* reason;
    };
    const Case cases[] = {
        {"object", cf::Value::object(std::make_shared<int>(1)), "object"},
        {"pointer", cf::Value::pointer(nullptr, 4), "pointer"},
        {"null root", cf::Value(), "null"},
        {"null inside", withNull, "\"hole\""},
        {"array holding itself", cycle, "deeper"},
        {"control character", "a\x01", "0x01"},
        {"invalid UTF-8 key",
         [] {
             cf::Dictionary d;
             d.set("\xff", 1);
             return cf::Value(d);
         }(),
         "UTF-8"},
        {"date beyond 32-bit seconds", cf::Date{1e10}, "date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(cf::writePlist(c.value, &error));
        // Looks for a fragment only, which leaves the rest of the wording free to change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    cycle.clear();  // let the handle go
}

class CfPlistFile : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to paths built
    // on an empty folder name.
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }

    // Lists names only, without the folder. They are sorted because directory iteration has no set
    // order and the tests compare the whole list.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    ql_testing::TempFolder temp_{"cf_plist"};
    // Has to stay below `temp_`: members are initialised in the order they are declared, and this
    // one reads the folder's path.
    fs::path dir_ = temp_.path();
};

TEST_F(CfPlistFile, WritesAWholeFileAndReadsItBack) {
    const std::string path = dir_ / "Settings.plist";
    std::string error;
    ASSERT_TRUE(cf::writePlistFile(path, nestedTree(), &error)) << error;
    const auto back = cf::readPlistFile(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(*back == nestedTree());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Readable by all and writable by the owner. A temporary made with mkstemp starts as 0600, and
    // the rename would carry that mode over to the final file.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The finished file is the only entry, so the temporary was renamed and not copied.
    EXPECT_EQ(entries(), std::vector<std::string>{"Settings.plist"});
}

TEST_F(CfPlistFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string path = dir_ / "Settings.plist";
    ASSERT_TRUE(cf::writePlistFile(path, nestedTree()));
    // The bytes on disk, not the parsed tree, so that even a rewrite with equal content but other
    // formatting would be noticed after the failures below.
    const std::string before = slurp(path);

    std::string error;
    cf::Dictionary bad;
    // An object cannot be stored in a property list, so this write fails on its content and not on
    // the file system.
    bad.set("carrier", cf::Value::object(std::make_shared<int>(1)));
    EXPECT_FALSE(cf::writePlistFile(path, bad, &error));
    EXPECT_NE(error.find("object"), std::string::npos) << error;
    EXPECT_EQ(slurp(path), before);

    // The rename fails after the temporary was written: a folder stands where the file should go.
    fs::create_directory(dir_ / "Taken.plist");
    error.clear();
    // A regular file cannot be renamed over a folder. The reason has to name the target, which
    // tells the user which path is in the way.
    EXPECT_FALSE(cf::writePlistFile(dir_ / "Taken.plist", nestedTree(), &error));
    EXPECT_NE(error.find("Taken.plist"), std::string::npos) << error;
    // The folder is still there, and no temporary from either failed write stands beside it.
    EXPECT_EQ(entries(), (std::vector<std::string>{"Settings.plist", "Taken.plist"}));

    // No temporary can be made: the parent is a regular file (refused also to root).
    error.clear();
    EXPECT_FALSE(cf::writePlistFile(path + "/inner.plist", nestedTree(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(slurp(path), before);
}

TEST_F(CfPlistFile, MissingUnreadableOrMalformedFilesAnswerNothingWithAReason) {
    std::string error;
    EXPECT_FALSE(cf::readPlistFile(dir_ / "missing.plist", &error));
    EXPECT_NE(error.find("missing.plist"), std::string::npos) << error;

    error.clear();
    // A folder can be opened for reading on Linux, so it has to be recognised by its type.
    EXPECT_FALSE(cf::readPlistFile(dir_, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    // A FIFO in a property list's place: refused at once, never waited on for a writer.
    const fs::path fifo = dir_ / "fifo.plist";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    error.clear();
    EXPECT_FALSE(cf::readPlistFile(fifo, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    const fs::path cut = dir_ / "cut.plist";
    // The stream is a temporary object that is flushed and closed at the end of this statement, so
    // the text is on disk before it is read. The dictionary in it is never closed.
    std::ofstream(cut) << doc("<dict><key>a</key>");
    error.clear();
    EXPECT_FALSE(cf::readPlistFile(cut, &error));
    // The path is part of the message for parse faults too, not just for files that cannot be
    // opened.
    EXPECT_NE(error.find("cut.plist"), std::string::npos) << error;
}

// Files are read straight into the document, in steps when they are longer than they first
// seemed: every size around the first step reads as the same text parsed from memory.
TEST_F(CfPlistFile, FilesOfEverySizeReadAsTheirText) {
    // 4095, 4096 and 4097 lie just below, on and just above a boundary of 4096 bytes, and 70000 is
    // far beyond it. Size 0 is the case in which both readers must refuse.
    for (const std::size_t size : {std::size_t{0}, std::size_t{200}, std::size_t{4095}, std::size_t{4096},
                                   std::size_t{4097}, std::size_t{70000}}) {
        SCOPED_TRACE(size);
        std::string text = size ? doc("<string></string>") : "";
        // Fills the string with x until the whole document has the wanted size. The frame with an
        // empty string takes 88 bytes, so 4096 needs 4008 of them. A size under 88 would add none
        // and leave the text longer than asked.
        if (size) text.insert(text.find("</string>"), std::string(size > text.size() ? size - text.size() : 0, 'x'));
        const fs::path p = dir_ / "sized.plist";
        std::ofstream(p, std::ios::binary) << text;
        std::string fromFile, fromText;
        const auto a = cf::readPlistFile(p, &fromFile);
        const auto b = cf::readPlist(text, &fromText);
        ASSERT_EQ(a.has_value(), b.has_value()) << fromFile;
        if (a) {
            EXPECT_EQ(*a, *b);
            // The string must have exactly the length of the filler, so bytes lost or doubled
            // where two reads meet would show.
            EXPECT_EQ(a->string()->size(), std::max(size, text.size()) - doc("<string></string>").size());
        } else {
            // For a refused text the file reader gives the same reason as the parser, with the
            // path and a colon in front.
            EXPECT_EQ(fromFile, p.string() + ": " + fromText);
        }
    }
    // A file that reports no size but has text (the kernel's own files) is read to its end and
    // parsed, here refused as no property list.
    const cf::FileText kernel = cf::readRegularFile("/proc/self/smaps");
    EXPECT_EQ(kernel.failure, cf::FileText::Failure::None);
    // More than 8192 bytes proves that the reader went on although the reported size was 0, and
    // the line break at the end shows that the last line is complete.
    EXPECT_GT(kernel.text.size(), 8192u);
    EXPECT_EQ(kernel.text.back(), '\n');
    std::string error;
    EXPECT_FALSE(cf::readPlistFile("/proc/self/smaps", &error));
    // `rfind` with position 0 matches only at the very start, so this tests a prefix. What follows
    // it depends on the text the kernel gives.
    EXPECT_EQ(error.rfind("/proc/self/smaps: malformed property list", 0), 0u) << error;
}

// Looks through PATH the way a shell does, but without running anything. An unset PATH counts as
// empty and gives false, and empty entries are skipped.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((d + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Goes both ways: a script reads the file written here and writes one of its own, which is then
// read back. Without python3 the test is skipped, not failed.
TEST_F(CfPlistFile, PythonPlistlibReadsOursAndWeReadItsOwn) {
    if (!onPath("python3")) GTEST_SKIP() << "python3 not found";
    cf::Dictionary d;
    d.set("zulu", 1);
    d.set("negative", -42);
    d.set("min", std::numeric_limits<std::int64_t>::min());
    d.set("max", std::numeric_limits<std::int64_t>::max());
    d.set("tenth", 0.1);
    d.set("third", 1.0 / 3);
    d.set("on", true);
    d.set("off", false);
    d.set("text", "<Gr\u00fcn & \u20ac>\r\n");
    d.set("empty", "");
    d.set("bytes", cf::Bytes{0, 1, 254, 255});
    d.set("when", cf::Date{730902896});
    cf::Array list;
    list.push_back(1);
    list.push_back("two");
    list.push_back(cf::Array());
    list.push_back(cf::Dictionary());
    d.set("list", list);
    const std::string ours = dir_ / "ours.plist", theirs = dir_ / "theirs.plist";
    ASSERT_TRUE(cf::writePlistFile(ours, d));

    // The script's error output is sent to the same pipe, so a Python traceback ends up in the
    // failure message below. The paths stand in single quotes to keep the shell from splitting
    // them at spaces.
    const std::string command =
        "python3 '" + std::string(QL_TEST_DIR) + "/testdata/plistlib_interop.py' '" + ours + "' '" + theirs + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) output += buf;
    // `pclose` waits for the script to end, so its file is complete before it is read below. A
    // result of 0 means that it exited normally with status 0.
    ASSERT_EQ(::pclose(pipe), 0) << output;
    EXPECT_EQ(output, "ok\n");

    std::string error;
    const auto back = cf::readPlistFile(theirs, &error);
    ASSERT_TRUE(back) << error;
    const cf::Dictionary t = back->dictionary();
    // "b" comes before "a", so this also shows that the order in the file is kept and not replaced
    // by a sorted one.
    EXPECT_EQ(t.keys(), (std::vector<std::string>{"b", "a", "data", "date", "nested"}));
    EXPECT_EQ(t.get("b").intValue(), -7);
    const cf::Array a = t.get("a").array();
    // Fatal, because the checks below index the array up to 5.
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a.at(0).intValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(a.at(1).intValue(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(a.at(2) == cf::Value(2.5));
    EXPECT_TRUE(a.at(3) == cf::Value(-0.125));
    EXPECT_TRUE(a.at(4) == cf::Value(true));
    EXPECT_TRUE(a.at(5) == cf::Value(false));
    // 100 bytes take 136 characters of base64, more than plistlib puts on one line, so the reader
    // has to join wrapped lines here.
    cf::Bytes hundred(100);
    for (std::size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<std::uint8_t>(i);
    EXPECT_TRUE(t.get("data") == cf::Value(hundred));
    // The year 2000 had 366 days, or 31622400 seconds. One second more before the start of 2001 is
    // 1999-12-31T23:59:59Z.
    EXPECT_TRUE(t.get("date") == cf::Value(cf::Date{-31622401}));
    const cf::Dictionary nested = t.get("nested").dictionary();
    EXPECT_TRUE(nested.get("empty") == cf::Value(cf::Dictionary()));
    EXPECT_TRUE(nested.get("none") == cf::Value(cf::Array()));
    EXPECT_EQ(nested.get("s").stringValue(), "x & y");
}

}  // namespace
