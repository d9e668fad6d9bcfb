// The raw sensor data of the simulated scanner and its read and start commands.
#include "sim/sim_raw_data.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/sys/cpu.h"
#include "sim/scene/byte_shuffles.h"
#include "sim/sim_scene_page.h"
#include "sim/sim_table_source.h"

namespace sim {

namespace {

// Reads a whole unsigned 32-bit number. Base 0 accepts 0x for hex and a leading 0 for octal, so
// "010" is 8. A leading sign is refused beforehand, as strtoull would accept it and wrap a
// negative value. Trailing characters and values over 32 bits give nullopt.
std::optional<std::uint32_t> number(std::string_view text) {
    const std::string s(text);
    if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0' || v > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Calls item(name, value) for every "NAME:VALUE" of a list separated by ",".
template <class F>
bool forItems(std::string_view text, const char* key, std::string& error, F item) {
    // Empty items are skipped, so "a:1,,b:2" is two items. The first bad item ends the walk, with
    // the items before it already applied.
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view it = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (it.empty()) continue;
        const std::size_t colon = it.find(':');
        if (colon == std::string_view::npos) {
            error = std::string(key) + " \"" + std::string(it) + "\": NAME:VALUE";
            return false;
        }
        if (!item(it.substr(0, colon), it.substr(colon + 1))) {
            error = std::string(key) + " \"" + std::string(it) + "\": bad item";
            return false;
        }
    }
    return true;
}

// The lines by which a lens value outside the normal range changes a row gap at this vertical
// resolution. The two gaps differ at 1200 alone, where the first changes by a line and the second
// stays.
std::int64_t lensLines(std::uint16_t resolution, bool second) {
    switch (resolution) {
    case 1200: return second ? 0 : 1;
    case 2400: return 1;
    case 4800: return 2;
    case 9600: return 4;
    default: return 0;
    }
}

}  // namespace

// Applies one key of the setting to s. On false, error holds the reason, and s may already carry
// the list items that came before the bad one.
bool parseRawDataSetting(std::string_view key, std::string_view value, RawDataSetting& s, std::string& error) {
    if (key == "image" || key == "reference") {
        if (value.empty()) {
            error = std::string(key) + ": a file path";
            return false;
        }
        (key == "image" ? s.imagePath : s.referencePath) = std::string(value);
        return true;
    }
    if (key == "holder") {
        const auto n = number(value);
        if (!n || *n > 600) {
            error = "holder is a window width in 75-dpi pixels, at most 600";
            return false;
        }
        // A width of 0 is a value too: it gives the holder drawing fully lit, unlike an unset
        // width, which gives the chart.
        s.holderWindow = *n;
        return true;
    }
    if (key == "sensor") {
        SensorLayout& l = s.sensor;
        // Set even for an empty list, and it makes Scanner::makePage() use this layout in place of
        // the model's table.
        s.sensorGiven = true;
        return forItems(value, "sensor", error, [&](std::string_view name, std::string_view v) {
            if (name == "kind") {
                if (v != "cis" && v != "ccd") return false;
                l.cis = v == "cis";
                return true;
            }
            if (name == "q") {
                std::uint32_t q[4];
                // Exactly four numbers between slashes: the first three need a slash after them
                // and the fourth must have none. "1/2/3" fails at the third and "1/2/3/4/5" at the
                // fourth. The layout changes after all four have passed.
                for (int i = 0; i < 4; ++i) {
                    const std::size_t slash = v.find('/');
                    const auto n = number(v.substr(0, slash));
                    if (!n || *n > 1000 || (i < 3) == (slash == std::string_view::npos)) return false;
                    q[i] = *n;
                    v = slash == std::string_view::npos ? std::string_view{} : v.substr(slash + 1);
                }
                std::copy(q, q + 4, l.q);
                return true;
            }
            const auto n = number(v);
            if (!n) return false;
            if (name == "gap" || name == "t2") {
                if (*n > 1000) return false;
                (name == "gap" ? l.gap : l.t2) = *n;
            } else if (name == "blocks") {
                if (*n != 1 && *n != 2 && *n != 4 && *n != 8) return false;
                l.blocks = *n;
            } else if (name == "swap") {
                if (*n > 1) return false;
                l.swap = *n == 1;
            } else if (name == "linekind") {
                if (*n > 0xFF) return false;
                l.lineKind = static_cast<std::uint8_t>(*n);
            } else {
                return false;
            }
            return true;
        });
    }
    if (key == "raw") {
        return forItems(value, "raw", error, [&](std::string_view name, std::string_view v) {
            const auto n = number(v);
            if (!n) return false;
            if (name == "chunk")
                s.chunk = *n;
            else if (name == "pad") {
                // The reply to a read states the padding in one byte.
                if (*n > 255) return false;
                s.pad = *n;
            } else if (name == "empty")
                s.empty = *n;
            else if (name == "split") {
                // The piece size is a division by this, so 0 is refused.
                if (*n == 0 || *n > 1000) return false;
                s.split = *n;
            } else if (name == "end") {
                if (*n != 0x28 && *n != 0x38) return false;
                s.endBits = static_cast<std::uint8_t>(*n);
            } else if (name == "pagebit")
                s.pageBit = *n != 0;
            else if (name == "busy")
                s.busyAfter = *n;
            else if (name == "cut")
                s.cutAfter = *n;
            else if (name == "mute")
                s.muteAfter = *n;
            else if (name == "memory")
                s.memory = *n != 0;
            else if (name == "badsize")
                s.badSize = *n != 0;
            else if (name == "badpad")
                s.badPad = *n != 0;
            else if (name == "pace") {
                if (*n > 10000) return false;
                s.paceMs = *n;
            } else
                return false;
            return true;
        });
    }
    error = "unknown key \"" + std::string(key) + "\"";
    return false;
}

// Reads a binary grey or colour PNM into 16-bit samples, without scaling them to the full range;
// RawPage::sample() does that. Every failure gives nullopt and a text that names the file.
std::optional<Image> readPnm(const std::string& path, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        error = "image \"" + path + "\" cannot be opened";
        return std::nullopt;
    }
    const auto fail = [&](const char* why) {
        error = "image \"" + path + "\": " + why;
        return std::nullopt;
    };
    char magic[3] = {};
    if (std::fread(magic, 1, 2, f.get()) != 2 || magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6'))
        return fail("not a binary PNM (P5 or P6)");
    std::uint32_t values[3];
    // Width, height and the largest value, in the file's order.
    for (std::uint32_t& v : values) {
        int ch = std::fgetc(f.get());
        // White space and comment lines may alternate before a number, so after a comment the loop
        // goes round to skip white space again.
        for (;;) {
            while (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') ch = std::fgetc(f.get());
            if (ch != '#') break;
            while (ch != '\n' && ch != EOF) ch = std::fgetc(f.get());
        }
        if (ch < '0' || ch > '9') return fail("bad header");
        std::uint64_t n = 0;
        while (ch >= '0' && ch <= '9') {
            n = n * 10 + static_cast<std::uint64_t>(ch - '0');
            // Checked after every digit, so n cannot overflow however long the number is.
            if (n > 0xFFFFFF) return fail("header value too large");
            // The loop ends having read one character past the number. After the third number that
            // is the single white space before the pixels, so the file stands at the first pixel
            // byte.
            ch = std::fgetc(f.get());
        }
        v = static_cast<std::uint32_t>(n);
    }
    Image img;
    img.width = values[0];
    img.height = values[1];
    img.maxValue = values[2];
    img.channels = magic[1] == '6' ? 3 : 1;
    if (img.width == 0 || img.height == 0 || img.maxValue == 0 || img.maxValue > 65535)
        return fail("bad size or maxval");
    // The width and height are below 2 to the 24th, so the product fits 64 bits even with three
    // channels.
    const std::uint64_t count = std::uint64_t{img.width} * img.height * img.channels;
    if (count > (std::uint64_t{1} << 28)) return fail("image too large");
    const std::uint32_t bytes = img.maxValue > 255 ? 2 : 1;
    // The pixels the header claims must be in the file before anything is allocated for them: a
    // few dozen bytes could otherwise ask for half a gigabyte.
    const long start = std::ftell(f.get());
    if (start < 0 || std::fseek(f.get(), 0, SEEK_END) != 0) return fail("cannot be read");
    const long end = std::ftell(f.get());
    if (end < start || static_cast<std::uint64_t>(end - start) < count * bytes) return fail("short pixel data");
    if (std::fseek(f.get(), start, SEEK_SET) != 0) return fail("cannot be read");
    std::vector<std::uint8_t> data(count * bytes);
    if (std::fread(data.data(), 1, data.size(), f.get()) != data.size()) return fail("short pixel data");
    img.samples.resize(count);
    // Two-byte samples are stored high byte first in the file.
    for (std::uint64_t i = 0; i < count; ++i)
        img.samples[i] = bytes == 2 ? static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]) : data[i];
    return img;
}

