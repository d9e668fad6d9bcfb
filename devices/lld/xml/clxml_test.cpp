/*
 * Runs the parser, the rewriter and the list request over small documents built in memory, and
 * checks result codes, entry statuses and byte ranges. Parse and Replace do their whole work in
 * the constructor: they copy the document, build a request that points into their own members,
 * make the call and keep the result for the test to examine. Found positions are offsets into the
 * document, so a value can only be read back while the text it was parsed from is still held. The
 * remaining tests fill in requests or parser data by hand to reach argument checks and single
 * steps.
 */
#include "devices/lld/xml/clxml_steps.h"
#include "devices/lld/xml/ivec_namespace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
// Adjacent string literals are joined at compile time, so the namespace macro has to expand to a
// string literal. This root binds the prefix ivec to the common namespace, which lets the paths in
// the tests use ivec: steps.
const std::string kRoot = "<cmd xmlns:ivec=\"" QL_IVEC_NS_COMMON "\">";

// Puts body two levels deep, so a path to an element in it starts with cmd/ivec:contents/. Tests
// of the declaration, the root or the prefixes build their text from kDecl instead.
std::string doc(const std::string& body) { return kDecl + kRoot + "<ivec:contents>" + body + "</ivec:contents></cmd>"; }

// One parse over an exact-size copy of the text (no terminator, so reading past it is caught).
struct Parse {
    // Members are initialised in declaration order: entries takes its size from paths, so paths
    // has to stay above it. The request points into text, paths and entries, so none of them may
    // be resized after the constructor, and a copied Parse would still point into the original.
    std::vector<char> text;
    std::vector<std::string> paths;
    std::vector<ClXmlRequestEntry> entries;
    ClXmlRequest request{};
    int32_t result = 0;

    // With generic set, the call goes to ClComXmlRequestParameter, which accepts a root other than
    // cmd; otherwise ClXmlRequestParameter is used. The size of entries is read from the member
    // paths, because ps has already been moved from.
    Parse(const std::string& document, std::vector<std::string> ps, bool generic = false)
        : text(document.begin(), document.end()), paths(std::move(ps)), entries(paths.size()) {
        for (size_t i = 0; i < paths.size(); ++i)
            entries[i] =
                ClXmlRequestEntry{paths[i].data(), static_cast<uint32_t>(paths[i].size()), 0, 0, nullptr, 0, 0, 0};
        request.document = text.data();
        request.documentLength = static_cast<uint32_t>(text.size());
        request.entries = entries.data();
        request.entryCount = static_cast<uint32_t>(entries.size());
        result = generic ? ClComXmlRequestParameter(&request) : ClXmlRequestParameter(&request);
    }
    // Reads the range from this object's own copy of the document. A found length of 0 gives an
    // empty string, which is what the cases without a value expect.
    std::string value(size_t i) const {
        return std::string(text.data() + entries[i].foundOffset, entries[i].foundLength);
    }
};

