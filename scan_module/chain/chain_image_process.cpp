// ScanInterface_5: the whole-image chain of one crop (input bitmaps, the clean-up and correction
// plug-ins, output size, rotation and black and white) and the output-size set-up.
#include <algorithm>
#include <cmath>

#include "scan_module/chain/chain_setup.h"
#include "scan_module/chain/stage_tables.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_chain;

namespace {

// A new bitmap, or null when it cannot be made.
std::shared_ptr<smBITMAP_5> newBitmap(std::int32_t mode, std::int32_t boundary, std::int32_t w, std::int32_t h,
                                      std::int32_t s, std::int32_t d, std::int32_t rx, std::int32_t ry,
                                      const std::string& file) {
    // The caller turns null into its own code: kSMErrorNoMemory for the 8-bit crop buffer,
    // kNoBitmap for the file-backed results.
    auto b = std::make_shared<smBITMAP_5>();
    if (b->CreateSMBitmap(mode, boundary, w, h, s, d, rx, ry, file) != 0) return nullptr;
    return b;
}

// Page width of a one-pass feeder page of L lines (in 1/9600 inch), in the same unit.
std::int64_t onePassPageWidth(std::int64_t L) {
    // Each range leaves out its lower bound, so 102954 is still scaled while 109024 gives 81600.
    // Outside the ranges the width follows the length in a fixed proportion, rounded down: L =
    // 57600 (6 inches) gives 57600 * 79360 / 112256 = 40720. That product is already above the
    // 32-bit range, hence the 64-bit type.
    if ((L > 102954 && L <= 109024) || L > 115654) return 81600;
    return L * 79360 / 112256;
}

// The reduction factor of a descreened crop: the moire stage's level, 1 when none applies.
std::int32_t descreenRatio(const ScanInterface_5& m, const CropSetting& crop, const smBITMAP_5& image) {
    // A result above 1 means the moire stage also brings the image down to output size, so
    // SetUpResize then sets up no zoom stage. Each test below that fails falls back to 1, which
    // leaves the sizing to the zoom plug-in.
    if (crop.AUTOFINEDOCUMENT) return 1;
    // R is the resolution after scaling and has to hit a listed value exactly: 150 at a scale of
    // 200 gives 300 and passes when RESTYPE is 0, while 150 at 90 gives 135 and does not.
    const double R = crop.Resolution * crop.Scale / 100.0;
    const bool allowed = m.spam->RESTYPE ? (R == 100 || R == 200 || R == 400) : (R == 75 || R == 150 || R == 300);
    if (!allowed) return 1;
    // The quotient is cut to a whole number: a 600 image with R = 150 gives 4, one with R = 400
    // gives 1.5 and so 1.
    const std::int32_t ratio = Trunc32(image.resolution_x / R);
    // An image coarser than the crop has nothing to reduce (and a ratio of 0 would divide by 0).
    if (ratio <= 1) return 1;
    // The lines must divide evenly into groups of ratio: with ratio 4, 6600 lines pass and 6602 do
    // not.
    if (image.height % ratio != 0) return 1;
    // A crop with a set range must ask for exactly the reduced size, because no zoom stage
    // corrects the difference later. A 5100 x 6600 image with ratio 4 needs a ScanRect of 1275 x
    // 1650.
    if (crop.RangeMode &&
        (Trunc32(crop.ScanRect.width) != image.width / ratio || Trunc32(crop.ScanRect.height) != image.height / ratio))
        return 1;
    return ratio;
}

// True when the stage table of `scanflow` runs stage `later` after stage `earlier`.
bool runsAfter(std::int32_t scanflow, std::int32_t later, std::int32_t earlier) {
    // The position in the table stands for the order of running. A stage missing from the table
    // makes the answer false, whichever of the two it is.
    const std::span<const SMStageEntry> table = SelectStageTable(scanflow);
    const auto at = [&](std::int32_t code) {
        return std::find_if(table.begin(), table.end(), [&](const SMStageEntry& e) { return e.code == code; });
    };
    const auto l = at(later), e = at(earlier);
    return l != table.end() && e != table.end() && l > e;
}

}  // namespace

namespace {

// What the steps of the whole-image chain of one crop share.
struct CropChainBuild {
    // Built on the stack of ImageProcess_Initialize and made mostly of references, so it must not
    // outlive that call. Changes made through crop and request land in the caller's ScanInfo.
    ScanInterface_5& m;
    ScanInfo& request;
    CropSetting& crop;
    const SMStageAdapters& a;
    const std::int32_t generation;
    const std::int32_t colorMode;
    const std::int32_t colorSetting;
    const std::int32_t am;
    const std::int32_t onePass;
    std::int32_t ratio = 1;  // the descreen ratio

