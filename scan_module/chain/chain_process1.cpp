// ScanInterface_5: the first processing group (gutter shadow, automatic gamma, gamma tables,
// 3D-table colour conversion, colour masking, colour to gray).
#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_chain;

namespace {

// The 3D-table plug-in's table id from the request.
std::int32_t ktfFlags(std::int32_t generation, std::int32_t source, std::int32_t colorMode, std::int32_t colorSetting,
                      bool autoTone) {
    // Before 2008 the source alone decides the id; colour setting, colour mode and automatic tone
    // are ignored. The holder test comes first, so a source that met both tests would still get
    // 0x2001.
    if (generation < 2008) {
        if (isFilmHolder35(source)) return 0x2001;
        if (isPositiveFilmSource(source)) return 0x4001;
        return 0x8001;
    }
    // From 2008 on the id is a sum of parts. A gray platen request at colour setting 0 without
    // automatic tone gives 1 + 0x8000 + 0x10 = 0x8011; with automatic tone the base is 0x101 and
    // the id 0x8111.
    std::int32_t f = (colorSetting == 2 ? 0x200 : 0) + (autoTone ? 0x101 : 1);
    if (source == kSMSourcePlaten) f += 0x8000;
    if (isNegativeFilmSource(source)) f += 0x2000;
    if (isPositiveFilmSource(source)) f += 0x4000;
    if (isFeederSource(source)) f += 0x9000;
    if (!isColourMode(colorMode)) f += 0x10;
    return f;
}

// What the first processing group's steps share.
struct Process1Plan {
    // Process1Init fills this aggregate by position. Many neighbours share the type int32, so a
    // reordering here that is not matched there compiles and swaps values. The references make the
    // plan valid only as long as the request and its crop live.
    ScanInterface_5& s;
    ScanInfo& request;
    CropSetting& crop;
    std::int32_t width, height, samples;
    double scanGamma;
    std::int32_t mode, cropCorrect;
    std::int32_t generation, source, colorMode, colorSetting;
    bool film;
    // Left out of the positional list: Process1Init assigns it later, before any stage function
    // that reaches ktf().
    std::int32_t tableFlags = 0;

