/*
 * Registers help books and opens their pages as file URLs, through a backend that can be replaced.
 * The public functions fetch the current backend and forward to it; the default one keeps a table
 * from book name to page folder and start page. A book has to be registered before a page or
 * anchor can be looked up by its name. The URL helpers and the anchor search at the end hold no
 * state.
 */
#include "platform/launch/help.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/launch/launch.h"

namespace launch {

namespace {

namespace fs = std::filesystem;

constexpr char kBookNameKey[] = "CFBundleHelpBookName";
constexpr char kBookFolderKey[] = "CFBundleHelpBookFolder";
constexpr char kAccessPathKey[] = "HPDBookAccessPath";
constexpr char kInfoPlistTable[] = "InfoPlist";
constexpr char kDefaultStartPage[] = "index.html";
// Bounds the search for an anchor: the walk through a book stops once it has collected this many
// pages.
constexpr std::size_t kMaxBookPages = 2000;

// The folder must be canonical because insideFolder compares it as text with a resolved path.
struct Book {
    std::string folder;     // the pages' folder, canonical
    std::string startPage;  // relative to it
};

// A relative path that stays inside its folder once resolved (links included).
std::optional<std::string> insideFolder(const std::string& folder, const std::string& relative) {
    // An absolute path would replace the folder when joined to it, so it is refused first.
    if (relative.empty() || relative[0] == '/') return std::nullopt;
    std::error_code ec;
    const fs::path resolved = fs::canonical(fs::path(folder) / relative, ec);
    if (ec) return std::nullopt;
    const std::string text = resolved.string();
    // The character after the prefix must be a slash. With the folder "/b/help", the file
    // "/b/helper/x.html" shares the prefix but lies outside.
    if (text.size() <= folder.size() || text.compare(0, folder.size(), folder) != 0 || text[folder.size()] != '/')
        return std::nullopt;
    if (!fs::is_regular_file(resolved, ec)) return std::nullopt;
    return text;
}

class DesktopHelp : public HelpBackend {
public:
    int registerHelpBook(const std::string& bookFolder) override {
        const auto bundle = cf::Bundle::open(bookFolder);
        if (!bundle) return kAHBookNotFoundErr;
        const cf::Dictionary info = bundle->infoDictionary();
        const std::string plainName = info.get(kBookNameKey).stringValue();
        std::string name = bundle->localizedString(kBookNameKey, kInfoPlistTable);
        // A result equal to the key is taken to mean that there is no translation, and the plain
        // name is used.
        if (name == kBookNameKey) name = plainName;
        if (name.empty()) return kAHBookNotFoundErr;
        std::string pages = bundle->resourcesPath();
        const std::string sub = info.get(kBookFolderKey).stringValue();
        std::error_code ec;
        if (!sub.empty()) {
            const fs::path p = fs::canonical(fs::path(pages) / sub, ec);
            const std::string resources = fs::canonical(pages, ec).string();
            if (ec || p.string().compare(0, resources.size(), resources) != 0) return kAHBookNotFoundErr;
            pages = p.string();
        } else {
            pages = fs::canonical(pages, ec).string();
            if (ec) return kAHBookNotFoundErr;
        }
        std::string start = info.get(kAccessPathKey).stringValue();
        // The start page is not checked here. If it is missing, gotoPage reports that as a page
        // not found.
        if (start.empty()) start = kDefaultStartPage;
        // Taken after the file system work, so only the table update is locked. Registering a name
        // again replaces its entry.
        std::lock_guard lock(mutex_);
        books_[name] = Book{pages, start};
        return kAHNoErr;
    }

    // With a book, the path is relative to the book's folder and defaults to its start page.
    // Without one, the path must be a file URL that names a regular file, and a missing path gives
    // page not found.
    int gotoPage(const std::optional<std::string>& bookName, const std::optional<std::string>& path,
                 const std::optional<std::string>& anchor) override {
        std::string page;
        if (bookName) {
            const auto book = find(*bookName);
            if (!book) return kAHBookNotFoundErr;
            const auto inside = insideFolder(book->folder, path.value_or(book->startPage));
            if (!inside) return kAHPageNotFoundErr;
            page = *inside;
        } else {
            const auto file = path ? pathOfFileURL(*path) : std::nullopt;
            std::error_code ec;
            if (!file || !fs::is_regular_file(*file, ec)) return kAHPageNotFoundErr;
            page = *file;
        }
        return open(page, anchor);
    }

