// The single-document search (NBS) and the film-frame search (CAPS with FCK's check).
#include <algorithm>
#include <cstring>
#include <new>

#include "filters/outside/caps_filter.h"
#include "filters/outside/nbs_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/crop_adapters.h"
#include "scan_module/adapters/geometry_adapters.h"

namespace {

std::uint16_t u16At(const std::uint8_t* p, std::size_t offset) {
    std::uint16_t v;
    std::memcpy(&v, p + offset, 2);
    return v;
}

// ---- NBS ----

struct Region {
    std::int32_t x, y, width, height;
};

// At most the regions whose records lie wholly inside the result buffer.
std::size_t regionCount(const std::uint8_t* buffer) {
    return std::min<std::size_t>(u16At(buffer, 4), kNBSResultBytes / kNBSRegionBytes);
}
Region regionAt(const std::uint8_t* buffer, std::size_t i) {
    const std::size_t at = i * kNBSRegionBytes;
    return Region{u16At(buffer, at + 18), u16At(buffer, at + 20), u16At(buffer, at + 22), u16At(buffer, at + 24)};
}
bool qualifies(const std::uint8_t* buffer, std::size_t i) {
    const Region r = regionAt(buffer, i);
    const std::uint16_t kind = u16At(buffer, i * kNBSRegionBytes + 26);
    if (kind != 4 && kind != 5) return false;
    if (r.width < 30 || r.height < 30) return false;
    const double ratio = static_cast<double>(r.width) / r.height;
    return ratio > 0.25 && ratio < 4;
}
// The one qualifying region; false for none or several.
bool onlyRegion(const std::uint8_t* buffer, Region* found) {
    int n = 0;
    for (std::size_t i = 0, count = regionCount(buffer); i < count; ++i)
        if (qualifies(buffer, i)) {
            if (++n > 1) return false;
            *found = regionAt(buffer, i);
        }
    return n == 1;
}

// An 8-bit RGB memory copy: the high byte of 16-bit samples, gray repeated in all three.
std::unique_ptr<smBITMAP_5> rgb8Copy(smBITMAP_5& b) {
    auto c = std::make_unique<smBITMAP_5>();
    if (c->CreateSMBitmap(0, 1, b.width, b.height, 3, 8, b.resolution_x, b.resolution_y, "") != 0) return nullptr;
    c->Reset();
    b.Reset();
    const std::int32_t sampleBytes = b.depth == 16 ? 2 : 1;
    for (std::int32_t y = 0; y < b.height; ++y) {
        const std::uint8_t* from = SMBitmapNextReadLine(b);
        if (b.error != 0) return nullptr;
        std::uint8_t* to = c->GetBitmapPointer() + static_cast<std::size_t>(y) * c->lineBytes;
        for (std::int32_t x = 0; x < b.width; ++x)
            for (int s = 0; s < 3; ++s) {
                const std::size_t at =
                    (static_cast<std::size_t>(x) * b.samples + (b.samples == 3 ? s : 0)) * sampleBytes;
                to[3 * x + s] = sampleBytes == 2 ? from[at + 1] : from[at];
            }
    }
    b.Reset();
    return c;
}

// The analysis on an 8-bit RGB memory image; the 1 MB region list, or null.
SmBlock analyse(PlugInInfo* entry, const smBITMAP_5& image) {
    auto mask = SMOperation<NBSMaskFn>(entry, kNBSOpMask);
    auto set = SMOperation<NBSSetFn>(entry, kNBSOpSet);
    auto run = SMOperation<NBSAnalyseFn>(entry, kNBSOpAnalyse);
    if (!mask || !set || !run || !image.GetBitmapPointer() || image.width <= 0 || image.height <= 0) return nullptr;
    const std::int32_t maskLine = (image.width + 7) / 8;
    SmBlock maskBuffer = SmAllocate(static_cast<std::uint64_t>(maskLine) * static_cast<std::uint64_t>(image.height));
    SmBlock result = SmAllocate(kNBSResultBytes);
    if (!maskBuffer || !result) return nullptr;
    std::memset(result.get(), 0, kNBSResultBytes);
    if (mask(image.GetBitmapPointer(), image.width, image.height, maskBuffer.get()) != 0) return nullptr;
    set(0, 1);
    set(513, 128);
    const NBSMaskRecord record{
        maskBuffer.get(), maskLine, image.width, image.height, std::clamp(image.resolution_x, 75, 600), 1};
    const NBSRect rect{0, 0, image.width - 1, image.height - 1};
    if (run(&record, &rect, result.get(), static_cast<std::int32_t>(kNBSResultBytes), 0) != 0) return nullptr;
    return result;
}

SmBlock analyseCopy(PlugInInfo* entry, smBITMAP_5* bitmap) {
    if (!bitmap) return nullptr;
    const std::unique_ptr<smBITMAP_5> copy = rgb8Copy(*bitmap);
    return copy ? analyse(entry, *copy) : nullptr;
}

// A reduced copy with three samples and the bitmap's depth: plain when the size stays, else zoomed.
std::unique_ptr<smBITMAP_5> reducedCopy(PlugInInfo* zoom, smBITMAP_5& b, std::int32_t fx, std::int32_t fy) {
    fx = std::max(fx, 1);
    fy = std::max(fy, 1);
    const std::int32_t w = b.width / fx, h = b.height / fy;
    if (w <= 0 || h <= 0) return nullptr;
    auto r = std::make_unique<smBITMAP_5>();
    if (r->CreateSMBitmap(0, 1, w, h, 3, b.depth, b.resolution_x / fx, b.resolution_y / fy, "") != 0) return nullptr;
    r->Reset();
    b.Reset();
    if (fx == 1 && fy == 1) {
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t* from = SMBitmapNextReadLine(b);
            std::memcpy(SMBitmapNextWriteLine(*r), from, std::min<std::uint64_t>(b.lineBytesNB, r->lineBytesNB));
        }
    } else {
        void* stage = nullptr;
        if (resize_initialze(&stage, zoom, w, h, b.width, b.height, 3, b.depth) != 0) return nullptr;
        std::int32_t written = 0, e = 0;
        for (std::int32_t y = 0; y < b.height && e == 0; ++y) {
            e = resize_set_line(stage, SMBitmapNextReadLine(b));
            while (e == 0 && written < h) {
                const std::int32_t got = resize_get_line(stage, SMBitmapNextWriteLine(*r));
                if (got != 1) {
                    if (got == 0) r->writePoint -= r->lineBytes;  // the line was not filled
                    e = got == 1 || got == 0 ? 0 : got;
                    break;
                }
                ++written;
            }
        }
        resize_teminate(&stage);
        if (e != 0) return nullptr;
    }
    b.Reset();
    r->Reset();
    if (b.error != 0) return nullptr;
    return r;
}

