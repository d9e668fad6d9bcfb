// Automatic gamma: the plug-in builds an interleaved 16-bit table (red, green, blue per entry) from
// a region of the preview and the device's automatic-gamma data.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "filters/outside/ag_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

namespace {

// A tone table of 65536 entries is kept in a work record, and lines are sent through it in place.
// The record comes either from aggammma_initialize, after which agCreateGamma must fill the table
// by way of the plug-in, or from agNegativeInitialize, which measures the frame itself and needs
// no plug-in. From then on aggamma_set_and_get_line only reads the table, and agGetGammaLLD hands
// out a copy of it. The caller holds the record through a slot until aggamma_terminate.
constexpr std::size_t kEntries = 65536;
constexpr std::size_t kTableBytes = kEntries * 3 * sizeof(std::uint16_t);

// table stays null until agCreateGamma or agNegativeInitialize sets it, and the line and export
// calls test for that. width and samples describe the lines to convert, not the bitmap that is
// measured. interface is a plain pointer copied from the entry, so the plug-in has to stay loaded
// while the record is in use.
struct AGWork {
    std::uint8_t area[kAGAreaBytes];
    SmBlock table;  // kEntries x (red, green, blue)
    std::uint8_t info[kAGInfoBytes];
    bool hasInfo;
    std::int32_t width;
    std::int32_t samples;
    std::int32_t mode;  // 7 for versions 2 and 3, else 6
    void* interface;
};

std::uint16_t* table(AGWork* w) { return reinterpret_cast<std::uint16_t*>(w->table.get()); }

SmBlock identityTable() {
    SmBlock block = SmAllocate(kTableBytes);
    if (!block) return block;
    auto* t = reinterpret_cast<std::uint16_t*>(block.get());
    for (std::size_t i = 0; i < kEntries; ++i) t[3 * i] = t[3 * i + 1] = t[3 * i + 2] = static_cast<std::uint16_t>(i);
    return block;
}

}  // namespace

// Version 3 loads the entry's parameter first, because the start operation is handed
// entry->Parameter. Versions other than 2 and 3 have no start step and succeed at once.
std::int32_t startAG(PlugInInfo* entry, std::int32_t version) {
    if (!entry) return -1;
    if (version == 3) {
        if (const std::int32_t r = SMLoadEntryParameter(entry); r != 0) return r;
    }
    if (version != 2 && version != 3) return 0;
    auto start = SMOperation<AGStartFn>(entry, kAGOpStart);
    const std::int32_t r = start ? start(entry->Parameter) : -1;
    return SMPlugInError(kSMModuleAG, r);
}

