// What makes the colour pattern picker's samples, faked for its tests:
//
//   FakeSamplePlugIns plugins;                  // the "HSL" and "ZOOM" plug-ins, in this process
//   dialog->setPlugInLoader(plugins.loader());  // entries "HSL" and "ZOOM" of the dictionary
//   plugins.hslApplies, plugins.zoomSends ...   // call counters
//
//   FakeSampleScanModule sm(&module);           // answers "ResizeBitmap" and "ExecuteHSL" posted
//   sm.resizes, sm.hsls, sm.requests            //   with that object, checking the buffer sizes
//
// Both adjust a pixel the same simple way (adjusted below): red + cyan-red, green + magenta-green,
// blue + yellow-blue, clamped; both reduce by taking the nearest pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "filters/tone_colour/hsl/hsl_filter.h"
#include "platform/ns/notification_center.h"
#include "scan_module/session/sm_commands.h"
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"

namespace colourpattern::testing {

inline std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// One pixel adjusted as both fakes do.
inline void adjusted(std::uint8_t* p, std::int32_t cyanRed, std::int32_t magentaGreen, std::int32_t yellowBlue) {
    // The sums are formed as int before they are clamped, so 250 + 20 ends at 255 instead of
    // wrapping round to 14.
    p[0] = clampByte(p[0] + cyanRed);
    p[1] = clampByte(p[1] + magentaGreen);
    p[2] = clampByte(p[2] + yellowBlue);
}

// The nearest-pixel reduction of both fakes, one output line.
inline void sampledLine(const std::uint8_t* in, std::int32_t inW, std::uint8_t* out, std::int32_t outW) {
    // Output column x takes input column x * inW / outW, rounded down: from 5 columns to 2 these
    // are columns 0 and 2. The product is 64-bit, so wide lines cannot overflow it.
    for (std::int32_t x = 0; x < outW; ++x) std::memcpy(out + x * 3, in + (std::int64_t{x} * inW / outW) * 3, 3);
}

// The table callbacks capture nothing and reach their counters and settings through current(), not
// through the work pointer they are given. So one instance may exist at a time: a second would
// take over the calls of the first, and destroying either clears the pointer for both.
class FakeSamplePlugIns {
public:
    FakeSamplePlugIns() {
        current() = this;
        hslTable.InitializeColorBalance = [](void** work) -> std::uint8_t {
            ++current()->hslInits;
            *work = current();
            return 0;
        };
        // Works in place on packed three-byte pixels, pixelsPerLine * lineCount of them with no
        // padding between lines. The setting is copied, so a test can look at it after the
        // caller's own record is gone.
        hslTable.ApplyColorBalance = [](void*, const ColorBalanceSetting* s, void* pixels) -> std::uint8_t {
            FakeSamplePlugIns& f = *current();
            ++f.hslApplies;
            f.settings.push_back(*s);
            auto* p = static_cast<std::uint8_t*>(pixels);
            for (std::int64_t i = 0; i < std::int64_t{s->pixelsPerLine} * s->lineCount; ++i)
                adjusted(p + i * 3, s->cyanRed, s->magentaGreen, s->yellowBlue);
            return 0;
        };
        hslTable.TerminateColorBalance = [](void*) { ++current()->hslTerminates; };
        // A refused open is counted too, and leaves *work untouched. A successful one resets the
        // line buffer and both row counters, so one fake can serve several reductions one after
        // another, but not two at once.
        zoomTable.kImg_ZoomOpen = [](void** work, std::int32_t dw, std::int32_t dh, std::int32_t sw, std::int32_t sh,
                                     std::int32_t) -> std::int32_t {
            FakeSamplePlugIns& f = *current();
            ++f.zoomOpens;
            if (f.zoomOpenFails) return -1;
            f.dst = {dw, dh};
            f.src = {sw, sh};
            f.line.assign(static_cast<std::size_t>(sw) * 3, 0);
            f.row = 0;
            f.nextOut = 0;
            *work = &f;
            return 0;
        };
        // Takes one input line of src.width * 3 bytes and reports in *ready how many output lines
        // can be read before the next line is sent.
        zoomTable.kImg_ZoomSend = [](void*, const void* line, std::int32_t* ready) -> std::int32_t {
            FakeSamplePlugIns& f = *current();
            ++f.zoomSends;
            std::memcpy(f.line.data(), line, f.line.size());
            // The output rows whose nearest input row is this one.
            std::int32_t n = 0;
            // Output row o belongs to input row o * src.height / dst.height, rounded down.
            // Reducing 5 rows to 2 picks rows 0 and 2, so the five sends report 1, 0, 1, 0 and 0.
            // This relies on the caller reading every ready line before the next send: nextOut
            // moves only in the read, and a row left unread would match no later input row.
            while (f.nextOut + n < f.dst.height && std::int64_t{f.nextOut + n} * f.src.height / f.dst.height == f.row)
                ++n;
            ++f.row;
            // The row counter has already moved on, so this holds on the send of the last input
            // line.
            if (f.row == f.src.height) n += f.zoomExtraLines;
            *ready = n;
            return 0;
        };
        // Makes one output line from the line sent last, so out needs room for dst.width * 3
        // bytes. The caller's own *ready is counted down, which lets it loop until that reaches 0.
        zoomTable.kImg_ZoomRead = [](void*, void* out, std::int32_t* ready) -> std::int32_t {
            FakeSamplePlugIns& f = *current();
            ++f.zoomReads;
            sampledLine(f.line.data(), f.src.width, static_cast<std::uint8_t*>(out), f.dst.width);
            ++f.nextOut;
            --*ready;
            return 0;
        };
        zoomTable.kImg_ZoomClose = [](void** work) -> std::int32_t {
            ++current()->zoomCloses;
            *work = nullptr;
            return 0;
        };
    }
    // The callbacks dereference current() without a test, and the loader holds this, so the fake
    // must outlive whatever still uses its tables or its loader.
    ~FakeSamplePlugIns() { current() = nullptr; }
    // In a copy, hslObject and zoomObject would still point at the tables of the original.
    FakeSamplePlugIns(const FakeSamplePlugIns&) = delete;
    FakeSamplePlugIns& operator=(const FakeSamplePlugIns&) = delete;