TEST(ClXml, DocumentTable) {
    const std::string scanSet = "<ivec:param_set servicetype=\"scan\"><ivec:jobID>42</ivec:jobID></ivec:param_set>";
    const std::string ops = "cmd/ivec:contents/ivec:operation";
    // A status of 0 next to a failing result means that the entry is not checked, only the result
    // of the call. Where a failing case does carry a status, it shows what the pass had stored
    // before it failed.
    struct Case {
        const char* what;
        std::string document;
        std::string path;
        int32_t result;
        int32_t status;
        std::string value;
    };
    // The first rows succeed as calls (result 0) and differ in the entry status: 1 for a value,
    // -101 for no match, -102 for an element with nothing or only blanks between its tags, -103
    // for an empty-element tag. The later rows stop with a negative result. "Cut off after a tag"
    // returns -5 yet keeps Y with status 1, since that element was complete before the text ended.
    const std::vector<Case> cases = {
        {"step with the attribute value", doc(scanSet),
         "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:jobID", 0, 1, "42"},
        {"attribute request", doc(scanSet), "cmd/ivec:contents/ivec:param_set servicetype", 0, 1, "\"scan\""},
        {"bare step", doc(scanSet), "cmd/ivec:contents/ivec:param_set/ivec:jobID", 0, -101, ""},
        {"another attribute value", doc(scanSet), "cmd/ivec:contents/ivec:param_set servicetype=\"copy\"/ivec:jobID", 0,
         -101, ""},
        {"blanks inside the quotes",
         doc("<ivec:param_set servicetype=\" scan \"><ivec:jobID>7</ivec:jobID></ivec:param_set>"),
         "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:jobID", 0, 1, "7"},
        {"a \"/\" inside an attribute value",
         doc("<ivec:param_set servicetype=\"a/b\"><ivec:jobID>8</ivec:jobID></ivec:param_set>"),
         "cmd/ivec:contents/ivec:param_set servicetype=\"a/b\"/ivec:jobID", 0, 1, "8"},
        {"common namespace bound to another prefix",
         kDecl + "<cmd xmlns:c=\"" QL_IVEC_NS_COMMON "\"><c:contents><c:operation>X</c:operation></c:contents></cmd>",
         ops, 0, 1, "X"},
        {"URI without its trailing slash",
         kDecl + "<cmd xmlns:c=\"" QL_IVEC_NS_HOST
                 "/ns/cmd/2008/07/common\"><c:contents><c:operation>X</c:operation></c:contents></cmd>",
         ops, 0, 1, "X"},
        {"declared \"ab\" does not map \"a\"",
         kDecl + "<cmd xmlns:ab=\"" QL_IVEC_NS_COMMON "\"><a:contents><a:operation>X</a:operation></a:contents></cmd>",
         ops, 0, -101, ""},
        {"undeclared prefix stays as written",
         kDecl + "<cmd xmlns:ab=\"" QL_IVEC_NS_COMMON "\"><a:contents><a:operation>X</a:operation></a:contents></cmd>",
         "cmd/a:contents/a:operation", 0, 1, "X"},
        {"start tag directly followed by its end tag", doc("<ivec:jobID></ivec:jobID>"), "cmd/ivec:contents/ivec:jobID",
         0, -102, ""},
        {"only blanks inside", doc("<ivec:jobID>  </ivec:jobID>"), "cmd/ivec:contents/ivec:jobID", 0, -102, ""},
        {"empty-element tag", doc("<ivec:jobID/>"), "cmd/ivec:contents/ivec:jobID", 0, -103, ""},
        {"text with blanks around it", doc("<ivec:operation> \t StartJob now \r\n</ivec:operation>"), ops, 0, 1,
         "StartJob now"},
        {"CDATA content", doc("<ivec:operation><![CDATA[a<b]]></ivec:operation>"), ops, 0, 1, "a<b"},
        {"comment and processing instruction skipped", doc("<!-- note --><?pi x?><ivec:operation>Y</ivec:operation>"),
         ops, 0, 1, "Y"},
        {"root cmdx", kDecl + "<cmdx><ivec:operation>Y</ivec:operation></cmdx>", ops, -13, -101, ""},
        {"root end tag with a blank",
         kDecl + "<cmd><ivec:contents><ivec:operation>Y</ivec:operation></ivec:contents></cmd >", ops, -13, 1, "Y"},
        {"root not cmd", kDecl + "<xcmd></xcmd>", ops, -13, 0, ""},
        {"no declaration", "<cmd></cmd>", ops, -3, 0, ""},
        {"declaration without white space", "<?xml?><cmd></cmd>", ops, -3, 0, ""},
        {"too short", "<?xml", ops, -5, 0, ""},
        {"cut off after a tag", kDecl + kRoot + "<ivec:contents><ivec:operation>Y</ivec:operation>", ops, -5, 1, "Y"},
        {"cut off inside text", kDecl + "<cmd><ivec:contents><ivec:operation>Y", ops, -6, 0, ""},
        {"cut off inside a tag", kDecl + "<cmd><ivec:con", ops, -6, 0, ""},
        {"\"<\" at the end", kDecl + "<cmd><", ops, -7, 0, ""},
        {"markup starting with a digit", kDecl + "<cmd><1/></cmd>", ops, -7, 0, ""},
        {"unterminated attribute value", kDecl + "<cmd a=\"x></cmd>", ops, -7, 0, ""},
        {"attribute name with a blank", kDecl + "<cmd a b=\"x\"></cmd>", ops, -8, 0, ""},
        {"attribute without a quoted value", kDecl + "<cmd a=x></cmd>", ops, -8, 0, ""},
        {"\"<\" in an attribute value", kDecl + "<cmd a=\"<\"></cmd>", ops, -8, 0, ""},
        {"end tag of another element", kDecl + "<cmd><a></b></cmd>", ops, -10, 0, ""},
        {"\"<!\" at the very end", kDecl + "<cmd><!", ops, -5, 0, ""},
        {"empty \"<!>\"", kDecl + "<cmd><!></cmd>", ops, -5, 0, ""},
        {"CDATA without its end", kDecl + "<cmd><![CDATA[abc</cmd>", ops, -6, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parse p(c.document, {c.path});
        EXPECT_EQ(p.result, c.result);
        // Entries are compared when the call succeeded or when the row names a status. For the
        // other failures the state of the entry is left open on purpose of the table, so a change
        // there does not break the test.
        if (c.result == 0 || c.status != 0) {
            EXPECT_EQ(p.entries[0].status, c.status == 0 ? -101 : c.status);
            EXPECT_EQ(p.value(0), c.value);
        }
    }
}

// Three bytes, "\r", "\n" and 0x01, precede the declaration. The call answers -4 and gives 3 as
// the restart offset, which is where "<?xml" begins.
TEST(ClXml, BytesBeforeTheDeclarationAskForARestartThere) {
    const std::string body = doc("<ivec:operation>StartJobResponse</ivec:operation>");
    Parse first("\r\n\x01" + body, {"cmd/ivec:contents/ivec:operation"});
    EXPECT_EQ(first.result, -4);
    EXPECT_EQ(first.request.restartOffset, 3u);

    // The second parse gets its own copy starting at the restart offset, so its found offsets
    // count from the declaration and not from the start of the first text.
    Parse again(std::string(first.text.begin() + first.request.restartOffset, first.text.end()),
                {"cmd/ivec:contents/ivec:operation"});
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.value(0), "StartJobResponse");
}

