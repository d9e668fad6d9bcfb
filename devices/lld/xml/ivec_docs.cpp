// XML job documents: templates, replacements, reply reading and the error mapping.
#include "devices/lld/xml/ivec_docs.h"

#include "devices/lld/driver/lld_status_classes.h"
#include "devices/lld/runtime/zrvs.h"
#include "devices/lld/xml/ivec_namespace.h"

#include <cstring>
#include <string_view>

namespace {

// Serves twice: it is the size of the output buffer and the starting outputLength that tells the
// rewriter how much room it has. After the rewrite outputLength holds the number of bytes written.
constexpr uint32_t kOutputCapacity = 1024;

// The "%s" texts are place-holders that the rewriter replaces by path, not format directives.
#define IVEC_DECLARATION "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
#define IVEC_ROOT "<cmd xmlns:ivec=\"" QL_IVEC_NS_COMMON "\">"
// The VendorCmd template uses vpx: elements, so its root has to declare that prefix as well.
#define IVEC_ROOT_VENDOR "<cmd xmlns:ivec=\"" QL_IVEC_NS_COMMON "\" xmlns:vpx=\"" QL_IVEC_NS_VENDOR "\">"

// StartJob has no replacement for the job id, so 00000001 is sent whatever id the caller passes;
// only the service type and the bidi text are replaced.
constexpr char kStartJobTemplate[] = IVEC_DECLARATION IVEC_ROOT
    "<ivec:contents><ivec:operation>StartJob</ivec:operation><ivec:param_set servicetype=\"%s\">"
    "<ivec:jobID>00000001</ivec:jobID><ivec:bidi>%s</ivec:bidi></ivec:param_set></ivec:contents></cmd>";
constexpr char kEndJobTemplate[] = IVEC_DECLARATION IVEC_ROOT
    "<ivec:contents><ivec:operation>EndJob</ivec:operation><ivec:param_set servicetype=\"%s\">"
    "<ivec:jobID>00000001</ivec:jobID></ivec:param_set></ivec:contents></cmd>";
constexpr char kVendorCmdTemplate[] = IVEC_DECLARATION IVEC_ROOT_VENDOR
    "<ivec:contents><ivec:operation>VendorCmd</ivec:operation><ivec:param_set servicetype=\"%s\">"
    "<ivec:jobID>00000001</ivec:jobID><vpx:ktoperation>ModeShift</vpx:ktoperation><vpx:ktmode>%s</vpx:ktmode>"
    "</ivec:param_set></ivec:contents></cmd>";

constexpr char kServiceTypePath[] = "cmd/ivec:contents/ivec:param_set servicetype";
// The quotes belong to the value: an attribute is replaced, and read back from a reply, together
// with its quotes.
constexpr char kScanServiceType[] = "\"scan\"";
// The "%s" here has to equal the attribute text in the template. Paths are matched against the
// input document, so this one still matches although the same request rewrites the attribute to
// "scan".
constexpr char kBidiPath[] = "cmd/ivec:contents/ivec:param_set servicetype=\"%s\"/ivec:bidi";
constexpr char kTemplateJobIdPath[] = "cmd/ivec:contents/ivec:param_set servicetype=\"%s\"/ivec:jobID";
constexpr char kKtModePath[] = "cmd/ivec:contents/ivec:param_set servicetype=\"%s\"/vpx:ktmode";

// The values index both kReplyPaths and the parsed request's entries, so the order here and in the
// array must stay the same, with the count last.
enum ReplyPath { kReplyServiceType, kReplyOperation, kReplyJobId, kReplyResponse, kReplyDetail, kReplyPathCount };
// The last three paths match only under servicetype "scan"; for another service type those values
// come back empty.
constexpr const char* kReplyPaths[kReplyPathCount] = {
    "cmd/ivec:contents/ivec:param_set servicetype",
    "cmd/ivec:contents/ivec:operation",
    "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:jobID",
    "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:response",
    "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:response_detail",
};

struct StatusRow {
    const char* detail;  // response_detail, or null for a code of our own
    uint16_t code;
    uint8_t statusClass;
    uint8_t statusDetail;
};

// Read in two directions: a reply's detail text gives the code, and later the code gives class and
// detail of the driver status. "DeviceBusy" gives 0x1E00, which becomes 140 << 8 | 21 = 0x8C15.
// Codes must stay unique, as the first matching row wins.
constexpr StatusRow kStatusTable[] = {
    {nullptr, 0x0100, kClassMemory, 0},
    {nullptr, 0x0200, kClassArgument, 0},
    {nullptr, 0x0300, kClassInternal, 11},
    {"SequenceError", 0x1000, kClassInternal, 3},
    {"ParameterError", 0x1100, kClassArgument, 2},
    {"NotSupportedService", 0x1200, kClassIO, 30},
    {"NotSupportedOperation", 0x1300, kClassIO, 31},
    {"IllegalJobID", 0x1400, kClassIO, 32},
    {"NoADFDocumentError", 0x1500, kClassFeederEmpty, 0},
    {"MismatchDocumentSizeError", 0x1600, kClassDocumentSizeMismatch, 0},
    {"ADFCoverOpenError", 0x1700, kClassFeederCoverOpen, 0},
    {"DocumentTooLongError", 0x1800, kClassDocumentTooLong, 0},
    {"ADFDocumentJamError", 0x1900, kClassFeederJam, 0},
    {"ScannerCarriageLockError", 0x1A00, kClassCarriageLock, 0},
    {"WarmUpError", 0x1B00, kClassWarmUp, 0},
    {"DeviceCheckError", 0x1C00, kClassIO, 33},
    {"PCScanning", 0x1D00, kClassDeviceBusy, 20},
    {"DeviceBusy", 0x1E00, kClassDeviceBusy, 21},
    {"PowerOnInitializing", 0x1F00, kClassPowerOnInitializing, 0},
    {nullptr, 0x2000, kClassInternal, 11},
    {"RetryCommand", 0x2100, kClassDeviceBusy, 22},
};

constexpr uint8_t kParserClass = kClassArgument;

uint16_t status(uint8_t statusClass, uint8_t detail) { return static_cast<uint16_t>(statusClass << 8 | detail); }

// The extra byte is for the terminator. Nothing here writes it, so callers that use the copy as a
// C string count on ZRVSNewPTRX returning zeroed memory.
char* copyText(const char* s, size_t n) {
    auto* copy = static_cast<char*>(ZRVSNewPTRX(n + 1));
    // An empty view may carry a null pointer, so the copy is skipped for n == 0 and the result is
    // an allocated empty string, not null.
    if (copy && n) std::memcpy(copy, s, n);
    return copy;
}

// A found value of a parsed request, or empty when the path was not found with content.
std::string_view foundValue(const ClXmlRequest& r, uint32_t i) {
    const ClXmlRequestEntry& e = r.entries[i];
    // The sum is taken in 64 bits so that a large offset plus length cannot wrap round and pass
    // the check.
    if (e.status != kClXmlStatusFound || uint64_t{e.foundOffset} + e.foundLength > r.documentLength) return {};
    // The view points into the request's own document copy and dies with FreeIvecRequest; text
    // that outlives the request must be copied.
    return {r.document + e.foundOffset, e.foundLength};
}

// Owns the path-value pairs and the request of one document operation.
struct Work {
    IvecPathValue* pairs = nullptr;
    uint32_t count = 0;
    ClXmlRequest request{};

