// libFuzzer over the XML reader and the job documents. The first byte chooses what the rest goes
// through: the device's reply as the driver reads it (empty strings refused), as the button
// plug-in reads it (accepted), every occurrence of the reply's paths (the list request), or the
// rewrite of a document's job id, as the documents are built from their templates.
#include <cstdint>
#include <cstring>

#include "devices/lld/runtime/zrvs.h"
#include "devices/lld/xml/clxml.h"
#include "devices/lld/xml/ivec_docs.h"

namespace {

const char* const kPaths[] = {
    "cmd/ivec:contents/ivec:operation",
    "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:jobID",
    "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:response",
    "cmd/ivec:contents/ivec:param_set servicetype=\"scan\"/ivec:response_detail",
};
constexpr uint32_t kPathCount = sizeof kPaths / sizeof kPaths[0];

void readReply(const char* text, uint32_t length, ivec::EmptyStrings empty) {
    char* jobId = nullptr;
    ivec::GetResponseFromXMLText(&jobId, text, length, empty);
    ZRVSDisposePTR(jobId);
}

void listPaths(const char* text, uint32_t length) {
    ClXmlListEntry entries[kPathCount] = {};
    for (uint32_t i = 0; i < kPathCount; ++i) {
        entries[i].path = kPaths[i];
        entries[i].pathLength = static_cast<uint32_t>(std::strlen(kPaths[i]));
    }
    ClXmlListRequest request{text, length, entries, kPathCount, 0};
    ClXmlRequestParameterList(&request);
    ClXmlRequestParameterListFree(&request);
}

void rewriteJobId(const char* text, uint32_t length) {
    IvecPathValue pair{};
    if (SetIvecPathValue(&pair, kPaths[1], "00000042") != kIvecNoErr) return;
    ClXmlRequest request{};
    if (InitIvecRequest(&request, text, length, &pair, 1, 0) == kIvecNoErr) ClXmlReplaceParameter(&request);
    FreeIvecRequest(&request);
    ZRVSDisposePTR(pair.path);
    ZRVSDisposePTR(pair.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > UINT32_MAX) return 0;
    // A copy of exactly the input's size, as device buffers carry no terminator.
    char* text = static_cast<char*>(ZRVSNewPTRX(size - 1));
    if (!text) return 0;
    std::memcpy(text, data + 1, size - 1);
    const auto length = static_cast<uint32_t>(size - 1);
    switch (data[0] % 4) {
    case 0: readReply(text, length, ivec::EmptyStrings::Refuse); break;
    case 1: readReply(text, length, ivec::EmptyStrings::Accept); break;
    case 2: listPaths(text, length); break;
    default: rewriteJobId(text, length); break;
    }
    ZRVSDisposePTRX(text);
    return 0;
}