    // The 3D-table stage on `ktfSamples` samples.
    std::int32_t ktf(std::int32_t ktfSamples, std::int32_t last) const {
        const SMStageAdapters& a = s.stage_adapters;
        // An unlisted plug-in is not an error: the slot stays as it is and the set-up goes on. A
        // listed one without its adapter is an error.
        if (!s.spam->KTFSHLIB) return 0;
        if (!a.ktfshlib_initialize) return kSMErrorStartUp;
        const std::int32_t e = a.ktfshlib_initialize(&s.ktfshlib_work, s.spam->KTFSHLIB.get(), source, tableFlags,
                                                     width, height, s.InputBitDepth, ktfSamples, last);
        // Whatever a failed initialiser left in the slot must not count as a stage, because
        // setUpColourToGray takes a filled slot to mean that the table delivers the gray line.
        if (e != 0) s.ktfshlib_work = nullptr;
        return e;
    }
    std::int32_t degamma(double g) const { return degamma_initialize(s.degamma_work, width, height, samples, g); }
    std::int32_t gamma16(double g) const { return gamma_16_initialize(s.gamma_16_work, width, height, samples, g); }
    // The colour case: the 3D table on three samples, with a 2.2 gamma first for 16-bit input.
    std::int32_t colourCase() const {
        // The table is set up before the gamma, so a table failure returns with the gamma slot
        // untouched.
        if (const std::int32_t e = ktf(3, 3); e != 0) return e;
        return s.InputBitDepth == 16 ? gamma16(2.2) : 0;
    }
};

// Gutter shadow, analysed on the given preview.
std::int32_t setUpGutterShadowStage(const Process1Plan& p, const std::shared_ptr<smBITMAP_5>& raw) {
    ScanInterface_5& s = p.s;
    const SMStageAdapters& a = s.stage_adapters;
    if (p.crop.RuZE == 0 || !raw) return 0;
    SMTerminateAdapterStage(a.pRuZE_Terminate, s.ruzeWork);
    if (!s.spam->RUZE) return 0;
    if (!a.pRuZE_Initialzie) return kSMErrorStartUp;
    // The crop stores the level two higher than the plug-in takes it: RuZE 4 is passed as level 2,
    // while 0 means off and has already returned above.
    return a.pRuZE_Initialzie(s.spam->RUZE.get(), s.spam->ZOOM.get(), &s.ruzeWork, p.crop.RuZE - 2, raw.get(),
                              s.param_buffer.get(), s.GetRuZEGamma(), s.param_size, s.param_deviceName);
}

// Automatic gamma for film.
std::int32_t setUpFilmAutoGamma(const Process1Plan& p) {
    ScanInterface_5& s = p.s;
    // Scans, originals other than film and film previews without crop correction leave here. For
    // them the slot is not touched.
    if (!(p.film && (p.mode == kSMActionCropCorrect || (p.mode == kSMActionPreview && p.cropCorrect)))) return 0;
    SMTerminateAdapterStage(s.stage_adapters.aggamma_terminate, s.aggamma_work);
    return s.AGSetup(p.request, &s.aggamma_work, p.width, p.height, p.samples, 0);
}

// Runs before either branch of Process1Init, since the branches fill different slots. Without it a
// second set-up with another colour mode would keep stages of the first, and a stale 3D-table slot
// would also suppress the colour-to-gray stage.
void clearGammaAndTableSlots(ScanInterface_5& s) {
    const SMStageAdapters& a = s.stage_adapters;
    degamma_terminate(s.degamma_work);
    regamma_terminate(s.regamma_work);
    gamma_16_terminate(s.gamma_16_work);
    SMTerminateAdapterStage(a.rgbmask_terminate, s.rgbmasking_work);
    SMTerminateAdapterStage(a.ktfshlib_terminate, s.ktfshlib_work);
}

// Colour setting 0 of a preview or crop, by colour mode.
std::int32_t setUpTablePreviewStages(const Process1Plan& p) {
    // A film preview that is not being corrected is treated apart below: gray gets an extra
    // regamma from 2008 on and loses its 16-bit gamma before that, and colour gets no stage.
    const bool filmPreviewOnly = !p.cropCorrect && p.film && p.mode == kSMActionPreview;
    const bool from2008 = p.generation >= 2008;
    std::int32_t e = 0;
    if (p.colorMode == kSMColourBlackWhite) {
        if (from2008) {
            e = p.gamma16(2.2);
            if (e == 0) e = p.ktf(p.samples, 1);
        } else {
            e = p.degamma(p.scanGamma);
        }
    } else if (p.colorMode == kSMColourGray) {
        if (from2008) {
            e = p.gamma16(2.2);
            // Gray asks for three samples whatever the line has, while the black-and-white branch
            // above passes the line's own count. Both want one sample out.
            if (e == 0) e = p.ktf(3, 1);
            if (e == 0 && filmPreviewOnly)
                e = regamma_initialize(p.s.regamma_work, p.width, p.height, p.samples, 1 / 2.2);
        } else if (p.s.InputBitDepth == 16) {
            if (!filmPreviewOnly) e = p.gamma16(2.2);
        } else {
            e = p.degamma(1.0);
        }
    } else if (isColourMode(p.colorMode)) {
        // An uncorrected colour film preview falls through with 0, which means success without any
        // stage.
        if (p.cropCorrect || !p.film) e = p.colourCase();
    }
    return e;
}

// The 3D-table conversion's stages by colour setting, action and colour mode.
std::int32_t setUpTableConversionStages(const Process1Plan& p) {
    const std::int32_t depth = p.s.InputBitDepth;
    std::int32_t e = 0;
    // Both settings share one rule. From 2008 on only gray goes through the table, and colour is
    // left alone; before 2008 the table is not used and input other than 16-bit gets a degamma
    // with the caller's gamma.
    if (p.colorSetting == 1 || p.colorSetting == 2) {
        if (p.generation >= 2008) {
            if (p.colorMode == kSMColourGray) e = p.ktf(p.samples, 1);
        } else if (depth != 16) {
            e = p.degamma(p.scanGamma);
        }
    } else if (p.colorSetting == 0 && p.mode == kSMActionScan) {
        if (isColourMode(p.colorMode)) {
            e = p.colourCase();
        } else if (p.generation >= 2008) {
            e = p.gamma16(2.2);
            if (e == 0) e = p.ktf(p.samples, 1);
        } else if (p.colorMode == kSMColourGray && depth != 16) {
            // The gamma does not come from the caller here: it is 1.0 when STAD is listed and 2.2
            // otherwise. A black-and-white scan before 2008 reaches no branch and gets no stage.
            e = p.degamma(p.s.spam->STAD ? 1.0 : 2.2);
        }
    } else if (p.colorSetting == 0) {
        e = setUpTablePreviewStages(p);
    }
    return e;
}

// Without the 3D table: degamma, then colour masking for colour.
std::int32_t setUpDegammaAndMasking(const Process1Plan& p) {
    ScanInterface_5& s = p.s;
    std::int32_t e = 0;
    // A black-and-white scan that is not one-pass keeps its data as it is, and so does 16-bit
    // input. The same scan as one-pass does get the degamma.
    if (s.InputBitDepth != 16 &&
        !(p.mode == kSMActionScan && p.colorMode == kSMColourBlackWhite && p.request.OnePass == kSMKindPlain))
        e = p.degamma(p.scanGamma);
    // Masking is set up only after a successful or skipped degamma, and only at colour setting 0.
    // Without a STAD entry colour simply goes on unmasked.
    if (e == 0 && isColourMode(p.colorMode) && p.colorSetting == 0 && s.spam->STAD) {
        const SMStageAdapters& a = s.stage_adapters;
        if (!a.rgbmask_initialize) return kSMErrorStartUp;
        e = a.rgbmask_initialize(&s.rgbmasking_work, s.spam->STAD.get(), p.source, s.param_buffer.get(), s.param_size,
                                 s.param_deviceName, p.width);
        if (e != 0) s.rgbmasking_work = nullptr;
    }
    return e;
}

// Colour to gray; it reads three samples per pixel, so a gray line gets none.
std::int32_t setUpColourToGray(const Process1Plan& p) {
    ScanInterface_5& s = p.s;
    // Ended before the early returns, so that switching from gray to colour does not leave the old
    // conversion in place.
    rgbToGray_terminate(s.rgbToGray_work);
    if (isColourMode(p.colorMode) || p.samples != 3) return 0;
    std::int32_t depth = 16;
    if (p.mode == kSMActionScan && p.colorMode == kSMColourBlackWhite) {
        // A black-and-white scan converts at 8 bits in one-pass and at the input depth otherwise;
        // other cases use 16. An input depth of 0 means no conversion.
        depth = p.request.OnePass != kSMKindPlain ? 8 : s.InputBitDepth;
        if (depth == 0) return 0;
    }
    // From 2008 on the 3D table gives the gray line; without that table nothing else would, and
    // the three-sample line would be read as three gray pixels.
    if (p.generation >= 2008 && s.ktfshlib_work) return 0;
    // The flag needs all four conditions; the ability record may be null and is tested before its
    // sensor type is read.
    const std::int32_t greenOnly =
        s.spam->SFS && s.ScannerAbilityXp && s.ScannerAbilityXp->SensorType == 1 && !p.film ? 1 : 0;
    return rgbToGray_initialize(s.rgbToGray_work, greenOnly, p.width, p.height, depth, 1);
}

}  // namespace