    // Runs on every return, so callers can leave at any step. All allocated pairs are visited,
    // filled or not, which is why unfilled ones must hold null pointers.
    ~Work() {
        FreeIvecRequest(&request);
        FreeIvecPathValues(pairs, count);
    }
    bool allocate(uint32_t n) {
        pairs = static_cast<IvecPathValue*>(ZRVSNewPTRX(sizeof(IvecPathValue) * n));
        // The count stays 0 when the allocation fails, so it never claims pairs that do not exist.
        count = pairs ? n : 0;
        return pairs != nullptr;
    }
};

}  // namespace

// Fills a pair with copies of both strings. Old pointers in the pair are overwritten without being
// freed, so pass a fresh or already released one.
uint16_t ivec::SetIvecPathValue(IvecPathValue* pair, const char* path, const char* value, EmptyStrings empty) {
    if (!pair || !path) return kIvecErrParam;
    // A null value is no empty string: it marks a path that is only read and passes in both modes.
    if (empty == EmptyStrings::Refuse && (path[0] == '\0' || (value && value[0] == '\0'))) return kIvecErrParam;
    pair->path = copyText(path, std::strlen(path));
    if (!pair->path) return kIvecErrMemory;
    pair->value = nullptr;
    if (value) {
        pair->value = copyText(value, std::strlen(value));
        if (!pair->value) {
            // Undo the path copy, so that a failed call leaves a pair that owns nothing.
            ZRVSDisposePTR(pair->path);
            pair->path = nullptr;
            return kIvecErrMemory;
        }
    }
    return kIvecNoErr;
}