// The built-in picture, computed from the coordinates so that no page has to be stored.
// Multiplying by 257 spreads 0 to 255 over 0 to 65535 and puts the same value in both bytes, so an
// 8-bit page, which keeps the high byte, gets v back: v = 3 gives 771. Sheets 0 and 1 look alike,
// and each later one is shifted by 61 more.
std::uint16_t chartSample(std::uint32_t x, std::uint32_t y, std::uint32_t channel, std::uint32_t sheet) {
    // Bands of grey steps with a colour ramp over them: every neighbour differs.
    const std::uint32_t shift = sheet > 1 ? 61 * (sheet - 1) : 0;
    const std::uint32_t v = (x * 3 + y * 5 + channel * 85 + (x / 16) * (y / 16) * 7 + shift) & 0xFF;
    return static_cast<std::uint16_t>(v * 257);
}

std::uint16_t holderSample(std::uint32_t x, std::uint32_t y, std::uint32_t window) {
    constexpr std::uint16_t kLit = 128 * 257, kDark = 0;
    if (window == 0) return kLit;
    // Centred on the middle judge area (pixels 171 to 348 of the strip), on even pixels.
    const std::uint32_t half = window / 2 > 95 ? 95 : window / 2;
    // For a window of 100, half is 50 and the start is 171 + 2 * 22 = 215, so pixels 215 to 314
    // are lit. From a window of 190 on, half stays at 95 and the start at 171, and the lit part
    // grows to the right.
    const std::uint32_t start = 171 + 2 * ((95 - half) / 2);
    return y >= 20 && y <= 65 && x >= start && x < start + window ? kLit : kDark;
}

namespace {

// Resolution identifiers of the table vocabulary (condition 36), from 1.
constexpr std::uint16_t kResolutionIds[][2] = {
    {75, 75},       {75, 100},      {100, 66},    {150, 150},     {150, 200},     {200, 200},    {300, 300},
    {400, 400},     {600, 600},     {800, 800},   {1200, 1200},   {1600, 1600},   {2400, 2400},  {3200, 3200},
    {4800, 4800},   {6400, 6400},   {9600, 9600}, {12800, 12800}, {19200, 19200}, {600, 1200},   {800, 1600},
    {1200, 2400},   {1600, 3200},   {2400, 4800}, {3200, 6400},   {4800, 9600},   {6400, 12800}, {9600, 19200},
    {12800, 25600}, {19200, 38400}, {300, 75},    {300, 150},     {400, 200},     {600, 300},    {800, 400},
    {300, 600},     {400, 800},
};

}  // namespace

// Derives the sensor layout from the device table for one source and resolution. Entries the table
// lacks keep the defaults of SensorLayout, so the function has no failure result.
SensorLayout layoutFromTable(const TableSource& table, std::uint8_t sourceCode, std::uint16_t x, std::uint16_t y) {
    SensorLayout l;
    l.cis = table.mainString(87).value_or("") == "CIS";
    const std::int32_t line = table.mainNumber(91).value_or(0);
    l.lineKind = line == 1 || line == 2 ? 1 : 0;
    // Codes other than 1 and 2 ask the table for source 3.
    const std::int32_t source = sourceCode == 1 ? 1 : sourceCode == 2 ? 2 : 3;
    l.swap = table.number(10, {{2, source}, {94, 0}}, 42).value_or(0) == 2;
    std::int32_t id = 0;
    // The identifier is the pair's place in the list plus one: 300 by 300 is the seventh entry and
    // gives 7. The order of that list must therefore not change.
    for (std::size_t i = 0; i < std::size(kResolutionIds); ++i)
        if (kResolutionIds[i][0] == x && kResolutionIds[i][1] == y) id = static_cast<std::int32_t>(i + 1);
    // A resolution outside the list leaves the gaps, the lateness and the blocks at their
    // defaults.
    if (id == 0) return l;
    for (const TableEntry& e : table.numbers(9, {{36, id}})) {
        // A negative value would turn into a huge number of lines in the unsigned fields.
        if (e.flag != 1 || e.value < 0) continue;
        const auto v = static_cast<std::uint32_t>(e.value);
        // The table holds the power plus one: the values 1, 2, 3 and 4 mean 1, 2, 4 and 8 blocks.
        if (e.id == 48 && v >= 1 && v <= 4) l.blocks = 1u << (v - 1);
        if (e.id == 50) l.gap = v;
        if (e.id == 51) l.t2 = v;
        if (e.id >= 52 && e.id <= 55) l.q[e.id - 52] = v;
    }
    return l;
}

// Fixes how raw lines come from document lines. The steps depend on each other: the delays decide
// direct_, a page that is not direct plans its order, and the plan finds lateMost_, which the
// scene must know before its lines are fetched.
RawPage::RawPage(const RawDataSetting& setting, const SensorLayout& sensor, const Image* image, const Window& window,
                 std::uint16_t (*gamma)(const void*, std::uint16_t), const void* gammaState,
                 std::optional<std::uint32_t> holderWindow, std::shared_ptr<const SceneLines> scene)
    : sensor_(sensor), image_(image), window_(window), gamma_(gamma), gammaState_(gammaState), holder_(holderWindow),
      scene_(std::move(scene)) {
    // One table entry for every 16-bit value, so sample() looks the tone up without calling gamma_
    // for each pixel. Scene lines do not pass through sample() and need no table.
    if (!scene_ && gamma_) {
        tone_.resize(65536);
        for (std::uint32_t v = 0; v < 65536; ++v) tone_[v] = gamma_(gammaState_, static_cast<std::uint16_t>(v));
    }
    bytesPerSample_ = window.bits == 48 || window.bits == 16 ? 2 : 1;
    channels_ = window.bits == 24 || window.bits == 48 ? 3 : 1;
    bytesPerPixel_ = bytesPerSample_ * channels_;
    lineBytes_ = std::uint64_t{bytesPerPixel_} * window.width;
    const SensorLayout& l = sensor_;
    if (!l.cis) {
        std::int64_t gap1 = l.gap, gap2 = l.gap;
        const std::uint16_t v = window.lensValue;
        // Values from 2573 to 2624, and 0, leave the gaps alone. Lower values widen them and
        // higher ones narrow them: with a gap of 8 at 1200 lines and a value of 2500, the gaps
        // become 9 and 8.
        if (l.lineKind == 1 && v != 0 && (v < 2573 || v > 2624)) {
            const std::int64_t sign = v < 2573 ? 1 : -1;
            gap1 += sign * lensLines(window.yResolution, false);
            gap2 += sign * lensLines(window.yResolution, true);
        }
        // A negative gap could ask for document lines later than the raw line being made.
        gap1 = std::max<std::int64_t>(gap1, 0);
        gap2 = std::max<std::int64_t>(gap2, 0);
        // Delays add up from the channel that sees a document line first. Two gaps of 8 give 0, 8
        // and 16 lines for the three channels, or 16, 8 and 0 when swapped.
        if (l.swap) {
            delay_[0] = gap1 + gap2, delay_[1] = gap2, delay_[2] = 0;
        } else {
            delay_[0] = 0, delay_[1] = gap1, delay_[2] = gap1 + gap2;
        }
    }
    // A direct page's raw line k is document line k with its pixels in order. For a CIS layout one
    // block is enough, because position() and rowLate() ignore t2 and q there.
    direct_ = (l.cis || (delay_[0] == 0 && delay_[1] == 0 && delay_[2] == 0 && l.t2 == 0 && l.q[0] == 0 &&
                         l.q[1] == 0 && l.q[2] == 0 && l.q[3] == 0)) &&
              l.blocks == 1;
    // Comes before keepBehind(), as planning sets lateMost_.
    if (scene_ && !direct_) planSceneOrder();
    if (scene_) {
        // The scene keeps the lines that the sensor's latest row still needs.
        std::int64_t late = std::max({delay_[0], delay_[1], delay_[2], std::int64_t{0}});
        late += lateMost_;
        scene_->keepBehind(static_cast<std::uint32_t>(std::min<std::int64_t>(late, window.lines)));
    }
    if (scene_ && direct_) {
        // The rendered lines are the page already.
    } else if (setting.memory) {
        // The whole page is rendered now or taken from the cache; copyRange() then just copies
        // from it.
        page_ = cachedPage();
    } else {
        // Room for the one line that copyRange() keeps when a chunk ends inside it.
        line_.resize(lineBytes_);
    }
}

