// The profile lists, their filters and the matching of a preference record against them.
#include "ui/module/models/profile_cm.h"

#include <cstring>
#include <string_view>

#include "platform/cf/utf16.h"

namespace {

constexpr colour::OSType kScanner = 0x73636e72;  // 'scnr'
constexpr colour::OSType kMonitor = 0x6d6e7472;  // 'mntr'
constexpr colour::OSType kPrinter = 0x70727472;  // 'prtr'
constexpr colour::OSType kRGBData = 0x52474220;  // 'RGB '
// The record keeps a shown name in 255 bytes; a longer one would be cut into another name.
constexpr std::size_t kMaxNameBytes = 255;

::CMProfileLocation toRecord(const colour::CMProfileLocation& l) {
    // The record and the colour library each have their own location type. The bytes are copied
    // blindly from one to the other, so a change of size in either must stop the build.
    static_assert(sizeof(::CMProfileLocation) == sizeof(colour::CMProfileLocation));
    ::CMProfileLocation out;
    out.locType = l.locType;
    // The whole union is copied whatever the location type says, so a location that is not a path
    // keeps its data as well.
    std::memcpy(out.u.bytes, l.u.bytes, sizeof out.u.bytes);
    return out;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0x41 gives 1, 0xC3 gives 2 (0xC3 >> 5 is
        // 6), 0xE3 gives 3 and 0xF0 gives 4. A continuation byte in this place, such as 0x80,
        // gives 0 and fails.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length check comes before the loop below, which would otherwise read past the end of
        // a text cut in the middle of a character.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The count is in 16-bit units without the terminator. A failed conversion gives "", which
// nameFits refuses, so such a profile gets no entry.
std::string utf8OfUtf16(const std::uint16_t* text, std::size_t count) {
    return cf::stringFromUTF16(reinterpret_cast<const char16_t*>(text), count).value_or("");
}

// The path of a path location, zero-terminated within the bytes a location uses.
std::optional<std::string> pathOf(const colour::CMProfileLocation& l) {
    if (l.locType != colour::cmPathBasedProfile) return std::nullopt;
    // The search stops at the last byte a path may use. A path with no zero there is refused, not
    // read on into what follows.
    const void* end = std::memchr(l.u.path, 0, colour::kCMMaxPathBytes + 1);
    if (!end) return std::nullopt;
    std::string path(l.u.path, static_cast<const char*>(end));
    if (path.empty() || !validUtf8(path)) return std::nullopt;
    return path;
}

// The limit is in bytes, not characters: 85 characters of three bytes make 255 and fit, 86 make
// 258 and do not.
bool nameFits(const std::string& name) { return !name.empty() && name.size() <= kMaxNameBytes && validUtf8(name); }

bool passes(const colour::CMProfileIterateData& d, bool input) {
    // The top byte of the version is the major number: 0x02400000 gives 2 and passes, 0x04200000
    // gives 4 and is left out.
    if ((d.header.profileVersion >> 24) != 2 || d.header.dataColorSpace != kRGBData) return false;
    if (input) return d.header.profileClass == kScanner;
    return d.header.profileClass == kMonitor || d.header.profileClass == kPrinter;
}

// The refCon must be the list being built. A skipped profile returns 0 just like a kept one, so it
// does not count as an error of the walk.
colour::CMError iterate(colour::CMProfileIterateData* data, void* refCon, bool input) {
    if (!data || !refCon || !passes(*data, input)) return 0;
    if (auto entry = ZEZ1800_PrefProfileManager::makeProfileCMFromIterateData(*data, input))
        static_cast<ZEZ1800_ProfileCMArray*>(refCon)->push_back(std::move(entry));
    return 0;
}

// From the last entry to the first: the first that `match` accepts.
template <class Match>
std::shared_ptr<ZEZ1800_ProfileCM> lastWhere(const ZEZ1800_ProfileCMArray& list, Match match) {
    // Walking backwards makes the later of several matches win, so defaults appended after the
    // folder's profiles are met first. The returned pointer shares the entry, so marking it marks
    // the one in the list.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && match(**it)) return *it;
    return nullptr;
}

}  // namespace

colour::CMError InputProfileIterateProc(colour::CMProfileIterateData* data, void* refCon) {
    return iterate(data, refCon, true);
}

colour::CMError OutputProfileIterateProc(colour::CMProfileIterateData* data, void* refCon) {
    return iterate(data, refCon, false);
}

ZEZ1800_ProfileCM::ZEZ1800_ProfileCM(bool input, const std::optional<std::string>& name,
                                     const std::optional<std::string>& path, const FSSpec& spec,
                                     const CMProfileLocation& location)
    : mInputProfile(input), mProfileName(name), mFilePath(path), mSpec(spec), mLocation(location) {}

// Takes the name from the first source present: Unicode, then the length-prefixed name, then the
// ASCII one. A source that is present but unusable does not fall through to the next; the profile
// then gets no entry.
std::shared_ptr<ZEZ1800_ProfileCM> ZEZ1800_PrefProfileManager::makeProfileCMFromIterateData(
    const colour::CMProfileIterateData& d, bool input) {
    std::string name;
    // The count includes the terminator, so 1 means an empty name, and a count of 5 gives four
    // units of text.
    if (d.uniCodeNameCount > 1 && d.uniCodeName) {
        name = utf8OfUtf16(d.uniCodeName, d.uniCodeNameCount - 1);
    } else if (d.name[0] != 0) {
        // The first byte is the length and the text follows it. A zero inside that length ends the
        // name early: length 6 over "sRGB" and two zeros gives "sRGB".
        const auto* bytes = reinterpret_cast<const char*>(d.name + 1);
        const void* zero = std::memchr(bytes, 0, d.name[0]);
        name.assign(bytes, zero ? static_cast<const char*>(zero) : bytes + d.name[0]);
    } else if (d.asciiName) {
        const auto* ascii = reinterpret_cast<const char*>(d.asciiName);
        name.assign(ascii, strnlen(ascii, 1024));
    }
    if (!nameFits(name)) return nullptr;
    const auto path = pathOf(d.location);
    if (!path) return nullptr;
    return std::make_shared<ZEZ1800_ProfileCM>(input, name, *path, FSSpec{}, toRecord(d.location));
}

// Tries the plain description, then the multi-language one, then the Unicode text. A call that
// succeeds ends the search even with an empty text; entryOfOpened then refuses the name.
std::optional<std::string> ZEZ1800_PrefProfileManager::getProfileNameFromCMProfileRef(colour::CMProfileRef profile) {
    std::string text;
    if (colour::CMCopyProfileLocalizedString(profile, colour::cmProfileDescriptionTag, &text) == 0) return text;
    if (colour::CMCopyProfileLocalizedString(profile, colour::cmProfileDescriptionMLTag, &text) == 0) return text;
    std::u16string uni;
    std::uint32_t count = 0;
    // The size is checked against the count so that the conversion cannot read beyond the string;
    // the last unit counted is the terminator and is dropped.
    if (colour::CMGetProfileDescriptions(profile, &uni, &count) == 0 && count > 1 && uni.size() >= count)
        return utf8OfUtf16(reinterpret_cast<const std::uint16_t*>(uni.data()), count - 1);
    return std::nullopt;
}

namespace {

// The entry of an opened profile, or none; closes it.
std::shared_ptr<ZEZ1800_ProfileCM> entryOfOpened(ZEZ1800_PrefProfileManager& m, colour::CMProfileRef prof, bool input,
                                                 const std::optional<std::string>& givenPath) {
    colour::CMProfileLocation location;
    std::uint32_t size = sizeof location;
    std::shared_ptr<ZEZ1800_ProfileCM> entry;
    if (colour::NCMGetProfileLocation(prof, &location, &size) == 0) {
        const auto name = m.getProfileNameFromCMProfileRef(prof);
        // A path given by the caller is kept as it was spelled; otherwise it is taken from the
        // location. The location must be a path in both cases, because it is stored in the entry
        // next to the path.
        const auto path = givenPath ? givenPath : pathOf(location);
        if (name && nameFits(*name) && path && !path->empty() && location.locType == colour::cmPathBasedProfile)
            entry = std::make_shared<ZEZ1800_ProfileCM>(input, *name, *path, FSSpec{}, toRecord(location));
    }
    // Reached whether or not an entry was made, since nothing above returns early. Callers hand
    // the open profile over and must not close it themselves.
    colour::CMCloseProfile(prof);
    return entry;
}

}  // namespace

std::shared_ptr<ZEZ1800_ProfileCM> ZEZ1800_PrefProfileManager::getProfileWithFilePath(const std::string& path,
                                                                                      bool input) {
    colour::CMProfileLocation location;
    if (colour::CMMakePathLocation(path, &location) != 0) return nullptr;
    colour::CMProfileRef prof = nullptr;
    if (colour::CMOpenProfile(&prof, &location) != 0) return nullptr;
    return entryOfOpened(*this, prof, input, path);
}

std::shared_ptr<ZEZ1800_ProfileCM> ZEZ1800_PrefProfileManager::getDefaultOutputProfile() {
    colour::CMProfileRef prof = nullptr;
    if (colour::CMGetDefaultProfileByUse(colour::cmDisplayUse, &prof) != 0) return nullptr;
    // The built-in display profile has no file: no entry.
    return entryOfOpened(*this, prof, false, std::nullopt);
}

ZEZ1800_ProfileCMArray ZEZ1800_PrefProfileManager::getInputProfileList(
    const std::optional<std::vector<std::string>>& defaultPaths) {
    ZEZ1800_ProfileCMArray list;
    // If the walk fails, the list goes back as far as it was filled and without the default
    // profiles.
    if (colour::CMIterateColorSyncFolder(InputProfileIterateProc, nullptr, nullptr, &list) != 0 || !defaultPaths)
        return list;
    for (std::size_t i = 0; i < defaultPaths->size(); ++i) {
        auto entry = getProfileWithFilePath((*defaultPaths)[i], true);
        if (!entry) continue;
        entry->setDefault(true);
        // The source type is the position in the path list, not in the result. If path 0 cannot be
        // opened, path 1 still becomes the negative film's default.
        entry->setSourceType(static_cast<std::int32_t>(i));
        list.push_back(std::move(entry));
    }
    return list;
}

ZEZ1800_ProfileCMArray ZEZ1800_PrefProfileManager::getOutputProfileList() {
    ZEZ1800_ProfileCMArray list;
    if (colour::CMIterateColorSyncFolder(OutputProfileIterateProc, nullptr, nullptr, &list) != 0) return list;
    // The display's profile is not added; it only picks which listed entry becomes the default. If
    // it is not in the list, no entry is marked. The last entry is taken only when there is no
    // display entry at all.
    if (const auto display = getDefaultOutputProfile()) {
        if (auto equal = lastWhere(list, [&](const ZEZ1800_ProfileCM& e) { return isEqualProfile(&e, display.get()); }))
            equal->setDefault(true);
    } else if (!list.empty() && list.back()) {
        list.back()->setDefault(true);
    }
    return list;
}

// Compares names and paths only, so two entries with different locations can be equal. A missing
// name differs from an empty one, and two entries without paths are equal when their names are.
bool ZEZ1800_PrefProfileManager::isEqualProfile(const ZEZ1800_ProfileCM* a, const ZEZ1800_ProfileCM* b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    const auto na = a->getProfileName(), nb = b->getProfileName();
    if (na.has_value() != nb.has_value() || (na && *na != *nb)) return false;
    const auto pa = a->getFilePath(), pb = b->getFilePath();
    if (!pa && !pb) return true;
    if (!pa || !pb) return false;
    return *pa == *pb;
}

void ZEZ1800_PrefProfileManager::checkAndSetProfilesData(ZEZ1800_ProfileCMList& lists, ZEZ1800_PreferenceInfo& record) {
    // Lists already present are reused, so profiles installed later are not seen until the caller
    // clears or replaces them. The list must be set before it is dereferenced below.
    if (!lists.getInputProfileList())
        lists.setInputProfileList(getInputProfileList(lists.getDefaultInputProfilePathList()));
    checkAndSetInputProfilesData(*lists.getInputProfileList(), record);
    if (!lists.getOutputProfileList()) lists.setOutputProfileList(getOutputProfileList());
    checkAndSetOutputProfilesData(*lists.getOutputProfileList(), record);
}

void ZEZ1800_PrefProfileManager::checkAndSetInputProfilesData(const ZEZ1800_ProfileCMArray& list,
                                                              ZEZ1800_PreferenceInfo& record) {
    for (std::int32_t type = 0; type < 3; ++type) {
        const std::string stored = record.getInputPf_Name(type);
        // The stored name decides. When it is found, the name stays and the path, specification
        // and location are refreshed from the list, so a profile that has moved is followed. An
        // entry without a name matches nothing, not even "".
        if (auto named = lastWhere(list, [&](const ZEZ1800_ProfileCM& e) { return e.getProfileName() == stored; })) {
            record.setInputPf_FilePath(type, named->getFilePath());
            record.setInputPf_Spec(type, named->getSpec());
            record.setInputPf_Location(type, named->getProfileLocation());
        } else if (auto def = lastWhere(
                       list, [&](const ZEZ1800_ProfileCM& e) { return e.isDefault() && e.getSourceType() == type; })) {
            // The stored name is not in the list, so the type's default replaces all four values
            // together, keeping name and file in step. With no default either, the record stays as
            // it was.
            record.setInputPf_Name(type, def->getProfileName());
            record.setInputPf_FilePath(type, def->getFilePath());
            record.setInputPf_Spec(type, def->getSpec());
            record.setInputPf_Location(type, def->getProfileLocation());
        }
    }
}

void ZEZ1800_PrefProfileManager::checkAndSetOutputProfilesData(const ZEZ1800_ProfileCMArray& list,
                                                               ZEZ1800_PreferenceInfo& record) {
    const std::string stored = record.getOutputPf_Name();
    // The same rule as for the input profiles, but there is one output profile, so its default is
    // found by the mark alone, without a source type.
    if (auto named = lastWhere(list, [&](const ZEZ1800_ProfileCM& e) { return e.getProfileName() == stored; })) {
        record.setOutputPf_FilePath(named->getFilePath());
        record.setOutputPf_Spec(named->getSpec());
        record.setOutputPf_Location(named->getProfileLocation());
    } else if (auto def = lastWhere(list, [](const ZEZ1800_ProfileCM& e) { return e.isDefault(); })) {
        record.setOutputPf_Name(def->getProfileName());
        record.setOutputPf_FilePath(def->getFilePath());
        record.setOutputPf_Spec(def->getSpec());
        record.setOutputPf_Location(def->getProfileLocation());
    }
}
