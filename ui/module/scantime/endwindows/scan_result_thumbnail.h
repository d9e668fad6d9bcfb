// The scan-result window's page pictures: a page is kept only as its reduction to the thumbnail's
// 100 x 100 points, so a long feeder run holds no decoded pages.
#pragma once

#include <memory>
#include <string>

namespace ui {
class BitmapImageRep;
class Image;
}  // namespace ui

namespace endwin {

inline constexpr int kThumbnailSide = 100;

// The rep averaged down so that its longer side is at most maxSide (each side at least 1), 8-bit
// samples of the rep's kind; the rep itself when it fits already. nullptr for an empty rep.
std::shared_ptr<ui::BitmapImageRep> reducedRep(const std::shared_ptr<ui::BitmapImageRep>& rep,
                                               int maxSide = kThumbnailSide);
// The picture's best representation reduced; an empty picture when it has none.
std::shared_ptr<ui::Image> reducedPicture(const ui::Image* picture, int maxSide = kThumbnailSide);

// The page file at path: nullptr when no regular file is there (a link is followed), else its
// picture reduced (empty when the file is no readable picture); the decoded page is released
// before this returns.
std::shared_ptr<ui::Image> pagePicture(const std::string& path);
// Whether path names a regular file itself (lstat: no link, no folder).
bool isRegularFile(const std::string& path);
// Erases path only when it is a regular file itself.
bool eraseRegularFile(const std::string& path);

}  // namespace endwin
