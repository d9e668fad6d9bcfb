// ScanInterface_5: the multi-crop and film frame searches over a preview or a one-pass page, the
// document-type judgement, the crop-correction requests and their helpers.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "scan_module/adapters/crop_adapters.h"
#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/chain/chain_setup.h"
#include "scan_module/chain/film_geometry.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_chain;

namespace {

// Returned by the automatic source when no document is found, and by the 2008 preview when the
// search gives no result object. The other searches report an empty result as 0.
constexpr std::int32_t kNothingFound = -1;

// The crop count a search may keep: the list's value, never more than a result holds.
std::uint16_t MaxCrops(const SPAM& spam) {
    // A negative list value becomes 0 before the cast; cast directly, -1 would turn into 65535.
    return static_cast<std::uint16_t>(std::clamp(spam.MAXMULTICROPS, 0, kMCSearchResultEntries));
}

// The film frames as the frame-search result of the film geometry. The five values the plug-in
// passes through are the three colour adjustments and the first two detect types; the frame
// check gives the third.
std::shared_ptr<FilmCropInfo> FilmCells(const CapsFrameTable& t) {
    auto csr = std::make_shared<FilmCropInfo>();
    // The limit keeps the loop inside the frame table even if its count is larger.
    csr->count = static_cast<std::int32_t>(std::min(t.count, kCapsMaxFrames));
    for (std::int32_t i = 0; i < csr->count; ++i) {
        const CapsFrame& f = t.frame[i];
        FilmCropCell& c = csr->cell[i];
        c.CellID = f.kind;
        c.X = f.x, c.Y = f.y, c.Width = f.width, c.Length = f.height;
        c.AdjustCropNear_Red = f.values[0];
        c.AdjustCropNear_Green = f.values[1];
        c.AdjustCropNear_Blue = f.values[2];
        c.DetectType1 = f.values[3];
        c.DetectType3 = f.values[4];
        c.DetectType5 = f.check;
    }
    return csr;
}

// A single crop is shown twice, so that the user interface has a crop to change and one to keep.
bool DoubleSingle(cf::Array& crops) {
    // False also for a null array. The 2008 preview uses the answer to record that the second crop
    // is a copy.
    if (!crops || crops.size() != 1) return false;
    const cf::Value first = crops.at(0);
    // A deep copy, so that a change to one of the two crops does not show up in the other.
    crops.push_back(first.deepCopy());
    return true;
}

}  // namespace

double ScanInterface_5::GetRuZEGamma() { return Generation(*this) >= 2008 ? 1.0 : ScanGamma; }

namespace {

// The film frame search of a film preview: the frames as the search result and as the array the
// user interface shows, widened or narrowed by the request's detect area.
std::int32_t SearchFilmFrames(ScanInterface_5& m, ScanInfo& request, std::int32_t mode) {
    SPAM& p = *m.spam;
    // Cleared first, so that crops of an earlier search do not remain if this one fails on the
    // way.
    m.MC2_Array = cf::Array::null();
    std::unique_ptr<CapsFrameTable> table =
        getCaps_CAPS(p.CAPS.get(), m.smBitmapRAW.get(), mode, m.caps_version, p.FCK.get());
    // No frame table is not an error: the user interface gets the zero array, and csr stays empty
    // as MultiCropProcess left it.
    if (!table) {
        m.MC2_Array = createCapsDicitionaryZero();
        return 0;
    }
    m.csr = FilmCells(*table);
    // 1 passes the factor 1.05 and -1 passes 0.95; with 0 the frames stay as found.
    if (request.FilmDetectArea != 0) {
        const double f = request.FilmDetectArea == 1 ? 1.05 : request.FilmDetectArea == -1 ? 0.95 : 0.0;
        UpdateFilmCropInfo(m.csr.get(), m.ScannerAbilityXp, f);
        // The resized cells go back into the table because the array below is built from it.
        // Without this the user interface would show the old frames while csr holds the new ones.
        for (std::int32_t i = 0; i < m.csr->count; ++i) {
            const FilmCropCell& c = m.csr->cell[i];
            CapsFrame& fr = table->frame[i];
            fr.x = c.X, fr.y = c.Y, fr.width = c.Width, fr.height = c.Length;
        }
    }
    m.MC2_Array = createCapsDicitionary(table.get());
    return 0;
}

// The multi-crop searches of one request over the one-pass page or the raw preview.
struct CropSearch {
    ScanInterface_5& m;
    // The caller's own request, not a copy: automaticSource and multiScan change its OnePass to
    // tell the caller which kind of scan follows.
    ScanInfo& request;
    SPAM& p;
    // Borrowed from smBitmapOnePass, and null when there is no one-pass page.
    smBITMAP_5* page;