// Picks a template, collects the path-value pairs for its type, lets the rewriter put them in and
// returns a copy of the output. Each step runs only while r is still kIvecNoErr, so the first
// failure decides *code.
char* ivec::CreateIvecCmdString(uint8_t type, const char* jobId, uint8_t useJobId, uint16_t* code, EmptyStrings empty) {
    auto fail = [code](uint16_t c) -> char* {
        if (code) *code = c;
        return nullptr;
    };
    const char* templateText = type == kIvecStartJob    ? kStartJobTemplate
                               : type == kIvecEndJob    ? kEndJobTemplate
                               : type == kIvecVendorCmd ? kVendorCmdTemplate
                                                        : nullptr;
    if (!templateText) return fail(kIvecErrParam);
    if (type == kIvecEndJob && !jobId) return fail(kIvecErrParam);  // an EndJob names the job it ends

    Work work;
    // Three is the largest need: VendorCmd sets service type, mode and job id, the other types two
    // pairs each.
    if (!work.allocate(3)) return fail(kIvecErrMemory);
    uint32_t n = 0;
    uint16_t r = SetIvecPathValue(&work.pairs[n++], kServiceTypePath, kScanServiceType, empty);
    if (r == kIvecNoErr && type == kIvecStartJob) r = SetIvecPathValue(&work.pairs[n++], kBidiPath, "1", empty);
    if (r == kIvecNoErr && type == kIvecEndJob)
        r = SetIvecPathValue(&work.pairs[n++], kTemplateJobIdPath, jobId, empty);
    if (r == kIvecNoErr && type == kIvecVendorCmd) {
        r = SetIvecPathValue(&work.pairs[n++], kKtModePath, "1", empty);
        // The blank stands in for a missing id because Refuse mode would reject an empty string
        // here and the whole document would fail.
        if (r == kIvecNoErr)
            r = SetIvecPathValue(&work.pairs[n++], kTemplateJobIdPath, useJobId && jobId ? jobId : " ", empty);
    }
    if (r != kIvecNoErr) return fail(r);
    // Pass n, not the allocated count: an unfilled pair has a null path, which InitIvecRequest
    // rejects.
    r = InitIvecRequest(&work.request, templateText, static_cast<uint32_t>(std::strlen(templateText)), work.pairs, n,
                        0);
    if (r != kIvecNoErr) return fail(r);
    const int32_t written = ClXmlReplaceParameter(&work.request);
    if (written != kClXmlNoErr) return fail(static_cast<uint16_t>(written));
    if (work.request.outputLength == 0) return fail(kIvecErrParam);
    // The output buffer goes away with work, so the caller gets its own copy, cut to the written
    // length.
    char* text = copyText(work.request.output, work.request.outputLength);
    if (!text) return fail(kIvecErrMemory);
    if (code) *code = kIvecNoErr;
    return text;
}