// The root name cmdx begins with cmd but is not equal to it. The value inside is still stored, and
// the error is only reported once the root has closed.
TEST(ClXml, RootCmdxIsTakenAtItsStartTagAndRefusedAtItsEnd) {
    const std::string text = kDecl + "<cmdx><a>v</a></cmdx>";
    Parse p(text, {"cmdx/a"});
    EXPECT_EQ(p.result, -13);
    EXPECT_EQ(p.entries[0].status, 1);  // the pass ran through the whole root element
    EXPECT_EQ(p.value(0), "v");
    // The restart offset is the position just after the root's end tag, here the end of the text.
    EXPECT_EQ(p.request.restartOffset, text.size());

    // The generic entry point takes a root named scan and returns 0 for the same kind of document.
    Parse generic(kDecl + "<scan><a>v</a></scan>", {"scan/a"}, true);
    EXPECT_EQ(generic.result, 0);
    EXPECT_EQ(generic.value(0), "v");
}

// The document declares k for the vendor namespace and writes the value "k:color". A target
// matches with the prefix ikw or with no prefix at all; another prefix, vpx, or another local
// part, colour, gives -101.
TEST(ClXml, VendorValuesMatchAcrossTheirPrefixesOnly) {
    const std::string head = kDecl + "<cmd xmlns:k=\"" QL_IVEC_NS_VENDOR_2010 "\">";
    const std::string text = head + "<m t=\"k:color\"><v>1</v></m></cmd>";
    // The temporary Parse lives until the end of the full expression, so its entry can be read
    // here without naming the object.
    EXPECT_EQ(Parse(text, {"cmd/m t=\"ikw:color\"/v"}).entries[0].status, 1);
    EXPECT_EQ(Parse(text, {"cmd/m t=\"color\"/v"}).entries[0].status, 1);
    EXPECT_EQ(Parse(text, {"cmd/m t=\"vpx:color\"/v"}).entries[0].status, -101);
    EXPECT_EQ(Parse(text, {"cmd/m t=\"ikw:colour\"/v"}).entries[0].status, -101);
}

// Calls the lookup directly on parser data whose namespace table is filled in by hand, as no pass
// is run that would record the declaration.
TEST(ClXml, KnownNicknameNeedsTheWholeDeclaredPrefix) {
    const std::string text = kDecl + "<cmd xmlns:ab=\"" QL_IVEC_NS_COMMON "\"></cmd>";
    ClXmlRequestEntry e{"cmd", 3, 0, 0, nullptr, 0, 0, 0};
    ClXmlRequest r{text.data(), static_cast<uint32_t>(text.size()), nullptr, 0, &e, 1, 0};
    ClXmlParserData* parser = nullptr;
    ASSERT_EQ(ClXmlInitializeParserData(&parser, 0, &r, nullptr), 0);
    // The prefix points into the document and has no terminator: the next byte is "=". Only
    // prefixLength marks its end.
    parser->nsTable[0].prefix = text.data() + text.find("ab=");
    parser->nsTable[0].prefixLength = 2;
    // The shorter "a" and the longer "abc" both share their first bytes with "ab". Comparing over
    // just one of the two lengths would let one of them through, so both directions are tested.
    EXPECT_EQ(ClXmlIsKnownNicknameNs(parser, "ab", 2), 0);
    EXPECT_EQ(ClXmlIsKnownNicknameNs(parser, "a", 1), -1);
    EXPECT_EQ(ClXmlIsKnownNicknameNs(parser, "abc", 3), -1);
    ClXmlUnInitializeParserData(parser);
}