    std::int32_t search(smBITMAP_5* image) {
        MCSearchResultPtr found;
        const std::int32_t e = MC2_search(p.MC.get(), image, &found, m.mc2_version);
        // The old result is replaced even when the search fails, so a caller has to look at msr as
        // well as the code.
        m.msr = std::move(found);
        return e;
    }
    // The result check runs only with its plug-in.
    std::int32_t check(smBITMAP_5* image) {
        // 0 also stands for a check that did not run, for want of the plug-in or of a result.
        return p.MC2P && m.msr ? MC2P_search(p.MC2P.get(), image, m.msr.get(), m.mc2p_version) : 0;
    }
    void cut() {
        // Only lowers the count: with a limit of 3, five crops become three and two stay two.
        if (m.msr) m.msr->count = std::min(m.msr->count, MaxCrops(p));
    }
    std::int32_t wholePage() {
        // Without a page there is no result either, and the return value is still 0.
        m.msr = page ? MC2_not_found(page, m.MultiCropResolution, m.MultiCropResolution) : nullptr;
        return 0;
    }
    std::int32_t documentKind() {
        // Keeps the top four of the low 16 bits, so 0x1234 becomes 0x1000. The value is also
        // stored for use outside this search.
        m.StadDocumentType = m.GetDocumentType(request, m.smBitmapOnePass) & 0xF000;
        return m.StadDocumentType;
    }

    std::int32_t automaticSource();
    std::int32_t multiScan();
    std::int32_t singleDocument();
    std::int32_t singleMultiScan();
    std::int32_t previewCrops();
};

// The automatic source: the found documents' kinds, and one or several crops to scan.
std::int32_t CropSearch::automaticSource() {
    if (const std::int32_t e = search(page); e != 0) return e;
    if (!m.msr) return kNothingFound;
    if (const std::int32_t e = check(page); e != 0) return e;
    // Bounds the index before any entry is read or any source type is written.
    const std::uint16_t count = std::min<std::uint16_t>(m.msr->count, kMCSearchResultEntries);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint32_t F = 0;
        // Without the detection plug-in F stays 0 and the document gets source type 1.
        if (p.DDT) {
            if (const std::int32_t e = DetectDocumentType(p.DDT.get(), m.msr.get(), i, 0, &F); e != 0) return e;
        }
        // Bit 0 wins over bits 1 to 3: F = 5 gives 3, F = 4 gives 2 and F = 0x10 gives 1.
        m.SourceType[i] = (F & 1) ? 3 : (F & 0xE) ? 2 : 1;
    }
    if (count == 0) return kNothingFound;
    if (count == 1) {
        request.OnePass = kSMKindMultiScanSingle;
    } else {
        request.OnePass = kSMKindMultiScan;
        // Cut only after the loop, so source types are also set for documents that the limit then
        // drops.
        cut();
    }
    return 0;
}

// Several crops are kept up to the limit. What happens with one or none depends on whether the
// scan runs without a user interface and on the crop logic. The search's error code is not
// returned; it only decides whether the 2008 check runs.
std::int32_t CropSearch::multiScan() {
    const std::int32_t e = search(page);
    const std::int32_t colorMode = request.Setting.ColorMode;
    if (p.CROPLOGIC == 2008 && e == 0 && isColourMode(colorMode)) (void)check(page);
    if (!m.msr) return 0;
    if (m.msr->count > 1) {
        cut();
        return 0;
    }
    // With a user interface fewer than two crops count as no result, and msr is cleared.
    if (!request.Setting.UiLessScan) {
        m.msr.reset();
        return 0;
    }
    if (p.CROPLOGIC == 2008 && m.msr->count == 1) {
        request.OnePass = kSMKindMultiScanSingle;
        return 0;
    }
    // A search that found nothing has no first entry to repeat.
    if (p.CROPLOGIC == 2006 && m.msr->count == 1) {
        // The 2006 logic passes a single document on as two equal entries, so the request keeps
        // its multi-scan kind.
        m.msr->entry[1] = m.msr->entry[0];
        m.msr->count = 2;
        return 0;
    }
    // Reached without a user interface when nothing was found, or when one crop was found under a
    // logic other than 2006 and 2008.
    return wholePage();
}

