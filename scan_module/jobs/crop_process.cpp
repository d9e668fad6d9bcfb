// ScanInterface_5: the crop copies cut out of the preview or the one-pass page, the parameter
// bitmaps of a crop, and the re-runs of the two processing groups over a stored bitmap.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "scan_module/adapters/crop_adapters.h"
#include "scan_module/chain/chain_setup.h"
#include "scan_module/jobs/crop_process_state.h"
#include "scan_module/session/error_decode.h"

using namespace sm_chain;

namespace {

// A new memory bitmap, or null.
std::shared_ptr<smBITMAP_5> NewMemoryBitmap(std::int32_t boundary, std::int32_t w, std::int32_t h, std::int32_t s,
                                            std::int32_t d, std::int32_t rx, std::int32_t ry) {
    auto b = std::make_shared<smBITMAP_5>();
    // A zero return code is not enough: a bitmap without a pixel pointer counts as a failure too,
    // so callers need only test for null.
    if (b->CreateSMBitmap(0, boundary, w, h, s, d, rx, ry, "") != 0 || !b->GetBitmapPointer()) return nullptr;
    b->Reset();
    return b;
}

// The rectangle (x, y, w, h) of `source` into a new memory bitmap of w x h; the part outside the
// source stays as the new bitmap holds it.
std::shared_ptr<smBITMAP_5> CopyRectangle(const smBITMAP_5& source, std::int32_t x, std::int32_t y, std::int32_t w,
                                          std::int32_t h) {
    auto out = NewMemoryBitmap(source.boundary > 0 ? source.boundary : 1, w, h, source.samples, source.depth,
                               source.resolution_x, source.resolution_y);
    if (!out) return nullptr;
    std::int32_t dx = 0, dy = 0;
    // A negative origin moves the target instead of the source: x = -5 becomes dx = 5 and x = 0,
    // which leaves the first five columns uncopied.
    if (x < 0) dx = -x, x = 0;
    if (y < 0) dy = -y, y = 0;
    // Clips the copy to what both bitmaps hold. With a source 100 wide, x = 90 and w = 20, cw is
    // 10, yet the result is still 20 wide.
    const std::int32_t cw = std::min(w - dx, source.width - x), ch = std::min(h - dy, source.height - y);
    // A rectangle wholly outside the source is no error; the copy is skipped and the new bitmap is
    // returned as it is.
    if (cw > 0 && ch > 0 && out->CopySMBitmapImage(source, x, y, dx, dy, cw, ch) != 0) return nullptr;
    out->Reset();
    return out;
}

// Reads the i-th 32-bit integer out of the shape's bytes. memcpy avoids any demand on their
// alignment. The callers use indices 0 to 7, as four x, y pairs.
std::int32_t ShapeInt(const CropShape& shape, int i) {
    std::int32_t v = 0;
    std::memcpy(&v, shape.Shape + 4 * i, sizeof v);
    return v;
}

// Needed after std::move on a slot: moving a raw pointer only copies it, so without this both
// sides would name the same stage.
template <class T>
void ClearSlot(T& v) {
    v = T{};
}

}  // namespace

// ---- crop copies ----