    // Loads the entry named by its "Plugin" text: "hsl" or "zoom"; anything else cannot be had.
    PlugInLoader loader() {
        // The missing flags are read at each load, so a test may change them after handing the
        // loader out. Failed loads are counted in loads as well.
        return [this](const cf::Value& entry) -> PlugInInfoPtr {
            const std::string which = entry.dictionary() ? entry.dictionary().get("Plugin").stringValue() : "";
            ++loads;
            // The interface is the address of a pointer to the table, not of the table itself, so
            // callers go through two indirections.
            void* object = which == "hsl" && !hslMissing     ? static_cast<void*>(&hslObject)
                           : which == "zoom" && !zoomMissing ? static_cast<void*>(&zoomObject)
                                                             : nullptr;
            if (!object) return nullptr;
            auto* info = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
            info->interface = object;  // not loaded through a bundle: releasing it frees the record only
            return PlugInInfoPtr(info);
        };
    }
    // The dictionary of both entries.
    static cf::Dictionary dictionary() {
        // These entries carry only the "Plugin" text, the one key that loader() looks at.
        cf::Dictionary d, hsl, zoom;
        hsl.set("Plugin", "hsl");
        zoom.set("Plugin", "zoom");
        d.set(kPlugInHSL, hsl);
        d.set(kPlugInZOOM, zoom);
        return d;
    }

    int loads = 0, hslInits = 0, hslApplies = 0, hslTerminates = 0;
    int zoomOpens = 0, zoomSends = 0, zoomReads = 0, zoomCloses = 0;
    bool hslMissing = false, zoomMissing = false, zoomOpenFails = false;
    // Lines the resize plug-in offers beyond the output's height after the last input line.
    std::int32_t zoomExtraLines = 0;
    // One entry for each ApplyColorBalance call, in the order of the calls.
    std::vector<ColorBalanceSetting> settings;
    struct Size {
        std::int32_t width = 0, height = 0;
    } dst, src;

private:
    // The function-local static gives the header its single shared pointer without a definition in
    // a source file; the reference lets the constructor and destructor assign it.
    static FakeSamplePlugIns*& current() {
        static FakeSamplePlugIns* f = nullptr;
        return f;
    }
    HSLFunctionTable hslTable{};
    ZoomFunctionTable zoomTable{};
    HSLFunctionTable* hslObject = &hslTable;
    ZoomFunctionTable* zoomObject = &zoomTable;
    std::vector<std::uint8_t> line;
    // The input line expected next and the output line to be read next.
    std::int32_t row = 0, nextOut = 0;
};

// Each post is counted and recorded before its buffers are checked, so a request that is refused
// still shows up in requests with the sizes it came with.
class FakeSampleScanModule {
public:
    struct Request {
        std::string name;
        std::int32_t srcW = 0, srcH = 0, dstW = 0, dstH = 0;
        std::size_t srcBytes = 0, dstBytes = 0;
        // A saturation of -1 means the request had no such key, which keeps it apart from a
        // saturation of 0.
        std::int32_t cyanRed = 0, magentaGreen = 0, yellowBlue = 0, saturation = -1;
    };