    int lookupAnchor(const std::string& bookName, const std::string& anchor) override {
        const auto book = find(bookName);
        if (!book) return kAHBookNotFoundErr;
        std::vector<std::string> pages;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(book->folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (pages.size() >= kMaxBookPages) break;
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file(ec) && (ext == ".html" || ext == ".htm")) pages.push_back(it->path().string());
        }
        // Directory order is unspecified; sorting makes the first collected page by path win when
        // several hold the anchor.
        std::sort(pages.begin(), pages.end());
        for (const std::string& p : pages) {
            // The size is checked before the page is read into memory. If it cannot be read, the
            // page is skipped and the search goes on.
            if (fs::file_size(p, ec) > kMaxHelpPageBytes || ec) continue;
            std::ifstream in(p, std::ios::binary);
            const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (pageHoldsAnchor(html, anchor)) return open(p, anchor);
        }
        return kAHAnchorNotFoundErr;
    }

private:
    // Returns a copy, so the lock is not held while pages are searched or opened.
    std::optional<Book> find(const std::string& name) {
        std::lock_guard lock(mutex_);
        const auto it = books_.find(name);
        if (it == books_.end()) return std::nullopt;
        return it->second;
    }

    static int open(const std::string& page, const std::optional<std::string>& anchor) {
        std::string url = fileURLOfPath(page);
        if (anchor && !anchor->empty()) url += "#" + fileURLOfPath(*anchor).substr(7);
        return openHelp(url) ? kAHNoErr : kAHInternalErr;
    }

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

std::mutex gHelpMutex;
std::shared_ptr<HelpBackend> gHelp;

// Creates the default backend on first use. The caller gets its own shared pointer, so a backend
// replaced during a call lives until that call ends.
std::shared_ptr<HelpBackend> currentHelp() {
    std::lock_guard lock(gHelpMutex);
    if (!gHelp) gHelp = std::make_shared<DesktopHelp>();
    return gHelp;
}

// Characters that go into a URL as they are. The slash is among them because it separates the
// parts of a path.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A null backend brings the default one back at the next call, as a new object without the books
// registered before.
void setHelpBackend(std::shared_ptr<HelpBackend> backend) {
    std::lock_guard lock(gHelpMutex);
    gHelp = std::move(backend);
}

int registerHelpBook(const std::string& bookFolder) { return currentHelp()->registerHelpBook(bookFolder); }

int gotoHelpPage(const std::optional<std::string>& bookName, const std::optional<std::string>& path,
                 const std::optional<std::string>& anchor) {
    return currentHelp()->gotoPage(bookName, path, anchor);
}

int lookupHelpAnchor(const std::string& bookName, const std::string& anchor) {
    return currentHelp()->lookupAnchor(bookName, anchor);
}

// A plain text search, not an HTML parser: case matters and the value must be quoted, so id="top"
// is found and id=top is not. An empty anchor matches nothing.
bool pageHoldsAnchor(std::string_view html, std::string_view anchor) {
    if (anchor.empty() || html.size() > kMaxHelpPageBytes) return false;
    for (std::string_view attribute : {std::string_view("name="), std::string_view("id=")}) {
        for (std::size_t at = html.find(attribute); at != std::string_view::npos; at = html.find(attribute, at + 1)) {
            // The attribute starts a word: "id=" inside "grid=" is not one.
            if (at > 0 && html[at - 1] != ' ' && html[at - 1] != '\t' && html[at - 1] != '\n' && html[at - 1] != '\r')
                continue;
            // In <a id="x"> the attribute is at 3, the opening quote at 6 and the closing one at
            // 8, which leaves the one character at 7.
            const std::size_t open = at + attribute.size();
            if (open >= html.size() || (html[open] != '"' && html[open] != '\'')) continue;
            const char quote = html[open];
            const std::size_t close = html.find(quote, open + 1);
            if (close == std::string_view::npos) break;
            if (html.substr(open + 1, close - open - 1) == anchor) return true;
        }
    }
    return false;
}

std::string fileURLOfPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Bytes are taken as unsigned, so that the shift below gives an index from 0 to 15. A space
    // (0x20) becomes "%20", and a UTF-8 character gets one escape per byte.
    for (unsigned char c : path) {
        if (isUnreserved(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::optional<std::string> pathOfFileURL(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    url.remove_prefix(kScheme.size());
    // "file://localhost/..." names this machine too.
    if (url.substr(0, 9) == "localhost") url.remove_prefix(9);
    // What follows must be an absolute path, so a URL that names another host is refused.
    if (url.empty() || url[0] != '/') return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%') {
            // Both digits must be there: a URL ending in "%4" is refused.
            if (i + 2 >= url.size()) return std::nullopt;
            const int hi = hexValue(url[i + 1]), lo = hexValue(url[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // For "%2F" the digits are 2 and 15, which give 47, the slash.
            const char c = static_cast<char>(hi * 16 + lo);
            // A zero byte would end the path early in calls that take C strings.
            if (c == '\0') return std::nullopt;
            path += c;
            i += 2;
        } else if (url[i] == '#' || url[i] == '?') {
            // A raw '#' or '?' ends the path. Escaped as "%23" or "%3F" it was decoded above and
            // belongs to the file name.
            break;
        } else {
            path += url[i];
        }
    }
    return path;
}

}  // namespace launch