std::shared_ptr<smBITMAP_5> ScanInterface_5::GetCropImageCopy2(ScanInfo& request) {
    // OnePass chooses both the source bitmap and the way to cut. The plain and single multi-scan
    // kinds work out X, Y, W, H and fall through to CopyRectangle; the kinds with a crop shape go
    // through DoAdjustImage2 and return from inside the switch.
    CropSetting* crop = TargetCrop(request);
    if (!crop) return nullptr;
    const std::int32_t onePass = request.OnePass;
    const ScanRect& f = crop->ScanRect;
    std::shared_ptr<smBITMAP_5> source;
    std::int32_t X = 0, Y = 0, W = 0, H = 0;
    switch (onePass) {
    case kSMKindPlain:
        if (isFilmSource(request.InputSource)) {
            source = smBitmapRAW;
            // The source is passed by address as well, so GetFilmXYWH can replace it along with
            // filling in the rectangle.
            if (GetFilmXYWH(request, f, &X, &Y, &W, &H, &source) != 0) return nullptr;
        } else {
            source = smBitmapRAW;
            if (ActionMode == kSMActionScan) {
                if (PreviewResolutionX <= 0 || PreviewResolutionY <= 0 || crop->Resolution == 0 || ScaleResolution == 0)
                    return nullptr;
                // The position is scaled by the crop's own resolution and the size by
                // ScaleResolution. With a crop at 300 and a preview at 75, x = 400 becomes 400 / 4
                // = 100.
                X = Trunc32(f.x / (crop->Resolution / PreviewResolutionX));
                Y = Trunc32(f.y / (crop->Resolution / PreviewResolutionY));
                W = Trunc32(f.width / (ScaleResolution / PreviewResolutionX));
                H = Trunc32(f.height / (ScaleResolution / PreviewResolutionY));
            } else {
                // Outside a real scan the rectangle is used directly as pixels of the raw preview.
                X = Trunc32(f.x), Y = Trunc32(f.y), W = Trunc32(f.width), H = Trunc32(f.height);
            }
        }
        break;
    case kSMKindOnePass:
    case kSMKindMultiScan:
    case kSMKindAutoSource:
    case kSMKindMultiCrop: {
        MCINFO info{};
        info.min = {Trunc32(f.x), Trunc32(f.y)};
        // The far corner is inclusive: x = 10 with a width of 100 gives a maximum of 109.
        info.max = {info.min.x + Trunc32(f.width) - 1, info.min.y + Trunc32(f.height) - 1};
        for (int i = 0; i < 4; ++i)
            info.p[i] = {ShapeInt(crop->CropShape, 2 * i), ShapeInt(crop->CropShape, 2 * i + 1)};
        // Before the real scan, the one-pass and multi-crop kinds are cut from the raw preview; in
        // all other cases handled here the one-pass page is the source.
        const bool fromRaw = (onePass == kSMKindOnePass || onePass == kSMKindMultiCrop) && ActionMode != kSMActionScan;
        source = fromRaw ? smBitmapRAW : smBitmapOnePass;
        if (!source) return nullptr;
        // The raw preview has no trim; a one-pass page of several crops keeps its own.
        const bool noTrim = fromRaw || (onePass == kSMKindMultiCrop && MultiCrop2_targetCrop == 0);
        const std::int32_t tx = trim_off_x, ty = trim_off_y;
        // DoAdjustImage2 reads the trim offsets from the members, so they are zeroed around the
        // call. The saved values go back before the result is looked at, on success and failure
        // alike.
        if (noTrim) trim_off_x = trim_off_y = 0;
        std::shared_ptr<smBITMAP_5> out;
        const std::int32_t r = DoAdjustImage2(request, source, &out, info);
        if (noTrim) trim_off_x = tx, trim_off_y = ty;
        return r == 0 ? out : nullptr;
    }
    case kSMKindMultiScanSingle: {
        source = smBitmapOnePass;
        if (!source || MultiCropResolution <= 0) return nullptr;
        // The ratios are whole numbers: a page at 600 with MultiCropResolution 300 gives 2, so x =
        // 50 becomes 100. A page coarser than MultiCropResolution gives 0, and the empty size then
        // ends in null below.
        const std::int32_t kx = source->resolution_x / MultiCropResolution;
        const std::int32_t ky = source->resolution_y / MultiCropResolution;
        X = Trunc32(kx * f.x), Y = Trunc32(ky * f.y), W = Trunc32(kx * f.width), H = Trunc32(ky * f.height);
        break;
    }
    // This hands out the shared page itself and not a copy, so a caller that changes the pixels
    // must duplicate it first, as CreateParameterBitmaps does.
    case kSMKindPreScan: return smBitmapOnePass;
    default: return nullptr;
    }
    if (!source || W <= 0 || H <= 0) return nullptr;
    return CopyRectangle(*source, X, Y, W, H);
}

// Adds the trim to the cut: for the one-pass kind the copy gets a window from TRIMRECT, given in
// BaseResolution units. Other kinds, or a BaseResolution that is not positive, return the copy
// unchanged.
std::shared_ptr<smBITMAP_5> ScanInterface_5::GetCropImageCopy(ScanInfo& request) {
    std::shared_ptr<smBITMAP_5> copy = GetCropImageCopy2(request);
    const CropSetting* crop = TargetCrop(request);
    if (!copy || !crop || request.OnePass != kSMKindOnePass || BaseResolution <= 0) return copy;
    const ScanRect& t = crop->TRIMRECT;
    auto side = [&](double resolution, double at, double size, std::int32_t extent, std::int32_t& pos,
                    std::int32_t& len) {
        // With a copy at 600 and a base of 300, at = 50 and size = 100 give pos 100 and len 200.
        // If the extent is 250, the length is cut to 150; a size of zero or less also means up to
        // the far edge.
        pos = Trunc32(resolution * at / BaseResolution);
        len = Trunc32(resolution * size / BaseResolution);
        if (pos + len > extent || size <= 0) len = extent - pos;
    };
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    side(copy->resolution_x, t.x, t.width, copy->width, x, w);
    side(copy->resolution_y, t.y, t.height, copy->height, y, h);
    copy->SetWindow(0, x, y, w, h);
    return copy;
}