namespace {

// The render cache of the built-in pages (chart and holder): the last page rendered in the
// process, with what decides its bytes.
struct PageKey {
    RawPage::Window window;
    SensorLayout sensor;
    std::optional<std::uint32_t> holder;
    std::vector<std::uint16_t> tone;
    // Compared field by field, so a new field of the window or the layout that changes the page's
    // bytes must be added here, or a wrong page is served. The tone is compared as the full table,
    // as the state behind the gamma callback is not in the key.
    bool operator==(const PageKey& o) const {
        const auto& a = window;
        const auto& b = o.window;
        const auto& x = sensor;
        const auto& y = o.sensor;
        return a.left == b.left && a.top == b.top && a.width == b.width && a.lines == b.lines &&
               a.xResolution == b.xResolution && a.yResolution == b.yResolution && a.bits == b.bits &&
               a.lensValue == b.lensValue && a.sheet == b.sheet && x.cis == y.cis && x.gap == y.gap && x.t2 == y.t2 &&
               std::equal(std::begin(x.q), std::end(x.q), std::begin(y.q)) && x.blocks == y.blocks &&
               x.swap == y.swap && x.lineKind == y.lineKind && holder == o.holder && tone == o.tone;
    }
};

std::mutex gPageCacheLock;
std::optional<PageKey> gCachedKey;                             // under gPageCacheLock
std::shared_ptr<const std::vector<std::uint8_t>> gCachedPage;  // under gPageCacheLock

}  // namespace

// Returns the whole page as shared bytes. A page that uses the cached one keeps it alive after
// another takes its place in the cache.
std::shared_ptr<const std::vector<std::uint8_t>> RawPage::cachedPage() const {
    // A picture file's pixels are the picture's own, and a scene's page is its scene's (which the
    // key does not tell apart): only the built-in pages are kept.
    const bool cacheable = !image_ && !scene_;
    PageKey key{window_, sensor_, holder_, tone_};
    if (cacheable) {
        std::lock_guard<std::mutex> guard(gPageCacheLock);
        if (gCachedKey && *gCachedKey == key) return gCachedPage;
    }
    // Rendered outside the lock, so a long page does not hold up other threads. Two threads may
    // then render the same page, and the later one stays in the cache.
    auto page = std::make_shared<std::vector<std::uint8_t>>(totalBytes());
    for (std::uint32_t k = 0; k < window_.lines; ++k) renderLine(k, page->data() + k * lineBytes_);
    if (cacheable) {
        std::lock_guard<std::mutex> guard(gPageCacheLock);
        gCachedKey = std::move(key);
        gCachedPage = page;
    }
    return page;
}

// Renders the page as a sensor without delays or reordering would see it, from the same source and
// tone. That gives the picture in document order, with which the result of undoing the sensor's
// order can be compared.
std::vector<std::uint8_t> RawPage::document(const Image* image, const Window& window,
                                            std::uint16_t (*gamma)(const void*, std::uint16_t), const void* gammaState,
                                            std::optional<std::uint32_t> holderWindow,
                                            std::shared_ptr<const SceneLines> scene) {
    const RawDataSetting plain;
    SensorLayout direct;
    direct.cis = true;  // one row, no delays, one block
    RawPage page(plain, direct, image, window, gamma, gammaState, holderWindow, std::move(scene));
    std::vector<std::uint8_t> out;
    out.reserve(page.totalBytes());
    page.take(page.totalBytes(), out);
    return out;
}

// Decides whether a kept page can be sent again. A new window field that changes the picture has
// to be compared here as well as in PageKey.
bool RawPage::sameWindow(const Window& w) const {
    return w.left == window_.left && w.top == window_.top && w.width == window_.width && w.lines == window_.lines &&
           w.xResolution == window_.xResolution && w.yResolution == window_.yResolution && w.bits == window_.bits &&
           w.lensValue == window_.lensValue && w.sheet == window_.sheet;
}

// The place in the raw line, counted in pixels, where document pixel P lands. When the width does
// not divide evenly, a place can lie past the line or be shared by two pixels, so callers check it
// against the width.
std::uint64_t RawPage::position(std::uint64_t P) const {
    const SensorLayout& l = sensor_;
    const std::uint64_t W = window_.width;
    // Four blocks that take pixel pairs in turn. For a width of 16, pixels 0 to 7 go to places 0,
    // 1, 4, 5, 8, 9, 12 and 13, and pixel 8 goes back to the first block at place 2.
    if (!l.cis && l.t2) return (P % 8 / 2) * (W / 4) + 2 * (P / 8) + P % 2;
    if (!l.cis && (l.q[0] || l.q[1] || l.q[2] || l.q[3])) {
        static const std::uint64_t eighth[16] = {4, 0, 4, 0, 5, 1, 5, 1, 6, 2, 6, 2, 7, 3, 7, 3};
        // The table names the eighth of the line for each pixel of a cycle of 16. With a width of
        // 32, pixels 0, 1, 2 and 3 land at 16, 0, 17 and 1, and pixel 16 at 18, next to pixel 2.
        return eighth[P % 16] * (W / 8) + (P % 4 >= 2 ? 1 : 0) + 2 * (P / 16);
    }
    // Pixels are dealt out to the blocks in turn: with a width of 8 and four blocks, pixels 0 to 4
    // land at 0, 2, 4, 6 and 1.
    return (P % l.blocks) * (W / l.blocks) + P / l.blocks;
}

// How many lines later than the channel's own delay this pixel sees the document. The result
// depends on no more than P modulo 4, and planRowPicks() relies on that.
std::uint64_t RawPage::rowLate(std::uint64_t P) const {
    const SensorLayout& l = sensor_;
    if (l.cis) return 0;
    if (l.t2) return P % 2 == 0 ? l.t2 : 0;
    // Pixels 0, 1, 2, 3 of every four come from the rows q3, q4, q2, q1 lines late.
    static const int row[4] = {2, 3, 1, 0};
    return l.q[row[P % 4]];
}

