// Help books, as the drivers' help buttons use them: a help-book bundle is registered by its
// folder, then a page of it is opened by book name (its start page, a page in it, or the page that
// holds an anchor), or a page file by its file URL. Pages open with the desktop's opener
// (xdg-open, by argument list through the spawner); tests set a backend that records the calls.
//
// A help-book bundle: Contents/Info.plist with "CFBundleHelpBookName" (localised through its
// "InfoPlist" strings), "CFBundleHelpBookFolder" (the pages' folder in Resources; Resources itself
// when absent) and "HPDBookAccessPath" (the start page in that folder; "index.html" when absent).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace launch {

// Results of the help calls.
inline constexpr int kAHNoErr = 0;
inline constexpr int kAHInternalErr = -10790;
inline constexpr int kAHBookNotFoundErr = -10791;
inline constexpr int kAHPageNotFoundErr = -10792;
inline constexpr int kAHAnchorNotFoundErr = -10793;

class HelpBackend {
public:
    virtual ~HelpBackend() = default;
    virtual int registerHelpBook(const std::string& bookFolder) = 0;
    // bookName and a page path in it, or no book and the file URL of a page; the anchor is added
    // to the page's URL.
    virtual int gotoPage(const std::optional<std::string>& bookName, const std::optional<std::string>& path,
                         const std::optional<std::string>& anchor) = 0;
    virtual int lookupAnchor(const std::string& bookName, const std::string& anchor) = 0;
};

// nullptr brings back the desktop's.
void setHelpBackend(std::shared_ptr<HelpBackend> backend);

// AHRegisterHelpBook: 0, kAHBookNotFoundErr (no bundle there, or no book name).
int registerHelpBook(const std::string& bookFolder);
// AHGotoPage: 0, kAHBookNotFoundErr (a name never registered), kAHPageNotFoundErr (no such page,
// or a path that leaves the book's folder, or a URL that is not a file URL of an existing file),
// kAHInternalErr (nothing could open it).
int gotoHelpPage(const std::optional<std::string>& bookName, const std::optional<std::string>& path,
                 const std::optional<std::string>& anchor);
// AHLookupAnchor: the first page of the book (in name order) holding the anchor, opened at it;
// kAHAnchorNotFoundErr when none does.
int lookupHelpAnchor(const std::string& bookName, const std::string& anchor);

// Whether an HTML page names the anchor (name="anchor" or id="anchor", either quote). Pages larger
// than kMaxHelpPageBytes are not looked into.
inline constexpr std::size_t kMaxHelpPageBytes = 4 * 1024 * 1024;
bool pageHoldsAnchor(std::string_view html, std::string_view anchor);

// "file://" and the path with the characters a URL cannot hold escaped.
std::string fileURLOfPath(const std::string& path);
// The path of a "file://" URL (escapes undone); nullopt for anything else.
std::optional<std::string> pathOfFileURL(std::string_view url);

}  // namespace launch