// Cuts one shaped crop out of the source. The output is emptied first, so on any error it stays
// null. Multi-crop requests use the MCK routines with a trim, and the rest use DoAdjustImage.
std::int32_t ScanInterface_5::DoAdjustImage2(ScanInfo& request, std::shared_ptr<smBITMAP_5> source,
                                             std::shared_ptr<smBITMAP_5>* out, const MCINFO& crop) {
    if (out) out->reset();
    if (!source || !out || !spam) return kNoBitmap;
    const std::int32_t onePass = request.OnePass;
    std::int32_t dx = 0, dy = 0;
    // The origin of crop entry 0 is passed on only when the source is the one-pass page and the
    // option is set; the raw preview is cut with offsets of 0.
    if ((onePass == kSMKindOnePass || onePass == kSMKindMultiCrop) && spam->MC2USEOFFSET && source == smBitmapOnePass &&
        request.CropItem[0]) {
        dx = Trunc32(request.CropItem[0]->ScanRect.x);
        dy = Trunc32(request.CropItem[0]->ScanRect.y);
    }
    const std::int32_t width = source->width;
    std::int32_t height = source->height;
    const MLDAbilityXp* ability = ScannerAbilityXp;
    // Limits the usable height to the flatbed, compared at optical resolution. With A.height 7000,
    // B 600, r 300, dy 600 and 3000 lines at 300, the bottom is 6000 + 1200 = 7200, so the height
    // becomes 300 * (7000 - 1200) / 600 = 2900.
    if (spam->MC2ADJUSTMAX && ability && ability->Flatbed && ability->ResolutionList && source->resolution_y > 0) {
        const MLDAbilityArea& A = *ability->Flatbed;
        const double B = ability->OpticalResolution;
        // The index is checked against the list before it is used, and B must be positive because
        // it divides below.
        if (A.CurrentIndex >= 0 && A.CurrentIndex < ability->ResolutionCount && B > 0) {
            const double r = ability->ResolutionList[A.CurrentIndex].y;
            if (r > 0) {
                const double l = dy * B / r;
                if (A.height < height * B / source->resolution_y + l)
                    height = Trunc32(source->resolution_y * (A.height - l) / B);
            }
        }
    }

    std::unique_ptr<smBITMAP_5> made;
    std::int32_t r = 0;
    if (onePass == kSMKindMultiCrop) {
        // Only target 0 computes trim_crop here; a numbered target uses the values that the member
        // already holds.
        if (MultiCrop2_targetCrop == 0) {
            const CropSetting* c = TargetCrop(request);
            if (!c || BaseResolution <= 0) return kNoBitmap;
            const ScanRect& t = c->TRIMRECT;
            trim_crop[0] = Trunc32(source->resolution_x * t.x / BaseResolution);
            trim_crop[1] = Trunc32(source->resolution_y * t.y / BaseResolution);
            const double tw = source->resolution_x * t.width / BaseResolution;
            const double th = source->resolution_y * t.height / BaseResolution;
            // The far edges are inclusive: a left edge of 100 and a width of 200 give 299. A trim
            // narrower than one pixel is passed as 0.
            trim_crop[2] = tw >= 1 ? Trunc32(trim_crop[0] + tw - 1) : 0;
            trim_crop[3] = th >= 1 ? Trunc32(trim_crop[1] + th - 1) : 0;
        }
        const MCKTrim trim{trim_crop[0], trim_crop[1], trim_crop[2], trim_crop[3]};
        // A source with fp set skips this routine, and the -1 stands for that. For a numbered
        // target it leads to the attempt below; for target 0 it is returned as the error.
        r = source->fp == 0 ? DoAdjustImageMCK(source.get(), &crop, &made, dx, dy, width, height, trim, trim_off_x,
                                               trim_off_y, MultiCropResolution)
                            : -1;
        // Second attempt for numbered targets only, when the first routine failed or could not be
        // used. It needs temporary file names, and an empty one ends the cut with kNoBitmap.
        if (MultiCrop2_targetCrop != 0 && (r != 0 || source->fp != 0)) {
            const std::string a = FileUtility ? FileUtility->GetTemporaryFileName() : std::string();
            const std::string b = FileUtility ? FileUtility->GetTemporaryFileName() : std::string();
            if (a.empty() || b.empty()) return kNoBitmap;
            r = DoAdjustImageMCKF(source.get(), &crop, &made, dx, dy, width, height, trim, trim_off_x, trim_off_y,
                                  MultiCropResolution, a);
        }
        if (MultiCrop2_targetCrop != 0) {
            // The page member is given up whether or not the cut succeeded, so later code must not
            // count on smBitmapOnePass still holding it.
            if (source == smBitmapOnePass) ClearSMBitmap(&smBitmapOnePass);
            // With an illegal trim the cut still succeeds and keeps its size, but its content is
            // replaced by one uniform value.
            if (r == 0 && made && trim_illegal) made->fillBitmap(0x8000);
        }
    } else {
        r = DoAdjustImage(spam->MC.get(), source.get(), &crop, &made, mc2_version, dx, dy, width, height);
    }
    if (r != 0) return r;
    // A routine that reports success without a bitmap is treated as a failure, so a return of 0
    // guarantees a non-null output.
    if (!made) return kNoBitmap;
    *out = std::shared_ptr<smBITMAP_5>(std::move(made));
    return 0;
}