std::uint16_t RawPage::sample(std::uint32_t x, std::int64_t y, std::uint32_t channel) const {
    if (y < 0) return 0;  // before the document: the dark of the lid edge
    // Outside the picture file's area the page is white, still passed through the tone.
    std::uint32_t v = 0xFFFF;
    if (image_) {
        if (x < image_->width && y < image_->height) {
            const std::uint64_t at =
                (std::uint64_t{static_cast<std::uint32_t>(y)} * image_->width + x) * image_->channels;
            // A grey picture gives the same sample to all channels.
            const std::uint32_t raw = image_->samples[at + (image_->channels == 3 ? channel : 0)];
            // Scales to the full 16-bit range: 128 of 255 becomes 32896. The product of two values
            // up to 65535 still fits 32 bits.
            v = image_->maxValue == 65535 ? raw : raw * 65535u / image_->maxValue;
        }
    } else if (holder_) {
        // The holder is drawn at 75 dpi; other resolutions see it scaled.
        const std::uint32_t rx = window_.xResolution ? window_.xResolution : 75;
        const std::uint32_t ry = window_.yResolution ? window_.yResolution : 75;
        // At 300 dpi pixel 860 maps to 860 * 75 / 300 = 215 in the drawing.
        v = holderSample(static_cast<std::uint32_t>(std::uint64_t{x} * 75 / rx),
                         static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * 75 / ry), *holder_);
    } else {
        v = chartSample(x, static_cast<std::uint32_t>(y), channel, window_.sheet);
    }
    return tone_.empty() ? gamma_(gammaState_, static_cast<std::uint16_t>(v)) : tone_[v & 0xFFFF];
}

// Prepares what sceneLine() needs to turn whole document lines into raw lines: which row gives
// each byte, and where the blended bytes then go. Doing it once here spares every line the calls
// to position() and rowLate().
void RawPage::planSceneOrder() {
    const std::uint64_t W = window_.width;
    // Where two pixels land on one raw position the later one is what the line holds.
    std::vector<std::uint64_t> owner(W, kNoPixel);
    for (std::uint64_t P = 0; P < W; ++P)
        if (const std::uint64_t at = position(P); at < W) owner[at] = P;
    // Runs for a page in document order too, as its channels can still be delayed.
    planRowPicks();
    // When each place holds its own pixel, the blend can write straight to the output and no moves
    // are planned.
    documentOrder_ = true;
    for (std::uint64_t i = 0; i < W; ++i) documentOrder_ = documentOrder_ && owner[i] == i;
    if (!documentOrder_) {
        // First of the two, since it sizes blended_ with the zeros behind the line that the group
        // plan's holes point to.
        planPixelMoves(owner);
        planGroupMoves(owner);
    }
    fillDarkLine();
}

// There are at most twelve picks, three channels by four latenesses, which is the size of the row
// arrays in sceneLine(). The masks do not overlap, as each byte of the period belongs to one pick.
void RawPage::planRowPicks() {
    // The rows a raw line blends: one a channel and lateness; byte b of the period belongs to pixel
    // b / (bytes a pixel), that pixel's lateness is its place in the cycle of four.
    for (std::uint32_t b = 0; b < kBlendPeriod; ++b) {
        const std::uint32_t pixel = b / bytesPerPixel_, ch = b % bytesPerPixel_ / bytesPerSample_;
        // A grey page uses the delay of channel 1, as renderLine() does.
        const std::uint32_t colour = channels_ == 1 ? 1 : ch;
        const auto late = static_cast<std::int64_t>(rowLate(pixel % 4));
        auto pick = std::find_if(picks_.begin(), picks_.end(),
                                 [&](const RowPick& p) { return p.colour == colour && p.late == late; });
        if (pick == picks_.end()) {
            picks_.emplace_back();
            picks_.back().colour = colour;
            picks_.back().late = late;
            pick = picks_.end() - 1;
        }
        pick->mask[b] = 0xFF;
        pickOfByte_[b] = static_cast<std::uint8_t>(pick - picks_.begin());
        lateMost_ = std::max(lateMost_, late);
    }
}

void RawPage::planPixelMoves(const std::vector<std::uint64_t>& owner) {
    const std::uint64_t W = owner.size();
    // Pixel pairs move together where every raw pair is a document pair.
    bool pairs = W % 2 == 0;
    // A pair counts when it starts on an even document pixel and its neighbour follows directly;
    // one exception sends the whole line back to single pixels.
    for (std::uint64_t i = 0; pairs && i < W; i += 2)
        pairs = owner[i] != kNoPixel && owner[i] % 2 == 0 && owner[i + 1] == owner[i] + 1;
    const std::uint64_t per = pairs ? 2 : 1;
    elementBytes_ = static_cast<std::uint32_t>(per * bytesPerPixel_);
    moveFrom_.resize(W / per);
    // Byte offsets into blended_. A place without a pixel points at the end of the line, where
    // zeros lie.
    for (std::uint64_t e = 0; e < W / per; ++e)
        moveFrom_[e] =
            static_cast<std::uint32_t>(owner[e * per] == kNoPixel ? lineBytes_ : owner[e * per] * bytesPerPixel_);
    // The zeros for the holes and room for the moves' whole-word loads.
    blended_.assign(lineBytes_ + elementBytes_ + 16, 0);
    const auto size = static_cast<std::uint32_t>(moveFrom_.size());
    // Joins neighbouring elements whose sources are evenly spaced. Offsets 0, 12, 24, 3, 15 give a
    // run of three from 0 and a run of two from 3, both with step 12. A step may be negative.
    for (std::uint32_t e = 0; e < size;) {
        MoveRun run{e, 1, moveFrom_[e], 0};
        if (e + 1 < size) {
            run.step = static_cast<std::int32_t>(std::int64_t{moveFrom_[e + 1]} - moveFrom_[e]);
            while (e + run.count < size && std::int64_t{moveFrom_[e + run.count]} ==
                                               std::int64_t{moveFrom_[e]} + std::int64_t{run.step} * run.count)
                ++run.count;
        }
        moveRuns_.push_back(run);
        e += run.count;
    }
    // Short runs would cost more than the offsets they save.
    if (std::size_t{moveRuns_.size()} * 16 > size) moveRuns_.clear();
}

namespace {

// The rows a blend of `picks` rows runs over: the counts it is made for, else twelve.
std::size_t blendRowsFor(std::size_t picks) { return picks <= 4 || picks == 6 || picks == 9 ? picks : 12; }

}  // namespace

