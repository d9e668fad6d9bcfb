// ScanInterface_5: the resolution at which the scanner reads, the area it reads, and the area of a
// slanted crop's pass.
#include "scan_module/chain/scan_geometry.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "scan_module/chain/mck_resampler.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using sm_geometry::cropAt;
using sm_geometry::kGroupFilm;
using sm_geometry::kGroupPlaten;
using sm_geometry::sourceGroup;
using sm_geometry::truncInt;

namespace {

// Carries a horizontal and a vertical resolution. The comparison is exact, so 75 × 100 and 75 × 75
// are different entries. A default pair of zeros marks an absent second choice in the ladder
// below.
struct Pair {
    double x = 0, y = 0;
    bool operator==(const Pair&) const = default;
};

// Whether the scanner offers x × y for the source group (from the start-up's table).
bool offered(const AvailableResInfo* info, int group, Pair p) {
    // A missing table or a group outside it counts as "not offered". The callers then leave the
    // resolution members as they were instead of failing.
    if (!info || group < 0 || group >= kAvailableResBlocks) return false;
    // The position of a pair in kAvailableResolutionPairs is also its column in the flag table, so
    // both must keep the same order. A pair that is not in that list ends in the false below,
    // whatever the device can do.
    for (int slot = 0; slot < kAvailableResSlots; ++slot)
        if (kAvailableResolutionPairs[slot].x == p.x && kAvailableResolutionPairs[slot].y == p.y)
            return info->flag[group][slot] != 0;
    return false;
}

// The resolution ladder of a scan: the first class whose limit reaches the asked resolution and
// that the scanner offers wins; a second choice marked `square` is read at its horizontal
// resolution in both directions for scan kinds other than 0.
struct Rung {
    // Inclusive upper bound of the asked resolution: 300 still belongs to the rung of 300, while
    // 301 moves on to 400.
    double limit;
    Pair first;
    Pair second;
    bool square;
};
// Lets the last rung accept asked values beyond 6400, for example 20000, which reads at 9600 when
// that is offered.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
// The rungs must stay in ascending order of limit, because the search takes the first match. An
// asked 350 skips the rungs up to 300 and tries 400, then 600 if 400 is not offered. Within a
// rung, the full resolution is preferred to the pair with the halved horizontal one.
constexpr Rung kLadder[] = {
    {75, {75, 75}, {75, 100}, true},
    {100, {100, 100}, {}, false},
    {150, {150, 150}, {150, 200}, true},
    {200, {200, 200}, {}, false},
    {300, {300, 300}, {}, false},
    {400, {400, 400}, {}, false},
    {600, {600, 600}, {}, false},
    {800, {800, 800}, {}, false},
    {1200, {1200, 1200}, {600, 1200}, false},
    {1600, {1600, 1600}, {}, false},
    {2400, {2400, 2400}, {1200, 2400}, false},
    {3200, {3200, 3200}, {}, false},
    {4800, {4800, 4800}, {2400, 4800}, false},
    {6400, {3200, 6400}, {}, false},
    {kNoLimit, {9600, 9600}, {4800, 9600}, false},
};
// When nothing at or above the asked resolution is offered: the first of these that is.
constexpr Pair kFallback[] = {{4800, 4800}, {3200, 6400}, {3200, 3200}, {2400, 4800}, {2400, 2400},
                              {1200, 2400}, {1200, 1200}, {600, 1200},  {600, 600}};

// The resolution pair at a frame list's current index, or false when the index is outside the table.
bool previewPair(const MLDAbilityXp* ability, const MLDAbilityArea* list, Pair& out) {
    // On a false result `out` keeps its value, so a caller must test the result before using the
    // pair.
    if (!ability || !list || !ability->ResolutionList) return false;
    if (list->CurrentIndex < 0 || list->CurrentIndex >= ability->ResolutionCount) return false;
    out = {ability->ResolutionList[list->CurrentIndex].x, ability->ResolutionList[list->CurrentIndex].y};
    return true;
}

}  // namespace