// The 2004 and 2005 logics: a document found by the page-border search, else the whole page.
std::int32_t CropSearch::singleDocument() {
    const std::int32_t kind = documentKind();
    // For these two kinds the page is not searched at all and is taken whole.
    if (kind != 0x1000 && kind != 0xF000 && page) {
        if (p.CROPLOGIC == 2004) {
            // Whole-number reduction factor from the page to the search resolution: 600 over 75
            // gives 8. A page below the search resolution gives 0, and the border search is then
            // left out.
            const std::int32_t fx = m.MultiCropResolution > 0 ? page->resolution_x / m.MultiCropResolution : 0;
            const std::int32_t fy = m.MultiCropResolution > 0 ? page->resolution_y / m.MultiCropResolution : 0;
            m.msr = fx > 0 && fy > 0 ? msr_NBS4(p.NBS.get(), p.ZOOM.get(), page, fx, fy) : nullptr;
            if (m.msr) return 0;
            (void)search(page);
            // Here the second search counts only if it finds several crops; a single one is
            // replaced by the whole page below.
            if (m.msr && m.msr->count > 1) return 0;
        } else if (NBS4_COUNT(p.NBS.get(), page) != 0) {
            (void)search(page);
            // Under 2005 the border search only decides whether to search. The crops found, or
            // their absence, then stand without falling back to the whole page.
            return 0;
        }
    }
    return wholePage();
}

// Always returns 0, even if a search or check fails, so the caller has to judge by msr. The crop
// limit is not applied on these paths.
std::int32_t CropSearch::singleMultiScan() {
    switch (p.CROPLOGIC) {
    case 2004:
    case 2005: return singleDocument();
    case 2006: (void)search(page); return 0;
    case 2008:
        if (search(page) == 0) (void)check(page);
        return 0;
    default: return 0;
    }
}

bool EmptyCrops(const cf::Array& a) { return !a || a.size() == 0; }

// The page-border search's single document takes the first place of the crops.
void PutBorderDocumentFirst(cf::Array& crops, const cf::Array& border) {
    if (EmptyCrops(crops)) {
        // A null array cannot take an entry, so a new one is made for both the null and the empty
        // case.
        crops = cf::Array();
        crops.push_back(border.at(0));
    } else {
        // Only the first crop is replaced; the others keep their places. The callers make sure
        // that border has an entry.
        crops.set(0, border.at(0));
    }
}

// A preview: the crops go to the user interface.
std::int32_t CropSearch::previewCrops() {
    m.MC2_Array = cf::Array::null();
    smBITMAP_5* raw = m.smBitmapRAW.get();
    // A reference to the member, so what is assigned to crops below is what the user interface
    // gets.
    cf::Array& crops = m.MC2_Array;
    switch (p.CROPLOGIC) {
    case 2004: {
        cf::Array N = NBS4(p.NBS.get(), raw);
        crops = MC2(p.MC.get(), raw, m.mc2_version);
        if (EmptyCrops(N) && EmptyCrops(crops) && raw)
            crops = MC2_NOPAPER(raw, m.MultiCropResolution, m.MultiCropResolution);
        if (N && N.size() == 1) PutBorderDocumentFirst(crops, N);
        // Doubling comes last under 2004, so a lone border document in first place is what gets
        // copied.
        DoubleSingle(crops);
        break;
    }
    case 2005: {
        cf::Array N = cf::Array::null();
        if (NBS4_COUNT(p.NBS.get(), raw) == 0 && raw)
            N = MC2_NOPAPER(raw, m.MultiCropResolution, m.MultiCropResolution);
        crops = MC2(p.MC.get(), raw, m.mc2_version);
        // Under 2005 doubling comes before the replacement. One crop A becomes A and its copy, and
        // if no border was counted the no-paper crop then takes the first place: no-paper crop,
        // copy of A. If no crop was found, the no-paper crop stands alone.
        DoubleSingle(crops);
        if (!EmptyCrops(N)) PutBorderDocumentFirst(crops, N);
        break;
    }
    case 2006:
        crops = MC2(p.MC.get(), raw, m.mc2_version);
        DoubleSingle(crops);
        break;
    case 2008: {
        // Of the four logics only 2008 reports a failed search to the caller.
        if (const std::int32_t e = search(raw); e != 0) return e;
        if (!m.msr) return kNothingFound;
        (void)check(raw);
        crops = Make_MC2_Array(m.msr.get());
        // The crops now live on in the array alone; msr is left empty after a preview.
        m.msr.reset();
        // 1 only if exactly one crop was found and doubled, which tells it apart from two crops
        // really found.
        m.MC2DuplicateAuto = DoubleSingle(crops) ? 1 : 0;
        break;
    }
    default: break;
    }
    return 0;
}

}  // namespace