// Returns a borrowed pointer: the member keeps ownership, so the pointer must not be kept past a
// change of that bitmap. It is null for kinds not listed and when the chosen bitmap is not set.
smBITMAP_5* ScanInterface_5::GetPreviewBitmap(const ScanInfo& request) {
    switch (request.OnePass) {
    case kSMKindPlain:
        return (isFilmSource(request.InputSource) && ActionMode == kSMActionZoomPreview ? smBitmapRAWinZoom
                                                                                        : smBitmapRAW)
            .get();
    case kSMKindOnePass:
    case kSMKindMultiCrop: return (ActionMode != kSMActionScan ? smBitmapRAW : smBitmapOnePass).get();
    case kSMKindMultiScan:
    case kSMKindMultiScanSingle: return smBitmapOnePass.get();
    default: return nullptr;
    }
}

// Cuts a crop from the raw preview and runs the first processing group over it. The caller gets a
// bitmap of its own, or null if any step fails.
std::shared_ptr<smBITMAP_5> ScanInterface_5::createAutotoneBitmapForMultiCrop(ScanInfo& request) {
    const CropSetting* crop = TargetCrop(request);
    if (!smBitmapRAW || !crop || !request.CropItem[0]) return nullptr;
    // The target's rectangle and corners are relative to crop entry 0, so its origin is added to
    // both. With c0.x = 100, a crop at 20 that is 50 wide spans 120 to 169.
    const ScanRect& c0 = request.CropItem[0]->ScanRect;
    MCINFO info{};
    for (int i = 0; i < 4; ++i)
        info.p[i] = {Trunc32(ShapeInt(crop->CropShape, 2 * i) + c0.x),
                     Trunc32(ShapeInt(crop->CropShape, 2 * i + 1) + c0.y)};
    info.min = {Trunc32(c0.x + crop->ScanRect.x), Trunc32(c0.y + crop->ScanRect.y)};
    info.max = {info.min.x + Trunc32(crop->ScanRect.width) - 1, info.min.y + Trunc32(crop->ScanRect.height) - 1};
    std::shared_ptr<smBITMAP_5> cut;
    if (DoAdjustImage2(request, smBitmapRAW, &cut, info) != 0 || !cut) return nullptr;
    if (DoProcess1(&cut, request) != 0) return nullptr;
    return cut;
}

// ---- parameter bitmaps ----