// Checks run in a fixed order: parser result, service type, "NG" response, then operation. *jobId
// is written only at the very end, so every failure leaves the caller's pointer as it was.
uint16_t ivec::GetResponseFromXMLText(char** jobId, const char* text, uint32_t length, EmptyStrings empty) {
    if (!jobId || !text || length == 0) return kIvecErrParam;
    Work work;
    if (!work.allocate(kReplyPathCount)) return kIvecErrMemory;
    for (uint32_t i = 0; i < kReplyPathCount; ++i)
        if (const uint16_t r = SetIvecPathValue(&work.pairs[i], kReplyPaths[i], nullptr, empty); r != kIvecNoErr)
            return r;

    uint32_t start = 0;
    // Each retry starts further on, and InitIvecRequest refuses a start at or past the length, so
    // the loop ends.
    for (;;) {
        if (const uint16_t r = InitIvecRequest(&work.request, text, length, work.pairs, kReplyPathCount, start);
            r != kIvecNoErr)
            return r;
        const int32_t parsed = ClXmlRequestParameter(&work.request);
        if (parsed == kClXmlErrLateDeclaration) {
            // Bytes stand before the declaration: parse again from there.
            const uint32_t restart = work.request.restartOffset;
            FreeIvecRequest(&work.request);
            if (restart == 0) return kIvecErrParam;
            // The offset counts from the start of the current copy, hence the addition: restarts
            // of 3 and then 2 lead to position 5 of the text.
            start += restart;
            continue;
        }
        if (parsed != kClXmlNoErr) return static_cast<uint16_t>(parsed);
        break;
    }

    const ClXmlRequest& reply = work.request;
    if (foundValue(reply, kReplyServiceType) != kScanServiceType) return kIvecErrServiceType;
    // Only an exact "NG" is a refusal; a missing or different response falls through to the
    // operation check.
    if (foundValue(reply, kReplyResponse) == "NG") {
        const std::string_view detail = foundValue(reply, kReplyDetail);
        // Rows without a detail text are skipped, as a string_view must not be compared with a
        // null pointer. An empty or unknown detail ends in kIvecErrOtherDetail.
        for (const StatusRow& row : kStatusTable)
            if (row.detail && detail == row.detail) return row.code;
        return kIvecErrOtherDetail;
    }
    if (foundValue(reply, kReplyOperation) == "StartJobResponse") {
        const std::string_view id = foundValue(reply, kReplyJobId);
        // A missing job id and an empty one look alike here; Accept turns both into an empty
        // string.
        if (id.empty() && empty == EmptyStrings::Refuse) return kIvecErrParam;
        char* copy = copyText(id.data(), id.size());
        if (!copy) return kIvecErrMemory;
        *jobId = copy;
    }
    return kIvecNoErr;
}