// ---- CAPS ----

CapsFrame frameFrom(const std::uint8_t* e) {
    CapsFrame f{};
    f.kind = u16At(e, 0);
    f.x = u16At(e, 2);
    f.y = u16At(e, 4);
    f.width = u16At(e, 6);
    f.height = u16At(e, 8);
    for (int i = 0; i < 5; ++i) f.values[i] = u16At(e, 10 + 2 * static_cast<std::size_t>(i));
    return f;
}

}  // namespace

// ---- NBS ----

SmBlock NBS4_get_daof_buf(PlugInInfo* entry, smBITMAP_5* bitmap) { return analyseCopy(entry, bitmap); }

std::int32_t NBS4_COUNT(PlugInInfo* entry, smBITMAP_5* bitmap) {
    const SmBlock list = analyseCopy(entry, bitmap);
    if (!list) return 0;
    std::int32_t n = 0;
    for (std::size_t i = 0, count = regionCount(list.get()); i < count; ++i) n += qualifies(list.get(), i) ? 1 : 0;
    return n;
}

cf::Dictionary NBS4_Create_Crop_Dictionary(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const auto point = [](std::int32_t px, std::int32_t py) {
        cf::Dictionary d;
        d.set("X", px);
        d.set("Y", py);
        return d;
    };
    const std::int32_t right = x + width - 1, bottom = y + height - 1;
    cf::Array points;
    points.push_back(point(x, y));
    points.push_back(point(right, y));
    points.push_back(point(right, bottom));
    points.push_back(point(x, bottom));
    cf::Dictionary d;
    d.set("points", points);
    d.set("min", point(x, y));
    d.set("max", point(right, bottom));
    return d;
}

cf::Array NBS4(PlugInInfo* entry, smBITMAP_5* bitmap) {
    const SmBlock list = analyseCopy(entry, bitmap);
    Region r{};
    if (!list || !onlyRegion(list.get(), &r)) return cf::Array::null();
    cf::Array crops;
    crops.push_back(NBS4_Create_Crop_Dictionary(r.x, r.y, r.width, r.height));
    return crops;
}