    explicit FakeSampleScanModule(const void* sender) {
        auto& nc = ns::NotificationCenter::defaultCenter();
        nc.addObserver(this, sm::kResizeBitmap, sender, [this](const ns::Notification& n) { resize(n); });
        nc.addObserver(this, sm::kExecuteHSL, sender, [this](const ns::Notification& n) { hsl(n); });
    }
    // The registered handlers hold this, so they have to go before the object does.
    ~FakeSampleScanModule() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    FakeSampleScanModule(const FakeSampleScanModule&) = delete;
    FakeSampleScanModule& operator=(const FakeSampleScanModule&) = delete;

    int resizes = 0, hsls = 0;
    // When set, an HSL request is still counted and recorded, but its target buffer is left as it
    // was.
    bool ignoreHSL = false;
    std::vector<Request> requests;

private:
    // A missing key reads as 0, and a width or height of 0 is later turned down by covering().
    static std::int32_t number(const cf::Dictionary& d, const char* key) {
        return static_cast<std::int32_t>(d.get(key).intValue(0));
    }
    static std::optional<cf::PointerRef> pointer(const cf::Dictionary& d, const char* key) {
        const cf::Value v = d.get(key);
        if (const cf::PointerRef* p = v.pointer()) return *p;
        return std::nullopt;
    }

    Request read(const ns::Notification& n) {
        Request r;
        r.name = n.name;
        const cf::Dictionary& d = n.userInfo;
        r.srcW = number(d, sm::kSrcWidth);
        r.srcH = number(d, sm::kSrcHeight);
        r.dstW = number(d, sm::kDstWidth);
        r.dstH = number(d, sm::kDstHeight);
        if (auto p = pointer(d, sm::kSrcBitmap)) r.srcBytes = p->size;
        if (auto p = pointer(d, sm::kDstBitmap)) r.dstBytes = p->size;
        r.cyanRed = number(d, sm::kCyanRed);
        r.magentaGreen = number(d, sm::kMagentaGreen);
        r.yellowBlue = number(d, sm::kYellowBlue);
        if (!d.get(sm::kSaturation).isNull()) r.saturation = number(d, sm::kSaturation);
        requests.push_back(r);
        return r;
    }
    // The scan module's own rule: a buffer is used only when its size covers the picture.
    static std::uint8_t* covering(const cf::Dictionary& d, const char* key, std::int32_t w, std::int32_t h) {
        const std::optional<cf::PointerRef> p = pointer(d, key);
        // For 4 x 3 pixels this is 36 bytes. A negative side would convert to a huge value here,
        // which does no harm because the sign tests below come before the size is compared.
        const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
        return p && p->address && w > 0 && h > 0 && p->size >= need ? static_cast<std::uint8_t*>(p->address) : nullptr;
    }
    void resize(const ns::Notification& n) {
        ++resizes;
        const Request r = read(n);
        const std::uint8_t* src = covering(n.userInfo, sm::kSrcBitmap, r.srcW, r.srcH);
        std::uint8_t* dst = covering(n.userInfo, sm::kDstBitmap, r.dstW, r.dstH);
        if (!src || !dst) return;
        // Rows are chosen by the same rounding down as the columns in sampledLine: from 5 rows to
        // 2, rows 0 and 2 are used.
        for (std::int32_t y = 0; y < r.dstH; ++y)
            sampledLine(src + (std::int64_t{y} * r.srcH / r.dstH) * r.srcW * 3, r.srcW,
                        dst + std::int64_t{y} * r.dstW * 3, r.dstW);
    }
    void hsl(const ns::Notification& n) {
        ++hsls;
        const Request r = read(n);
        if (ignoreHSL) return;
        const std::uint8_t* src = covering(n.userInfo, sm::kSrcBitmap, r.srcW, r.srcH);
        // The target is measured with the source's width and height, since this request changes
        // colours and not the size.
        std::uint8_t* dst = covering(n.userInfo, sm::kDstBitmap, r.srcW, r.srcH);
        if (!src || !dst) return;
        const std::size_t bytes = static_cast<std::size_t>(r.srcW) * r.srcH * 3;
        // The adjustment runs on the copy, so the sender's source pixels stay unchanged.
        std::memcpy(dst, src, bytes);
        for (std::size_t i = 0; i < bytes; i += 3) adjusted(dst + i, r.cyanRed, r.magentaGreen, r.yellowBlue);
    }
};

}  // namespace colourpattern::testing
