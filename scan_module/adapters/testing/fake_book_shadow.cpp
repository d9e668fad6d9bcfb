// The fake book gutter-shadow plug-in (RUZE): it logs its arguments and inverts the bands it
// corrects (fake_filters_control.h describes the shapes).
#include <cstdlib>
#include <cstring>

#include "filters/book_shadow/ruze_filter.h"
#include "scan_module/adapters/testing/fake_filters_support.h"

namespace {

using namespace fake_filters::internal;

// Stands in for the plug-in in the adapters' tests: every operation logs its arguments, with
// pointers noted as 1 or 0 so that logs compare between runs, and the three that return a value
// take it from the test's script. Initialize opens a handle and counts it, and Terminate takes the
// count back, which lets the test fixture notice a handle left open. Analyze and Correction leave
// recognisable marks in their output.
std::int32_t ruzeInitialize(void* param, std::uint32_t size, const char* name, std::uint8_t* area,
                            tagRUZE_AREA_INFO* analysis, void** handle) {
    log("RUZE", 3, {size, param ? 1 : 0, area ? 1 : 0}, {text(name)});
    std::memset(analysis, 0, sizeof *analysis);
    const std::int32_t r = result("RUZE", 3);
    *handle = r == 0 ? std::malloc(8) : nullptr;
    if (*handle) handles(1);
    return r;
}
std::int32_t ruzeAnalyze(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                         const tagRUZE_GAMMA_INFO* gi, std::uint16_t level, std::uint8_t*, tagRUZE_AREA_INFO* analysis,
                         void* handle) {
    log("RUZE", 4, {level, image ? 1 : 0, gamma ? 1 : 0, handle ? 1 : 0}, {rec(info), rec(gi)});
    // A fill different from the zeros of ruzeInitialize, so a test can tell which call last wrote
    // the record.
    std::memset(analysis, 0x11, sizeof *analysis);
    return result("RUZE", 4);
}
std::int32_t ruzeCorrection(const tagRUZE_IMAGE_INFO* image, void* dst, const void* src, const tagRUZE_IMAGE_INFO* band,
                            const void* gamma, const tagRUZE_GAMMA_INFO* gi, std::uint8_t*, void* handle) {
    log("RUZE", 5, {src == dst ? 1 : 0, gamma ? 1 : 0, handle ? 1 : 0}, {rec(image), rec(band), rec(gi)});
    // The band gives the number of lines and the whole image the bytes in each.
    const std::size_t bytes = std::size_t{band->height} * image->lineBytes;
    // The source and destination may be the same buffer, as the logged flag allows, so memcpy
    // would not do. The bytes are moved and inverted even when the script then answers with an
    // error.
    std::memmove(dst, src, bytes);
    invert(static_cast<std::uint8_t*>(dst), bytes);
    return result("RUZE", 5);
}
void ruzeTerminate(std::uint8_t*, void* handle) {
    log("RUZE", 6, {handle ? 1 : 0});
    if (handle) handles(-1);
    // Freeing null does nothing, so a null handle is just logged.
    std::free(handle);
}

void fillRUZE(void** s, std::size_t) {
    using plugin_model::setTableSlot;
    // Slots are named by table member, so each function lands where the real table's layout has
    // it.
    setTableSlot(s, &RuZEFunctionTable::RuZE_Initialize, ruzeInitialize);
    setTableSlot(s, &RuZEFunctionTable::RuZE_Analyze, ruzeAnalyze);
    setTableSlot(s, &RuZEFunctionTable::RuZE_Correction, ruzeCorrection);
    setTableSlot(s, &RuZEFunctionTable::RuZE_Terminate, ruzeTerminate);
}

}  // namespace

CFPLUGIN_EXPORT void* FakeFilterRUZE(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("RUZE"), kRuZEFunctionTableSlots, fillRUZE>::make(t);
}
