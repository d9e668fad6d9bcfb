/*
 * Checks the job documents from both ends: built texts are compared byte for byte with golden
 * strings, and replies put together by a helper are read back into a code, a job id and a driver
 * status. Replies go through exact-size buffers, so that a read past the length can be caught by a
 * sanitizer. Most cases use the refusing mode of the driver, and a few repeat a call in the
 * accepting mode. The later tests cover the error mapping, the ownership rules of requests and
 * pairs, and damaged replies.
 */
#include "devices/lld/xml/ivec_docs.h"

#include "devices/lld/runtime/zrvs.h"
#include "devices/lld/xml/ivec_namespace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Written out again instead of shared with the builder, so a changed declaration there fails the
// golden test.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
// The namespace texts come from the same macros as the templates; a change to those alters both
// sides and goes unnoticed here.
const std::string kRoot = "<cmd xmlns:ivec=\"" QL_IVEC_NS_COMMON "\">";
const std::string kVendorRoot = "<cmd xmlns:ivec=\"" QL_IVEC_NS_COMMON "\" xmlns:vpx=\"" QL_IVEC_NS_VENDOR "\">";

// Takes ownership and frees the text. Null turns into an empty string, so callers that must tell
// the two apart check the code or the pointer too.
std::string take(char* text) {
    std::string s = text ? text : "";
    ZRVSDisposePTR(text);
    return s;
}

// The values are inserted without escaping, so pass only text that is valid inside XML.
std::string reply(const std::string& operation, const std::string& serviceType, const std::string& jobId,
                  const std::string& response, const std::string& detail) {
    return kDecl + kRoot + "<ivec:contents><ivec:operation>" + operation +
           "</ivec:operation><ivec:param_set servicetype=\"" + serviceType + "\"><ivec:jobID>" + jobId +
           "</ivec:jobID><ivec:response>" + response + "</ivec:response><ivec:response_detail>" + detail +
           "</ivec:response_detail></ivec:param_set></ivec:contents></cmd>";
}

// Reads a reply from an exact-size buffer without a terminator.
uint16_t read(const std::string& text, char** jobId, ivec::EmptyStrings empty = ivec::EmptyStrings::Refuse) {
    // The buffer ends with this call; *jobId stays usable because the reader hands out its own
    // copy.
    const std::vector<char> buffer(text.begin(), text.end());
    return ivec::GetResponseFromXMLText(jobId, buffer.data(), static_cast<uint32_t>(buffer.size()), empty);
}