std::int32_t ScanInterface_5::Process1Init(ScanInfo& request, std::int32_t width, std::int32_t height,
                                           std::int32_t samples, double scanGamma, std::shared_ptr<smBITMAP_5> raw,
                                           std::int32_t mode, std::int32_t cropCorrect) {
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kSMErrorStartUp;
    const std::int32_t source = request.InputSource;
    Process1Plan plan{*this,
                      request,
                      *crop,
                      width,
                      height,
                      samples,
                      scanGamma,
                      mode,
                      cropCorrect,
                      Generation(*this),
                      source,
                      request.Setting.ColorMode,
                      request.Setting.ColorSetting,
                      isFilmSource(source)};
    // Counted in samples, not bytes: 16 pixels of 3 samples give 48 at 8 and at 16 bits alike.
    LineBufferSizeNB = width * samples;
    if (const std::int32_t e = setUpGutterShadowStage(plan, raw); e != 0) return e;
    if (const std::int32_t e = setUpFilmAutoGamma(plan); e != 0) return e;
    // The order from here on matters: clear the slots, fix the table id, set up the tables, and
    // decide on colour to gray last, because that step looks at whether the 3D-table slot was
    // filled. The first error ends the set-up, and stages made before it stay in their slots for
    // the caller to end.
    clearGammaAndTableSlots(*this);
    plan.tableFlags = ktfFlags(plan.generation, source, plan.colorMode, plan.colorSetting, crop->AutoTone != 0);
    const std::int32_t e = spam->USEKTFSHLIB ? setUpTableConversionStages(plan) : setUpDegammaAndMasking(plan);
    if (e != 0) return e;
    return setUpColourToGray(plan);
}