// No table is made yet, so a line converted before agCreateGamma ends in kSMCatNoTable. A null
// entry is accepted here and leaves interface null.
std::int32_t aggammma_initialize(void** slot, PlugInInfo* entry, std::int32_t width, std::int32_t, std::int32_t samples,
                                 std::int32_t version) {
    SMStoreWork(slot, nullptr);
    auto* w = SMNewWork<AGWork>();
    if (!w) return SMMemoryError(kSMModuleAG);
    w->width = width;
    w->samples = samples;
    w->mode = version == 2 || version == 3 ? 7 : 6;
    w->interface = entry ? entry->interface : nullptr;
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t agCreateGamma(void* work, std::int32_t keep, smBITMAP_5* bitmap, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height, std::int32_t value, std::int32_t film,
                           std::int32_t flag, const void* info, std::int32_t infoSize) {
    auto* w = static_cast<AGWork*>(work);
    if (!w) return SMAdapterError(kSMModuleAG, kSMCatNoTable, 0);
    // The device hands over a record of its own size; the plug-in reads 44 bytes of it.
    if (!info || infoSize < static_cast<std::int32_t>(kAGInfoBytes))
        return SMAdapterError(kSMModuleAG, kSMCatShortRead, 0);
    // The block is made once and reused by later calls. Its identity content gives the V1
    // operation a defined current table, and lets lines through unchanged if a later step returns
    // before the plug-in has run.
    if (!w->table && !(w->table = identityTable())) return SMMemoryError(kSMModuleAG);
    // The copy is taken before the bitmap is checked, so agGetAGInfo has the record even when this
    // call then fails for want of pixels.
    std::memcpy(w->info, info, kAGInfoBytes);
    w->hasInfo = true;
    if (!bitmap || !bitmap->GetBitmapPointer()) return SMPlugInError(kSMModuleAG, -1);
    const void* image = bitmap->GetBitmapPointer();
    const std::int32_t bitsPerPixel = bitmap->samples * bitmap->depth;

    if (w->mode == 7) {
        const AGRegion16 region{static_cast<std::uint16_t>(width),
                                static_cast<std::uint16_t>(height),
                                static_cast<std::uint16_t>(bitmap->resolution_x),
                                static_cast<std::uint16_t>(bitmap->resolution_y),
                                static_cast<std::uint16_t>(bitmap->lineBytes),
                                static_cast<std::uint16_t>(bitsPerPixel),
                                static_cast<std::uint16_t>(x),
                                static_cast<std::uint16_t>(y)};
        auto analyse = SMOperation<AGAnalyseFn>(w->interface, kAGOpAnalyse);
        auto make = SMOperation<AGMakeTableFn>(w->interface, kAGOpMakeTable);
        // Both operations are looked up before either runs, so no analysis is done for a table
        // that cannot be made.
        if (!analyse || !make) return SMPlugInError(kSMModuleAG, -1);
        std::int32_t r = analyse(&region, image, static_cast<std::uint8_t>(film), static_cast<std::uint8_t>(flag),
                                 static_cast<std::uint8_t>(value), w->info, w->area, w->area + kAGAreaBytes / 2);
        if (r != 0) return SMPlugInError(kSMModuleAG, r);
        // analyse was handed both halves of area; keep picks the half the table is made from, 0
        // the first and any other value the second.
        r = make(keep == 0 ? w->area : w->area + kAGAreaBytes / 2, table(w), keep);
        return SMPlugInError(kSMModuleAG, r);
    }

    const AGRegion36 region{x,
                            y,
                            width,
                            height,
                            static_cast<std::uint16_t>(bitmap->samples),
                            static_cast<std::uint16_t>(bitmap->depth),
                            bitmap->resolution_x,
                            bitmap->resolution_y,
                            1,
                            static_cast<std::uint16_t>(film),
                            static_cast<std::uint32_t>(bitmap->lineBytes)};
    const AGSizeRecord size{bitmap->resolution_x, bitmap->resolution_y, bitsPerPixel, bitmap->width, bitmap->height};
    auto gamma = SMOperation<AGGammaV1Fn>(w->interface, kAGOpGammaV1);
    if (!gamma) return SMPlugInError(kSMModuleAG, -1);
    SmBlock fresh = SmAllocate(kTableBytes);
    if (!fresh) return SMMemoryError(kSMModuleAG);
    std::memset(fresh.get(), 0, kTableBytes);
    const std::uint8_t flagByte = static_cast<std::uint8_t>(flag);
    const std::int32_t r = gamma(image, &region, w->info, table(w), reinterpret_cast<std::uint16_t*>(fresh.get()),
                                 &size, 0, &flagByte, static_cast<std::uint8_t>(value), 0, 0, 0);
    if (r != 0) return SMPlugInError(kSMModuleAG, r);
    // Only keep == 0 adopts the new table. Otherwise fresh is freed on return and later lines go
    // on using the block already in place.
    if (keep == 0) w->table = std::move(fresh);
    return 0;
}

namespace {

// The sample at (x, y), channel c, of an 8- or 16-bit store as a 16-bit value.
std::uint32_t sample16(const smBITMAP_5& b, std::int32_t x, std::int32_t y, std::int32_t c) {
    // The offset is multiplied out in 64 bits, since y * lineBytes can pass the 32-bit range on a
    // large image. The caller must keep x, y and c inside the bitmap.
    const std::uint8_t* row = b.GetBitmapPointer() + static_cast<std::uint64_t>(y) * b.lineBytes;
    const std::size_t at =
        static_cast<std::size_t>(x) * static_cast<std::size_t>(b.samples) + static_cast<std::size_t>(c);
    if (b.depth == 16) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * at, 2);
        return v;
    }
    // The factor 257 spreads 8 bits over the whole 16-bit range: 128 becomes 32896 and 255 becomes
    // 65535.
    return row[at] * 257u;
}

// The value below which `share` of the counted samples lie.
std::uint32_t percentile(const std::vector<std::uint32_t>& counts, std::uint64_t total, double share) {
    // With 1000 samples a share of 0.001 wants 1, so the answer is the first bucket at which more
    // than one sample has been seen, and a single stray one is passed over. Bucket 10 is returned
    // as 10 << 8 = 2560, its lower edge. The final 65535 is the answer when nothing was counted.
    const auto wanted = static_cast<std::uint64_t>(share * static_cast<double>(total));
    std::uint64_t seen = 0;
    for (std::size_t v = 0; v < counts.size(); ++v) {
        seen += counts[v];
        if (seen > wanted) return static_cast<std::uint32_t>(v) << 8;
    }
    return 65535;
}

}  // namespace