std::int32_t ScanInterface_5::CreateParameterBitmaps(ScanInfo& request) {
    // Builds up to three stages of the same crop: previewForRuZE is the unprocessed cut,
    // previewForSTAD has been through DoProcess1, and previewForRSTCOL through DoProcess2 as well.
    // On an error, members already filled stay filled.
    const CropSetting* crop = TargetCrop(request);
    if (!crop) return kNoBitmap;
    // 1. A one-pass page held here stays alive in smBitmapOnePass.
    previewForRuZE.reset();
    previewForSTAD.reset();
    previewForRSTCOL.reset();
    // 2.
    previewForRuZE = GetCropImageCopy(request);
    if (!previewForRuZE) return kNoBitmap;
    // 3. The one-pass page itself is worked on as a duplicate, so that it survives the next crop.
    if (crop->RuZE || request.OnePass == kSMKindPreScan) {
        auto dup = std::make_shared<smBITMAP_5>();
        const std::int32_t e = dup->DuplicateSMBitmap(*previewForRuZE);
        if (e != 0) return e;
        previewForSTAD = std::move(dup);
    } else {
        // The move leaves previewForRuZE null, so a non-null value afterwards means the
        // unprocessed cut was asked for or the kind is the pre-scan one.
        previewForSTAD = std::move(previewForRuZE);
    }
    // 4.
    if (const std::int32_t e = DoProcess1(&previewForSTAD, request); e != 0) return e;
    // 5.
    if (!crop->FadingCorrect) return 0;
    // 6.
    if (crop->AutoTone) {
        // Auto tone still needs the result of the first group, so the second group works on a
        // duplicate. Without auto tone the bitmap is moved on and previewForSTAD ends up null.
        auto dup = std::make_shared<smBITMAP_5>();
        if (const std::int32_t e = dup->DuplicateSMBitmap(*previewForSTAD); e != 0) return e;
        previewForRSTCOL = std::move(dup);
    } else {
        previewForRSTCOL = std::move(previewForSTAD);
    }
    // 7.
    const std::int32_t histogram = MakeHistgram;
    // The histogram is switched off for this run only. The result of DoProcess2 is dropped on
    // purpose: on failure it leaves the bitmap untouched, so previewForRSTCOL then still holds the
    // output of the first group.
    MakeHistgram = 0;
    (void)DoProcess2(&previewForRSTCOL, request, previewForRSTCOL);
    MakeHistgram = histogram;
    return 0;
}

// Cuts the crop's data into smCropBuffer16, builds the parameter bitmaps from the preview, and
// then initialises the first group for the size of the data.
std::int32_t ScanInterface_5::CreateDataAndParameterBitmaps(ScanInfo& request) {
    const CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kNoBitmap;
    // 1, 2.
    previewForRuZE.reset();
    previewForSTAD.reset();
    previewForRSTCOL.reset();
    smCropBuffer16.reset();
    // The data must be cut before the mode and target are switched below, because GetCropImageCopy
    // chooses its source by them.
    smCropBuffer16 = GetCropImageCopy(request);
    if (!smCropBuffer16) return kNoBitmap;

    // 3: restored on every return.
    const std::int32_t actionMode = ActionMode, target = MultiCrop2_targetCrop;
    // In preview mode the one-pass and multi-crop kinds are cut from the raw preview, and target 0
    // makes DoAdjustImage2 take the trim from TRIMRECT. Every return from here on must go through
    // done, or the switched values would remain.
    ActionMode = kSMActionPreview;
    MultiCrop2_targetCrop = 0;
    auto done = [&](std::int32_t r) {
        ActionMode = actionMode;
        MultiCrop2_targetCrop = target;
        return r;
    };

    // 4.
    if (crop->RuZE || crop->AutoTone || crop->FadingCorrect) {
        // This second cut is the parameter source. With RuZE alone it stays unprocessed; auto tone
        // or fading correction sends it, or a duplicate when RuZE is set too, through DoProcess1.
        previewForRuZE = GetCropImageCopy(request);
        if (!previewForRuZE) return done(kNoBitmap);
        if (crop->AutoTone || crop->FadingCorrect) {
            if (crop->RuZE) {
                auto dup = std::make_shared<smBITMAP_5>();
                if (const std::int32_t e = dup->DuplicateSMBitmap(*previewForRuZE); e != 0) return done(e);
                previewForSTAD = std::move(dup);
            } else {
                previewForSTAD = std::move(previewForRuZE);
            }
            if (const std::int32_t e = DoProcess1(&previewForSTAD, request); e != 0) return done(e);
            if (crop->FadingCorrect) {
                if (crop->AutoTone) {
                    auto dup = std::make_shared<smBITMAP_5>();
                    if (const std::int32_t e = dup->DuplicateSMBitmap(*previewForSTAD); e != 0) return done(e);
                    previewForRSTCOL = std::move(dup);
                } else {
                    previewForRSTCOL = std::move(previewForSTAD);
                }
                const std::int32_t histogram = MakeHistgram;
                // Same rule as in CreateParameterBitmaps: the histogram is off for this run, and a
                // failed second group leaves the first group's bitmap in place.
                MakeHistgram = 0;
                (void)DoProcess2(&previewForRSTCOL, request, previewForRSTCOL);
                MakeHistgram = histogram;
            }
        }
    }

    // 5, 6.
    const smBITMAP_5& data = *smCropBuffer16;
    // The sizes are those of the data, not of the preview. previewForRuZE is non-null here only if
    // the crop has RuZE set, because otherwise it was never made or was moved away above.
    std::int32_t r = Process1Init(request, data.width, data.height, data.samples, ScanGamma, previewForRuZE, 2, 1);
    // The stage was set up with the preview bitmap, so it is now told the size, line length and
    // resolution of the data it will work on.
    if (r == 0 && crop->RuZE && ruzeWork) {
        if (!stage_adapters.pRuZE_Update) return done(kSMErrorStartUp);
        r = stage_adapters.pRuZE_Update(ruzeWork, data.width, data.height, static_cast<std::int32_t>(data.lineBytes),
                                        data.resolution_x, data.resolution_y, GetRuZEGamma(), data.samples, data.depth,
                                        spam->CUBSBAND);
    }
    // Process1Term is not called here, unlike in DoProcess1, so the initialised stages are still
    // in place when the caller goes on.
    return done(r);
}