// Plans the moves for blocks of 64 document pixels whose places repeat from block to block at a
// fixed advance. Every pixel of every group is checked; at the first that does not fit, the
// function returns with no chunks, and sceneLine() takes the general path.
void RawPage::planGroupMoves(const std::vector<std::uint64_t>& owner) {
    constexpr std::uint64_t kGroup = 64;
    const std::uint64_t W = owner.size(), groups = W / kGroup, bpp = bytesPerPixel_;
    if (groups == 0) return;
    // Group 0's pixels in raw order; each must own its place, as must every later group's pixels at
    // the places of its run moved on by the run's length.
    std::vector<std::uint64_t> byPlace;
    for (std::uint64_t p = 0; p < kGroup; ++p) {
        const std::uint64_t at = position(p);
        if (at >= W || owner[at] != p) return;
        byPlace.push_back(at);
    }
    std::sort(byPlace.begin(), byPlace.end());
    struct Run {
        std::uint64_t first, length;
    };
    // Neighbouring places join into runs. With a t2 layout and a width of 1024, group 0 fills four
    // runs of 16 pixels at 0, 256, 512 and 768, and the next group fills the 16 places after each.
    std::vector<Run> runs;
    for (const std::uint64_t at : byPlace)
        if (!runs.empty() && runs.back().first + runs.back().length == at)
            ++runs.back().length;
        else
            runs.push_back({at, 1});
    std::vector<bool> covered(W, false);
    for (std::uint64_t p = 0; p < kGroup; ++p) {
        const std::uint64_t at0 = position(p);
        // The runs are sorted and hold every place of group 0, so the first one ending past at0
        // contains it.
        const auto run = std::find_if(runs.begin(), runs.end(), [&](const Run& r) { return at0 < r.first + r.length; });
        for (std::uint64_t g = 0; g < groups; ++g) {
            const std::uint64_t at = at0 + g * run->length;
            if (at >= W || position(g * kGroup + p) != at || owner[at] != g * kGroup + p) return;
            covered[at] = true;
        }
    }
    for (const Run& r : runs)
        for (std::uint64_t c = 0; c < r.length * bpp; c += 64) {
            GroupChunk chunk;
            chunk.to = static_cast<std::uint32_t>(r.first * bpp + c);
            chunk.advance = static_cast<std::uint32_t>(r.length * bpp);
            chunk.bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(64, r.length * bpp - c));
            const std::uint64_t runBytes = groups * r.length * bpp;
            // The number of groups that may store a full 64-byte register without leaving the run.
            // With 48 bytes a group and 16 groups the run has 768 bytes, so (768 - 64) / 48 + 1 =
            // 15 groups store whole and the last stores under its mask.
            chunk.whole = static_cast<std::uint32_t>(runBytes >= c + 64 ? (runBytes - c - 64) / chunk.advance + 1 : 0);
            for (std::uint32_t i = 0; i < chunk.bytes; ++i) {
                const std::uint64_t at = r.first + (c + i) / bpp;
                const std::uint64_t from = owner[at] * bpp + (c + i) % bpp;  // within the group
                // One permute chooses among 128 bytes, a pair of registers, so the source byte
                // splits into a pair and an index. Byte 200 of the group is index 72 of pair 1.
                chunk.index[from / 128][i] = static_cast<unsigned char>(from % 128);
                chunk.lanes[from / 128] |= std::uint64_t{1} << i;
            }
            groupChunks_.push_back(chunk);
        }
    // What the groups leave: pixels after the last full group and places that hold no pixel, the
    // latter copied from the zeros behind the line.
    for (std::uint64_t at = 0; at < W; ++at)
        if (!covered[at])
            tailPlaces_.push_back({static_cast<std::uint32_t>(at * bpp),
                                   static_cast<std::uint32_t>(owner[at] == kNoPixel ? lineBytes_ : owner[at] * bpp)});
    groups_ = static_cast<std::uint32_t>(groups);
    flatGroups_.assign(scene_->sameRunWords(), 0);
    repeatGroups_.assign(scene_->sameRunWords(), 0);
    groupRows_ = static_cast<std::uint32_t>(blendRowsFor(picks_.size()));
    // A group of 64 pixels is a whole number of four-pixel cycles, so the masks of one group serve
    // them all. Rows beyond the picks keep zero masks and add nothing.
    const std::uint64_t groupBytes = kGroup * bpp;
    groupMasks_.assign(groupRows_ * groupBytes, 0);
    for (std::size_t k = 0; k < picks_.size(); ++k)
        for (std::uint64_t j = 0; j < groupBytes; ++j)
            groupMasks_[k * groupBytes + j] = picks_[k].mask[j % kBlendPeriod];
}

// The row used for document lines before the first one. An 8-bit page keeps the high byte of the
// scene's 16-bit dark value.
void RawPage::fillDarkLine() {
    darkLine_.resize(lineBytes_);
    const std::uint16_t dark = scene_->dark();
    for (std::uint64_t i = 0; i < lineBytes_; i += bytesPerSample_) {
        if (bytesPerSample_ == 2)
            std::memcpy(&darkLine_[i], &dark, 2);
        else
            darkLine_[i] = static_cast<std::uint8_t>(dark >> 8);
    }
}

