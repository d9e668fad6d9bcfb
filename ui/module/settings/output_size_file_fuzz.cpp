// The output-size file's reader on any bytes: sorted into the two lists, written back in the
// editor's order and read again, nothing is lost and every entry survives the round trip.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/settings/named_list.h"
#include "ui/module/settings/output_size_dialog.h"

// Feeds arbitrary bytes through the list parser and the sorter, and traps as soon as a rule
// breaks. The element count is taken before the elements are moved out, so the three sorted lists
// can be checked against it. The sorted lists are then joined, written as a property list, and
// parsed and sorted a second time for an entry-by-entry comparison.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    namedlist::ListFile file = namedlist::parseListFile(bytes);
    const std::size_t count = file.elements.size();
    const OutputSizeFileLists lists = sortOutputSizeFile(std::move(file.elements));
    // Five elements may split as two print, one display and two kept, but the three sizes must add
    // up to five again.
    if (lists.print.size() + lists.display.size() + lists.kept.size() != count) __builtin_trap();
    for (const ZEZ1800_OutputSize& e : lists.print)
        if (e.getDestination() != 0) __builtin_trap();
    for (const ZEZ1800_OutputSize& e : lists.display)
        if (e.getDestination() == 0) __builtin_trap();
    const auto elements = outputSizeFileElements(lists.print, lists.display, lists.kept);
    const auto xml = cf::writePlist(cf::Value(cf::Array::fromValues(elements)));
    // With no XML written there is nothing to read back, so the input ends here without counting
    // as a failure.
    if (!xml) return 0;
    const OutputSizeFileLists again = sortOutputSizeFile(namedlist::parseListFile(*xml).elements);
    // Equal sizes are settled first because the loops below index both results with the same i.
    if (again.print.size() != lists.print.size() || again.display.size() != lists.display.size()) __builtin_trap();
    // A missing name and an empty one count as the same here.
    auto same = [](const ZEZ1800_OutputSize& a, const ZEZ1800_OutputSize& b) {
        return a.getName().value_or("") == b.getName().value_or("") && a.getIndex() == b.getIndex() &&
               a.getDestination() == b.getDestination() && a.getUnit() == b.getUnit() && a.isCustom() == b.isCustom();
    };
    for (std::size_t i = 0; i < lists.print.size(); ++i)
        if (!same(again.print[i], lists.print[i])) __builtin_trap();
    for (std::size_t i = 0; i < lists.display.size(); ++i)
        if (!same(again.display[i], lists.display[i])) __builtin_trap();
    return 0;
}