// Returns the crop copy and sets up the first group for it without running any lines through it.
std::shared_ptr<smBITMAP_5> ScanInterface_5::createCroppedBitmapCopyOnlyInitialize(ScanInfo& request) {
    const CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return nullptr;
    // 1.
    std::shared_ptr<smBITMAP_5> K = GetCropImageCopy(request);
    if (!K) return nullptr;
    // 2.
    std::shared_ptr<smBITMAP_5> G = K;
    bool made = false;
    if (crop->RuZE && ActionMode == kSMActionZoomPreview) {
        if (!smBitmapRAWinZoom || ScaleResolution == 0 || crop->Resolution == 0 || PreviewResolutionX <= 0 ||
            PreviewResolutionY <= 0)
            return nullptr;
        const smBITMAP_5& zoom = *smBitmapRAWinZoom;
        // With ScaleResolution 600 and a preview at 150, a width of 1200 becomes 300. A size that
        // truncates to zero yields no bitmap and the method returns null.
        const std::int32_t w = Trunc32(crop->ScanRect.width / (ScaleResolution / PreviewResolutionX));
        const std::int32_t h = Trunc32(crop->ScanRect.height / (ScaleResolution / PreviewResolutionY));
        const std::int32_t x = Trunc32(crop->ScanRect.x / (crop->Resolution / PreviewResolutionX));
        const std::int32_t y = Trunc32(crop->ScanRect.y / (crop->Resolution / PreviewResolutionY));
        G = w > 0 && h > 0 ? CopyRectangle(zoom, x, y, w, h) : nullptr;
        if (!G) return nullptr;
        made = true;
    }
    // 3, 4.
    std::int32_t mode = ActionMode, flag = CropCorrectting;
    // A plain scan is passed to the initialisation as mode 0 with the flag forced to 1, whatever
    // CropCorrectting holds.
    if (ActionMode == kSMActionScan && request.OnePass == kSMKindPlain) mode = 0, flag = 1;
    // Nothing in this method restores the depth, so the 8 stays in the member after the return; in
    // DoProcess1 the same change is undone by PopProcess1.
    if (Generation(*this) < 2008 && !isFilmSource(request.InputSource)) InputBitDepth = 8;
    // 5.
    if (Process1Init(request, K->width, K->height, K->samples, ScanGamma, G, mode, flag) != 0) return K;
    // 6.
    if (made) {
        // Without the update routine or the stage the crop is still returned, whereas an update
        // that runs and fails gives null.
        if (!stage_adapters.pRuZE_Update || !ruzeWork) return K;
        const std::int32_t r = stage_adapters.pRuZE_Update(
            ruzeWork, K->width, K->height, static_cast<std::int32_t>(K->lineBytes), K->resolution_x, K->resolution_y,
            GetRuZEGamma(), K->samples, K->depth, spam->CUBSBAND);
        if (r != 0) return nullptr;
    }
    return K;
}

// ---- saving and restoring the stage state ----

