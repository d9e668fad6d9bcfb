// The built-in scenes' names, in makeScene()'s order. Kept apart from the scenes themselves so that
// a reader of the simulator's setting can check a name without linking the drawing libraries.
#pragma once

#include <string_view>

namespace sim::scene {

inline constexpr std::string_view kSceneNames[] = {
    "chart",
    "photos",
    "book",
    "book-slanted",
    "portrait",
    "document",
    "document-flipped",
    "halftone",
    "film-negative",
    "film-positive",
    "film-positive-clean",
    "text-page",
    "text-page-cream",
    "dot-screen",
    "flat-page",
    "colour-fringe",
    "text",
};

}  // namespace sim::scene