// A return of 0 has two meanings, told apart by the slot: a work there is ready for lines without
// agCreateGamma, while null means the stage is to be left out.
std::int32_t agNegativeInitialize(void** slot, std::int32_t width, std::int32_t samples, const smBITMAP_5* bitmap,
                                  std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    SMStoreWork(slot, nullptr);
    // Without the frame's pixels there is nothing to measure the film by: no stage.
    if (!bitmap || !bitmap->GetBitmapPointer() || (bitmap->depth != 8 && bitmap->depth != 16) || bitmap->samples < 1 ||
        bitmap->samples > 3)
        return 0;
    x = std::clamp(x, 0, bitmap->width);
    y = std::clamp(y, 0, bitmap->height);
    // x and y are clamped first because the room for w and h depends on them: in a bitmap 1000
    // wide, x = 900 and w = 300 give w = 100.
    w = std::clamp(w, 0, bitmap->width - x);
    h = std::clamp(h, 0, bitmap->height - y);
    if (w <= 0 || h <= 0) x = y = 0, w = bitmap->width, h = bitmap->height;
    if (w <= 0 || h <= 0) return 0;
    auto* work = SMNewWork<AGWork>();
    if (!work) return SMMemoryError(kSMModuleAG);
    work->width = width;
    work->samples = samples;
    work->table = SmAllocate(kTableBytes);
    if (!work->table) {
        SMDiscardWork(work);
        return SMMemoryError(kSMModuleAG);
    }
    // Each dye layer is stretched between its own densest and clearest parts of the frame and
    // turned over, which takes the mask's colour out with the inversion.
    const std::int32_t step = std::max(1, static_cast<std::int32_t>(std::sqrt(double(w) * double(h) / 250000.0)));
    std::uint16_t* t = table(work);
    for (std::int32_t c = 0; c < 3; ++c) {
        // With one sample per pixel all three columns are measured from channel 0 and come out
        // equal.
        const std::int32_t from = std::min(c, bitmap->samples - 1);
        std::vector<std::uint32_t> counts(256, 0);
        std::uint64_t total = 0;
        for (std::int32_t row = y; row < y + h; row += step)
            for (std::int32_t col = x; col < x + w; col += step, ++total)
                ++counts[sample16(*bitmap, col, row, from) >> 8];
        // hi is kept at least one bucket above lo, so a flat frame cannot cause a division by zero
        // below.
        const double lo = percentile(counts, total, 0.001),
                     hi = std::max<double>(lo + 256, percentile(counts, total, 0.999));
        for (std::size_t i = 0; i < kEntries; ++i) {
            // With lo = 2560 and hi = 51200, inputs up to 2560 give 65535, 26880 gives 0.5 and so
            // 32768, and inputs from 51200 up give 0.
            const double v = std::clamp((hi - static_cast<double>(i)) / (hi - lo), 0.0, 1.0);
            t[3 * i + static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(std::lround(v * 65535));
        }
    }
    work->mode = 0;
    work->interface = nullptr;
    SMStoreWork(slot, work);
    return 0;
}

// One call both takes a line and gives it back, hence the constant answer 1. The line must hold
// 16-bit samples. When samples is not 3, one value per pixel goes through the red column.
std::int32_t aggamma_set_and_get_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<AGWork*>(work);
    if (!w->table) return SMAdapterError(kSMModuleAG, kSMCatNoTable, 0);
    const std::uint16_t* t = table(w);
    auto* px = reinterpret_cast<std::uint16_t*>(line);
    if (w->samples == 3) {
        for (std::int32_t i = 0; i < w->width; ++i, px += 3) {
            px[0] = t[3 * px[0]];
            px[1] = t[3 * px[1] + 1];
            px[2] = t[3 * px[2] + 2];
        }
    } else {
        for (std::int32_t i = 0; i < w->width; ++i) px[i] = t[3 * px[i]];
    }
    return 1;
}

// The pointer leads into the work itself: it ends with the work, and the next agCreateGamma can
// change what it points to.
const std::uint8_t* agGetAGInfo(void* work) {
    auto* w = static_cast<AGWork*>(work);
    return w && w->hasInfo ? w->info : nullptr;
}

// Turns the interleaved table into three planes: green entry 5 moves from t[16] to p[65541]. out
// is emptied first, so a failed call leaves no older table in it.
std::int32_t agGetGammaLLD(void* work, SmBlock* out) {
    auto* w = static_cast<AGWork*>(work);
    if (out) out->reset();
    if (!w || !w->table || !out) return SMAdapterError(kSMModuleAG, kSMCatNoTable, 0);
    SmBlock planes = SmAllocate(kTableBytes);
    if (!planes) return SMMemoryError(kSMModuleAG);
    const std::uint16_t* t = table(w);
    auto* p = reinterpret_cast<std::uint16_t*>(planes.get());
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < kEntries; ++i) p[c * kEntries + i] = t[3 * i + c];
    *out = std::move(planes);
    return 0;
}

void aggamma_terminate(void** slot) { SMDeleteWork<AGWork>(slot); }
