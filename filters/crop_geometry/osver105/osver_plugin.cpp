// The system-questions plug-in: the locale's paper and film sizes and the main screen's scale
// factor, read afresh at every call so that a changed locale shows at once.
#include <cstdlib>
#include <string>
#include <string_view>

#include "filters/crop_geometry/osver105/osver105.h"
#include "filters/crop_geometry/osver105/osver_locale.h"
#include "platform/plugin/plugin_object.h"
#include "platform/sys/screen_scale.h"
#include "platform/sys/sys.h"

namespace {

// Answers small C questions about regional defaults and the display through function tables. A
// host enters by the exported factory, whose object looks up the requested interface identifier
// and hands out the matching table. Both size questions take a territory from the environment
// first and turn to the metric setting only when there is none. No answer is stored here between
// calls.
constexpr cf::Uuid kType = plugin_model::uuid(kOsverPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kOsverFactoryID);

std::int32_t GetDefaultPaperSize() {
    const std::string country = osver::countryCode();
    // A territory outranks the metric setting: en_CA on a metric system still gives 1.
    if (country.empty()) return IsMetric() ? 0 : 1;
    return country == "US" || country == "CA" ? 1 : 0;
}

double GetUserSpaceScaleFactor() { return sys::mainScreenScaleFactor(); }

std::int32_t GetDefaultFilmSize() {
    const std::string country = osver::countryCode();
    if (country.empty()) return IsMetric() ? 0 : 1;
    // Film splits differently from paper: DE gives 1 here but 0 for paper, so neither answer can
    // stand in for the other.
    return country == "JP" ? 0 : 1;
}

void fillVersion1(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &OsverFunctionTableVersion1::GetDefaultPaperSize, &GetDefaultPaperSize);
    plugin_model::setTableSlot(slots, &OsverFunctionTableVersion1::GetUserSpaceScaleFactor, &GetUserSpaceScaleFactor);
}

// The film question is filled in for version 2 alone; the other two share their functions with
// version 1.
void fillVersion2(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &OsverFunctionTable::GetDefaultPaperSize, &GetDefaultPaperSize);
    plugin_model::setTableSlot(slots, &OsverFunctionTable::GetUserSpaceScaleFactor, &GetUserSpaceScaleFactor);
    plugin_model::setTableSlot(slots, &OsverFunctionTable::GetDefaultFilmSize, &GetDefaultFilmSize);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kOsverInterfaceIDVersion1), kOsverFunctionTableSlotsVersion1, fillVersion1},
    {plugin_model::uuid(kOsverInterfaceIDVersion2), kOsverFunctionTableSlots, fillVersion2},
};

std::int32_t Os10xQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

namespace osver {

// Takes what lies between the first underscore and the encoding or modifier: "de_DE@euro" gives
// "DE", "de" gives nothing and "en_.UTF-8" gives an empty territory.
std::string territoryOf(std::string_view localeName) {
    if (localeName.empty() || localeName == "C" || localeName == "POSIX") return {};
    const std::size_t underscore = localeName.find('_');
    if (underscore == std::string_view::npos) return {};
    std::string_view territory = localeName.substr(underscore + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
    return std::string(territory);
}

std::string countryCode() {
    for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(var);
        // The first variable that is set and not empty ends the search even if it names no
        // territory, so LC_ALL=C hides LC_MEASUREMENT=en_US.
        if (value != nullptr && *value != '\0') return territoryOf(value);
    }
    return {};
}

}  // namespace osver

CFPLUGIN_EXPORT void* PelvaScannerOs10x(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, Os10xQueryInterface);
}