TEST(IvecDocs, GoldenDocuments) {
    const std::string contents = "<ivec:contents><ivec:operation>";
    struct Case {
        const char* what;
        uint8_t type;
        const char* jobId;
        uint8_t flag;
        std::string expected;
    };
    // The inputs are chosen to show what is ignored: StartJob gets 00000077 but keeps 00000001,
    // and EndJob writes its id although the flag is 0. VendorCmd writes the id only with both flag
    // and id, otherwise one blank.
    const std::vector<Case> cases = {
        {"StartJob", kIvecStartJob, "00000077", 1,
         kDecl + kRoot + contents +
             "StartJob</ivec:operation><ivec:param_set servicetype=\"scan\"><ivec:jobID>00000001</ivec:jobID>"
             "<ivec:bidi>1</ivec:bidi></ivec:param_set></ivec:contents></cmd>"},
        {"EndJob with a job id", kIvecEndJob, "00000123", 0,
         kDecl + kRoot + contents +
             "EndJob</ivec:operation><ivec:param_set servicetype=\"scan\"><ivec:jobID>00000123</ivec:jobID>"
             "</ivec:param_set></ivec:contents></cmd>"},
        {"ModeShift, flag 0", kIvecVendorCmd, "00000123", 0,
         kDecl + kVendorRoot + contents +
             "VendorCmd</ivec:operation><ivec:param_set servicetype=\"scan\"><ivec:jobID> </ivec:jobID>"
             "<vpx:ktoperation>ModeShift</vpx:ktoperation><vpx:ktmode>1</vpx:ktmode></ivec:param_set>"
             "</ivec:contents></cmd>"},
        {"ModeShift, flag 1", kIvecVendorCmd, "00000123", 1,
         kDecl + kVendorRoot + contents +
             "VendorCmd</ivec:operation><ivec:param_set servicetype=\"scan\"><ivec:jobID>00000123</ivec:jobID>"
             "<vpx:ktoperation>ModeShift</vpx:ktoperation><vpx:ktmode>1</vpx:ktmode></ivec:param_set>"
             "</ivec:contents></cmd>"},
        {"ModeShift, flag 1 without a job id", kIvecVendorCmd, nullptr, 1,
         kDecl + kVendorRoot + contents +
             "VendorCmd</ivec:operation><ivec:param_set servicetype=\"scan\"><ivec:jobID> </ivec:jobID>"
             "<vpx:ktoperation>ModeShift</vpx:ktoperation><vpx:ktmode>1</vpx:ktmode></ivec:param_set>"
             "</ivec:contents></cmd>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a value no success gives, so the check below proves that the call wrote 0.
        uint16_t code = 0xFFFF;
        EXPECT_EQ(take(CreateIvecCmdString(c.type, c.jobId, c.flag, &code)), c.expected);
        EXPECT_EQ(code, 0);
    }
}

TEST(IvecDocs, DocumentsThatCannotBeBuiltGiveNoText) {
    struct Case {
        const char* what;
        uint8_t type;
        const char* jobId;
        uint16_t code;
    };
    // The empty EndJob id is turned down by SetIvecPathValue in the refusing mode, the other three
    // before any allocation.
    const std::vector<Case> cases = {
        {"EndJob without a job id", kIvecEndJob, nullptr, 0x200},
        {"EndJob with an empty job id", kIvecEndJob, "", 0x200},
        {"type 0", 0, "1", 0x200},
        {"type 4", 4, "1", 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t code = 0;
        EXPECT_EQ(CreateIvecCmdString(c.type, c.jobId, 1, &code), nullptr);
        EXPECT_EQ(code, c.code);
    }
    // The button plug-in's leniency: an empty job id is written as it is.
    uint16_t code = 0xFFFF;
    const std::string endJob = take(ivec::CreateIvecCmdString(kIvecEndJob, "", 0, &code, ivec::EmptyStrings::Accept));
    EXPECT_EQ(code, 0);
    // Looks for the empty element, since the template's 00000001 must be gone and not left in
    // place.
    EXPECT_NE(endJob.find("<ivec:jobID></ivec:jobID>"), std::string::npos);
}

TEST(IvecDocs, ReplyTable) {
    struct Case {
        std::string detail;
        uint16_t code;
        uint16_t status;
    };
    // Statuses are written as class << 8 | detail in plain numbers, so 250 << 8 | 3 is 0xFA03. The
    // last two rows show that an unknown detail and an empty one both end in 0x2000.
    const std::vector<Case> details = {
        {"SequenceError", 0x1000, 250 << 8 | 3},
        {"ParameterError", 0x1100, 151 << 8 | 2},
        {"NotSupportedService", 0x1200, 155 << 8 | 30},
        {"NotSupportedOperation", 0x1300, 155 << 8 | 31},
        {"IllegalJobID", 0x1400, 155 << 8 | 32},
        {"NoADFDocumentError", 0x1500, 105 << 8},
        {"MismatchDocumentSizeError", 0x1600, 118 << 8},
        {"ADFCoverOpenError", 0x1700, 104 << 8},
        {"DocumentTooLongError", 0x1800, 9 << 8},
        {"ADFDocumentJamError", 0x1900, 103 << 8},
        {"ScannerCarriageLockError", 0x1A00, 179 << 8},
        {"WarmUpError", 0x1B00, 178 << 8},
        {"DeviceCheckError", 0x1C00, 155 << 8 | 33},
        {"PCScanning", 0x1D00, 140 << 8 | 20},
        {"DeviceBusy", 0x1E00, 140 << 8 | 21},
        {"PowerOnInitializing", 0x1F00, 120 << 8},
        {"RetryCommand", 0x2100, 140 << 8 | 22},
        {"SomethingElse", 0x2000, 250 << 8 | 11},
        {"", 0x2000, 250 << 8 | 11},
    };
    for (const Case& c : details) {
        SCOPED_TRACE(c.detail);
        char* jobId = nullptr;
        // The reply is a StartJobResponse with a good job id, yet "NG" must win: the code is the
        // error and jobId stays null.
        const uint16_t code = read(reply("StartJobResponse", "scan", "00000009", "NG", c.detail), &jobId);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(cnvIvecErrToLLDErr(code), c.status);
        EXPECT_EQ(jobId, nullptr);
    }
}

TEST(IvecDocs, RepliesOfOtherKinds) {
    char* jobId = nullptr;
    // With service type "copy" the check fails before response or job id are looked at, even
    // though the response is "OK".
    uint16_t code = read(reply("StartJobResponse", "copy", "00000009", "OK", ""), &jobId);
    EXPECT_EQ(code, 0x300);
    EXPECT_EQ(cnvIvecErrToLLDErr(code), 250 << 8 | 11);

    // A pointer to a local array serves as a marker: comparing addresses shows whether the reader
    // touched *jobId. It must never reach ZRVSDisposePTR.
    char sentinel[] = "old";
    jobId = sentinel;
    // An accepted reply to another operation is a success without a job id.
    EXPECT_EQ(read(reply("EndJobResponse", "scan", "00000009", "OK", ""), &jobId), 0);
    EXPECT_EQ(jobId, sentinel);

    jobId = nullptr;
    EXPECT_EQ(read(reply("StartJobResponse", "scan", "00000009", "OK", ""), &jobId), 0);
    EXPECT_EQ(take(jobId), "00000009");

    jobId = sentinel;
    // A refused empty id must leave the old pointer in place.
    EXPECT_EQ(read(reply("StartJobResponse", "scan", "", "OK", ""), &jobId), 0x200);
    EXPECT_EQ(jobId, sentinel);
    jobId = nullptr;
    // The same reply is a success in the accepting mode and gives an allocated empty string, which
    // take frees.
    EXPECT_EQ(read(reply("StartJobResponse", "scan", "", "OK", ""), &jobId, ivec::EmptyStrings::Accept), 0);
    EXPECT_EQ(take(jobId), "");

    jobId = nullptr;
    EXPECT_EQ(read("\x02\x00junk" + reply("StartJobResponse", "scan", "00000010", "OK", ""), &jobId), 0);
    EXPECT_EQ(take(jobId), "00000010");

    // Parser results pass through as their low 16 bits.
    code = read(kDecl + "<reply></reply>", &jobId);
    EXPECT_EQ(static_cast<int16_t>(code), -13);
    // 39 - (-13) = 52, reached from the unsigned 16-bit form 0xFFF3.
    EXPECT_EQ(cnvIvecErrToLLDErr(code), 151 << 8 | 52);
    // The cast is needed: the code is unsigned, so -3 arrives as 65533.
    EXPECT_EQ(read("no xml here", &jobId), static_cast<uint16_t>(-3));
    EXPECT_EQ(GetResponseFromXMLText(&jobId, nullptr, 10), 0x200);
}

TEST(IvecDocs, ErrorMapping) {
    struct Case {
        int32_t code;
        uint16_t status;
    };
    // -1, -15 and -104 lie just outside the mapped ranges and must fall back to detail 40, as must
    // the unlisted 0x1234.
    std::vector<Case> cases = {
        {0, 0},
        {0x100, 152 << 8},
        {0x200, 151 << 8},
        {0x300, 250 << 8 | 11},
        {-1, 151 << 8 | 40},
        {-14, 151 << 8 | 53},
        {-15, 151 << 8 | 40},
        {-101, 151 << 8 | 54},
        {-102, 151 << 8 | 55},
        {-103, 151 << 8 | 56},
        {-104, 151 << 8 | 40},
        {0x1234, 151 << 8 | 40},
        {0x10000 + 0x1E00, 140 << 8 | 21},  // only the low 16 bits count
    };
    // Adds -2 to -13, which give details 41 to 52; -14 is already in the list above.
    for (int32_t parser = -2; parser >= -13; --parser)
        cases.push_back({parser, static_cast<uint16_t>(151 << 8 | (39 - parser))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(cnvIvecErrToLLDErr(c.code), c.status);
        // The same code again in the 16-bit form the other functions return: -2 becomes 65534 and
        // must give the same status.
        EXPECT_EQ(cnvIvecErrToLLDErr(static_cast<uint16_t>(c.code)), c.status);
    }
}

TEST(IvecDocs, RequestsAndPathValues) {
    IvecPathValue pair{};
    EXPECT_EQ(SetIvecPathValue(&pair, "", "v"), 0x200);
    EXPECT_EQ(SetIvecPathValue(&pair, "p", ""), 0x200);
    EXPECT_EQ(SetIvecPathValue(nullptr, "p", "v"), 0x200);
    EXPECT_EQ(ivec::SetIvecPathValue(&pair, "", "", ivec::EmptyStrings::Accept), 0);
    // The pair is on the stack, so its strings are freed singly; FreeIvecPathValues would also try
    // to free the pair itself.
    ZRVSDisposePTR(pair.path);
    ZRVSDisposePTR(pair.value);

    // Allocated with ZRVSNewPTRX because FreeIvecPathValues at the end frees the array too.
    auto* pairs = static_cast<IvecPathValue*>(ZRVSNewPTRX(2 * sizeof(IvecPathValue)));
    ASSERT_EQ(SetIvecPathValue(&pairs[0], "cmd/a", "x"), 0);
    ASSERT_EQ(SetIvecPathValue(&pairs[1], "cmd/b", nullptr), 0);
    const std::string text = "..." + kDecl + "<cmd><a>1</a><b>2</b></cmd>";
    // May stay uninitialised, as InitIvecRequest clears it before anything else.
    ClXmlRequest request;
    // Start offset 3 skips the three dots, so the copied document begins at the declaration.
    ASSERT_EQ(InitIvecRequest(&request, text.data(), static_cast<uint32_t>(text.size()), pairs, 2, 3), 0);
    EXPECT_EQ(std::string(request.document, request.documentLength), text.substr(3));
    EXPECT_EQ(request.outputLength, 1024u);
    ASSERT_EQ(ClXmlReplaceParameter(&request), 0);
    // Only a changes: the pair for b has a null value and its text 2 is kept. outputLength has
    // gone from the capacity of 1024 to the written length.
    EXPECT_EQ(std::string(request.output, request.outputLength), kDecl + "<cmd><a>x</a><b>2</b></cmd>");
    FreeIvecRequest(&request);
    EXPECT_EQ(request.document, nullptr);

    // A start equal to the length leaves nothing to parse and is refused.
    EXPECT_EQ(InitIvecRequest(&request, text.data(), static_cast<uint32_t>(text.size()), pairs, 2,
                              static_cast<uint32_t>(text.size())),
              0x200);
    // A null path is noticed only after the buffers are allocated, so this takes the cleanup route
    // inside InitIvecRequest.
    IvecPathValue broken[1] = {{nullptr, nullptr}};
    EXPECT_EQ(InitIvecRequest(&request, text.data(), static_cast<uint32_t>(text.size()), broken, 1, 0), 0x200);
    FreeIvecRequest(&request);  // harmless after a failed build
    FreeIvecPathValues(pairs, 2);
}

// Every prefix and every single-byte change of a good reply, each in a buffer of exactly its
// length: each yields a code, and the sanitizer builds catch any read beyond the length.
TEST(IvecDocs, DamagedRepliesNeverReadPastTheirLength) {
    // The leading line break makes the reader cope with bytes before the declaration in the
    // undamaged reply too.
    const std::string good = "\r\n" + reply("StartJobResponse", "scan", "00000042", "OK", "");
    char* jobId = nullptr;
    ASSERT_EQ(read(good, &jobId), 0);
    EXPECT_EQ(take(jobId), "00000042");

    // Stops one short of the full size, as the complete reply would succeed.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<char> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        jobId = nullptr;
        // data() of an empty vector may be null, so "" is passed to make length 0 the reason for
        // the refusal.
        const uint16_t code =
            GetResponseFromXMLText(&jobId, prefix.empty() ? "" : prefix.data(), static_cast<uint32_t>(prefix.size()));
        EXPECT_NE(code, 0);  // the root never closed: a cut-off reply is never a success
        EXPECT_EQ(jobId, nullptr);
    }

    // At each position: every single-bit flip and every byte that has a meaning to the parser.
    const unsigned char structural[] = {0x00, ' ', '<', '>', '/', '"', '=', ':', '!', '?', '[', ']', 'x', 0xFF};
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<char> values;
        // Flipping a bit always gives a different byte; the structural bytes below need a
        // comparison to leave out the unchanged one.
        for (int bit = 0; bit < 8; ++bit) values.push_back(static_cast<char>(good[i] ^ (1 << bit)));
        for (unsigned char b : structural)
            if (static_cast<char>(b) != good[i]) values.push_back(static_cast<char>(b));
        for (char b : values) {
            // Starts from the good reply each time, so exactly one byte differs.
            std::vector<char> changed(good.begin(), good.end());
            changed[i] = b;
            jobId = nullptr;
            // The code is not checked, because some changes leave a valid reply, such as another
            // digit in the job id. For the same reason a job id may come back and has to be freed.
            GetResponseFromXMLText(&jobId, changed.data(), static_cast<uint32_t>(changed.size()));
            ZRVSDisposePTR(jobId);
        }
    }
}

}  // namespace
