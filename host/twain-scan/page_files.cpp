/*
 * Hands out a temporary path in begin(), then keep() renames that file or appends it to the
 * multi-page TIFF, or discard() deletes it. A non-empty temporary_ marks a page as open between
 * these calls. begin() and the destructor discard first, so a page that was not kept does not
 * linger.
 */
#include "host/twain-scan/page_files.h"

#include <unistd.h>

#include <filesystem>

#include "host/twain-scan/tiff_page.h"

namespace twain_scan {

namespace {

bool holdsNumber(const std::string& pattern) { return pattern.find("%d") != std::string::npos; }

}  // namespace

std::string numberedFileName(const std::string& pattern, int number) {
    const std::filesystem::path path(pattern);
    // A name that is only an extension (".tiff") or has none gets the number at its end.
    const std::string extension = path.has_stem() ? path.extension().string() : std::string();
    // Cutting the pattern's own text keeps its folder: "out/multi.tiff" loses the 5 characters of
    // ".tiff", and page 2 becomes "out/multi-2.tiff".
    const std::string stem = pattern.substr(0, pattern.size() - extension.size());
    return stem + "-" + std::to_string(number) + extension;
}

// numbered_ reads the members because the parameter has been moved from, so they must stay
// declared before it.
PageFiles::PageFiles(std::string pattern, bool multipage, bool several)
    : pattern_(std::move(pattern)), multipage_(multipage), numbered_(several && !multipage_ && !holdsNumber(pattern_)) {
}

PageFiles::~PageFiles() { discard(); }

std::string PageFiles::begin(int number) {
    discard();
    number_ = number;
    temporary_ = (holdsNumber(pattern_) ? *pageFileName(pattern_, number) : pattern_) + ".part-" +
                 std::to_string(getpid()) + "-" + std::to_string(number);
    return temporary_;
}

std::string PageFiles::nameOf(int number, bool more, std::string* notice) {
    if (holdsNumber(pattern_)) return *pageFileName(pattern_, number);
    if (multipage_) return pattern_;
    // Unless numbering was on from the start, page 1 keeps the plain name when nothing follows;
    // otherwise "scan.tiff" becomes "scan-1.tiff" and numbering stays on.
    if (!numbered_ && !(number == 1 && more)) return pattern_;
    numbered_ = true;
    if (!told_) {
        told_ = true;
        *notice = "more pages than " + pattern_ + " names: they are numbered " + numberedFileName(pattern_, 1) + ", " +
                  numberedFileName(pattern_, 2) + ", ...";
    }
    return numberedFileName(pattern_, number);
}

std::optional<PageFiles::Kept> PageFiles::keep(bool more, std::string* why) {
    if (temporary_.empty()) {
        *why = "no page was begun";
        return std::nullopt;
    }
    Kept kept;
    kept.name = nameOf(number_, more, &kept.notice);
    std::error_code ec;
    // Page 1 is renamed instead, replacing an older file of that name, so later pages join this
    // scan's file.
    if (multipage_ && number_ > 1) {
        if (auto failed = appendTiffPage(temporary_, kept.name)) {
            *why = *failed;
            discard();
            return std::nullopt;
        }
        discard();
    } else {
        std::filesystem::rename(temporary_, kept.name, ec);
        if (ec) {
            *why = "cannot name " + kept.name + ": " + ec.message();
            discard();
            return std::nullopt;
        }
        // The file has moved, so only its name is forgotten; a second keep() then fails as having
        // no page.
        temporary_.clear();
    }
    return kept;
}

void PageFiles::discard() {
    if (temporary_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    temporary_.clear();
}

}  // namespace twain_scan
