// The built-in scenes' constructors, one file each; makeScene() picks among them.
#pragma once

#include <memory>

#include "sim/scene/scene.h"

namespace sim::scene {

std::unique_ptr<Scene> makeChart(double pw, double ph, const Options& o);
std::unique_ptr<Scene> makePhotos(double pw, double ph, const Options& o);
std::unique_ptr<Scene> makeBook(double pw, double ph, const Options& o);
// `book-slanted`: the book spread turned by params "slant_deg" [5] about its centre.
std::unique_ptr<Scene> makeSlantedBook(double pw, double ph, const Options& o);
std::unique_ptr<Scene> makePortrait(double pw, double ph, const Options& o);
std::unique_ptr<Scene> makeDocument(double pw, double ph, const Options& o, bool flipped);
std::unique_ptr<Scene> makeHalftone(double pw, double ph, const Options& o);
std::unique_ptr<Scene> makeFilm(double pw, double ph, const Options& o, bool negative, bool dusty = true);
enum class OfficePageKind { WhiteText, CreamText, DotScreen, Flat, Fringe, DullText };
std::unique_ptr<Scene> makeOfficePage(double pw, double ph, const Options& o, OfficePageKind kind);

}  // namespace sim::scene