// Clears the earlier results, then takes one path: film frames for a preview of a film source,
// else the search for the request's OnePass kind, else the crops of a normal preview. A request
// that fits none of these returns 0 with no result.
std::int32_t ScanInterface_5::MultiCropProcess(ScanInfo& request, std::int32_t mode) {
    if (!spam) return kSMErrorStartUp;
    msr.reset();
    csr.reset();
    const bool filmPreview = ActionMode == kSMActionPreview || ActionMode == kSMActionFilmPreview;
    // Tested before OnePass, so a film preview goes to the frame search whatever kind the request
    // carries.
    if (request.Setting.NeedScan && filmPreview && isFilmSource(request.InputSource))
        return SearchFilmFrames(*this, request, mode);

    // Lives only for this call, as it holds references to the request and the module and a bare
    // pointer to the page.
    CropSearch s{*this, request, *spam, smBitmapOnePass.get()};
    switch (request.OnePass) {
    case kSMKindAutoSource: return s.automaticSource();
    case kSMKindMultiScan: return s.multiScan();
    case kSMKindMultiScanSingle: return s.singleMultiScan();
    default: break;
    }
    if (!(request.Setting.NeedScan && ActionMode == kSMActionPreview)) return 0;
    return s.previewCrops();
}

// Picks the page and the rectangle to judge, then the plug-in by list setting and generation. 0
// stands for no judgement as well as for a plug-in error, so a caller cannot tell them apart.
std::int32_t ScanInterface_5::GetDocumentType(ScanInfo& request, std::shared_ptr<smBITMAP_5> P) {
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return 0;
    // 1.
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    if (P) {
        // A page handed in is judged as a whole, from its corner, and the crop's rectangle is
        // ignored.
        w = P->width, h = P->height;
    } else if (isFilmSource(request.InputSource)) {
        if (GetFilmXYWH(request, crop->ScanRect, &x, &y, &w, &h, &P) != 0) return 0;
    } else {
        P = request.OnePass ? smBitmapOnePass : smBitmapRAW;
        if (PREVIEW_RESOLUTION == 0) return 0;
        // Ratio of scan pixels to preview pixels, with Scale in percent: 300 at 100 percent over a
        // preview of 75 gives 4.
        const double c = crop->Resolution * crop->Scale / (PREVIEW_RESOLUTION * 100.0);
        const ScanRect& f = crop->ScanRect;
        if (crop->RangeMode) {
            // In range mode the rectangle is divided by the ratio for a plain request only: with a
            // ratio of 4, x = 400 becomes 100. For the one-pass kinds it is used as it stands.
            const double d = request.OnePass == kSMKindPlain ? c : 1.0;
            if (d == 0) return 0;
            x = Trunc32(f.x / d), y = Trunc32(f.y / d), w = Trunc32(f.width / d), h = Trunc32(f.height / d);
        } else {
            // Outside range mode it is the other way round: for a one-pass page x = 100 becomes
            // 400, and for the raw preview it is not changed.
            const double m = request.OnePass ? c : 1.0;
            x = Trunc32(f.x * m), y = Trunc32(f.y * m), w = Trunc32(f.width * m), h = Trunc32(f.height * m);
        }
    }
    // 2.
    if (!P) return 0;
    const std::int32_t source = request.InputSource;
    // 3.
    if (spam->DOCUMENTTYPE == 0) {
        // An area less than 50 rows high is not judged.
        if (h < 50) return 0;
        std::int32_t found = 0;
        const std::int32_t r = ::GetDocumentType(spam->STAD.get(), source, P.get(), x, y, w, h, param_buffer.get(),
                                                 param_size, param_deviceName, &found, 0);
        return r == 0 ? found : 0;
    }
    // 4.
    if (request.Setting.ColorMode != kSMColourBlackWhite) {
        // Starts from the crop's own type, which the plug-in call receives through the pointer.
        std::int32_t found = crop->IMAGEDOCUMENTTYPE;
        const std::int32_t colorSetting = request.Setting.ColorSetting;
        std::int32_t r = 0;
        // The colour setting reaches the two plug-ins differently: setting 1 gives 12 before
        // generation 2008, setting 2 gives 1 from then on.
        if (Generation(*this) < 2008)
            r = ::GetDocumentType(spam->STAD.get(), source, P.get(), x, y, w, h, param_buffer.get(), param_size,
                                  param_deviceName, &found, colorSetting == 1 ? 12 : 0);
        else
            r = RACS_GetDocumentType(spam->RACS.get(), source, P.get(), x, y, w, h, &found, colorSetting == 2 ? 1 : 0);
        return r == 0 ? found : 0;
    }
    // 5.
    return 0;
}

