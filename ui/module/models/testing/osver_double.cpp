// A system-questions plug-in with scripted answers, in both interface versions. The answers come
// from QL_OSVER_DOUBLE: "paper,scale,film" (for example "-1,2.0,0"); unset: 1, 1.0, 1.
#include <cstdio>
#include <cstdlib>

#include "filters/crop_geometry/osver105/osver105.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kOsverPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kOsverFactoryID);

struct Answers {
    int paper = 1;
    double scale = 1.0;
    int film = 1;
};

// The variable is read again on each call, so a change takes effect at the next question. sscanf
// fills from the left and stops at the first mismatch, so "-1,2.0" sets paper and scale and leaves
// film at 1.
Answers answers() {
    Answers a;
    if (const char* text = std::getenv("QL_OSVER_DOUBLE")) std::sscanf(text, "%d,%lf,%d", &a.paper, &a.scale, &a.film);
    return a;
}

std::int32_t Paper() { return answers().paper; }
double Scale() { return answers().scale; }
std::int32_t Film() { return answers().film; }

// Version 1 has no film question, so only two slots are filled. The slots are named by table
// member, which keeps each function in its place.
void fillVersion1(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &OsverFunctionTableVersion1::GetDefaultPaperSize, &Paper);
    plugin_model::setTableSlot(slots, &OsverFunctionTableVersion1::GetUserSpaceScaleFactor, &Scale);
}

void fillVersion2(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &OsverFunctionTable::GetDefaultPaperSize, &Paper);
    plugin_model::setTableSlot(slots, &OsverFunctionTable::GetUserSpaceScaleFactor, &Scale);
    plugin_model::setTableSlot(slots, &OsverFunctionTable::GetDefaultFilmSize, &Film);
}

// Each interface has its own slot count and filler, while both tables lead to the same functions
// and so give the same answers.
constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kOsverInterfaceIDVersion1), kOsverFunctionTableSlotsVersion1, fillVersion1},
    {plugin_model::uuid(kOsverInterfaceIDVersion2), kOsverFunctionTableSlots, fillVersion2},
};

std::int32_t Query(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

// Exported under this name so that the plug-in loader can find it.
CFPLUGIN_EXPORT void* PelvaScannerOs10x(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, Query);
}