namespace {

// Sets the running job's stage state aside so that a re-run can initialise the same members from
// empty. The caller must hand the result back through Pop, since it now owns the buffers and
// stages.
std::unique_ptr<SMStageState> Push(ScanInterface_5& m, bool depths) {
    auto s = std::make_unique<SMStageState>();
    s->ScanGamma = m.ScanGamma;
    s->LineBuffer = std::move(m.LineBuffer);
    s->LineBuffer16 = std::move(m.LineBuffer16);
    s->LineBufferSizeNB = m.LineBufferSizeNB;
    s->depths = depths;
    s->InputBitDepth = m.InputBitDepth;
    s->OutputBitDepth = m.OutputBitDepth;
    std::lock_guard<std::mutex> guard(m.cancel_stage_lock);  // the cancel reaches two of the slots
    SMStageState::forEachSlot(m, *s, [](auto& slot, auto& saved, SMAdapterTerminate) {
        // Ownership passes to the saved state and the slot is emptied; otherwise the re-run's own
        // termination could end a stage that the interrupted job still needs.
        saved = std::move(slot);
        ClearSlot(slot);
    });
    // The re-run starts from a fixed gamma: FIXEDGMM if it is set and not zero, else 2.2. The
    // job's own value is already saved above.
    m.ScanGamma = m.spam && m.spam->FIXEDGMM != 0 ? m.spam->FIXEDGMM : 2.2;
    return s;
}

// Puts back what Push took, and does nothing for a null state. The bit depths return only if they
// were saved with the depths flag.
void Pop(ScanInterface_5& m, std::unique_ptr<SMStageState> s) {
    if (!s) return;
    m.ScanGamma = s->ScanGamma;
    m.LineBuffer = std::move(s->LineBuffer);
    m.LineBuffer16 = std::move(s->LineBuffer16);
    m.LineBufferSizeNB = s->LineBufferSizeNB;
    if (s->depths) {
        m.InputBitDepth = s->InputBitDepth;
        m.OutputBitDepth = s->OutputBitDepth;
    }
    std::lock_guard<std::mutex> guard(m.cancel_stage_lock);  // the cancel reaches two of the slots
    SMStageState::forEachSlot(m, *s, [](auto& slot, auto& saved, SMAdapterTerminate terminate) {
        // A stage the re-run left behind is ended before the saved one takes its place.
        if constexpr (std::is_same_v<std::decay_t<decltype(slot)>, void*>) SMTerminateAdapterStage(terminate, slot);
        slot = std::move(saved);
        // Empties the saved side so that a stage is held in one place only when the state object
        // is destroyed.
        ClearSlot(saved);
    });
}

}  // namespace

// The first group saves the bit depths because DoProcess1 may set InputBitDepth to 8.
std::unique_ptr<SMStageState> ScanInterface_5::PushProcess1() { return Push(*this, true); }
// The second group leaves the depths out; DoProcess2 saves and restores OutputBitDepth itself.
std::unique_ptr<SMStageState> ScanInterface_5::PushProcess2() { return Push(*this, false); }
void ScanInterface_5::PopProcess1(std::unique_ptr<SMStageState> state) { Pop(*this, std::move(state)); }
void ScanInterface_5::PopProcess2(std::unique_ptr<SMStageState> state) { Pop(*this, std::move(state)); }

// ---- the re-runs ----

std::int32_t ScanInterface_5::DoProcess1(std::shared_ptr<smBITMAP_5>* bitmap, ScanInfo& request) {
    // Runs the first group over a stored bitmap. On success the caller's pointer is replaced by a
    // new 16-bit bitmap; on failure it keeps the old one. S holds its own reference, so the source
    // lives through the run.
    if (!bitmap || !*bitmap || !spam) return kNoBitmap;
    const CropSetting* crop = TargetCrop(request);
    if (!crop) return kSMErrorStartUp;
    const std::shared_ptr<smBITMAP_5> S = *bitmap;
    // The mode decides the samples of the result: colour modes keep those of the source, any other
    // mode gives one, so a three-sample source becomes a single channel.
    const std::int32_t colorMode = request.Setting.ColorMode;
    // 1.
    auto T = NewMemoryBitmap(1, S->width, S->height, isColourMode(colorMode) ? S->samples : 1, 16, S->resolution_x,
                             S->resolution_y);
    if (!T) return kSMErrorNoMemory;
    // 2.
    std::shared_ptr<smBITMAP_5> G;
    bool made = false;
    if (crop->RuZE) {
        G = S;
        if (ActionMode == kSMActionZoomPreview) {
            if (!smBitmapRAWinZoom || ScaleResolution == 0 || PreviewResolutionX <= 0 || PreviewResolutionY <= 0)
                return kNoBitmap;
            // Position and size share one factor here, and the zoom's start is added before
            // scaling: x = 200 with ZoomStartX = 400 and a factor of 4 gives column 150.
            const double fx = ScaleResolution / PreviewResolutionX, fy = ScaleResolution / PreviewResolutionY;
            const std::int32_t w = Trunc32(crop->ScanRect.width / fx), h = Trunc32(crop->ScanRect.height / fy);
            G = w > 0 && h > 0 ? CopyRectangle(*smBitmapRAWinZoom, Trunc32((crop->ScanRect.x + ZoomStartX) / fx),
                                               Trunc32((crop->ScanRect.y + ZoomStartY) / fy), w, h)
                               : nullptr;
            if (!G) return kNoBitmap;
            made = true;
        }
    }
    // 3.
    auto state = PushProcess1();
    // Allocated only after the push, which has moved the job's own buffer away. It holds six lines
    // of the result: lines of 6000 bytes need 36000.
    LineBuffer16 = SmAllocate(6 * T->lineBytes);
    std::int32_t r = LineBuffer16 ? 0 : kSMErrorNoMemory;
    if (r == 0) {
        // 4.
        std::int32_t mode = ActionMode, flag = CropCorrectting;
        if (ActionMode == kSMActionScan && request.OnePass == kSMKindPlain) mode = 0, flag = 1;
        // This change is temporary, because the push saved the depths and the pop restores them.
        if (Generation(*this) < 2008 && !isFilmSource(request.InputSource)) InputBitDepth = 8;
        // 5.
        r = Process1Init(request, S->width, S->height, S->samples, ScanGamma, G, mode, flag);
        // Only a separately cut parameter bitmap needs this step, which passes the source's size,
        // line length and resolution to the stage.
        if (r == 0 && made && ruzeWork) {
            r = stage_adapters.pRuZE_Update
                    ? stage_adapters.pRuZE_Update(ruzeWork, S->width, S->height,
                                                  static_cast<std::int32_t>(S->lineBytes), S->resolution_x,
                                                  S->resolution_y, GetRuZEGamma(), S->samples, S->depth, spam->CUBSBAND)
                    : kSMErrorStartUp;
        }
        // 6.
        if (r == 0) r = ScanAndGo(S->height, S, T, S->samples * S->width, 0, 0, 0);
        // Ends the group even if its initialisation or the run failed, and does so while the
        // re-run's stages are still in the slots.
        Process1Term();
    }
    // 7.
    LineBuffer16.reset();
    PopProcess1(std::move(state));
    // 8: on failure only what was made here goes.
    if (r != 0) return r;
    T->Reset();
    *bitmap = std::move(T);
    return 0;
}