struct Replace {
    std::vector<char> text;
    std::vector<ClXmlRequestEntry> entries;
    std::vector<char> out;
    ClXmlRequest request{};
    int32_t result = 0;

    // The entries keep the path and value pointers as given, so the caller's strings must outlive
    // this object; the tests read them again after the call. The size of out goes in as
    // request.outputLength, and the call overwrites that field with the length of the result.
    Replace(const std::string& document, const std::vector<std::pair<const char*, const char*>>& values,
            size_t capacity)
        : text(document.begin(), document.end()), out(capacity) {
        for (const auto& [path, value] : values)
            entries.push_back(ClXmlRequestEntry{path, static_cast<uint32_t>(std::strlen(path)), 0, 0, value, 0,
                                                static_cast<uint32_t>(std::strlen(value)), 0});
        request = ClXmlRequest{
            text.data(),    static_cast<uint32_t>(text.size()),    out.data(), static_cast<uint32_t>(out.size()),
            entries.data(), static_cast<uint32_t>(entries.size()), 0};
        result = ClXmlReplaceParameter(&request);
    }
    // Valid only after a result of 0. When the buffer was too small, outputLength holds the needed
    // length, which is larger than out, and this would read past its end.
    std::string written() const { return std::string(out.data(), request.outputLength); }
};

// Covers four kinds of replacement in one call: an attribute value, an empty-element tag, empty
// content and ordinary text. The paths name servicetype="%s" although that value is itself
// replaced, because matching is done on the document as it came in. The attribute's replacement
// brings its own quotes, since the found range includes them.
TEST(ClXml, ReplacementsRewriteValuesEmptyElementsAndEmptyContent) {
    const std::string text =
        doc("<ivec:param_set servicetype=\"%s\"><ivec:jobID/><ivec:bidi></ivec:bidi>"
            "<ivec:mode>x</ivec:mode></ivec:param_set>");
    const char* set = "cmd/ivec:contents/ivec:param_set servicetype=\"%s\"/";
    const std::string jobId = std::string(set) + "ivec:jobID";
    const std::string bidi = std::string(set) + "ivec:bidi";
    const std::string mode = std::string(set) + "ivec:mode";
    Replace r(text,
              {{"cmd/ivec:contents/ivec:param_set servicetype", "\"scan\""},
               {jobId.c_str(), "00000042"},
               {bidi.c_str(), "1"},
               {mode.c_str(), "long value"}},
              1024);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.written(), doc("<ivec:param_set servicetype=\"scan\"><ivec:jobID>00000042</ivec:jobID>"
                               "<ivec:bidi>1</ivec:bidi><ivec:mode>long value</ivec:mode></ivec:param_set>"));
    // Entries found empty also end with status 1 once their value is written, and outputOffset
    // locates the replacement in the output.
    for (const ClXmlRequestEntry& e : r.entries) {
        SCOPED_TRACE(e.path);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(std::string(r.out.data() + e.outputOffset, e.replacementLength), e.replacement);
    }
}

// Replacing the one byte "x" by "abcd" adds 3 bytes and fits exactly; "abcde" adds 4 and is
// refused with the length that would be enough.
TEST(ClXml, AReplacementBeyondTheOutputBufferReportsTheNeededLength) {
    const std::string text = doc("<ivec:operation>x</ivec:operation>");
    Replace fits(text, {{"cmd/ivec:contents/ivec:operation", "abcd"}}, text.size() + 3);
    EXPECT_EQ(fits.result, 0);
    EXPECT_EQ(fits.request.outputLength, text.size() + 3);

    Replace tooLong(text, {{"cmd/ivec:contents/ivec:operation", "abcde"}}, text.size() + 3);
    EXPECT_EQ(tooLong.result, -12);
    EXPECT_EQ(tooLong.request.outputLength, text.size() + 4);

    // The tag grows by 13 bytes: 1 for "7", 10 for the name ivec:jobID and 2 for the rest of the
    // end tag. The buffer offers only 3 more.
    Replace empty(doc("<ivec:jobID/>"), {{"cmd/ivec:contents/ivec:jobID", "7"}}, doc("<ivec:jobID/>").size() + 3);
    EXPECT_EQ(empty.result, -12);  // "7", the end tag's name and "</" ">" less the "/"
    EXPECT_EQ(empty.request.outputLength, doc("<ivec:jobID>7</ivec:jobID>").size());
}

