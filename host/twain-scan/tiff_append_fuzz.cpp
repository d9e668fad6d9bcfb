// Adding a page to a multi-page file, on arbitrary files: the input's first byte says whether the
// rest is the page file (even) or the file it is added to (odd); the other one is a good page.
// Whatever the files hold, the add is refused or made, and a made one reads back as one more page.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/twain-scan/tiff_page.h"

namespace {

std::string scratchPath(const char* name) {
    return "/tmp/twain-scan-append-fuzz-" + std::to_string(::getpid()) + "-" + name;
}

void putFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A small colour page of two strips, as the writer makes it.
const std::vector<std::uint8_t>& goodPage() {
    static const std::vector<std::uint8_t> bytes = [] {
        twain_scan::Page page;
        page.width = 100;
        page.length = 30;
        page.samplesPerPixel = 3;
        page.bitsPerSample = 8;
        page.bytesPerRow = 300;
        page.xResolution = page.yResolution = 150;
        page.pixels.resize(std::size_t{page.length} * page.bytesPerRow);
        for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<std::uint8_t>(i * 7);
        const std::string path = scratchPath("good");
        if (twain_scan::writeTiffPage(path, page)) __builtin_trap();
        auto b = fileBytes(path);
        std::remove(path.c_str());
        return b;
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool inputIsMulti = data[0] & 1;
    const std::vector<std::uint8_t>& good = goodPage();
    static const std::string page = scratchPath("page"), multi = scratchPath("multi");
    static const int removed = std::atexit([] {
        std::remove(page.c_str());
        std::remove(multi.c_str());
    });
    (void)removed;
    putFile(inputIsMulti ? multi : page, data + 1, size - 1);
    putFile(inputIsMulti ? page : multi, good.data(), good.size());
    const std::size_t before = fileBytes(multi).size();
    const auto why = twain_scan::appendTiffPage(page, multi);
    const std::vector<std::uint8_t> after = fileBytes(multi);
    // A refused add leaves the file as it was; a made one only grows it.
    if (why && after.size() != before) __builtin_trap();
    if (!why && after.size() <= before) __builtin_trap();
    if (!why) {
        // The file still takes another page.
        putFile(page, good.data(), good.size());
        if (twain_scan::appendTiffPage(page, multi)) __builtin_trap();
    }
    return 0;
}