std::int32_t ScanInterface_5::ConvertGrayToRGB(std::shared_ptr<smBITMAP_5>* bitmap) {
    // A missing bitmap, or one with three samples, counts as done. cropCorrect2 relies on this
    // when there is no histogram.
    if (!bitmap || !*bitmap || (*bitmap)->samples == 3) return 0;
    // Refers into the caller's bitmap, so it must not be used after that pointer is replaced at
    // the end. On an error return the caller keeps its gray bitmap.
    const smBITMAP_5& gray = **bitmap;
    if (gray.samples != 1 || (gray.depth != 8 && gray.depth != 16) || !gray.GetBitmapPointer()) return kSmErrMemory;
    auto rgb = std::make_shared<smBITMAP_5>();
    if (const std::int32_t e = rgb->CreateSMBitmap(0, gray.boundary > 0 ? gray.boundary : 1, gray.width, gray.height, 3,
                                                   gray.depth, gray.resolution_x, gray.resolution_y, "");
        e != 0)
        return e;
    if (!rgb->GetBitmapPointer()) return kSmErrMemory;
    const std::size_t bytes = static_cast<std::size_t>(gray.depth / 8);
    for (std::int32_t row = 0; row < gray.height; ++row) {
        // The two bitmaps step by their own lineBytes, because the length of a row cannot be taken
        // from its width alone.
        const std::uint8_t* in = gray.GetBitmapPointer() + row * gray.lineBytes;
        std::uint8_t* out = rgb->GetBitmapPointer() + row * rgb->lineBytes;
        // Copies the gray sample three times. At 16 bits, pixel 2 is read at byte 4 and written at
        // bytes 12, 14 and 16.
        for (std::int32_t x = 0; x < gray.width; ++x)
            for (int c = 0; c < 3; ++c) std::memcpy(out + (3 * x + c) * bytes, in + x * bytes, bytes);
    }
    rgb->Reset();
    *bitmap = std::move(rgb);
    return 0;
}