namespace {

// Blends n bytes of the rows byte for byte: row k gives the bytes under its mask, which repeats
// every kPeriod bytes; the bytes past the last whole period take the row pickOfByte names. A
// vector at a time, as the driver's own line reader blends its rows.
typedef std::uint8_t SimBytes16 __attribute__((vector_size(16)));
typedef std::uint8_t SimBytes32 __attribute__((vector_size(32)));
typedef std::uint8_t SimBytes64 __attribute__((vector_size(64)));

// The masks repeat every kPeriod bytes, pickOfByte every kPickPeriod (kPeriod a multiple of it).
template <std::size_t Rows, std::size_t VectorBytes, std::size_t kPeriod, std::size_t kPickPeriod = kPeriod>
inline __attribute__((always_inline)) void blendRowsBy(const std::uint8_t* const* rows,
                                                       const std::uint8_t* const* masks, const std::uint8_t* pickOfByte,
                                                       std::size_t n, std::uint8_t* out) {
    using Vector = std::conditional_t<VectorBytes == 64, SimBytes64,
                                      std::conditional_t<VectorBytes == 32, SimBytes32, SimBytes16>>;
    constexpr std::size_t kVectors = kPeriod / VectorBytes;
    // Local copies: the stores to out cannot then be taken to change where the rows lie.
    const std::uint8_t* from[Rows];
    Vector mask[Rows][kVectors];
    for (std::size_t k = 0; k < Rows; ++k) {
        from[k] = rows[k];
        for (std::size_t v = 0; v < kVectors; ++v) std::memcpy(&mask[k][v], masks[k] + VectorBytes * v, VectorBytes);
    }
    std::size_t j = 0;
    // Whole periods go by vectors and the rest byte by byte. The masks share no bit, so OR-ing the
    // masked rows puts exactly one row's byte at each place.
    for (; j + kPeriod <= n; j += kPeriod)
        for (std::size_t v = 0; v < kVectors; ++v) {
            Vector blend{};
#pragma GCC unroll 12
            for (std::size_t k = 0; k < Rows; ++k) {
                Vector row;
                std::memcpy(&row, from[k] + j + VectorBytes * v, VectorBytes);
                blend |= row & mask[k][v];
            }
            std::memcpy(out + j + VectorBytes * v, &blend, VectorBytes);
        }
    for (; j < n; ++j) out[j] = rows[pickOfByte[j % kPickPeriod]][j];
}

#ifdef QL_SIM_BYTE_SHUFFLES
// 64 bytes at a time: two periods of the masks make whole vectors.
template <std::size_t Rows, std::size_t kPeriod>
QL_SIM_BYTE_SHUFFLES_TARGET void blendRowsAvx512(const std::uint8_t* const* rows, const std::uint8_t* const* masks,
                                                 const std::uint8_t* pickOfByte, std::size_t n, std::uint8_t* out) {
    // The masks are doubled while pickOfByte still repeats with the single period, which is why
    // blendRowsBy() takes the two periods apart.
    alignas(64) std::uint8_t twice[Rows][2 * kPeriod];
    const std::uint8_t* twiceMasks[Rows];
    for (std::size_t k = 0; k < Rows; ++k) {
        std::memcpy(twice[k], masks[k], kPeriod);
        std::memcpy(twice[k] + kPeriod, masks[k], kPeriod);
        twiceMasks[k] = twice[k];
    }
    blendRowsBy<Rows, 64, 2 * kPeriod, kPeriod>(rows, twiceMasks, pickOfByte, n, out);
}
#endif

template <std::size_t Rows, std::size_t kPeriod>
__attribute__((target("avx2"))) void blendRowsAvx2(const std::uint8_t* const* rows, const std::uint8_t* const* masks,
                                                   const std::uint8_t* pickOfByte, std::size_t n, std::uint8_t* out) {
    blendRowsBy<Rows, 32, kPeriod>(rows, masks, pickOfByte, n, out);
}

// Chooses the widest version that the processor offers at run time. The wider ones are compiled
// for instructions that not every machine has, so they must stay behind these checks.
template <std::size_t Rows, std::size_t kPeriod>
void blendRows(const std::uint8_t* const* rows, const std::uint8_t* const* masks, const std::uint8_t* pickOfByte,
               std::size_t n, std::uint8_t* out) {
#ifdef QL_SIM_BYTE_SHUFFLES
    if (scene::hasByteShuffles()) return blendRowsAvx512<Rows, kPeriod>(rows, masks, pickOfByte, n, out);
#endif
    if (sys::hasAvx2())
        blendRowsAvx2<Rows, kPeriod>(rows, masks, pickOfByte, n, out);
    else
        blendRowsBy<Rows, 16, kPeriod>(rows, masks, pickOfByte, n, out);
}

// Moves n elements of Bytes each from `from` (at the offsets given) to consecutive places in out,
// a word at a time where the word's spill lands on an element still to come.
template <std::size_t Bytes>
void moveElements(const std::uint8_t* from, const std::uint32_t* at, std::size_t n, std::uint8_t* out) {
    constexpr std::size_t kWord = Bytes <= 8 ? 8 : 16;
    // The number of elements that one word store can touch. Three-byte elements use 8-byte words
    // and touch three, so the last three are copied exactly and nothing is written past the line.
    // Reading a whole word near the end relies on the spare bytes behind blended_.
    constexpr std::size_t kSpilling = (kWord + Bytes - 1) / Bytes;
    std::size_t e = 0;
    for (; e + kSpilling < n; ++e) std::memcpy(out + e * Bytes, from + at[e], kWord);
    for (; e < n; ++e) std::memcpy(out + e * Bytes, from + at[e], Bytes);
}

// The same moves by runs, each run's elements at its fixed step: run r's elements from the i-th.
template <std::size_t Bytes, typename Run>
inline __attribute__((always_inline)) void moveRunFrom(const std::uint8_t* from, const Run& r, std::size_t i,
                                                       std::size_t n, std::uint8_t* out) {
    constexpr std::size_t kWord = Bytes <= 8 ? 8 : 16;
    constexpr std::size_t kSpilling = (kWord + Bytes - 1) / Bytes;
    // Counts over the whole line and not over the run, because the spill may reach into the next
    // run, which is written later. With 100 elements of 3 bytes and a run of 10 starting at
    // element 90, 97 - 90 = 7 go by words and three exactly.
    const std::size_t wordy = n > kSpilling ? n - kSpilling : 0;  // the elements whose word may spill
    std::uint8_t* o = out + (std::size_t{r.first} + i) * Bytes;
    const std::uint8_t* f = from + r.from + static_cast<std::ptrdiff_t>(i) * r.step;
    const std::size_t words = wordy > r.first ? std::min<std::size_t>(r.count, wordy - r.first) : 0;
    for (; i < words; ++i, o += Bytes, f += r.step) std::memcpy(o, f, kWord);
    for (; i < r.count; ++i, o += Bytes, f += r.step) std::memcpy(o, f, Bytes);
}

#ifdef QL_SIM_BYTE_SHUFFLES
// By byte permutes: the next k elements of a run that lie within 128 bytes of `from` (fromBytes
// long) go out together, gathered from two registers; the rest as above.
template <std::size_t Bytes, typename Run>
QL_SIM_BYTE_SHUFFLES_TARGET void moveRunsByShuffles(const std::uint8_t* from, std::size_t fromBytes,
                                                    const std::vector<Run>& runs, std::size_t n, std::uint8_t* out) {
    std::int32_t gatherStep = 0;
    std::size_t k = 0;
    __m512i gather = _mm512_setzero_si512();
    __mmask64 keep = 0;
    for (const Run& r : runs) {
        std::size_t i = 0;
        // At least two elements must lie within the 128 bytes of a permute; other runs, and those
        // with a negative or zero step, go element by element.
        if (r.step > 0 && std::size_t(r.step) + Bytes <= 128) {
            // The index is rebuilt when the step changes and reused for the following runs with
            // the same step. Three-byte elements at step 24 give k = 125 / 24 + 1 = 6, since the
            // sixth ends at byte 123.
            if (r.step != gatherStep) {
                k = std::min<std::size_t>(64 / Bytes, (128 - Bytes) / std::size_t(r.step) + 1);
                alignas(64) unsigned char index[64] = {};
                for (std::size_t b = 0; b < k * Bytes; ++b)
                    index[b] = static_cast<unsigned char>(b / Bytes * std::size_t(r.step) + b % Bytes);
                gather = _mm512_load_si512(index);
                // Shifting a 64-bit mask by 64 is undefined, so a full register has its own case.
                keep = k * Bytes == 64 ? ~__mmask64{0} : (__mmask64{1} << (k * Bytes)) - 1;
                gatherStep = r.step;
            }
            std::uint8_t* o = out + std::size_t{r.first} * Bytes;
            const std::uint8_t* f = from + r.from;
            const std::size_t span = k * std::size_t(r.step);
            // A whole register goes out while its spill lands on elements still to come (a masked store
            // costs more), the last ones of the line under the mask.
            std::uint8_t* const whole = out + n * Bytes - std::min<std::size_t>(n * Bytes, 64);
            // The second condition keeps both 64-byte loads inside the source buffer.
            for (; i + k <= r.count && std::size_t(f - from) + 128 <= fromBytes; i += k, o += k * Bytes, f += span) {
                const __m512i v = _mm512_permutex2var_epi8(_mm512_loadu_si512(f), gather, _mm512_loadu_si512(f + 64));
                if (o <= whole)
                    _mm512_storeu_si512(o, v);
                else
                    _mm512_mask_storeu_epi8(o, keep, v);
            }
        }
        // Goes on from the i-th element, after those the permutes have moved, or from the start
        // when there were none.
        moveRunFrom<Bytes>(from, r, i, n, out);
    }
}
#endif

template <std::size_t Bytes, typename Run>
void moveRuns(const std::uint8_t* from, std::size_t fromBytes, const std::vector<Run>& runs, std::size_t n,
              std::uint8_t* out) {
#ifdef QL_SIM_BYTE_SHUFFLES
    if (scene::hasByteShuffles()) return moveRunsByShuffles<Bytes>(from, fromBytes, runs, n, out);
#else
    (void)fromBytes;
#endif
    for (const Run& r : runs) moveRunFrom<Bytes>(from, r, 0, n, out);
}

#ifdef QL_SIM_BYTE_SHUFFLES
// A chunk's register: whole, or only its bytes.
QL_SIM_BYTE_SHUFFLES_TARGET inline void putChunk(std::uint8_t* to, __m512i o, bool whole, std::uint32_t bytes) {
    if (whole)
        _mm512_storeu_si512(to, o);
    else
        _mm512_mask_storeu_epi8(to, bytes == 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1, o);
}

// The blend and the moves of whole groups in one pass (RawPage::GroupChunk): a group's Vectors
// blended vectors stay in registers, and every chunk of its runs is gathered from them by permutes
// of two vectors at a time. A chunk's whole register goes out while its spill lands on the same
// run's later groups, still to come; the last groups' under the chunk's mask. A flat group blends
// by copying one row; a repeated one is the previous raw line's bytes.
template <std::size_t Rows, std::size_t Vectors, typename Chunk>
QL_SIM_BYTE_SHUFFLES_TARGET void blendAndMoveByShuffles(const std::uint8_t* const* rows, const std::uint8_t* masks,
                                                        const std::uint64_t* flat, const std::uint64_t* repeat,
                                                        const std::uint8_t* previous, const Chunk* chunks,
                                                        std::size_t chunkCount, std::size_t groups, std::uint8_t* out) {
    constexpr std::size_t kGroupBytes = 64 * Vectors, kPairs = (Vectors + 1) / 2;
    const std::uint8_t* from[Rows];
    __m512i mask[Rows][Vectors];
    for (std::size_t k = 0; k < Rows; ++k) {
        from[k] = rows[k];
        for (std::size_t v = 0; v < Vectors; ++v) mask[k][v] = _mm512_loadu_si512(masks + k * kGroupBytes + 64 * v);
    }
    for (std::size_t g = 0; g < groups; ++g) {
        // Bit g % 64 of word g / 64 stands for group g. Its bytes are copied from the same places
        // of the previous raw line, without blending.
        if (repeat && (repeat[g / 64] >> (g % 64) & 1)) {
            // The previous raw line's bytes where its own rows were these.
            for (std::size_t c = 0; c < chunkCount; ++c) {
                const Chunk& ch = chunks[c];
                const std::size_t to = ch.to + g * ch.advance;
                putChunk(out + to, _mm512_loadu_si512(previous + to), g < ch.whole, ch.bytes);
            }
            continue;
        }
        const std::size_t at = g * kGroupBytes;
        __m512i blended[2 * kPairs];
        if (flat && (flat[g / 64] >> (g % 64) & 1)) {
            // In a flat group the rows agree, so the first one can stand for all of them and the
            // masks are not needed.
            for (std::size_t v = 0; v < Vectors; ++v) blended[v] = _mm512_loadu_si512(from[0] + at + 64 * v);
        } else {
            for (std::size_t v = 0; v < Vectors; ++v) {
                // The operation code 0xF8 combines its three inputs as b | (row & mask), which
                // adds one row in a single instruction.
                __m512i b = _mm512_setzero_si512();
#pragma GCC unroll 12
                for (std::size_t k = 0; k < Rows; ++k)
                    b = _mm512_ternarylogic_epi64(b, _mm512_loadu_si512(from[k] + at + 64 * v), mask[k][v], 0xF8);
                blended[v] = b;
            }
        }
        // With an odd number of vectors the last pair lacks its second register; a copy gives the
        // permute a defined input, which no index picks from.
        if constexpr (Vectors % 2 == 1) blended[Vectors] = blended[Vectors - 1];
        for (std::size_t c = 0; c < chunkCount; ++c) {
            const Chunk& ch = chunks[c];
            // The lanes past the chunk's bytes are spill or kept out by the mask: the first pair's
            // gather need not clear the lanes the others give.
            __m512i o = _mm512_permutex2var_epi8(blended[0], _mm512_loadu_si512(ch.index[0]), blended[1]);
            for (std::size_t q = 1; q < kPairs; ++q)
                o = _mm512_mask_mov_epi8(
                    o, ch.lanes[q],
                    _mm512_permutex2var_epi8(blended[2 * q], _mm512_loadu_si512(ch.index[q]), blended[2 * q + 1]));
            putChunk(out + ch.to + g * ch.advance, o, g < ch.whole, ch.bytes);
        }
    }
}

template <std::size_t Rows, typename Chunk>
void blendAndMoveFor(std::size_t vectors, const std::uint8_t* const* rows, const std::uint8_t* masks,
                     const std::uint64_t* flat, const std::uint64_t* repeat, const std::uint8_t* previous,
                     const Chunk* chunks, std::size_t chunkCount, std::size_t groups, std::uint8_t* out) {
    // A pixel has 1, 2, 3 or 6 bytes, so the default case is the one of 6.
    switch (vectors) {
    case 1:
        return blendAndMoveByShuffles<Rows, 1>(rows, masks, flat, repeat, previous, chunks, chunkCount, groups, out);
    case 2:
        return blendAndMoveByShuffles<Rows, 2>(rows, masks, flat, repeat, previous, chunks, chunkCount, groups, out);
    case 3:
        return blendAndMoveByShuffles<Rows, 3>(rows, masks, flat, repeat, previous, chunks, chunkCount, groups, out);
    default:
        return blendAndMoveByShuffles<Rows, 6>(rows, masks, flat, repeat, previous, chunks, chunkCount, groups, out);
    }
}
#endif

}  // namespace

