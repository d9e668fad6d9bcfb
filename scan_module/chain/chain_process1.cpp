// ScanInterface_5: the first processing group (gutter shadow, automatic gamma, gamma tables,
// 3D-table colour conversion, colour masking, colour to gray).
#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_chain;

namespace {

// The 3D-table plug-in's table id from the request.
std::int32_t ktfFlags(std::int32_t generation, std::int32_t source, std::int32_t colorMode,
                      std::int32_t colorSetting, bool autoTone) {
    if (generation < 2008) {
        if (isFilmHolder35(source)) return 0x2001;
        if (isPositiveFilmSource(source)) return 0x4001;
        return 0x8001;
    }
    std::int32_t f = (colorSetting == 2 ? 0x200 : 0) + (autoTone ? 0x101 : 1);
    if (source == kSMSourcePlaten) f += 0x8000;
    if (isNegativeFilmSource(source)) f += 0x2000;
    if (isPositiveFilmSource(source)) f += 0x4000;
    if (isFeederSource(source)) f += 0x9000;
    if (!isColourMode(colorMode)) f += 0x10;
    return f;
}

}  // namespace

std::int32_t ScanInterface_5::Process1Init(ScanInfo& request, std::int32_t width, std::int32_t height,
                                           std::int32_t samples, double scanGamma, std::shared_ptr<smBITMAP_5> raw,
                                           std::int32_t mode, std::int32_t cropCorrect) {
    const SMStageAdapters& a = stage_adapters;
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kSMErrorStartUp;
    const std::int32_t generation = Generation(*this);
    const std::int32_t source = request.InputSource;
    const bool film = isFilmSource(source);
    const std::int32_t colorMode = request.Setting.ColorMode;
    const std::int32_t colorSetting = request.Setting.ColorSetting;
    void* const param = param_buffer.get();

    // 1.
    LineBufferSizeNB = width * samples;

    // 2. Gutter shadow, analysed on the given preview.
    if (crop->RuZE != 0 && raw) {
        SMTerminateAdapterStage(a.pRuZE_Terminate, ruzeWork);
        if (spam->RUZE) {
            if (!a.pRuZE_Initialzie) return kSMErrorStartUp;
            const std::int32_t e = a.pRuZE_Initialzie(spam->RUZE.get(), spam->ZOOM.get(), &ruzeWork, crop->RuZE - 2,
                                                      raw.get(), param, GetRuZEGamma(), param_size, param_deviceName);
            if (e != 0) return e;
        }
    }

    // 3. Automatic gamma for film.
    if (film && (mode == kSMActionCropCorrect || (mode == kSMActionPreview && cropCorrect))) {
        SMTerminateAdapterStage(a.aggamma_terminate, aggamma_work);
        if (const std::int32_t e = AGSetup(request, &aggamma_work, width, height, samples, 0); e != 0) return e;
    }

    // 4.
    degamma_terminate(degamma_work);
    regamma_terminate(regamma_work);
    gamma_16_terminate(gamma_16_work);
    SMTerminateAdapterStage(a.rgbmask_terminate, rgbmasking_work);
    SMTerminateAdapterStage(a.ktfshlib_terminate, ktfshlib_work);

    const std::int32_t flags = ktfFlags(generation, source, colorMode, colorSetting, crop->AutoTone != 0);
    auto ktf = [&](std::int32_t ktfSamples, std::int32_t last) -> std::int32_t {
        if (!spam->KTFSHLIB) return 0;
        if (!a.ktfshlib_initialize) return kSMErrorStartUp;
        const std::int32_t e = a.ktfshlib_initialize(&ktfshlib_work, spam->KTFSHLIB.get(), source, flags, width,
                                                     height, InputBitDepth, ktfSamples, last);
        if (e != 0) ktfshlib_work = nullptr;
        return e;
    };
    auto degamma = [&](double g) { return degamma_initialize(degamma_work, width, height, samples, g); };
    auto gamma16 = [&](double g) { return gamma_16_initialize(gamma_16_work, width, height, samples, g); };
    // The colour case: the 3D table on three samples, with a 2.2 gamma first for 16-bit input.
    auto colourCase = [&]() -> std::int32_t {
        if (const std::int32_t e = ktf(3, 3); e != 0) return e;
        return InputBitDepth == 16 ? gamma16(2.2) : 0;
    };
    const bool filmPreviewOnly = !cropCorrect && film && mode == kSMActionPreview;

    std::int32_t e = 0;
    if (spam->USEKTFSHLIB) {
        // 5.
        if (colorSetting == 1 || colorSetting == 2) {
            if (generation >= 2008) {
                if (colorMode == kSMColourGray) e = ktf(samples, 1);
            } else if (InputBitDepth != 16) {
                e = degamma(scanGamma);
            }
        } else if (colorSetting == 0 && mode == kSMActionScan) {
            if (isColourMode(colorMode)) {
                e = colourCase();
            } else if (generation >= 2008) {
                e = gamma16(2.2);
                if (e == 0) e = ktf(samples, 1);
            } else if (colorMode == kSMColourGray && InputBitDepth != 16) {
                e = degamma(spam->STAD ? 1.0 : 2.2);
            }
        } else if (colorSetting == 0) {
            if (colorMode == kSMColourBlackWhite) {
                if (generation >= 2008) {
                    e = gamma16(2.2);
                    if (e == 0) e = ktf(samples, 1);
                } else {
                    e = degamma(scanGamma);
                }
            } else if (colorMode == kSMColourGray) {
                if (generation >= 2008) {
                    e = gamma16(2.2);
                    if (e == 0) e = ktf(3, 1);
                    if (e == 0 && filmPreviewOnly) e = regamma_initialize(regamma_work, width, height, samples, 1 / 2.2);
                } else if (InputBitDepth == 16) {
                    if (!filmPreviewOnly) e = gamma16(2.2);
                } else {
                    e = degamma(1.0);
                }
            } else if (isColourMode(colorMode)) {
                if (cropCorrect || !film) e = colourCase();
            }
        }
    } else {
        // 6.
        if (InputBitDepth != 16 && !(mode == kSMActionScan && colorMode == kSMColourBlackWhite && request.OnePass == kSMKindPlain)) e = degamma(scanGamma);
        if (e == 0 && isColourMode(colorMode) && colorSetting == 0 && spam->STAD) {
            if (!a.rgbmask_initialize) return kSMErrorStartUp;
            e = a.rgbmask_initialize(&rgbmasking_work, spam->STAD.get(), source, param, param_size, param_deviceName,
                                     width);
            if (e != 0) rgbmasking_work = nullptr;
        }
    }
    if (e != 0) return e;

    // 7. Colour to gray; it reads three samples per pixel, so a gray line gets none.
    rgbToGray_terminate(rgbToGray_work);
    if (isColourMode(colorMode) || samples != 3) return 0;
    std::int32_t depth = 16;
    if (mode == kSMActionScan && colorMode == kSMColourBlackWhite) {
        depth = request.OnePass != kSMKindPlain ? 8 : InputBitDepth;
        if (depth == 0) return 0;
    }
    // From 2008 on the 3D table gives the gray line; without that table nothing else would, and
    // the three-sample line would be read as three gray pixels.
    if (generation >= 2008 && ktfshlib_work) return 0;
    const std::int32_t greenOnly =
        spam->SFS && ScannerAbilityXp && ScannerAbilityXp->SensorType == 1 && !film ? 1 : 0;
    return rgbToGray_initialize(rgbToGray_work, greenOnly, width, height, depth, 1);
}
