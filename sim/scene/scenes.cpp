/*
 * Turns a scene's name and a platen size in inches into a Scene by walking a fixed table of names
 * and function pointers. The same table gives sceneNames() its list, and a compile-time check ties
 * it to kSceneNames, so a name listed there can also be made here. An unknown name or an unusable
 * size gives null.
 */
#include "sim/scene/scenes.h"

#include <iterator>

#include "sim/scene/scene_names.h"

namespace sim::scene {

namespace {

struct Entry {
    const char* name;
    std::unique_ptr<Scene> (*make)(double, double, const Options&);
};

// A plain function pointer carries neither extra nor default arguments, so makers that take more
// than the three common ones are wrapped in lambdas without captures, which convert to the pointer
// type. A new row needs the same name at the same place in kSceneNames, or the build stops.
constexpr Entry kScenes[] = {
    {"chart", makeChart},
    {"photos", makePhotos},
    {"book", makeBook},
    {"book-slanted", makeSlantedBook},
    {"portrait", makePortrait},
    {"document", [](double w, double h, const Options& o) { return makeDocument(w, h, o, false); }},
    {"document-flipped", [](double w, double h, const Options& o) { return makeDocument(w, h, o, true); }},
    {"halftone", makeHalftone},
    {"film-negative", [](double w, double h, const Options& o) { return makeFilm(w, h, o, true); }},
    {"film-positive", [](double w, double h, const Options& o) { return makeFilm(w, h, o, false); }},
    {"film-positive-clean", [](double w, double h, const Options& o) { return makeFilm(w, h, o, false, false); }},
    {"text-page",
     [](double w, double h, const Options& o) { return makeOfficePage(w, h, o, OfficePageKind::WhiteText); }},
    {"text-page-cream",
     [](double w, double h, const Options& o) { return makeOfficePage(w, h, o, OfficePageKind::CreamText); }},
    {"dot-screen",
     [](double w, double h, const Options& o) { return makeOfficePage(w, h, o, OfficePageKind::DotScreen); }},
    {"flat-page", [](double w, double h, const Options& o) { return makeOfficePage(w, h, o, OfficePageKind::Flat); }},
    {"colour-fringe",
     [](double w, double h, const Options& o) { return makeOfficePage(w, h, o, OfficePageKind::Fringe); }},
    {"text", [](double w, double h, const Options& o) { return makeOfficePage(w, h, o, OfficePageKind::DullText); }},
};

// The list the setting's reader checks names against is this table's.
constexpr bool namesAreTheTables() {
    // Sizes first: the loop indexes both arrays with one counter.
    if (std::size(kScenes) != std::size(kSceneNames)) return false;
    for (std::size_t i = 0; i < std::size(kScenes); ++i)
        if (kSceneNames[i] != kScenes[i].name) return false;
    return true;
}
static_assert(namesAreTheTables(), "kSceneNames lists the scenes of kScenes, in order");

}  // namespace

std::unique_ptr<Scene> makeScene(std::string_view name, double platen_w_in, double platen_h_in,
                                 const Options& options) {
    // Written as !(x > 0) so that a NaN is refused too; x <= 0 would let it through.
    if (!(platen_w_in > 0) || !(platen_h_in > 0) || platen_w_in > 1000 || platen_h_in > 1000) return nullptr;
    for (const auto& e : kScenes)
        if (name == e.name) return e.make(platen_w_in, platen_h_in, options);
    return nullptr;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const auto& e : kScenes) names.emplace_back(e.name);
    return names;
}

}  // namespace sim::scene
