/*
 * Turns a field's text into a number and picks the crops a panel reads from and writes to. Showing
 * goes by focus and writing by selection, so the two can reach different crops; the template crop
 * stands in only when there is no list entry to choose from. The crops returned are plain pointers
 * that own nothing, so they hold only while the list or the template's owner keeps them alive.
 */
#include "ui/module/adjust/protocol/crop_values.h"

#include <limits>

namespace adjust {

std::optional<std::int32_t> readStrictInt(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return std::nullopt;
    const bool negative = text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    std::int64_t v = 0;
    // The limit is tested after each digit, so the next multiplication by ten still fits 64 bits.
    // The sign comes last, so -2147483648 is refused as well.
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Only a field longer than the int range could get here; such a text is no value.
        if (v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

std::optional<std::int32_t> readTypedInt(std::string_view text, std::size_t maxLength) {
    if (text == "-") return 0;
    return readStrictInt(text, maxLength);
}

ZEZ1800_CropInfo* lastFocused(const CropList& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it && (*it)->isFocus()) return it->get();
    }
    return nullptr;
}

ZEZ1800_CropInfo* firstFocused(const CropList& list) {
    for (const auto& c : list) {
        if (c && c->isFocus()) return c.get();
    }
    return nullptr;
}

ZEZ1800_CropInfo* shownCrop(const CropList* list, ZEZ1800_CropInfo* templateCrop) {
    if (!list || list->empty()) return templateCrop;
    return lastFocused(*list);
}

std::vector<ZEZ1800_CropInfo*> writeTargets(const CropList& list, ZEZ1800_CropInfo* templateCrop) {
    std::vector<ZEZ1800_CropInfo*> out;
    if (list.empty()) {
        if (templateCrop) out.push_back(templateCrop);
        return out;
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it && (*it)->isSelected()) out.push_back(it->get());
    }
    return out;
}

}  // namespace adjust