// The found range starts at the end of the document and claims 4 bytes beyond it. The second
// request has valid pointers apart from the output, which is null.
TEST(ClXml, WriteRefusesEntriesOutsideTheDocument) {
    const std::string text = doc("");
    char out[512];
    ClXmlRequestEntry e{"x", 1, static_cast<uint32_t>(text.size()), 4, "v", 0, 1, 1};
    ClXmlRequest r{text.data(), static_cast<uint32_t>(text.size()), out, sizeof out, &e, 1, 0};
    EXPECT_EQ(ClXmlWrite(&r), -2);
    ClXmlRequest noOutput{text.data(), static_cast<uint32_t>(text.size()), nullptr, 0, &e, 1, 0};
    EXPECT_EQ(ClXmlWrite(&noOutput), -2);
}

// The empty occurrence keeps its place as a pair of length 0, so pair indexes follow document
// order. A path without a match sets its own status to -101 and leaves the result of the call at
// 0.
TEST(ClXml, ListRequestsCollectEveryOccurrence) {
    const std::string text = doc("<ivec:item>a</ivec:item><ivec:item></ivec:item><ivec:item>b</ivec:item>");
    const std::string path = "cmd/ivec:contents/ivec:item";
    const std::string missing = "cmd/ivec:contents/ivec:none";
    ClXmlListEntry entries[2] = {{path.data(), static_cast<uint32_t>(path.size()), nullptr, 0, 0},
                                 {missing.data(), static_cast<uint32_t>(missing.size()), nullptr, 0, 0}};
    ClXmlListRequest list{text.data(), static_cast<uint32_t>(text.size()), entries, 2, 0};
    ASSERT_EQ(ClXmlRequestParameterList(&list), 0);
    ASSERT_EQ(entries[0].pairCount, 3u);
    EXPECT_EQ(entries[0].status, 1);
    EXPECT_EQ(text.substr(entries[0].pairs[0].offset, entries[0].pairs[0].length), "a");
    EXPECT_EQ(entries[0].pairs[1].length, 0u);
    EXPECT_EQ(text.substr(entries[0].pairs[2].offset, entries[0].pairs[2].length), "b");
    EXPECT_EQ(entries[1].status, -101);
    EXPECT_EQ(ClXmlRequestParameterList(&list), -2);  // pair arrays still held
    ClXmlRequestParameterListFree(&list);
    EXPECT_EQ(entries[0].pairs, nullptr);
}

// A pathless entry behind a usable one gives -9, both as the result and in that entry. As the
// first entry it gives -2, like a missing document.
TEST(ClXml, BadRequestsAndPathlessEntries) {
    const std::string text = doc("<ivec:operation>x</ivec:operation>");
    ClXmlRequestEntry entries[2] = {{"cmd/ivec:contents/ivec:operation", 32, 0, 0, nullptr, 0, 0, 0},
                                    {nullptr, 0, 0, 0, nullptr, 0, 0, 0}};
    ClXmlRequest r{text.data(), static_cast<uint32_t>(text.size()), nullptr, 0, entries, 2, 0};
    EXPECT_EQ(ClXmlRequestParameter(&r), -9);
    EXPECT_EQ(entries[1].status, -9);
    ClXmlRequest pathlessFirst{text.data(), static_cast<uint32_t>(text.size()), nullptr, 0, entries + 1, 1, 0};
    EXPECT_EQ(ClXmlRequestParameter(&pathlessFirst), -2);
    ClXmlRequest noDocument{nullptr, 0, nullptr, 0, entries, 1, 0};
    EXPECT_EQ(ClXmlRequestParameter(&noDocument), -2);
    ClXmlParserData* parser = nullptr;
    EXPECT_EQ(ClXmlInitializeParserData(&parser, 0, nullptr, nullptr), -2);
}

}  // namespace
