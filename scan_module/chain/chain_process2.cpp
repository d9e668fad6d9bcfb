// ScanInterface_5: the second processing group (automatic tone, colour matching, histogram, user
// tone table, 16-to-8-bit conversion, live-preview black and white).
#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_chain;

std::int32_t ScanInterface_5::Process2Init(ScanInfo& request, std::int32_t width, std::int32_t height,
                                           std::int32_t samples, std::int32_t livePreview,
                                           std::shared_ptr<smBITMAP_5> preview) {
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kSMErrorStartUp;
    const std::int32_t generation = Generation(*this);
    const bool film = isFilmSource(request.InputSource);
    const std::int32_t colorMode = request.Setting.ColorMode;
    const std::int32_t colorSetting = request.Setting.ColorSetting;
    // The monitor gamma in the domain of the tables: from 2008 on relative to 2.2, unless the data
    // stays at gamma 1.0.
    const double monitorGamma = request.Setting.MonitorGamma / (generation >= 2008 && colorSetting != 2 ? 2.2 : 1.0);

    // 1.
    LineBufferSizeNB = width * samples;
    // These five are ended whatever follows, so a step skipped below leaves an empty slot and not
    // the stage of the previous set-up.
    tone_16_terminate(tone_16_work);
    tone_8_terminate(tone_8_work);
    tone_16_8_terminate(tone_16_8_work);
    tone_8_gray_terminate(tone_8_gray_work);
    ColorSync_Terminate(cmm_work);

    // A film live preview skips tone, matching and histogram together. MakeHistgram is not reset
    // then, so the request waits for a later set-up.
    if (!(livePreview && film && ActionMode == kSMActionPreview)) {
        // 2.
        if (colorSetting != 2 && colorMode != kSMColourBlackWhite) {
            SmBlock table;
            // An empty table with a result of 0 is a normal answer and means no automatic tone.
            // The document type is determined only in that case.
            if (const std::int32_t e = getAutoToneTable(request, table, preview); e != 0) return e;
            if (table) {
                const std::int32_t e = tone_16_initialize(tone_16_work, std::move(table), width, height, samples,
                                                          generation < 2008 ? 3 : 1);
                if (e != 0) return e;
            } else if (spam->DOCUMENTTYPE) {
                StadDocumentType = GetDocumentType(request, preview);
            }
        }
        if (colorSetting == 1) {
            const ColorSyncSetting& cs = request.Setting.ColorSync;
            // A null target leaves TargetProfile unopened, so a missing target file cannot fail a
            // monitor preview. A scan uses the target profile even with the monitor flag set.
            const CMProfileLocation* target = ActionMode != kSMActionScan && cs.monitor ? nullptr : &cs.TargetProfile;
            if (const std::int32_t e = ColorSync_Initialize(cmm_work, &cs.SourceProfile, target, width); e != 0)
                return e;
        }
        if (MakeHistgram) {
            // Taken back before the work starts, so a set-up that fails below does not find the
            // request again next time. The bitmap is 8-bit whatever the output depth, and the
            // member is set only once the bitmap exists.
            MakeHistgram = 0;
            histgram_terminate(histgram_work);
            smBitmapHistgram.reset();
            auto bitmap = std::make_shared<smBITMAP_5>();
            if (bitmap->CreateSMBitmap(0, 1, width, height, samples, 8, 0, 0, "") != 0) return kSMErrorNoMemory;
            smBitmapHistgram = bitmap;
            if (const std::int32_t e = histgram_initialize(histgram_work, bitmap, monitorGamma); e != 0) return e;
        }
    }
    // 2 and 3.
    user_gamma_terminate(user_gamma_work);
    user_gamma_8_terminate(user_gamma_8_work);

    // 4. Film live previews get no user tone of their own.
    const bool skipUserTone =
        livePreview && film && (ActionMode == kSMActionPreview || ActionMode == kSMActionCropCorrect);
    // 5.
    if (!skipUserTone && colorSetting != 1 && colorMode != kSMColourBlackWhite) {
        SmBlock table;
        if (crop->UserGamma != 0) {
            table = GetUserGammaTable(crop->UserGamma, request);
        } else {
            // With no user table chosen, three planes of the plain monitor curve are built.
            table = CreateGamma(kToneEntries, 65536, 0, 3, monitorGamma);
            if (!table) return kSMErrorNoMemory;
        }
        if (table) user_gamma_initialize(user_gamma_work, std::move(table), width, height, samples, 3);
        // The slot is tested in place of the initialiser's result, so a user table that could not
        // be had and a failed initialiser both end as -1.
        if (!user_gamma_work) return -1;
    }
    // 6.
    if (colorMode == kSMColourBlackWhite && generation >= 2008) {
        // Black and white skipped step 5, so the slot ended above is still free and can carry this
        // fixed 1 / 2.2 curve.
        SmBlock table = CreateGamma(kToneEntries, 65536, 0, 3, 1 / 2.2);
        if (!table) return kSMErrorNoMemory;
        if (const std::int32_t e = user_gamma_initialize(user_gamma_work, std::move(table), width, height, samples, 3);
            e != 0)
            return e;
    }

    // 7.
    conv16to8_terminate(conv16to8_work);
    // Before 2008 an 8-bit output is enough for this stage; from 2008 on it is set up here for
    // live previews only. A black-and-white scan is left out in both generations.
    if ((ActionMode != kSMActionScan || colorMode != kSMColourBlackWhite) && OutputBitDepth == 8 &&
        (generation < 2008 || livePreview)) {
        if (const std::int32_t e = conv16to8_initialize(conv16to8_work, width, height, samples); e != 0) return e;
    }

    // 8.
    blackwhite_terminate(blackWhite_work);
    // The threshold comes from the request's settings, not from the crop, and the 0 after it
    // leaves the result unpacked.
    if (livePreview && colorMode == kSMColourBlackWhite)
        return blackwhite_initialize(blackWhite_work, width, height, samples, request.Setting.Threshold, 0,
                                     InputBitDepth);
    return 0;
}