extern "C" {

uint16_t SetIvecPathValue(IvecPathValue* pair, const char* path, const char* value) {
    return ivec::SetIvecPathValue(pair, path, value, ivec::EmptyStrings::Refuse);
}

char* CreateIvecCmdString(uint8_t type, const char* jobId, uint8_t useJobId, uint16_t* code) {
    return ivec::CreateIvecCmdString(type, jobId, useJobId, code, ivec::EmptyStrings::Refuse);
}

uint16_t GetResponseFromXMLText(char** jobId, const char* text, uint32_t length) {
    return ivec::GetResponseFromXMLText(jobId, text, length, ivec::EmptyStrings::Refuse);
}

// Frees the array as well as its strings, so pairs must come from ZRVSNewPTRX. For a pair on the
// stack, free path and value singly.
void FreeIvecPathValues(IvecPathValue* pairs, uint32_t count) {
    if (!pairs) return;
    for (uint32_t i = 0; i < count; ++i) {
        ZRVSDisposePTR(pairs[i].path);
        ZRVSDisposePTR(pairs[i].value);
    }
    ZRVSDisposePTR(pairs);
}

uint16_t InitIvecRequest(ClXmlRequest* request, const char* document, uint32_t length, const IvecPathValue* pairs,
                         uint32_t count, uint32_t startOffset) {
    if (!request) return kIvecErrParam;
    *request = ClXmlRequest{};
    // Also catches length 0, and guarantees that the subtraction below gives at least 1. The
    // request is already cleared, so freeing it after this return does no harm.
    if (!document || !pairs || count == 0 || startOffset >= length) return kIvecErrParam;
    auto fail = [request](uint16_t code) {
        FreeIvecRequest(request);
        return code;
    };
    const uint32_t documentLength = length - startOffset;
    request->document = copyText(document + startOffset, documentLength);
    request->output = static_cast<char*>(ZRVSNewPTRX(kOutputCapacity));
    request->entries = static_cast<ClXmlRequestEntry*>(ZRVSNewPTRX(sizeof(ClXmlRequestEntry) * count));
    // The three results are checked together; entryCount is still 0, so the cleanup does not walk
    // the entries yet.
    if (!request->document || !request->output || !request->entries) return fail(kIvecErrMemory);
    request->documentLength = documentLength;
    request->outputLength = kOutputCapacity;
    // Set before the loop so that a failure midway frees the strings copied so far; entries not
    // reached must still be null.
    request->entryCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        if (!pairs[i].path) return fail(kIvecErrParam);
        ClXmlRequestEntry& e = request->entries[i];
        const size_t pathLength = std::strlen(pairs[i].path);
        e.path = copyText(pairs[i].path, pathLength);
        if (!e.path) return fail(kIvecErrMemory);
        e.pathLength = static_cast<uint32_t>(pathLength);
        // Without a value the replacement stays null, and the rewriter leaves that element's text
        // as it is.
        if (pairs[i].value) {
            const size_t valueLength = std::strlen(pairs[i].value);
            e.replacement = copyText(pairs[i].value, valueLength);
            if (!e.replacement) return fail(kIvecErrMemory);
            e.replacementLength = static_cast<uint32_t>(valueLength);
        }
    }
    return kIvecNoErr;
}

// The strings go before the array that holds their pointers, and the final reset makes a second
// call find nothing to free.
void FreeIvecRequest(ClXmlRequest* request) {
    if (!request) return;
    if (request->entries) {
        for (uint32_t i = 0; i < request->entryCount; ++i) {
            ZRVSDisposePTR(const_cast<char*>(request->entries[i].path));
            ZRVSDisposePTR(const_cast<char*>(request->entries[i].replacement));
        }
    }
    ZRVSDisposePTR(request->entries);
    ZRVSDisposePTR(const_cast<char*>(request->document));
    ZRVSDisposePTR(request->output);
    *request = ClXmlRequest{};
}

uint16_t cnvIvecErrToLLDErr(int32_t code) {
    // Callers may pass a negative parser result or its 16-bit form: -13 and 0xFFF3 give the same
    // status.
    const auto low = static_cast<uint16_t>(code & 0xFFFF);
    if (low == 0) return 0;
    for (const StatusRow& row : kStatusTable)
        if (row.code == low) return status(row.statusClass, row.statusDetail);
    const auto parser = static_cast<int16_t>(low);
    // Maps -2 to detail 41 and so on down to -14, which gives 53.
    if (parser <= -2 && parser >= -14) return status(kParserClass, static_cast<uint8_t>(39 - parser));
    // The next details follow on: -101 gives 54, -102 gives 55 and -103 gives 56.
    if (parser <= kClXmlStatusNotFound && parser >= kClXmlStatusEmptyElement)
        return status(kParserClass, static_cast<uint8_t>(54 + (kClXmlStatusNotFound - parser)));
    // All other codes, such as -1, -15 or 0x1234, share detail 40.
    return status(kParserClass, 40);
}

}  // extern "C"