namespace {

// Keeps the two directions as given, so a pair such as 600 × 1200 gives pixels that are not
// square.
void setResolution(ScanInterface_5& si, Pair p) { si.ResolutionX = p.x, si.ResolutionY = p.y; }
void setBothResolutions(ScanInterface_5& si, double v) { si.ResolutionX = si.ResolutionY = v; }

// A zoom: the first offered resolution that fills the window, else the largest of the group's.
std::int32_t chooseZoomResolution(ScanInterface_5& si, const ScanInfo& request, int group) {
    // All outcomes go straight into ResolutionX and ResolutionY. If no candidate is offered, both
    // keep their former values and the result is still 0.
    const ::AvailableResInfo* available = si.AvailableResInfo.get();
    auto both = [&si](double v) { setBothResolutions(si, v); };
    const ScanRect& f = request.Setting.ScanRect;
    // Both sizes are divisors on the next line.
    if (f.width == 0 || f.height == 0) return kSMErrorStartUp;
    // The larger of the two ratios is the resolution at which the frame covers the window in both
    // directions. A frame of 2 × 2 inches in a window 600 wide and 800 high needs max(800 / 2, 600
    // / 2) = 400.
    const double h = std::max(request.Setting.WindowHeight / f.height, request.Setting.WindowWidth / f.width);
    bool chosen = false;
    if (group == kGroupFilm) {
        // The values ascend and `chosen` locks in the first hit, so the smallest sufficient one
        // wins: a need of 500 takes 600 when that is offered.
        for (const double v : {300.0, 400.0, 600.0, 800.0})
            if (!chosen && v >= h && offered(available, group, {v, v})) both(v), chosen = true;
        // These are not compared with h. They also serve a need below 1200 when the smaller steps
        // are not offered.
        for (const double v : {1200.0, 1600.0})
            if (!chosen && offered(available, group, {v, v})) both(v), chosen = true;
    } else {
        // A device that offers 150 only as 150 × 200 is still set to 150 in both directions.
        if (h <= 150 && (offered(available, group, {150, 150}) || offered(available, group, {150, 200})))
            both(150), chosen = true;
        for (const double v : {200.0, 300.0, 400.0})
            if (!chosen && v >= h && offered(available, group, {v, v})) both(v), chosen = true;
        // Reached when no step up to 400 was both sufficient and offered. A need of 400 on a
        // device without 400 ends at 600.
        for (const double v : {600.0, 800.0})
            if (!chosen && offered(available, group, {v, v})) both(v), chosen = true;
    }
    // Taken after the choice, so the zoom's scale resolution equals the one being read.
    si.ScaleResolution = si.ResolutionY;
    return 0;
}

// The asked resolution of a scan's crop, scaled where the scale is not left to the output size.
double askedResolution(const ScanInterface_5& si, const CropSetting& crop, int group) {
    // Reads si.spam without a check, so the caller must have made sure that it exists. Scale is a
    // percentage, and 0 counts as unscaled like 100. An enlargement on the platen up to
    // NORESUPLIMIT leaves the resolution alone, and setCropFrameArea accounts for it instead. 300
    // at 50 % gives 150. 300 at 200 % gives 600 with a limit below 200, but stays 300 with a limit
    // of 400.
    double m = crop.Resolution;
    const double s = crop.Scale;
    if (s != 0 && s != 100 && (crop.FREESIZE == 1 || s < 100 || s > si.spam->NORESUPLIMIT || group != kGroupPlaten))
        m = s * m / 100;
    return m;
}

// The ladder's first offered class at or above the asked resolution, else the first offered fallback.
void climbResolutionLadder(ScanInterface_5& si, const ScanInfo& request, int group, double m) {
    // If neither the ladder nor the fallback finds an offered pair, the resolution members stay
    // unchanged and the caller is not told.
    const ::AvailableResInfo* available = si.AvailableResInfo.get();
    for (const Rung& r : kLadder) {
        if (r.limit < m) continue;
        if (offered(available, group, r.first)) {
            setResolution(si, r.first);
        } else if (r.second.x != 0 && offered(available, group, r.second)) {
            // With 75 offered only as 75 × 100, a plain scan reads 75 × 100, while the other kinds
            // get 75 × 75.
            setResolution(si, r.square && request.OnePass != kSMKindPlain ? Pair{r.second.x, r.second.x} : r.second);
        } else {
            // Nothing in this class is offered, so the next higher one is tried. The search thus
            // never drops below the asked resolution here.
            continue;
        }
        return;
    }
    // Runs when the request lies above what the device offers: 20000 on a device that ends at 1200
    // × 1200 gives 1200 × 1200.
    for (const Pair p : kFallback) {
        if (offered(available, group, p)) {
            setResolution(si, p);
            return;
        }
    }
}

// Descreen: a minimum resolution by the moire setting (0: none).
double descreenMinimum(const ScanInterface_5& si, const ResolutionInfo& limits, double m) {
    // The result depends on the asked resolution, not on the one the ladder chose. A setting
    // without a case of its own, including that of a missing ResolutionInfo record if its default
    // has none, falls to the last branch.
    switch (limits.Moire) {
    case 1:
    case 3: {
        const double base = limits.Moire == 1 ? 600 : 800;
        // Port type 2 needs half the base: with a base of 600, an asked 150 gives 300 and an asked
        // 350 gives 0. On other ports 150 gives the full 600.
        if (si.PortType == 2) return m <= base / 2 ? base / 2 : 0;
        return m < base ? base : 0;
    }
    // The first bound is exclusive: 200 gives 300, but 300 itself already gives 600.
    case 2: return m < 300 ? 300 : m < 600 ? 600 : 0;
    // Here the bounds are inclusive: 200 gives 400, 201 to 800 give 800, and above that the
    // ladder's choice stands.
    case 4: return m <= 200 ? 400 : m <= 800 ? 800 : 0;
    default: return m <= 600 ? 600 : 0;
    }
}

// Tests the asked and the chosen resolution together. A read that descreening has already raised
// to 600 is therefore not pulled down to the floor of 300 or 400. RESTYPE 0 has a floor and a
// ceiling, the other types just the floor.
void applyDustReductionLimits(ScanInterface_5& si, double m) {
    const SPAM& spam = *si.spam;
    if (spam.RESTYPE == 0) {
        if (m <= 300 && si.ResolutionX <= 300)
            setBothResolutions(si, 300);
        else if (m > spam.TIVALIMITRES && si.ResolutionX > spam.TIVALIMITRES)
            setBothResolutions(si, spam.TIVALIMITRES);
    } else if (m <= 400 && si.ResolutionX <= 400) {
        setBothResolutions(si, 400);
    }
}

// Infrared, soft infrared and document auto-fix: a floor, and a ceiling the asked resolution passes.
void applyCorrectionLimits(ScanInterface_5& si, const CropSetting& crop, double m) {
    // The three blocks run in sequence and each one sees the result of the one before. The
    // ceilings need both values above the limit: an asked 9600 read at 9600 drops to an IRLIMITRES
    // of 4800, but a smaller request that the ladder lifted over the limit is left alone.
    auto both = [&si](double v) { setBothResolutions(si, v); };
    if (crop.IRScan) {
        if (si.ResolutionX < 600)
            both(600);
        else if (m > si.spam->IRLIMITRES && si.ResolutionX > si.spam->IRLIMITRES)
            both(si.spam->IRLIMITRES);
    }
    if (crop.SIRScan) {
        if (si.ResolutionX < 600)
            both(600);
        else if (m > 4800 && si.ResolutionX > 4800)
            both(4800);
    }
    if (crop.AUTOFINEDOCUMENT) {
        if (si.ResolutionX < 75)
            both(150);
        else if (m > 600 && si.ResolutionX > 600)
            both(600);
    }
}

// The order of the steps matters: the ladder picks a starting pair and each later step overwrites
// it, looking at what the previous ones left.
std::int32_t chooseScanResolution(ScanInterface_5& si, const ScanInfo& request, int group) {
    const CropSetting* crop = cropAt(request, request.targetCrop);
    // The helpers called below dereference si.spam without testing it again.
    if (!crop || !si.spam) return kSMErrorStartUp;
    const ResolutionInfo limits = si.spam->ResolutionInfo ? *si.spam->ResolutionInfo : ResolutionInfo{};
    const double m = askedResolution(si, *crop, group);
    // Stored before the ladder and the limits change the reading resolution. Asking for 350 on a
    // device that reads 400 leaves 350 here, which setCropFrameArea later uses as its divisor.
    si.ScaleResolution = m;
    climbResolutionLadder(si, request, group, m);
    if (crop->Descreen) {
        // g replaces the ladder's pair in both directions and is not looked up in the table of
        // offered resolutions.
        if (const double g = descreenMinimum(si, limits, m); g != 0) setBothResolutions(si, g);
    }
    if (crop->ReduceDust) applyDustReductionLimits(si, m);
    if (request.Setting.ColorMode == kSMColourRGBPreferred && si.ResolutionX == 75) setBothResolutions(si, 150);
    // A MinOnePass of 0 means no minimum. With 600, a one-pass scan asked at 150 is read at 600.
    if (request.OnePass != kSMKindPlain && limits.MinOnePass != 0 && limits.MinOnePass > si.ResolutionX)
        setBothResolutions(si, limits.MinOnePass);
    // Descreen and gutter-shadow correction need square pixels.
    if (crop->Descreen || crop->RuZE) setBothResolutions(si, std::min(si.ResolutionX, si.ResolutionY));
    // Runs after the pixels are made square, so the floors and ceilings judge the final horizontal
    // resolution.
    applyCorrectionLimits(si, *crop, m);
    return 0;
}

// Uses the film unit's list whatever the request's source is. The resolution comes from the
// driver's current entry, while the crop supplies just the scale resolution.
std::int32_t chooseOverviewResolution(ScanInterface_5& si, const ScanInfo& request) {
    const CropSetting* crop = cropAt(request, request.targetCrop);
    Pair p;
    if (!crop || !si.ScannerAbilityXp || !previewPair(si.ScannerAbilityXp, si.ScannerAbilityXp->TPU_RGB, p))
        return kSMErrorStartUp;
    setResolution(si, p);
    si.ScaleResolution = crop->Resolution;
    return 0;
}

std::int32_t choosePreviewResolution(ScanInterface_5& si, int group) {
    Pair p;
    const MLDAbilityXp* ability = si.ScannerAbilityXp;
    // The feeder shares the platen's list here, because the film group is the one exception.
    const MLDAbilityArea* list = ability ? (group == kGroupFilm ? ability->TPU_RGB : ability->Flatbed) : nullptr;
    if (!previewPair(ability, list, p)) return kSMErrorStartUp;
    // The pair is a copy, so making it square leaves the driver's table as it was. In both cases
    // the smaller value is used for the two directions.
    if (p == Pair{75, 100}) p = {75, 75};
    if (p == Pair{100, 67}) p = {67, 67};
    setResolution(si, p);
    si.ScaleResolution = si.ResolutionX;
    return 0;
}

}  // namespace