    // An empty string means no name could be had, also when there is no FileUtility. The callers
    // test for it and return kNoBitmap.
    std::string temporaryName() const { return m.FileUtility ? m.FileUtility->GetTemporaryFileName() : std::string(); }
};

// Four temporary file names, or false when one cannot be had.
bool fourTemporaryNames(const CropChainBuild& b, std::string (&paths)[4]) {
    for (auto& p : paths) {
        p = b.temporaryName();
        if (p.empty()) return false;
    }
    return true;
}

// A nonzero answer from the dialog ends the set-up before any bitmap is made. Plain and pre-scan
// kinds, feeder passes and runs without a dialog show nothing and return 0.
std::int32_t showOnePassCropCount(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    if (b.onePass != kSMKindPlain && b.onePass != kSMKindPreScan && m.FA_ADF_MODE == 0 && m.ProgressDialog)
        return m.ProgressDialog->smif_progress_onepass_crop(b.request.targetCrop, b.request.crop_num);
    return 0;
}

// Has to run before the other steps, which read the flags it sets. AUTOFINEDOCUMENT forces the
// descreen ratio to 1, drops the first hue and saturation stage and moves the resize behind the
// document fix; UnsharpMask = 0 keeps that stage from being set up. The photo fix is chosen for
// colour modes only.
void chooseAutoFix(CropChainBuild& b) {
    CropSetting& crop = b.crop;
    if (!crop.AUTOFINE) return;
    const std::int32_t kind = b.m.SourceType[b.request.targetCrop];
    if (kind == 1) {
        crop.AUTOFINEDOCUMENT = 1;
        crop.AutoTone = 0;
        crop.UnsharpMask = 0;
    } else if (kind == 2 && isColourMode(b.colorMode)) {
        crop.AUTOFINEPHOTO = 1;
    }
}

// The one-pass feeder's page, or the parameter bitmaps of a crop without a feeder pass.
std::int32_t prepareSourceBitmaps(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    // The feeder page itself becomes the 16-bit input here, shared and not copied.
    if (m.FA_ADF_MODE == 1) {
        m.smCropBuffer16 = m.smBitmapOnePass;
        return 0;
    }
    if (m.FA_ADF_MODE != 2) {
        return b.am == kSMActionScan && b.onePass == kSMKindMultiCrop ? m.CreateDataAndParameterBitmaps(b.request)
                                                                      : m.CreateParameterBitmaps(b.request);
    }
    if (!m.smBitmapOnePass) return kNoBitmap;
    smBITMAP_5& page = *m.smBitmapOnePass;
    // The window is worked out for the first page and kept in OnePassPageWindow; later pages reuse
    // it as it stands.
    if (m.ADF_Page <= 1) {
        if (page.resolution_y <= 0) return kSMErrorStartUp;
        // The lines the sheet gave; the window never reaches outside the page.
        const std::int32_t lines =
            m.FA_ADF_ReadLines > 0 && m.FA_ADF_ReadLines < page.height ? m.FA_ADF_ReadLines : page.height;
        // Brings the line count to 1/9600 inch: 3300 lines at 300 per inch give 105600, which
        // onePassPageWidth answers with 81600.
        const std::int64_t L = std::int64_t{lines} * 9600 / page.resolution_y;
        // Back to pixels: 81600 at a horizontal resolution of 300 is 2550. The clamp keeps the
        // window inside the bitmap, so the left margin below cannot be negative.
        const std::int32_t w =
            std::clamp(Trunc32(page.resolution_x * static_cast<double>(onePassPageWidth(L)) / 9600.0), 0, page.width);
        // Centres the window across the page: a page of 2592 pixels and a window of 2550 start at
        // pixel 21.
        m.OnePassPageWindow[0] = (page.width - w) / 2;
        m.OnePassPageWindow[1] = 0;
        m.OnePassPageWindow[2] = w;
        m.OnePassPageWindow[3] = lines;
    }
    page.SetWindow(0, m.OnePassPageWindow[0], m.OnePassPageWindow[1], m.OnePassPageWindow[2], m.OnePassPageWindow[3]);
    return 0;
}

// Settles which bitmap the rest of the chain reads. A scan with a one-pass feeder or multi-crop
// keeps the smCropBuffer16 that is already there; the other cases take a stored preview or have a
// crop bitmap made.
std::int32_t chooseCropBuffer16(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const std::int32_t am = b.am, onePass = b.onePass;
    if (am != kSMActionScan && onePass != kSMKindPlain && onePass != kSMKindMultiCrop) {
        // The crop bitmap is made as if the request were a plain one. The real kind is put back
        // straight after, since SetUpResize reads request.OnePass again.
        b.request.OnePass = kSMKindPlain;
        m.smCropBuffer16 = m.createCroppedBitmapCopyOnlyInitialize(b.request);
        b.request.OnePass = onePass;
    } else if (am == kSMActionScan && onePass != kSMKindPlain) {
        if (m.FA_ADF_MODE == 0 && onePass != kSMKindMultiCrop) {
            m.smCropBuffer16 = m.previewForSTAD ? m.previewForSTAD : m.createCroppedBitmapCopyOnlyInitialize(b.request);
            if (!m.smCropBuffer16) return kNoBitmap;
        }
    } else {
        // The fading preview has first choice, then the document-type preview, and a new bitmap is
        // made only when neither is held.
        m.smCropBuffer16 = m.previewForRSTCOL ? m.previewForRSTCOL
                           : m.previewForSTAD ? m.previewForSTAD
                                              : m.createCroppedBitmapCopyOnlyInitialize(b.request);
    }
    // A feeder pass may hand no page; nothing below can work without one.
    if (!m.smCropBuffer16) return kNoBitmap;
    // runSecondGroupOverInput hands previewForSTAD to Process2Init, so it is pointed at the input
    // when it is still empty. One-pass scans are left out and may pass null.
    if (!(am == kSMActionScan && onePass != kSMKindPlain) && !m.previewForSTAD) m.previewForSTAD = m.smCropBuffer16;
    return 0;
}

// The second processing group over the crop's 16-bit input.
std::int32_t runSecondGroupOverInput(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    smBITMAP_5& input = *m.smCropBuffer16;
    // Before generation 2008 an input that is the fading preview itself skips this group.
    if (m.smCropBuffer16 != m.previewForRSTCOL || b.generation >= 2008) {
        // Must come before Process2Init and before the 8-bit buffer is made, as both take their
        // sample count from this bitmap.
        if (!isColourMode(b.colorMode)) input.samples = 1;
        if (m.FA_ADF_MODE == 0) {
            const std::int32_t e =
                m.Process2Init(b.request, input.width, input.height, input.samples, 0, m.previewForSTAD);
            if (e != 0) return e;
        }
        if (m.smCropBuffer16 == m.previewForRSTCOL && b.generation >= 2008) tone_16_terminate(m.tone_16_work);
    }
    // Gives up this reference only; when the same bitmap is also smCropBuffer16 it stays alive
    // through that pointer.
    m.previewForSTAD.reset();
    return 0;
}

// The order is fixed: the source bitmaps come first, then the choice of input, then the processing
// group, which may cut samples to 1. The 8-bit buffer comes last because it copies the size,
// samples and resolution that result.
std::int32_t prepareInputBitmaps(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    if (b.am != kSMActionScan && b.am != kSMActionCropCorrect && m.CropCorrectting &&
        (b.crop.CropShape.Format == 0 || b.onePass == kSMKindMultiCrop))
        m.MakeHistgram = 1;
    if (const std::int32_t e = prepareSourceBitmaps(b); e != 0) return e;
    if (const std::int32_t e = chooseCropBuffer16(b); e != 0) return e;
    if (const std::int32_t e = runSecondGroupOverInput(b); e != 0) return e;
    const smBITMAP_5& input = *m.smCropBuffer16;
    m.smCropBuffer08 = newBitmap(0, 1, input.width, input.height, input.samples, m.OutputBitDepth, input.resolution_x,
                                 input.resolution_y, "");
    return m.smCropBuffer08 ? 0 : kSMErrorNoMemory;
}

// Moves the finished bitmap out of smBitmap08, which is null afterwards, so a second run without a
// new bitmap gets kSMErrorNoWork. A bitmap whose depth differs from OutputBitDepth is refused the
// same way and stays where it is.
std::int32_t takeReadyBitmap08(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    if (!m.smBitmap08 || m.smBitmap08->depth != m.OutputBitDepth) return kSMErrorNoWork;
    m.smCropBuffer08 = std::move(m.smBitmap08);
    m.smCropBuffer08->Reset();
    return 0;
}

// Runs before fillRawDescriptorAndClearSlots, which copies StadDocumentType into the descriptor.
// For a scan, or with DOCUMENTTYPE set, the value already held is kept.
void judgeDocumentType(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    if (m.spam->DOCUMENTTYPE == 0 && b.am != kSMActionScan)
        m.StadDocumentType = m.GetDocumentType(b.request, m.smCropBuffer08);
}

// gip_raw is rebuilt from zero for each crop and describes smCropBuffer08; gip_resize later starts
// as a copy of it. Work that a previous run left in the stage slots is ended here, so a stage this
// crop does not use cannot stay active from the last one.
void fillRawDescriptorAndClearSlots(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    QLGIP_struct& gip = m.gip_raw;
    gip = QLGIP_struct{};
    FillFromBitmap(gip, *m.smCropBuffer08);
    gip.param_buffer = m.param_buffer.get();
    gip.param_size = m.param_size;
    gip.param_deviceName = m.param_deviceName;
    gip.DocumentType = m.StadDocumentType;
    gip.InputSource = b.request.InputSource;
    gip.ActionMode = b.am;
    // Overrides the depth just taken from the bitmap: from generation 2008 on, the stages set up
    // with this descriptor see 16 bits even when the buffer has 8.
    if (b.generation >= 2008) SetDepth(gip, 16);
    SMTerminateAdapterStage(a.Tiva_teminate, m.TivaWork);
    SMTerminateAdapterStage(a.moire_terminate, m.moireWork);
    SMTerminateAdapterStage(a.resize_teminate, m.resizeWork);
    SMTerminateAdapterStage(a.GercC_Terminate, m.GercCWork);
    SMTerminateAdapterStage(a.GercG_Terminate, m.GercGWork);
    SMTerminateAdapterStage(a.ausm_terminate, m.ausmWork);
    SMTerminateAdapterStage(a.divur_terminate, m.divurWork);
    SMTerminateAdapterStage(a.resize_teminate, m.resize2Work);
    b.ratio = 1;
}

double filmGammaOf(const CropChainBuild& b) { return b.colorSetting == 2 ? 1.0 : 2.2; }

// Infrared and soft infrared: the option record of kind 6 with four temporary files.
std::int32_t initInfraredStage(CropChainBuild& b, SMAdapterDescriptorInit init, SMAdapterTerminate terminate,
                               void*& slot, PlugInInfo* entry, std::int32_t level, std::int32_t start,
                               std::int32_t span) {
    // The old stage is ended before the entry is looked at, so a crop whose plug-in is absent
    // still gets rid of earlier work and then returns 0.
    ScanInterface_5& m = b.m;
    m.TerminateCancellableStage(terminate, slot);
    if (!entry) return 0;
    std::string paths[4];
    if (!fourTemporaryNames(b, paths)) return kNoBitmap;
    QLGIPInfraredOption o;
    o.mld = m.spam->MLD.get();
    o.zoom = m.spam->ZOOM.get();
    o.mldWork = m.mld_work;
    o.offsetX = m.OffsetX;
    o.film = isFilmHolder35(b.request.InputSource) ? 1 : 0;
    o.irResolution = m.spam->ResolutionInfo ? m.spam->ResolutionInfo->IR : 0;
    // These pointers lead into the local paths array, and the option record is local too. They
    // hold only while InitCancellableStage runs.
    for (int i = 0; i < 4; ++i) o.path[i] = paths[i].c_str();
    o.progress = m.ProgressDialog.get();
    o.filmReadBytes = &m.FilmReadBytes;
    o.progressStart = start;
    o.progressSpan = span;
    o.gamma = filmGammaOf(b);
    o.sirVersion = m.sir_version;
    return m.InitCancellableStage(init, terminate, slot, entry, m.gip_raw, level, kQLGIPInfrared, &o);
}

// The stages are set up in the order dust, infrared, soft infrared, and the first error stops the
// rest. A setting reaches its plug-in as a level two lower, so 3 becomes level 1.
std::int32_t initDustAndInfraredStages(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    const CropSetting& crop = b.crop;
    if (crop.ReduceDust) {
        QLGIPTivaOption o{filmGammaOf(b), m.tiva_version};
        const std::int32_t e = InitDescriptorStage(a.Tiva_initialze, a.Tiva_teminate, m.TivaWork, m.spam->TIVA.get(),
                                                   m.gip_raw, crop.ReduceDust - 2, kQLGIPTiva, &o);
        if (e != 0) return e;
    }
    if (crop.IRScan) {
        const std::int32_t e =
            initInfraredStage(b, a.IR_initialze, a.IR_terminate, m.IRWork, m.spam->IR.get(), crop.IRScan - 2, 54, 26);
        if (e != 0) return e;
    }
    // Soft infrared takes its progress span from progress_range: with 30 it starts at 30 and spans
    // 20. Infrared uses fixed figures instead.
    if (crop.SIRScan) {
        const std::int32_t e = initInfraredStage(b, a.SIR_initialze, a.SIR_terminate, m.SIRWork, m.spam->SIR.get(),
                                                 crop.SIRScan - 2, m.progress_range, m.progress_range * 2 / 3);
        if (e != 0) return e;
    }
    return 0;
}

std::int32_t initDescreenStage(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    b.ratio = descreenRatio(m, b.crop, *m.smCropBuffer08);
    // The user tone that follows the stage, so that it smooths what the user will see.
    QLGIPMoireToneOption tone;
    const SMTone16Work* user = m.user_gamma_work.get();
    // The tone tables are passed only when the stage table of this generation puts the user tone
    // behind the moire stage. Otherwise the plug-in gets option type 0 and no record.
    const bool toned = user && runsAfter(b.generation, kStageUserTone, kStageMoireSetGet);
    if (toned) {
        tone.table[0] = user->red;
        tone.table[1] = user->green;
        tone.table[2] = user->blue;
        tone.count = user->count;
    }
    const std::int32_t e =
        InitDescriptorStage(a.moire_initialize, a.moire_terminate, m.moireWork, m.spam->MOIRE.get(), m.gip_raw, b.ratio,
                            toned ? kQLGIPMoireTone : 0, toned ? &tone : nullptr);
    if (e != 0) return e;
    // Records for later code that the image changes size; ImageProcess_Initialize clears the flag
    // at the start of each run.
    if (b.ratio != 1) m.resize_flag = 1;
    return 0;
}

// A crop without a range takes the image's pixel size, in the scale resolution or reduced by the ratio.
std::int32_t rangeCropToImage(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    CropSetting& crop = b.crop;
    if (crop.RangeMode != 0) return 0;
    crop.ScanRect.width = m.smCropBuffer08->width;
    crop.ScanRect.height = m.smCropBuffer08->height;
    // From here on the crop counts as one with a range, and SetUpResize can read its size from
    // ScanRect in either case.
    crop.RangeMode = 1;
    if (b.ratio == 1) {
        if (m.ScaleResolution != m.ResolutionX || m.ScaleResolution != m.ResolutionY) {
            if (m.ResolutionX == 0 || m.ResolutionY == 0) return kSMErrorStartUp;
            // A width of 5100 scanned at 600 with a ScaleResolution of 300 becomes 2550. The zero
            // test above guards both divisions.
            crop.ScanRect.width = crop.ScanRect.width * m.ScaleResolution / m.ResolutionX;
            crop.ScanRect.height = crop.ScanRect.height * m.ScaleResolution / m.ResolutionY;
        }
    } else {
        crop.ScanRect.width /= b.ratio;
        crop.ScanRect.height /= b.ratio;
    }
    return 0;
}

// rangeCropToImage must come last. descreenRatio compares ScanRect with the reduced size as soon
// as RangeMode is set, so filling in the full image size first would make it turn down the
// reduction.
std::int32_t initScanCleanUpStages(CropChainBuild& b) {
    if (const std::int32_t e = initDustAndInfraredStages(b); e != 0) return e;
    if (b.crop.Descreen) {
        if (const std::int32_t e = initDescreenStage(b); e != 0) return e;
    }
    return rangeCropToImage(b);
}

bool sizedActionWithoutFeeder(const CropChainBuild& b) {
    return (b.am == kSMActionScan || b.am == kSMActionFilmOverview || b.am == kSMActionCropCorrect) &&
           b.m.FA_ADF_MODE == 0;
}

// The result starts out as the 8-bit crop buffer itself; SetUpResize puts a file-backed bitmap in
// its place when the size changes. With the document fix on, the resize waits for
// initDocumentAutoFix.
std::int32_t setUpOutputSize(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    m.gip_resize = m.gip_raw;
    m.smResultImage = m.smCropBuffer08;
    if (sizedActionWithoutFeeder(b) && !b.crop.AUTOFINEDOCUMENT) {
        if (const std::int32_t e = m.SetUpResize(b.request, b.ratio); e != 0) return e;
    }
    // Needed on every path: gip_resize is a copy of gip_raw, and the correction stages must see
    // the bitmap the chain ends in.
    FillFromBitmap(m.gip_resize, *m.smResultImage);
    return 0;
}

// Hue and saturation: any failure of its initialiser is 0x10000.
std::int32_t initHueSaturationStage(CropChainBuild& b, void*& slot) {
    // The slot is a parameter because the stage has two places: hslWork among the corrections, or
    // hslWork2 after the document fix.
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    const CropSetting& crop = b.crop;
    QLGIPHSLOption hsl{crop.HSLCyanRed, crop.HSLMagentaGreen, crop.HSLYellowBlue, crop.HSLSaturation};
    if (m.spam->HSL && !a.pHSL_Initialzie) return kSMErrorStartUp;
    const std::int32_t e = InitDescriptorStage(a.pHSL_Initialzie, a.pHSL_Terminate, slot, m.spam->HSL.get(),
                                               m.gip_resize, 0, kQLGIPHSL, &hsl);
    return e == 0 ? 0 : kNoBitmap;
}

// Sets up fading correction with the preview as its reference image. The local ref and the pixel
// pointer in the options belong to previewForRSTCOL, so the preview is released only after the
// initialiser returns, and then on failure too.
std::int32_t initFadingStage(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    const smBITMAP_5& ref = *m.previewForRSTCOL;
    // This converter is made for the size of the preview. initCorrectionStages later calls the
    // same initialiser with the size of the result.
    if (b.generation >= 2008 && b.am != kSMActionScan && m.OutputBitDepth == 8 && !m.conv16to8_work) {
        const std::int32_t e = conv16to8_initialize(m.conv16to8_work, ref.width, ref.height, ref.samples);
        if (e != 0) return e;
    }
    QLGIPFadingOption o{ref.width,
                        ref.height,
                        ref.resolution_x,
                        ref.resolution_y,
                        static_cast<std::int64_t>(ref.lineBytes),
                        ref.GetBitmapPointer()};
    const std::int32_t e = InitDescriptorStage(a.GercC_Init, a.GercC_Terminate, m.GercCWork, m.spam->RSTCOL.get(),
                                               m.gip_resize, b.crop.FadingCorrect - 2, kQLGIPFading, &o);
    m.previewForRSTCOL.reset();
    if (e != 0) return e;
    // Other actions end the stage as soon as its set-up has succeeded; only a scan keeps GercCWork
    // for later.
    if (b.am != kSMActionScan) SMTerminateAdapterStage(a.GercC_Terminate, m.GercCWork);
    return 0;
}

std::int32_t initBacklightStage(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    const std::string bitmapFile = b.temporaryName(), tiffBase = b.temporaryName();
    if (bitmapFile.empty() || tiffBase.empty()) return kNoBitmap;
    QLGIPBacklightOption o{bitmapFile.c_str(), tiffBase.c_str()};
    return InitDescriptorStage(a.divur_initialize, a.divur_terminate, m.divurWork, m.spam->DIVUR.get(), m.gip_resize,
                               b.crop.BacklightCorrect - 2, kQLGIPBacklight, &o);
}

// Grain and unsharp mask, at the output depth.
std::int32_t initSharpnessStages(CropChainBuild& b) {
    // Grain correction is set up for a scan only, the unsharp mask for any action.
    // initCorrectionStages puts the descriptor at OutputBitDepth before calling this.
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    const CropSetting& crop = b.crop;
    if (crop.GrainCorrect && b.am == kSMActionScan) {
        const std::int32_t e = InitDescriptorStage(a.GercG_Init, a.GercG_Terminate, m.GercGWork, m.spam->GERCG.get(),
                                                   m.gip_resize, crop.GrainCorrect - 2, 0, nullptr);
        if (e != 0) return e;
    }
    if (crop.UnsharpMask) {
        return InitDescriptorStage(a.ausm_initialize, a.ausm_terminate, m.ausmWork, m.spam->AUSM.get(), m.gip_resize,
                                   crop.CropShape.Format == 4 ? 1 : 0, 0, nullptr);
    }
    return 0;
}

std::int32_t initCorrectionStages(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const CropSetting& crop = b.crop;
    const smBITMAP_5& result = *m.smResultImage;
    if (b.generation >= 2008) {
        // From generation 2008 on, fading, backlight and hue work on 16 bits. The descriptor goes
        // back to OutputBitDepth further down, before the sharpness stages, so a stage added here
        // has to stand on the right side of that switch.
        SetDepth(m.gip_resize, 16);
        user_gamma_update_size(m.user_gamma_work.get(), result.width, result.height);
    }
    if (crop.FadingCorrect && m.previewForRSTCOL) {
        if (const std::int32_t e = initFadingStage(b); e != 0) return e;
    }
    // Backlight correction is left out without an error when either side of the result is under 64
    // pixels or the plug-in is absent.
    if (crop.BacklightCorrect && result.width >= 64 && result.height >= 64 && m.spam->DIVUR) {
        if (const std::int32_t e = initBacklightStage(b); e != 0) return e;
    }
    if (!crop.AUTOFINEDOCUMENT) {
        if (const std::int32_t e = initHueSaturationStage(b, m.hslWork); e != 0) return e;
    }
    // A black and white scan gets no 16 to 8 converter here: it stays at 16 bits up to the
    // threshold step, which scales its threshold to match.
    if (b.generation >= 2008 && !(b.am == kSMActionScan && b.colorMode == kSMColourBlackWhite) &&
        m.OutputBitDepth == 8) {
        const std::int32_t e = conv16to8_initialize(m.conv16to8_work, result.width, result.height, result.samples);
        if (e != 0) return e;
    }
    SetDepth(m.gip_resize, m.OutputBitDepth);
    return initSharpnessStages(b);
}

// Order of the document path: the fix itself, then hue and saturation in hslWork2, then the resize
// that setUpOutputSize left out.
std::int32_t initDocumentAutoFix(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    QLGIPDocumentFixOption o{b.request.Setting.MonitorGamma};
    std::int32_t e = InitDescriptorStage(a.af_document_initialize, a.af_document_terminate, m.af_document_work,
                                         m.spam->TDG.get(), m.gip_resize, 0, kQLGIPAutoFix, &o);
    if (e != 0) return e;
    if (e = initHueSaturationStage(b, m.hslWork2); e != 0) return e;
    if ((b.am == kSMActionScan || b.am == kSMActionFilmOverview || b.am == kSMActionCropCorrect) &&
        m.FA_ADF_MODE != 2) {
        e = m.SetUpResize(b.request, b.ratio);
        SMTerminateAdapterStage(a.resize_teminate, m.resize2Work);
        // SetUpResize fills resizeWork, but here the resize belongs behind the document fix, so
        // the work moves to resize2Work. Clearing resizeWork leaves a single owner, and the move
        // comes before the error test so that this holds on failure too.
        m.resize2Work = m.resizeWork;
        m.resizeWork = nullptr;
        if (e != 0) return e;
    }
    return 0;
}

std::int32_t initPhotoAutoFix(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    SMTerminateAdapterStage(a.af_photo_terminate, m.af_photo_work);
    // FDP is preferred and VXM is the fallback; the last argument of the initialiser, 0 or 1,
    // tells which one was taken. With neither, the crop goes on without a photo fix.
    PlugInInfo* entry = m.spam->FDP ? m.spam->FDP.get() : m.spam->VXM.get();
    if (!entry) return 0;
    if (!a.af_photo_initialize) return kSMErrorStartUp;
    const std::string path = b.temporaryName();
    if (path.empty()) return kNoBitmap;
    QLGIPPhotoFixOption o{path.c_str()};
    m.gip_resize.optionType = kQLGIPAutoFix;
    m.gip_resize.options = &o;
    const std::int32_t e = a.af_photo_initialize(&m.af_photo_work, entry, &m.gip_resize, m.spam->FDP ? 0 : 1);
    // The options and the path are locals, so gip_resize must not keep pointing at them for the
    // stages that follow.
    m.gip_resize.optionType = 0;
    m.gip_resize.options = nullptr;
    if (e != 0) {
        m.af_photo_work = nullptr;
        return e;
    }
    return 0;
}

// A quarter turn while the result is still the memory crop buffer: a file-backed result of the same
// description, and the crop buffer's pixels go.
std::int32_t turnResultImage(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    // When SetUpResize has already made a file-backed result, this block is skipped and only the
    // description is turned.
    if (m.smResultImage == m.smCropBuffer08) {
        const smBITMAP_5& r = *m.smResultImage;
        const std::string file = b.temporaryName();
        if (file.empty()) return kNoBitmap;
        auto turned =
            newBitmap(1, r.boundary, r.width, r.height, r.samples, r.depth, r.resolution_x, r.resolution_y, file);
        if (!turned) return kNoBitmap;
        // The reference r stays valid past this point because smCropBuffer08 still holds the old
        // bitmap.
        m.smResultImage = turned;
        // The crop buffer keeps its description; its pixels are not needed any more.
        m.smCropBuffer08->image.reset();
        m.smCropBuffer08->readPoint = m.smCropBuffer08->writePoint = nullptr;
    }
    m.smResultImage->Update_SMBitmapInfo_for_Rotation();
    return 0;
}

// Called for a scan with a rotation or mirror set. It runs before the black and white stage, which
// takes its width and height from the result after the turn.
std::int32_t initRotationStage(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    const SMStageAdapters& a = b.a;
    const CropSetting& crop = b.crop;
    std::string paths[4];
    if (!fourTemporaryNames(b, paths)) return kNoBitmap;
    QLGIPRotateOption o;
    o.rotation = crop.Rotation;
    o.mirror = crop.Mirror;
    for (int i = 0; i < 4; ++i) o.path[i] = paths[i].c_str();
    o.temporaryFolder = &b.request.Setting.temporaryPath;
    o.version = m.rotate_version;
    // Matches initCorrectionStages, which leaves black and white scans of these generations at 16
    // bits.
    if (b.generation >= 2008 && b.colorMode == kSMColourBlackWhite) SetDepth(m.gip_resize, 16);
    if (m.spam->ROTATE && !a.rotate_initialze) return kSMErrorStartUp;
    // The rotation's own result does not stop the chain.
    (void)m.InitCancellableStage(a.rotate_initialze, a.rotate_terminate, m.rotateWork, m.spam->ROTATE.get(),
                                 m.gip_resize, 0, kQLGIPRotate, &o);
    // Only a rotation stage that exists turns the page: without one (no ROTATE entry, or its
    // set-up failed) the result keeps its shape, or its bytes would be labelled as turned.
    if (m.rotateWork && (crop.Rotation == 1 || crop.Rotation == 3)) return turnResultImage(b);
    return 0;
}

// Ends the old stage first, so a crop in another colour mode returns with none. Being last in the
// chain, it sees the final size of smResultImage.
std::int32_t initBlackWhiteStage(CropChainBuild& b) {
    ScanInterface_5& m = b.m;
    blackwhite_terminate(m.blackWhite_work);
    if (b.colorMode != kSMColourBlackWhite) return 0;
    std::int32_t T = b.crop.Threshold;
    const std::int32_t pack = b.am == kSMActionScan ? 1 : 0;
    if (b.generation < 2008 && b.onePass != kSMKindPlain) {
        // Older one-pass crops get the threshold through a 2.2 gamma curve: 128 becomes about 0.5,
        // the root gives about 0.73, and the result is 186. Zero or less stays 0, which keeps pow
        // away from a negative base.
        const double t = T > 0 ? T * 256.0 / 65535.0 : 0.0;
        T = Trunc32(65535.0 * std::pow(t, 1 / 2.2) / 256.0);
    } else if (b.generation >= 2008) {
        // Lifts the 8-bit threshold to the 16-bit scale, 128 to 32768. The shift is done unsigned
        // so that a negative value is not shifted as a signed one.
        T = static_cast<std::int32_t>(static_cast<std::uint32_t>(T) << 8);
    }
    const smBITMAP_5& result = *m.smResultImage;
    return blackwhite_initialize(m.blackWhite_work, result.width, result.height, result.samples, T, pack,
                                 m.InputBitDepth);
}

}  // namespace