// Makes a raw line from the group plan: the groups go through the permutes, then the places they
// leave are filled from blended_. flat and repeat may be null, and then every group is blended.
// The caller has to check hasByteShuffles() first.
void RawPage::blendAndMoveGroups(const std::uint8_t* const* rows, const std::uint64_t* flat,
                                 const std::uint64_t* repeat, const std::uint8_t* previous, std::uint8_t* out) const {
#ifdef QL_SIM_BYTE_SHUFFLES
    // 64 pixels of n bytes fill n registers of 64 bytes, so the bytes per pixel are also the
    // vectors per group.
    const std::size_t vectors = bytesPerPixel_, count = groupChunks_.size();
    const GroupChunk* const chunks = groupChunks_.data();
    const std::uint8_t* const masks = groupMasks_.data();
    switch (groupRows_) {
    case 1: blendAndMoveFor<1>(vectors, rows, masks, flat, repeat, previous, chunks, count, groups_, out); break;
    case 2: blendAndMoveFor<2>(vectors, rows, masks, flat, repeat, previous, chunks, count, groups_, out); break;
    case 3: blendAndMoveFor<3>(vectors, rows, masks, flat, repeat, previous, chunks, count, groups_, out); break;
    case 4: blendAndMoveFor<4>(vectors, rows, masks, flat, repeat, previous, chunks, count, groups_, out); break;
    case 6: blendAndMoveFor<6>(vectors, rows, masks, flat, repeat, previous, chunks, count, groups_, out); break;
    case 9: blendAndMoveFor<9>(vectors, rows, masks, flat, repeat, previous, chunks, count, groups_, out); break;
    default: blendAndMoveFor<12>(vectors, rows, masks, flat, repeat, previous, chunks, count, groups_, out); break;
    }
#endif
    // The document's bytes after the groups, blended one by one, give the places the groups left.
    for (std::size_t j = std::size_t{groups_} * 64 * bytesPerPixel_; j < lineBytes_; ++j)
        blended_[j] = rows[pickOfByte_[j % kBlendPeriod]][j];
    for (const TailPlace& t : tailPlaces_) std::memcpy(out + t.to, blended_.data() + t.from, bytesPerPixel_);
}

// Marks the groups whose pixels are the same in every document line from firstLine to lastLine.
// False means that nothing was marked and the caller must blend everything; the two bit arrays
// then hold old values and must not be used.
bool RawPage::findFlatGroups(std::int64_t firstLine, std::int64_t lastLine) const {
    // The lines between the rows lie in the strips of the first and the last while they are a
    // strip apart at most; the dark rows before the document are left to the blend.
    if (firstLine < 0 || lastLine - firstLine >= std::int64_t{SceneLines::kStripLines} || flatGroups_.empty())
        return false;
    const std::size_t words = flatGroups_.size(), stride = scene_->sameRunWords();
    // Four words at a time in registers (16384 pixels; a line has one word per 4096).
    for (std::size_t w0 = 0; w0 < words; w0 += 4) {
        const std::size_t n = std::min<std::size_t>(4, words - w0);
        // Starts with all bits set and clears those of groups where a line differs from the one
        // above. A span of a single line therefore marks every group as flat.
        std::uint64_t all[4] = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
        const std::uint64_t* same = nullptr;
        for (std::int64_t y = firstLine + 1; y <= lastLine; ++y, same += stride) {
            // A strip's lines lie one after another.
            if (!same || y % SceneLines::kStripLines == 0) same = scene_->sameRuns(static_cast<std::uint32_t>(y)) + w0;
            for (std::size_t w = 0; w < 4; ++w) all[w] &= w < n ? same[w] : ~std::uint64_t{0};
        }
        std::copy_n(all, n, flatGroups_.begin() + static_cast<std::ptrdiff_t>(w0));
    }
    // The previous raw line's rows lie one line earlier: its first is the line before firstLine.
    const std::uint64_t* before = scene_->sameRuns(static_cast<std::uint32_t>(firstLine));
    for (std::size_t w = 0; w < words; ++w) repeatGroups_[w] = flatGroups_[w] & before[w];
    return true;
}