// Has to run before SetScanArea and CalcRealScan, which multiply by the ResolutionX and
// ResolutionY set here. An action mode without a case changes nothing and returns 0.
std::int32_t ScanInterface_5::SetScanResolution(const ScanInfo& request) {
    const int group = sourceGroup(request.InputSource);
    switch (ActionMode) {
    case kSMActionZoomPreview: return chooseZoomResolution(*this, request, group);
    case kSMActionScan: return chooseScanResolution(*this, request, group);
    case kSMActionFilmOverview: return chooseOverviewResolution(*this, request);
    case kSMActionPreview:
    case kSMActionFilmPreview: return choosePreviewResolution(*this, group);
    default: return 0;
    }
}

namespace {

// A frame list of the ability record (base units) at the scan resolution; false without one.
bool areaFromFrameList(ScanInterface_5& si, const MLDAbilityArea* list) {
    // A base of 0 stands for a missing record as well as for a record without an optical
    // resolution, so one test covers both and prevents a division by zero.
    const double base = si.ScannerAbilityXp ? si.ScannerAbilityXp->OpticalResolution : 0;
    if (!list || base == 0) return false;
    // Base units divided by the base are inches, and times the resolution they are pixels. A width
    // of 10200 at base 1200 read at 75 gives 637.5. The fraction is kept until SetScanArea
    // truncates.
    si.ImageX = list->width * si.ResolutionX / base;
    si.ImageY = list->height * si.ResolutionY / base;
    si.OffsetX = list->x * si.ResolutionX / base;
    si.OffsetY = list->y * si.ResolutionY / base;
    return true;
}

// The request's inch frame at the scan resolution, and the live window the same, truncated.
void areaFromInchFrame(ScanInterface_5& si, const ScanInfo& request) {
    const ScanRect& f = request.Setting.ScanRect;
    si.ImageX = f.width * si.ResolutionX;
    si.ImageY = f.height * si.ResolutionY;
    si.OffsetX = f.x * si.ResolutionX;
    si.OffsetY = f.y * si.ResolutionY;
    // The Image and Offset members keep their fractions, the live ones do not: 3.001 inches at 300
    // gives an ImageY of 900.3 and a Live_ImageY of 900.
    si.Live_ImageX = truncInt(si.ImageX), si.Live_ImageY = truncInt(si.ImageY);
    si.Live_OffsetX = truncInt(si.OffsetX), si.Live_OffsetY = truncInt(si.OffsetY);
}

// A platen preview without a document size reads the whole platen and shows the asked frame.
std::int32_t setPreviewArea(ScanInterface_5& si, const ScanInfo& request, int group) {
    if (group != kGroupPlaten || request.InputDocumentSize != 0) {
        areaFromInchFrame(si, request);
        return 0;
    }
    const ScanRect& f = request.Setting.ScanRect;
    // Set by hand because areaFromFrameList does not touch the live window. A frame of 3 × 4
    // inches at (1, 2) read at 75 becomes 225 × 300 at (75, 150).
    si.Live_ImageX = truncInt(f.width * si.ResolutionX), si.Live_ImageY = truncInt(f.height * si.ResolutionY);
    si.Live_OffsetX = truncInt(f.x * si.ResolutionX), si.Live_OffsetY = truncInt(f.y * si.ResolutionY);
    const MLDAbilityXp* a = si.ScannerAbilityXp;
    return areaFromFrameList(si, a ? a->Flatbed_Ex : nullptr) ? 0 : kSMErrorStartUp;
}

// The platen search of a multi-scan: the multi-crop preview size, or the platen's frame list.
std::int32_t setPlatenSearchArea(ScanInterface_5& si) {
    // Drivers from version 2 on are served from the extended platen list, so the PreviewSize
    // record is not needed for them.
    if (si.mld_version >= 2) {
        const MLDAbilityXp* a = si.ScannerAbilityXp;
        return areaFromFrameList(si, a ? a->Flatbed_Ex : nullptr) ? 0 : kSMErrorStartUp;
    }
    const PreviewSize* mc = si.spam ? si.spam->PreviewSize.get() : nullptr;
    if (!mc || mc->ResolutionX == 0 || mc->ResolutionY == 0) return kSMErrorStartUp;
    // MaxWidth and MaxHeight are pixels at the record's own resolution, so the ratio converts them
    // to the scan resolution.
    si.ImageX = si.ResolutionX / mc->ResolutionX * mc->MaxWidth;
    si.ImageY = si.ResolutionY / mc->ResolutionY * mc->MaxHeight;
    si.OffsetX = si.OffsetY = 0;
    return 0;
}

// The automatic source: the whole frame list of the source.
std::int32_t setAutoSourceArea(ScanInterface_5& si, const ScanInfo& request) {
    const MLDAbilityXp* a = si.ScannerAbilityXp;
    const std::int32_t s = request.InputSource;
    // The feeder is tested before the two-sided sources. Without an ability record the list stays
    // null, which areaFromFrameList turns into a refusal.
    const MLDAbilityArea* list = !a                     ? nullptr
                                 : s == kSMSourceFeeder ? a->ADF
                                 : isTwoSidedSource(s)  ? a->ADF_W
                                 : isFilmSource(s)      ? a->TPU_RGB
                                                        : a->Flatbed_Ex;
    return areaFromFrameList(si, list) ? 0 : kSMErrorStartUp;
}

// The crop's frame: pixels at the crop's resolution with a range, else preview pixels.
std::int32_t setCropFrameArea(ScanInterface_5& si, const CropSetting* crop, int group) {
    if (!crop || !si.spam) return kSMErrorStartUp;
    const ScanRect& f = crop->ScanRect;
    if (crop->RangeMode) {
        const double s = crop->Scale;
        // The opposite of the condition in askedResolution: true exactly when the scale was not
        // multiplied into ScaleResolution, so that it is applied once in either case.
        const bool scaled = !(crop->FREESIZE == 1 || s == 0 || s == 100 || s < 100 || s > si.spam->NORESUPLIMIT ||
                              group != kGroupPlaten);
        // The frame's size is in output pixels, but its position is in pixels at the crop's own
        // resolution. For 300 dpi at 200 % within the limit, d is 600. A width of 300 read at 300
        // becomes 300 × 300 / 600 = 150, and an x of 30 stays 30 × 300 / 300 = 30.
        const double d = scaled ? s * si.ScaleResolution / 100 : si.ScaleResolution;
        if (d == 0 || crop->Resolution == 0) return kSMErrorStartUp;
        si.ImageX = f.width * si.ResolutionX / d;
        si.ImageY = f.height * si.ResolutionY / d;
        si.OffsetX = f.x * si.ResolutionX / crop->Resolution;
        si.OffsetY = f.y * si.ResolutionY / crop->Resolution;
        return 0;
    }
    // Film has its own preview resolution per direction. The platen and the feeder share the
    // multi-crop one. At 75, a frame 100 wide scanned at 300 becomes 400 pixels.
    const double px = group == kGroupFilm ? si.FilmPreviewResolutionX : si.MultiCropResolution;
    const double py = group == kGroupFilm ? si.FilmPreviewResolutionY : si.MultiCropResolution;
    if (px == 0 || py == 0) return kSMErrorStartUp;
    si.ImageX = f.width * si.ResolutionX / px;
    si.ImageY = f.height * si.ResolutionY / py;
    si.OffsetX = f.x * si.ResolutionX / px;
    si.OffsetY = f.y * si.ResolutionY / py;
    return 0;
}

// Descreening scales by a whole factor: the sizes become whole multiples of it.
void roundToDescreenFactor(ScanInterface_5& si, const CropSetting* crop, std::int32_t kind) {
    if (!crop || !crop->Descreen || !si.spam) return;
    // The output resolution after scaling. It must match one of the listed values exactly, so a
    // scale of 0 disables the rounding.
    const double m = crop->Resolution * crop->Scale / 100;
    const bool output = si.spam->RESTYPE == 0 ? (m == 75 || m == 150 || m == 300) : (m == 100 || m == 200 || m == 400);
    if (!output || kind != kSMKindPlain) return;
    // A factor of 0 (read below the output resolution) leaves the sizes as they are.
    const std::int32_t n = truncInt(si.ResolutionX / m);
    // A read at 600 for an output of 150 gives n = 4, and a width of 1001 becomes 4 × 250 = 1000.
    // The offsets are not adjusted.
    if (n > 1) {
        si.ImageX = static_cast<double>(n) * (truncInt(si.ImageX) / n);
        si.ImageY = static_cast<double>(n) * (truncInt(si.ImageY) / n);
    }
}

// The crop may be null for the search and the automatic source, which do not use it.
// setCropFrameArea refuses a null crop and roundToDescreenFactor ignores it.
std::int32_t setScanPageArea(ScanInterface_5& si, const ScanInfo& request, int group) {
    const CropSetting* crop = cropAt(request, request.targetCrop);
    const std::int32_t kind = request.OnePass;
    std::int32_t r = 0;
    if (kind == kSMKindMultiScan || kind == kSMKindMultiScanSingle)
        r = setPlatenSearchArea(si);
    else if (kind == kSMKindAutoSource)
        r = setAutoSourceArea(si, request);
    else
        r = setCropFrameArea(si, crop, group);
    if (r != 0) return r;
    roundToDescreenFactor(si, crop, kind);
    return 0;
}

}  // namespace