// Builds the chain in the order the steps depend on each other: input, descriptor, clean-up,
// output size, corrections, automatic fixes, rotation, black and white. The first nonzero code is
// returned at once and the stages set up so far stay in their slots; the next run that gets as far
// as fillRawDescriptorAndClearSlots ends the ones listed there.
std::int32_t ScanInterface_5::ImageProcess_Initialize(ScanInfo& request) {
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kSMErrorStartUp;
    CropChainBuild b{*this,
                     request,
                     *crop,
                     stage_adapters,
                     Generation(*this),
                     request.Setting.ColorMode,
                     request.Setting.ColorSetting,
                     ActionMode,
                     request.OnePass};

    resize_flag = 0;
    if (const std::int32_t e = showOnePassCropCount(b); e != 0) return e;
    chooseAutoFix(b);
    const bool readyBitmap = (b.am == kSMActionScan || b.am == kSMActionFilmOverview) && b.onePass == kSMKindPlain;
    if (const std::int32_t e = readyBitmap ? takeReadyBitmap08(b) : prepareInputBitmaps(b); e != 0) return e;
    judgeDocumentType(b);
    fillRawDescriptorAndClearSlots(b);
    if (b.am == kSMActionScan) {
        if (const std::int32_t e = initScanCleanUpStages(b); e != 0) return e;
    }
    if (const std::int32_t e = setUpOutputSize(b); e != 0) return e;
    // Feeder mode 2 passes over the corrections, and mode 1 ends after them, without automatic
    // fixes, rotation or black and white.
    if (FA_ADF_MODE != 2) {
        if (const std::int32_t e = initCorrectionStages(b); e != 0) return e;
        if (FA_ADF_MODE == 1) return 0;
    }
    if (crop->AUTOFINEDOCUMENT) {
        if (const std::int32_t e = initDocumentAutoFix(b); e != 0) return e;
    }
    if (crop->AUTOFINEPHOTO) {
        if (const std::int32_t e = initPhotoAutoFix(b); e != 0) return e;
    }
    if (b.am == kSMActionScan && (crop->Rotation || crop->Mirror)) {
        if (const std::int32_t e = initRotationStage(b); e != 0) return e;
    }
    return initBlackWhiteStage(b);
}