// Makes raw line k from the scene's lines by the fastest way the plan allows: a copy, the groups,
// or a blend followed by moves. It is const but writes scratch members such as blended_ and
// flatGroups_, so two threads must not render lines of one page at the same time.
void RawPage::sceneLine(std::uint32_t k, std::uint8_t* out, const std::uint8_t* previous) const {
    if (direct_) {
        std::memcpy(out, scene_->line(k), lineBytes_);
        return;
    }
    // Every row is asked for before any is read: each lies within the lines the scene keeps.
    const std::uint8_t* rows[12];
    const std::uint8_t* masks[12];
    const std::size_t count = picks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RowPick& p = picks_[i];
        const std::int64_t docLine = std::int64_t{k} - delay_[p.colour] - p.late;
        rows[i] = docLine < 0 ? darkLine_.data() : scene_->line(static_cast<std::uint32_t>(docLine));
        masks[i] = p.mask;
    }
    // The rows the blend's fixed count has beyond the picks give nothing.
    static constexpr std::uint8_t kNone[kBlendPeriod] = {};
    for (std::size_t i = count; i < 12; ++i) rows[i] = rows[0], masks[i] = kNone;
    if (!groupChunks_.empty() && scene::hasByteShuffles()) {
        // The span of document lines behind this raw line. A dark row makes first negative, and
        // findFlatGroups() then declines.
        std::int64_t first = std::int64_t{k}, last = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t docLine = std::int64_t{k} - delay_[picks_[i].colour] - picks_[i].late;
            first = std::min(first, docLine), last = std::max(last, docLine);
        }
        const bool flat = findFlatGroups(first, last);
        // Repeats need the previous raw line at hand; without it the flat groups still save their
        // blending.
        return blendAndMoveGroups(rows, flat ? flatGroups_.data() : nullptr,
                                  flat && previous ? repeatGroups_.data() : nullptr, previous, out);
    }
    std::uint8_t* const blended = documentOrder_ ? out : blended_.data();
    const std::size_t n = lineBytes_;
    constexpr std::size_t kPeriod = kBlendPeriod;
    // The cases are the row counts the blend is compiled for. Other counts take twelve rows, the
    // extra ones having the zero masks set above. A single pick covers every byte, so a copy will
    // do.
    switch (count) {
    case 1: std::memcpy(blended, rows[0], n); break;
    case 2: blendRows<2, kPeriod>(rows, masks, pickOfByte_, n, blended); break;
    case 3: blendRows<3, kPeriod>(rows, masks, pickOfByte_, n, blended); break;
    case 4: blendRows<4, kPeriod>(rows, masks, pickOfByte_, n, blended); break;
    case 6: blendRows<6, kPeriod>(rows, masks, pickOfByte_, n, blended); break;
    case 9: blendRows<9, kPeriod>(rows, masks, pickOfByte_, n, blended); break;
    default: blendRows<12, kPeriod>(rows, masks, pickOfByte_, n, blended); break;
    }
    if (documentOrder_) return;
    const std::size_t elements = moveFrom_.size(), fromBytes = blended_.size();
    if (!moveRuns_.empty()) {
        // An element is one pixel of 1, 2, 3 or 6 bytes or a pair of them, which leaves the sizes
        // 1, 2, 3, 4, 6 and 12.
        switch (elementBytes_) {
        case 1: return moveRuns<1>(blended, fromBytes, moveRuns_, elements, out);
        case 2: return moveRuns<2>(blended, fromBytes, moveRuns_, elements, out);
        case 3: return moveRuns<3>(blended, fromBytes, moveRuns_, elements, out);
        case 4: return moveRuns<4>(blended, fromBytes, moveRuns_, elements, out);
        case 6: return moveRuns<6>(blended, fromBytes, moveRuns_, elements, out);
        default: return moveRuns<12>(blended, fromBytes, moveRuns_, elements, out);
        }
    }
    switch (elementBytes_) {
    case 1: moveElements<1>(blended, moveFrom_.data(), elements, out); break;
    case 2: moveElements<2>(blended, moveFrom_.data(), elements, out); break;
    case 3: moveElements<3>(blended, moveFrom_.data(), elements, out); break;
    case 4: moveElements<4>(blended, moveFrom_.data(), elements, out); break;
    case 6: moveElements<6>(blended, moveFrom_.data(), elements, out); break;
    default: moveElements<12>(blended, moveFrom_.data(), elements, out); break;
    }
}

// Writes raw line k into out, which must hold lineBytes_ bytes. previous may be null, or point to
// raw line k - 1 just made; it serves as a shortcut for scenes and is not used by the other pages.
void RawPage::renderLine(std::uint32_t k, std::uint8_t* out, const std::uint8_t* previous) const {
    if (scene_) return sceneLine(k, out, previous);
    // Raw places that no pixel lands on stay zero.
    std::memset(out, 0, lineBytes_);
    for (std::uint64_t P = 0; P < window_.width; ++P) {
        const std::uint64_t at = position(P);
        if (at >= window_.width) continue;
        for (std::uint32_t ch = 0; ch < channels_; ++ch) {
            const std::uint32_t colour = channels_ == 1 ? 1 : ch;
            const std::int64_t docLine = std::int64_t{k} - delay_[colour] - static_cast<std::int64_t>(rowLate(P));
            // The window's top is added after the test, so rows before the window's first line are
            // dark even when the picture has lines above it.
            const std::int64_t y = docLine < 0 ? -1 : docLine + window_.top;
            const std::uint16_t v = sample(static_cast<std::uint32_t>(window_.left + P), y, colour);
            std::uint8_t* p = out + at * bytesPerPixel_ + ch * bytesPerSample_;
            if (bytesPerSample_ == 2)
                std::memcpy(p, &v, 2);
            else
                *p = static_cast<std::uint8_t>(v >> 8);
        }
    }
}

// Appends the next n bytes to out and counts them as sent; near the end it gives just what is
// left.
void RawPage::take(std::uint64_t n, std::vector<std::uint8_t>& out) {
    n = std::min(n, totalBytes() - sent_);
    const std::size_t at = out.size();
    out.resize(at + n);
    copyRange(sent_, n, out.data() + at);
    sent_ += n;
}

// Counts bytes as sent without making them. A caller that saved sent() beforehand can fetch them
// later with copyRange(), as the read command does.
void RawPage::skip(std::uint64_t n) { sent_ += std::min(n, totalBytes() - sent_); }

void RawPage::copyRange(std::uint64_t from, std::uint64_t n, std::uint8_t* out) {
    if (page_ && !page_->empty()) {
        std::memcpy(out, page_->data() + from, n);
        return;
    }
    const std::uint8_t* previous = nullptr;  // the whole line put out just before, if any
    while (n > 0) {
        const std::uint64_t k = from / lineBytes_, within = from % lineBytes_;
        const std::uint64_t part = std::min(n, lineBytes_ - within);
        // Handed on only when the step just before wrote a whole line, so last is raw line k - 1
        // in the caller's buffer; after a partial line it is null.
        const std::uint8_t* const last = previous;
        previous = nullptr;
        if (scene_ && direct_) {
            std::memcpy(out, scene_->line(static_cast<std::uint32_t>(k)) + within, part);
        } else if (part == lineBytes_) {
            renderLine(static_cast<std::uint32_t>(k), out, last);  // a whole line goes straight to its place
            previous = out;
        } else {
            // A chunk that ends inside a line leaves that line here, and the next chunk takes the
            // rest without rendering it again. Direct scenes and pages held in memory do not reach
            // this branch, so line_ has its size whenever it is used.
            if (static_cast<std::int64_t>(k) != lineInCache_) {
                renderLine(static_cast<std::uint32_t>(k), line_.data());
                lineInCache_ = static_cast<std::int64_t>(k);
            }
            std::memcpy(out, line_.data() + within, part);
        }
        out += part;
        from += part;
        n -= part;
    }
}

}  // namespace sim