void ScanInterface_5::cropCorrect2(const ns::Notification& n) {
    if (!SCAN_THREAD_LOCK) return;
    // Held until the method returns, so the correction shares the bitmaps and the cancel flag with
    // no other holder of this lock.
    std::lock_guard<std::mutex> job(*SCAN_THREAD_LOCK);
    // 1.
    std::unique_ptr<ScanInfo> request;
    const cf::Dictionary dic = n.userInfo ? n.userInfo : cf::Dictionary();
    if (const std::int32_t e = GetScanInfo(request, dic); e != 0 || !request) {
        ErrorNotification(e != 0 ? e : kSmErrMemory, nullptr);
        Free_ScanInfo(request);
        return;
    }
    ScanInfo& r = *request;
    const std::int32_t crops = std::clamp(r.crop_num, 0, kScanInfoMaxCrops);
    // The poster's target crop must name one of its crops; otherwise nothing is written.
    if (r.targetCrop < 0 || r.targetCrop >= crops) {
        CropCorrectting = 0;
        Free_ScanInfo(request);
        return;
    }
    // 2.
    CropCorrectting = 1;
    SetCancelFlag(0);
    // Starts at 1, so crop 0 gets no image: with three crops, 1 and 2 are processed. TargetCrop
    // goes by targetCrop, which is why the request itself is changed.
    for (std::int32_t t = 1; t < crops; ++t) {
        r.targetCrop = t;
        CropSetting* crop = TargetCrop(r);
        if (!crop) break;
        if (smBitmapRAW) crop->Resolution = smBitmapRAW->resolution_x;
        std::shared_ptr<smBITMAP_5> image;
        std::int32_t e = ImageProcessMemory(r, image);
        // Remembers which step failed: the error notice carries the request only if the image
        // processing failed, not the conversion after it.
        const bool processed = e == 0;
        if (e == 0) e = ConvertGrayToRGB(&image);
        if (e == 0) e = ConvertGrayToRGB(&smBitmapHistgram);
        if (e != 0) {
            // 3.
            if (crop->DATA_WIDTH) *crop->DATA_WIDTH = 0;
            if (crop->DATA_HEIGHT) *crop->DATA_HEIGHT = 0;
            if (crop->DATA_P) *crop->DATA_P = nullptr;
            if (crop->DATA_H) *crop->DATA_H = nullptr;
            image.reset();
            ErrorNotification(e, processed ? nullptr : &r);
            // The first error ends the run; reply slots of later crops are not written.
            break;
        }
        // A null reply slot is not written: its block goes with its bitmap.
        if (crop->DATA_WIDTH) *crop->DATA_WIDTH = image ? image->width : 0;
        if (crop->DATA_HEIGHT) *crop->DATA_HEIGHT = image ? image->height : 0;
        if (crop->DATA_P) {
            *crop->DATA_P = image ? image->GetBitmapPointer() : nullptr;
            // Must come after the pointer is taken and before the reset below, so that the block
            // outlives the bitmap and the poster can use it.
            if (image) image->deattachBitmap();
        }
        image.reset();
        if (crop->DATA_H) {
            *crop->DATA_H = smBitmapHistgram ? smBitmapHistgram->GetBitmapPointer() : nullptr;
            if (smBitmapHistgram) smBitmapHistgram->deattachBitmap();
        }
        // Dropped after each crop, so that the next one cannot be given this histogram.
        smBitmapHistgram.reset();
    }
    // 4.
    CropCorrectting = 0;
    Free_ScanInfo(request);
}

// Corrects crop 1 at the film overview resolution and hands back only its image block. The return
// value is 0 even on failure; errors go out through ErrorNotification, and the reply slot is then
// left as it was.
std::int32_t ScanInterface_5::ICA_CropCorrect(const cf::Dictionary& dictionary) {
    if (!SCAN_THREAD_LOCK) return 0;
    std::lock_guard<std::mutex> job(*SCAN_THREAD_LOCK);
    std::unique_ptr<ScanInfo> request;
    if (const std::int32_t e = GetScanInfo(request, dictionary); e != 0 || !request) {
        CropCorrectting = 0;
        ErrorNotification(e != 0 ? e : kSmErrMemory, nullptr);
        Free_ScanInfo(request);
        return 0;
    }
    ScanInfo& r = *request;
    SetCancelFlag(0);
    CropCorrectting = 1;
    ActionMode = kSMActionCropCorrect;
    // Stops at crop_num, so a request with fewer than two crops is not read past its end.
    for (int i = 0; i < 2 && i < r.crop_num; ++i)
        if (r.CropItem[i]) r.CropItem[i]->Resolution = OpIcaFilmOverviewResolution;
    ScaleResolution = OpIcaFilmOverviewResolution;
    r.targetCrop = 1;
    std::shared_ptr<smBITMAP_5> image;
    if (const std::int32_t e = ImageProcessMemory(r, image); e != 0) {
        ErrorNotification(e, &r);
    } else if (CropSetting* crop = TargetCrop(r); crop && crop->DATA_P && image) {
        *crop->DATA_P = image->GetBitmapPointer();
        // The block now belongs to the reply slot, and the reset below releases only the bitmap
        // object.
        image->deattachBitmap();
    }
    image.reset();
    CropCorrectting = 0;
    Free_ScanInfo(request);
    return 0;
}
