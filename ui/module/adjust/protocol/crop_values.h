// The view-free value logic of the adjustment panels: the strict reader of a typed number, the
// range check, which crop a panel shows, which crops a write reaches and whether it would change
// them. The panels are thin adapters over these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/module/models/crop_info.h"

namespace adjust {

// The advanced mode's crop list, borrowed by the panels (the type of the preview model's list).
using CropList = std::vector<std::shared_ptr<ZEZ1800_CropInfo>>;

// An optional leading "-" and digits only, at most maxLength characters in all; "" and "-" are
// no number. Anything else (a second sign, a letter, a blank) is no number either, where the
// platform's reading would have taken the digits in front of it.
std::optional<std::int32_t> readStrictInt(std::string_view text, std::size_t maxLength);

// While the user types, a lone "-" stands for 0: the sign of a value still being typed. Every
// other text reads strictly; "" is nullopt.
std::optional<std::int32_t> readTypedInt(std::string_view text, std::size_t maxLength);

inline bool inRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// The focused crop searched from the last element towards the first: the last focused crop in
// list order (what an update loads). nullptr when none has the focus.
ZEZ1800_CropInfo* lastFocused(const CropList& list);
// The focused crop as the value check finds it: the first focused crop in list order.
ZEZ1800_CropInfo* firstFocused(const CropList& list);
// The crop a panel shows: lastFocused, or the template crop when the list is empty (or absent);
// nullptr when a non-empty list has no focused crop.
ZEZ1800_CropInfo* shownCrop(const CropList* list, ZEZ1800_CropInfo* templateCrop);

// The crops a write reaches, in the order it reaches them: the selected ones from the last to the
// first, or the template crop when the list is empty. A list without a selected crop gives none.
std::vector<ZEZ1800_CropInfo*> writeTargets(const CropList& list, ZEZ1800_CropInfo* templateCrop);

// Whether storing v as member m of each target's record would change one of them.
template <class Record, class Member>
bool wouldChange(const std::vector<ZEZ1800_CropInfo*>& targets, Record (ZEZ1800_CropInfo::*get)() const,
                 Member Record::*m, Member v) {
    for (ZEZ1800_CropInfo* c : targets) {
        if (((c->*get)()).*m != v) return true;
    }
    return false;
}

// Stores v as member m of each target's record, keeping its other members.
template <class Record, class Member>
void writeMember(const std::vector<ZEZ1800_CropInfo*>& targets, Record (ZEZ1800_CropInfo::*get)() const,
                 void (ZEZ1800_CropInfo::*set)(const Record&), Member Record::*m, Member v) {
    for (ZEZ1800_CropInfo* c : targets) {
        Record r = (c->*get)();
        r.*m = v;
        (c->*set)(r);
    }
}

// Replaces each target's record with value; answers whether some record was other than value.
template <class Record>
bool writeRecord(const std::vector<ZEZ1800_CropInfo*>& targets, Record (ZEZ1800_CropInfo::*get)() const,
                 void (ZEZ1800_CropInfo::*set)(const Record&), const Record& value) {
    bool changed = false;
    for (ZEZ1800_CropInfo* c : targets) {
        changed = changed || !((c->*get)() == value);
        (c->*set)(value);
    }
    return changed;
}

}  // namespace adjust