MCSearchResultPtr msr_NBS4(PlugInInfo* entry, PlugInInfo* zoom, smBITMAP_5* bitmap, std::int32_t factorX,
                           std::int32_t factorY) {
    if (!bitmap) return nullptr;
    const std::unique_ptr<smBITMAP_5> reduced = reducedCopy(zoom, *bitmap, factorX, factorY);
    if (!reduced) return nullptr;
    const std::unique_ptr<smBITMAP_5> copy = rgb8Copy(*reduced);
    const SmBlock list = copy ? analyse(entry, *copy) : nullptr;
    Region g{};
    if (!list || !onlyRegion(list.get(), &g)) return nullptr;
    MCSearchResultPtr result(new (std::nothrow) MC_SEARCH_RESULT{});
    if (!result) return nullptr;
    const std::int32_t right = g.x + g.width - 1, bottom = g.y + g.height - 1;
    result->count = 1;
    MCINFO& e = result->entry[0];
    e.min = {g.x, g.y};
    e.max = {right, bottom};
    e.p[0] = {g.x, g.y};
    e.p[1] = {right, g.y};
    e.p[2] = {right, bottom};
    e.p[3] = {g.x, bottom};
    return result;
}

// ---- CAPS ----

std::int32_t startCAPS(PlugInInfo* entry, std::int32_t version) {
    if (!entry) return -1;
    if (version == 3 && SMLoadEntryParameter(entry) != 0) return -1;
    auto start = SMOperation<CapsStartFn>(entry, kCapsOpStart);
    return start ? start(entry->Parameter) : -1;
}

std::unique_ptr<CapsFrameTable> getCaps_CAPS(PlugInInfo* caps, smBITMAP_5* bitmap, std::int32_t value,
                                             std::int32_t version, PlugInInfo* fck) {
    auto search = SMOperation<CapsSearchFn>(caps, kCapsOpSearch);
    if (!search || !bitmap || !bitmap->GetBitmapPointer()) return nullptr;
    const CapsImageInfo info{static_cast<std::uint16_t>(bitmap->width), static_cast<std::uint16_t>(bitmap->height),
                             static_cast<std::uint16_t>(bitmap->resolution_x),
                             static_cast<std::uint16_t>(bitmap->resolution_y),
                             static_cast<std::uint16_t>(bitmap->lineBytes)};
    std::unique_ptr<CapsFrameTable> table(new (std::nothrow) CapsFrameTable{});
    const bool first = version <= 1;
    const std::size_t bytes = first ? kCapsV1Bytes : kCapsV2Bytes;
    SmBlock buffer = SmAllocate(bytes);
    if (!table || !buffer) return nullptr;
    std::memset(buffer.get(), 0, bytes);
    if (!first) bitmap->Reset();
    if (search(&info, bitmap->GetBitmapPointer(), buffer.get(), value) != 0) return nullptr;
    const std::size_t offset = first ? kCapsV1EntryOffset : kCapsV2EntryOffset;
    const std::size_t stride = first ? kCapsV1EntryBytes : kCapsV2EntryBytes;
    // Both buffers hold 60 entries; a larger count from the plug-in is not believed.
    const std::uint32_t count = std::min<std::uint32_t>(u16At(buffer.get(), 0), kCapsMaxFrames);
    auto check = fck ? SMOperation<FCKCheckFn>(fck, kFCKOpCheck) : nullptr;
    table->count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = buffer.get() + offset + i * stride;
        table->frame[i] = frameFrom(e);
        if (!first && check) table->frame[i].check = check(&info, bitmap->GetBitmapPointer(), e) == 0 ? 1 : 0;
    }
    return table;
}

cf::Array createCapsDicitionary(const CapsFrameTable* table) {
    if (!table) return cf::Array::null();
    const auto point = [](double x, double y) {
        cf::Dictionary d;
        d.set("X", x);
        d.set("Y", y);
        return d;
    };
    cf::Array crops;
    for (std::uint32_t i = 0; i < std::min(table->count, kCapsMaxFrames); ++i) {
        const CapsFrame& f = table->frame[i];
        const double right = f.x + f.width - 1, bottom = f.y + f.height - 1;
        cf::Array points;
        points.push_back(point(f.x, f.y));
        points.push_back(point(right, f.y));
        points.push_back(point(right, bottom));
        points.push_back(point(f.x, bottom));
        cf::Dictionary d;
        d.set("points", points);
        d.set("min", point(f.x, f.y));
        d.set("max", point(right, bottom));
        crops.push_back(d);
    }
    return crops;
}

cf::Array createCapsDicitionaryZero() { return cf::Array(); }
