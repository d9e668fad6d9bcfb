// The files that a scan's pages go to. Each page is written under a temporary name and gets its
// own name only when it is whole; a page that was told written is never taken back, whatever
// fails later.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace twain_scan {

// `pattern` with "-N" before its extension: "multi.tiff" -> "multi-2.tiff", "scan" -> "scan-2".
std::string numberedFileName(const std::string& pattern, int number);

class PageFiles {
public:
    // `pattern` is -o; `multipage` puts every page into the one TIFF it names; `several` tells
    // that more than one page was asked for from the start.
    PageFiles(std::string pattern, bool multipage, bool several);
    ~PageFiles();
    PageFiles(const PageFiles&) = delete;
    PageFiles& operator=(const PageFiles&) = delete;

    // The temporary file that page `number` (from 1) is written to.
    std::string begin(int number);

    struct Kept {
        std::string name;    // where the page is now
        std::string notice;  // said once: how the pages are named; empty otherwise
    };
    // The page begun last is whole; `more` tells whether the source has further pages. The page
    // gets its name (or joins the multi-page file); the reason when it cannot, and then the
    // temporary file is gone.
    std::optional<Kept> keep(bool more, std::string* why);

    // The page begun last is not kept: its temporary file is removed.
    void discard();

private:
    std::string nameOf(int number, bool more, std::string* notice);

    std::string pattern_;
    bool multipage_;
    bool numbered_;  // the pattern names one page only and there are several: "-N" is added
    bool told_ = false;
    int number_ = 0;
    std::string temporary_;
};

}  // namespace twain_scan