// Needs the resolution from SetScanResolution, and provides the Offset members that CalcRealScan
// shifts.
std::int32_t ScanInterface_5::SetScanArea(const ScanInfo& request) {
    const int group = sourceGroup(request.InputSource);
    std::int32_t r = 0;
    switch (ActionMode) {
    case kSMActionPreview:
    case kSMActionFilmPreview: r = setPreviewArea(*this, request, group); break;
    case kSMActionZoomPreview:
        areaFromInchFrame(*this, request);
        ZoomStartX = OffsetX;
        ZoomStartY = OffsetY;
        break;
    case kSMActionScan:
    case kSMActionFilmOverview: r = setScanPageArea(*this, request, group); break;
    default: break;
    }
    if (r != 0) return r;
    // Comes last so that the integer sizes match the area after the descreen rounding. After a
    // refusal they keep their old values.
    ImageXint = truncInt(ImageX);
    ImageYint = truncInt(ImageY);
    return 0;
}

// Adds to the offsets that SetScanArea left, so that method must run again before a second call,
// or the shift accumulates. The slanted crop is picked by MultiCrop2_targetCrop, not by the
// request's targetCrop.
std::int32_t ScanInterface_5::CalcRealScan(const ScanInfo& request) {
    const CropSetting* crop = cropAt(request, MultiCrop2_targetCrop);
    const MLDAbilityXp* a = ScannerAbilityXp;
    if (!crop || !a || !a->Flatbed || BaseResolution == 0 || a->OpticalResolution == 0 || MultiCropResolution == 0)
        return kSMErrorStartUp;
    // 1. The trim frame at the scan resolution.
    const ScanRect& t = crop->TRIMRECT;
    const double left = ResolutionX * t.x / BaseResolution;
    const double top = ResolutionY * t.y / BaseResolution;
    // Right and bottom are the last pixels inside the frame, hence the -1. A trim of x 400 and
    // width 1200 in base 1200 read at 300 spans pixels 100 to 399.
    const double right = left + ResolutionX * t.width / BaseResolution - 1;
    const double bottom = top + ResolutionY * t.height / BaseResolution - 1;
    trim_crop[0] = truncInt(left), trim_crop[1] = truncInt(top);
    trim_crop[2] = truncInt(right), trim_crop[3] = truncInt(bottom);
    // 2.
    std::int32_t shiftX = 0, shiftY = 0;
    // Crop 0 holds the frame of the pass, and its origin goes to MCK_CalcSource in preview pixels.
    // Without MC2USEOFFSET, or for other kinds, the shift stays 0.
    const CropSetting* crop0 = cropAt(request, 0);
    if ((request.OnePass == kSMKindOnePass || request.OnePass == kSMKindMultiCrop) && spam && spam->MC2USEOFFSET &&
        crop0)
        shiftX = truncInt(crop0->ScanRect.x), shiftY = truncInt(crop0->ScanRect.y);
    // 3. The corner points 0, 1 and 3 of the crop's shape.
    std::int32_t p[8];
    // Elements 4 and 5, the corner point 2, are copied but not passed on.
    std::memcpy(p, crop->CropShape.Shape, sizeof p);
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const std::int32_t r =
        MCK_CalcSource(p[0], p[1], p[2], p[3], p[6], p[7], truncInt(ResolutionY), shiftX, shiftY, trim_crop[0],
                       trim_crop[2], trim_crop[1], trim_crop[3], &x0, &y0, &x1, &y1, MultiCropResolution);
    // The failure is not returned as an error. It takes the trim_illegal path below, and
    // trim_off_x and trim_off_y then keep their earlier values.
    bool illegal = r != 0;  // a crop without direction has nothing to scan
    if (!illegal) {
        // 4.
        trim_off_x = x0, trim_off_y = y0;
        // The returned rectangle is relative to the area of the pass, so its start is added to the
        // offsets.
        OffsetX += x0, OffsetY += y0;
        // x1 and y1 are inclusive, so -20 to 379 is 400 pixels. The cast makes the sum a double,
        // which rules out integer overflow.
        ImageX = static_cast<double>(x1) + 1 - x0;
        ImageY = static_cast<double>(y1) + 1 - y0;
        // 5.
        if (OffsetX < 0) trim_off_x = truncInt(trim_off_x - OffsetX), ImageX += OffsetX, OffsetX = 0;
        // OffsetY must be zeroed last, because the two steps before it need the negative value.
        // With y0 = -28, an offset of -28 and a height of 300, trim_off_y becomes 0, the height
        // 272 and the offset 0.
        if (OffsetY < 0) trim_off_y = truncInt(trim_off_y - OffsetY), ImageY += OffsetY, OffsetY = 0;
        // 6. Within the glass.
        const double wl = truncInt(a->Flatbed->width * ResolutionX / a->OpticalResolution);
        // The platen's size in whole pixels at the scan resolution: a width of 10200 at 1200 read
        // at 300 gives 2550.
        const double hl = truncInt(a->Flatbed->height * ResolutionY / a->OpticalResolution);
        if (OffsetX + ImageX > wl) ImageX = wl - OffsetX;
        if (OffsetY + ImageY > hl) ImageY = hl - OffsetY;
        // A crop that starts beyond the edge has a negative size after the clipping, so this test
        // catches it too.
        illegal = ImageX < 1 || ImageY < 1;
    }
    // 7.
    trim_illegal = illegal ? 1 : 0;
    // Leaves a valid area of one pixel at the origin. Callers must look at trim_illegal, since the
    // method still returns 0.
    if (illegal) ImageX = ImageY = 1, OffsetX = OffsetY = 0;
    ImageXint = truncInt(ImageX);
    ImageYint = truncInt(ImageY);
    return 0;
}