std::int32_t ScanInterface_5::DoProcess2(std::shared_ptr<smBITMAP_5>* bitmap, ScanInfo& request,
                                         std::shared_ptr<smBITMAP_5> preview) {
    // Runs the second group over a stored bitmap and swaps in the result only on success. The
    // preview comes by value, so it may be the same bitmap as the input and still stays alive
    // after the swap.
    if (!bitmap || !*bitmap || !spam) return kNoBitmap;
    const std::shared_ptr<smBITMAP_5> S = *bitmap;
    const bool late = Generation(*this) >= 2008;
    // 1.
    const std::int32_t outputDepth = OutputBitDepth;
    std::unique_ptr<SMHistgramWork> aside;
    // Must come before the target is made, because its depth is taken from OutputBitDepth: 16 for
    // these generations, the current setting for older ones. The existing histogram is moved out
    // so that initialisation starts without it.
    if (late) {
        OutputBitDepth = 16;
        aside = std::move(histgram_work);
    }
    // 2.
    auto T = NewMemoryBitmap(1, S->width, S->height, S->samples, OutputBitDepth, S->resolution_x, S->resolution_y);
    std::int32_t r = T ? 0 : kSMErrorNoMemory;
    std::unique_ptr<SMHistgramWork> kept;
    if (r == 0) {
        // 3.
        auto state = PushProcess2();
        r = Process2Init(request, S->width, S->height, S->samples, 0, preview);
        if (r == 0) {
            // 4. Neither the histogram nor the user tone runs over the stored bitmap.
            if (late) {
                // Taking the histogram out after initialisation keeps the run from counting into
                // it while saving the fresh object, which would otherwise be exposed to
                // Process2Term.
                kept = std::move(histgram_work);
                user_gamma_terminate(user_gamma_work);
                user_gamma_8_terminate(user_gamma_8_work);
            }
            // 5.
            r = ScanAndGo(S->height, S, T, S->samples * S->width, 0, 0, 0);
        }
        // Called after a failed initialisation too, and before the pop brings the job's own stages
        // back into the slots.
        Process2Term();
        // 6.
        PopProcess2(std::move(state));
    }
    if (late) {
        OutputBitDepth = outputDepth;
        // A histogram made by this initialisation replaces the earlier one. If initialisation
        // failed or made none, the earlier one returns.
        histgram_work = kept ? std::move(kept) : std::move(aside);
    }
    // On failure the new bitmap is dropped and the caller's pointer is unchanged, which
    // CreateParameterBitmaps relies on when it ignores the result.
    if (r != 0) return r;
    T->Reset();
    *bitmap = std::move(T);
    return 0;
}
