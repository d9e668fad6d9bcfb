// The numbers of the progress window's two layouts (0 older, 1 newer). Positions count from the
// top of their view; heights given as window heights include the title bar.
#pragma once

namespace progress_window {

struct Layout {
    double width;        // window width
    double cancelX;      // the Cancel button's x
    double labelColumn;  // details: label width
    double valueColumn;  // details: value width
    double listColumn;   // settings list: column width at creation
    double headerX;      // the list header's x
    double rowColumn;    // settings list: label and value width when laid out
};

inline constexpr Layout kOlderLayout{320, 100, 150, 145, 145, 10, 145};
inline constexpr Layout kNewerLayout{390, 135, 175, 175, 350, 10, 175};
inline const Layout& layoutOf(int layoutType) { return layoutType == 1 ? kNewerLayout : kOlderLayout; }

inline constexpr double kCreationHeight = 700;
inline constexpr int kMessageBoxHeight = 122;
inline constexpr int kDetailsBoxHeight = 94;
inline constexpr int kSettingsBoxHeight = 550;
inline constexpr double kCancelY = 89;
inline constexpr double kCancelWidth = 120;
inline constexpr double kCancelHeightNewer = 32;
inline constexpr double kCancelHeightOlder = 28;

// Window heights of the older layout by size state, and what the newer one adds to its boxes.
inline constexpr int kOlderMessageOnly = 150;
inline constexpr int kOlderSimple = 217;
inline constexpr int kOlderFolded = 244;
inline constexpr int kOlderListBase = 248;
inline constexpr int kNewerTitleAndMargin = 22;
inline constexpr int kNewerListMargin = 32;

// The settings list.
inline constexpr double kRowHeight = 16;
inline constexpr double kFirstRowTop = 13;
inline constexpr double kRowStep = 24;

}  // namespace progress_window
