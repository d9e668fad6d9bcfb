// libFuzzer over the usage-log reader: the input as the log file. A log that reads must write as
// text that reads back to the same record, as long as its texts are UTF-8: a damaged log's stray
// bytes are kept by the reader and written as the characters of those byte values.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/testing/fuzz_input_file.h"
#include "twain_source/entry/ds_alm_data.h"

namespace {

bool validUtf8(const char* text, std::size_t size) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const std::size_t n = strnlen(text, size);
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Shortest forms only, no surrogates, nothing past U+10FFFF.
        const std::size_t more = c >= 0xC2 && c <= 0xDF   ? 1
                                 : c >= 0xE0 && c <= 0xEF ? 2
                                 : c >= 0xF0 && c <= 0xF4 ? 3
                                                          : 0;
        if (more == 0 || i + more >= n) return false;
        const unsigned next = s[i + 1];
        const unsigned low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (next < low || next > high) return false;
        for (std::size_t k = 2; k <= more; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

bool textsAreUtf8(const ALMInfo& a) {
    return validUtf8(a.NAME, sizeof a.NAME) && validUtf8(a.LangID, sizeof a.LangID) &&
           validUtf8(a.Version, sizeof a.Version) && validUtf8(a.DevID, sizeof a.DevID);
}

bool sameText(const char* a, const char* b, std::size_t size) { return std::strncmp(a, b, size) == 0; }

bool sameRecord(const ALMInfo& a, const ALMInfo& b) {
    return sameText(a.NAME, b.NAME, sizeof a.NAME) && sameText(a.LangID, b.LangID, sizeof a.LangID) &&
           a.FirstTime == b.FirstTime && sameText(a.Version, b.Version, sizeof a.Version) &&
           sameText(a.DevID, b.DevID, sizeof a.DevID) && std::memcmp(a.counter, b.counter, sizeof a.counter) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ALMInfo first{};
    {
        const ql_testing::FuzzInputFile file(data, size, "log.xml");
        if (file.path().empty() || ALM_CnvtXMLToALMInfo(&first, file.path(), 0) != 0) return 0;
    }
    if (!textsAreUtf8(first)) return 0;
    const std::string text = ALMInfoToXMLText(first);
    const ql_testing::FuzzInputFile again(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "again.xml");
    ALMInfo second{};
    if (again.path().empty()) return 0;
    if (ALM_CnvtXMLToALMInfo(&second, again.path(), 0) != 0 || !sameRecord(first, second)) std::abort();
    return 0;
}