// Sets up the change from the crop buffer's size to the output size, and replaces smResultImage
// only once everything needed has been obtained. When the size already fits it returns 0 and
// leaves the result alone.
std::int32_t ScanInterface_5::SetUpResize(ScanInfo& request, std::int32_t ratio) {
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam || !smCropBuffer08 || !smResultImage) return kSMErrorStartUp;
    std::int32_t width = 0, height = 0;
    if (request.OnePass == kSMKindMultiCrop) {
        if (BaseResolution == 0) return kSMErrorStartUp;
        double r = crop->Resolution;
        if (crop->Scale != 0 && crop->Scale != 100) r = r * crop->Scale / 100.0;
        // TRIMRECT is measured at BaseResolution: a width of 1000 at base 200, for a crop of 300
        // at scale 50, gives r = 150 and 750 pixels. A scale of 0 counts as 100.
        width = Trunc32(r * crop->TRIMRECT.width / BaseResolution);
        height = Trunc32(r * crop->TRIMRECT.height / BaseResolution);
    } else {
        width = Trunc32(crop->ScanRect.width);
        height = Trunc32(crop->ScanRect.height);
    }
    if (width == smCropBuffer08->width && height == smCropBuffer08->height) return 0;

    const SMStageAdapters& a = stage_adapters;
    // With any other ratio the moire stage has taken over the reduction, and only the smaller
    // result bitmap is still needed.
    if (ratio == 1) {
        // Without the zoom plug-in nothing scales the lines: the smaller result would take only the
        // corner of the scan and pass for the whole page.
        if (!spam->ZOOM) return kNoBitmap;
        QLGIPResizeOption o{width, height};
        const std::int32_t e = InitDescriptorStage(a.resize_initialze2, a.resize_teminate, resizeWork, spam->ZOOM.get(),
                                                   gip_resize, 0, kQLGIPResize, &o);
        if (e != 0) return e;
    }
    const std::string file = FileUtility ? FileUtility->GetTemporaryFileName() : std::string();
    if (file.empty()) return kNoBitmap;
    const smBITMAP_5& current = *smResultImage;
    auto result = newBitmap(1, current.boundary, width, height, current.samples, current.depth, crop->Resolution,
                            crop->Resolution, file);
    if (!result) return kNoBitmap;
    smResultImage = result;
    // Later stages take their size from gip_resize, so it has to describe the new bitmap from here
    // on; initDocumentAutoFix does not refill it after its own call.
    FillFromBitmap(gip_resize, *smResultImage);
    return 0;
}
