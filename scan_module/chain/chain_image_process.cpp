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
    auto b = std::make_shared<smBITMAP_5>();
    if (b->CreateSMBitmap(mode, boundary, w, h, s, d, rx, ry, file) != 0) return nullptr;
    return b;
}

// Page width of a one-pass feeder page of L lines (in 1/9600 inch), in the same unit.
std::int64_t onePassPageWidth(std::int64_t L) {
    if ((L > 102954 && L <= 109024) || L > 115654) return 81600;
    return L * 79360 / 112256;
}

// The reduction factor of a descreened crop: the moire stage's level, 1 when none applies.
std::int32_t descreenRatio(const ScanInterface_5& m, const CropSetting& crop, const smBITMAP_5& image) {
    if (crop.AUTOFINEDOCUMENT) return 1;
    const double R = crop.Resolution * crop.Scale / 100.0;
    const bool allowed = m.spam->RESTYPE ? (R == 100 || R == 200 || R == 400) : (R == 75 || R == 150 || R == 300);
    if (!allowed) return 1;
    const std::int32_t ratio = Trunc32(image.resolution_x / R);
    // An image coarser than the crop has nothing to reduce (and a ratio of 0 would divide by 0).
    if (ratio <= 1) return 1;
    if (image.height % ratio != 0) return 1;
    if (crop.RangeMode && (Trunc32(crop.ScanRect.width) != image.width / ratio ||
                           Trunc32(crop.ScanRect.height) != image.height / ratio))
        return 1;
    return ratio;
}

// True when the stage table of `scanflow` runs stage `later` after stage `earlier`.
bool runsAfter(std::int32_t scanflow, std::int32_t later, std::int32_t earlier) {
    const std::span<const SMStageEntry> table = SelectStageTable(scanflow);
    const auto at = [&](std::int32_t code) {
        return std::find_if(table.begin(), table.end(), [&](const SMStageEntry& e) { return e.code == code; });
    };
    const auto l = at(later), e = at(earlier);
    return l != table.end() && e != table.end() && l > e;
}

}  // namespace

std::int32_t ScanInterface_5::ImageProcess_Initialize(ScanInfo& request) {
    const SMStageAdapters& a = stage_adapters;
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kSMErrorStartUp;
    const std::int32_t generation = Generation(*this);
    const std::int32_t colorMode = request.Setting.ColorMode;
    const std::int32_t colorSetting = request.Setting.ColorSetting;
    const std::int32_t am = ActionMode;
    const std::int32_t onePass = request.OnePass;
    auto temporaryName = [&]() { return FileUtility ? FileUtility->GetTemporaryFileName() : std::string(); };

    // 1.
    resize_flag = 0;
    if (onePass != kSMKindPlain && onePass != kSMKindPreScan && FA_ADF_MODE == 0 && ProgressDialog) {
        const std::int32_t e = ProgressDialog->smif_progress_onepass_crop(request.targetCrop, request.crop_num);
        if (e != 0) return e;
    }

    // 2.
    if (crop->AUTOFINE) {
        const std::int32_t kind = SourceType[request.targetCrop];
        if (kind == 1) {
            crop->AUTOFINEDOCUMENT = 1;
            crop->AutoTone = 0;
            crop->UnsharpMask = 0;
        } else if (kind == 2 && isColourMode(colorMode)) {
            crop->AUTOFINEPHOTO = 1;
        }
    }

    if (!((am == kSMActionScan || am == kSMActionFilmOverview) && onePass == kSMKindPlain)) {
        // 3.
        if (am != kSMActionScan && am != kSMActionCropCorrect && CropCorrectting && (crop->CropShape.Format == 0 || onePass == kSMKindMultiCrop)) MakeHistgram = 1;
        if (FA_ADF_MODE == 1) {
            smCropBuffer16 = smBitmapOnePass;
        } else if (FA_ADF_MODE == 2) {
            if (!smBitmapOnePass) return kNoBitmap;
            smBITMAP_5& page = *smBitmapOnePass;
            if (ADF_Page <= 1) {
                if (page.resolution_y <= 0) return kSMErrorStartUp;
                // The lines the sheet gave; the window never reaches outside the page.
                const std::int32_t lines =
                    FA_ADF_ReadLines > 0 && FA_ADF_ReadLines < page.height ? FA_ADF_ReadLines : page.height;
                const std::int64_t L = std::int64_t{lines} * 9600 / page.resolution_y;
                const std::int32_t w = std::clamp(
                    Trunc32(page.resolution_x * static_cast<double>(onePassPageWidth(L)) / 9600.0), 0, page.width);
                OnePassPageWindow[0] = (page.width - w) / 2;
                OnePassPageWindow[1] = 0;
                OnePassPageWindow[2] = w;
                OnePassPageWindow[3] = lines;
            }
            page.SetWindow(0, OnePassPageWindow[0], OnePassPageWindow[1], OnePassPageWindow[2], OnePassPageWindow[3]);
        } else {
            const std::int32_t e =
                am == kSMActionScan && onePass == kSMKindMultiCrop ? CreateDataAndParameterBitmaps(request) : CreateParameterBitmaps(request);
            if (e != 0) return e;
        }

        if (am != kSMActionScan && onePass != kSMKindPlain && onePass != kSMKindMultiCrop) {
            request.OnePass = kSMKindPlain;
            smCropBuffer16 = createCroppedBitmapCopyOnlyInitialize(request);
            request.OnePass = onePass;
        } else if (am == kSMActionScan && onePass != kSMKindPlain) {
            if (FA_ADF_MODE == 0 && onePass != kSMKindMultiCrop) {
                smCropBuffer16 = previewForSTAD ? previewForSTAD : createCroppedBitmapCopyOnlyInitialize(request);
                if (!smCropBuffer16) return kNoBitmap;
            }
        } else {
            smCropBuffer16 = previewForRSTCOL ? previewForRSTCOL
                             : previewForSTAD ? previewForSTAD
                                              : createCroppedBitmapCopyOnlyInitialize(request);
        }
        // A feeder pass may hand no page; nothing below can work without one.
        if (!smCropBuffer16) return kNoBitmap;
        if (!(am == kSMActionScan && onePass != kSMKindPlain) && !previewForSTAD) previewForSTAD = smCropBuffer16;

        smBITMAP_5& input = *smCropBuffer16;
        if (smCropBuffer16 != previewForRSTCOL || generation >= 2008) {
            if (!isColourMode(colorMode)) input.samples = 1;
            if (FA_ADF_MODE == 0) {
                const std::int32_t e = Process2Init(request, input.width, input.height, input.samples, 0, previewForSTAD);
                if (e != 0) return e;
            }
            if (smCropBuffer16 == previewForRSTCOL && generation >= 2008) tone_16_terminate(tone_16_work);
        }
        previewForSTAD.reset();

        smCropBuffer08 = newBitmap(0, 1, input.width, input.height, input.samples, OutputBitDepth, input.resolution_x,
                                   input.resolution_y, "");
        if (!smCropBuffer08) return kSMErrorNoMemory;
    } else {
        // 4.
        if (!smBitmap08 || smBitmap08->depth != OutputBitDepth) return kSMErrorNoWork;
        smCropBuffer08 = std::move(smBitmap08);
        smCropBuffer08->Reset();
    }
    smBITMAP_5& out08 = *smCropBuffer08;

    // 5.
    if (spam->DOCUMENTTYPE == 0 && am != kSMActionScan) StadDocumentType = GetDocumentType(request, smCropBuffer08);

    // 6.
    gip_raw = QLGIP_struct{};
    FillFromBitmap(gip_raw, out08);
    gip_raw.param_buffer = param_buffer.get();
    gip_raw.param_size = param_size;
    gip_raw.param_deviceName = param_deviceName;
    gip_raw.DocumentType = StadDocumentType;
    gip_raw.InputSource = request.InputSource;
    gip_raw.ActionMode = am;
    if (generation >= 2008) SetDepth(gip_raw, 16);
    SMTerminateAdapterStage(a.Tiva_teminate, TivaWork);
    SMTerminateAdapterStage(a.moire_terminate, moireWork);
    SMTerminateAdapterStage(a.resize_teminate, resizeWork);
    SMTerminateAdapterStage(a.GercC_Terminate, GercCWork);
    SMTerminateAdapterStage(a.GercG_Terminate, GercGWork);
    SMTerminateAdapterStage(a.ausm_terminate, ausmWork);
    SMTerminateAdapterStage(a.divur_terminate, divurWork);
    SMTerminateAdapterStage(a.resize_teminate, resize2Work);
    std::int32_t ratio = 1;

    // 7.
    if (am == kSMActionScan) {
        const double filmGamma = colorSetting == 2 ? 1.0 : 2.2;
        if (crop->ReduceDust) {
            QLGIPTivaOption o{filmGamma, tiva_version};
            const std::int32_t e = InitDescriptorStage(a.Tiva_initialze, a.Tiva_teminate, TivaWork, spam->TIVA.get(),
                                                       gip_raw, crop->ReduceDust - 2, kQLGIPTiva, &o);
            if (e != 0) return e;
        }
        // Infrared and soft infrared: the option record of kind 6 with four temporary files.
        auto infrared = [&](SMAdapterDescriptorInit init, SMAdapterTerminate terminate, void*& slot, PlugInInfo* entry,
                            std::int32_t level, std::int32_t start, std::int32_t span) -> std::int32_t {
            TerminateCancellableStage(terminate, slot);
            if (!entry) return 0;
            std::string paths[4];
            for (auto& p : paths) {
                p = temporaryName();
                if (p.empty()) return kNoBitmap;
            }
            QLGIPInfraredOption o;
            o.mld = spam->MLD.get();
            o.zoom = spam->ZOOM.get();
            o.mldWork = mld_work;
            o.offsetX = OffsetX;
            o.film = isFilmHolder35(request.InputSource) ? 1 : 0;
            o.irResolution = spam->ResolutionInfo ? spam->ResolutionInfo->IR : 0;
            for (int i = 0; i < 4; ++i) o.path[i] = paths[i].c_str();
            o.progress = ProgressDialog.get();
            o.filmReadBytes = &FilmReadBytes;
            o.progressStart = start;
            o.progressSpan = span;
            o.gamma = filmGamma;
            o.sirVersion = sir_version;
            return InitCancellableStage(init, terminate, slot, entry, gip_raw, level, kQLGIPInfrared, &o);
        };
        if (crop->IRScan) {
            const std::int32_t e =
                infrared(a.IR_initialze, a.IR_terminate, IRWork, spam->IR.get(), crop->IRScan - 2, 54, 26);
            if (e != 0) return e;
        }
        if (crop->SIRScan) {
            const std::int32_t e = infrared(a.SIR_initialze, a.SIR_terminate, SIRWork, spam->SIR.get(),
                                            crop->SIRScan - 2, progress_range, progress_range * 2 / 3);
            if (e != 0) return e;
        }
        if (crop->Descreen) {
            ratio = descreenRatio(*this, *crop, out08);
            // The user tone that follows the stage, so that it smooths what the user will see.
            QLGIPMoireToneOption tone;
            const SMTone16Work* user = user_gamma_work.get();
            const bool toned = user && runsAfter(generation, kStageUserTone, kStageMoireSetGet);
            if (toned) {
                tone.table[0] = user->red;
                tone.table[1] = user->green;
                tone.table[2] = user->blue;
                tone.count = user->count;
            }
            const std::int32_t e =
                InitDescriptorStage(a.moire_initialize, a.moire_terminate, moireWork, spam->MOIRE.get(), gip_raw,
                                    ratio, toned ? kQLGIPMoireTone : 0, toned ? &tone : nullptr);
            if (e != 0) return e;
            if (ratio != 1) resize_flag = 1;
        }
        if (crop->RangeMode == 0) {
            crop->ScanRect.width = out08.width;
            crop->ScanRect.height = out08.height;
            crop->RangeMode = 1;
            if (ratio == 1) {
                if (ScaleResolution != ResolutionX || ScaleResolution != ResolutionY) {
                    if (ResolutionX == 0 || ResolutionY == 0) return kSMErrorStartUp;
                    crop->ScanRect.width = crop->ScanRect.width * ScaleResolution / ResolutionX;
                    crop->ScanRect.height = crop->ScanRect.height * ScaleResolution / ResolutionY;
                }
            } else {
                crop->ScanRect.width /= ratio;
                crop->ScanRect.height /= ratio;
            }
        }
    }

    // 8.
    gip_resize = gip_raw;
    smResultImage = smCropBuffer08;

    // 9.
    const bool sized = (am == kSMActionScan || am == kSMActionFilmOverview || am == kSMActionCropCorrect) && FA_ADF_MODE == 0;
    if (sized && !crop->AUTOFINEDOCUMENT) {
        if (const std::int32_t e = SetUpResize(request, ratio); e != 0) return e;
    }

    // 10.
    FillFromBitmap(gip_resize, *smResultImage);

    // Hue and saturation: any failure of its initialiser is 0x10000.
    QLGIPHSLOption hsl{crop->HSLCyanRed, crop->HSLMagentaGreen, crop->HSLYellowBlue, crop->HSLSaturation};
    auto hueSaturation = [&](void*& slot) -> std::int32_t {
        if (spam->HSL && !a.pHSL_Initialzie) return kSMErrorStartUp;
        const std::int32_t e =
            InitDescriptorStage(a.pHSL_Initialzie, a.pHSL_Terminate, slot, spam->HSL.get(), gip_resize, 0, kQLGIPHSL, &hsl);
        return e == 0 ? 0 : kNoBitmap;
    };

    if (FA_ADF_MODE != 2) {
        // 11.
        const smBITMAP_5& result = *smResultImage;
        if (generation >= 2008) {
            SetDepth(gip_resize, 16);
            user_gamma_update_size(user_gamma_work.get(), result.width, result.height);
        }
        if (crop->FadingCorrect && previewForRSTCOL) {
            const smBITMAP_5& ref = *previewForRSTCOL;
            if (generation >= 2008 && am != kSMActionScan && OutputBitDepth == 8 && !conv16to8_work) {
                const std::int32_t e = conv16to8_initialize(conv16to8_work, ref.width, ref.height, ref.samples);
                if (e != 0) return e;
            }
            QLGIPFadingOption o{ref.width,  ref.height, ref.resolution_x, ref.resolution_y,
                                static_cast<std::int64_t>(ref.lineBytes), ref.GetBitmapPointer()};
            const std::int32_t e = InitDescriptorStage(a.GercC_Init, a.GercC_Terminate, GercCWork, spam->RSTCOL.get(),
                                                       gip_resize, crop->FadingCorrect - 2, kQLGIPFading, &o);
            previewForRSTCOL.reset();
            if (e != 0) return e;
            if (am != kSMActionScan) SMTerminateAdapterStage(a.GercC_Terminate, GercCWork);
        }
        if (crop->BacklightCorrect && result.width >= 64 && result.height >= 64 && spam->DIVUR) {
            const std::string bitmapFile = temporaryName(), tiffBase = temporaryName();
            if (bitmapFile.empty() || tiffBase.empty()) return kNoBitmap;
            QLGIPBacklightOption o{bitmapFile.c_str(), tiffBase.c_str()};
            const std::int32_t e = InitDescriptorStage(a.divur_initialize, a.divur_terminate, divurWork,
                                                       spam->DIVUR.get(), gip_resize, crop->BacklightCorrect - 2,
                                                       kQLGIPBacklight, &o);
            if (e != 0) return e;
        }
        if (!crop->AUTOFINEDOCUMENT) {
            if (const std::int32_t e = hueSaturation(hslWork); e != 0) return e;
        }
        if (generation >= 2008 && !(am == kSMActionScan && colorMode == kSMColourBlackWhite) && OutputBitDepth == 8) {
            const std::int32_t e = conv16to8_initialize(conv16to8_work, result.width, result.height, result.samples);
            if (e != 0) return e;
        }
        SetDepth(gip_resize, OutputBitDepth);
        if (crop->GrainCorrect && am == kSMActionScan) {
            const std::int32_t e = InitDescriptorStage(a.GercG_Init, a.GercG_Terminate, GercGWork, spam->GERCG.get(),
                                                       gip_resize, crop->GrainCorrect - 2, 0, nullptr);
            if (e != 0) return e;
        }
        if (crop->UnsharpMask) {
            const std::int32_t e = InitDescriptorStage(a.ausm_initialize, a.ausm_terminate, ausmWork, spam->AUSM.get(),
                                                       gip_resize, crop->CropShape.Format == 4 ? 1 : 0, 0, nullptr);
            if (e != 0) return e;
        }
        if (FA_ADF_MODE == 1) return 0;
    }

    // 12.
    if (crop->AUTOFINEDOCUMENT) {
        QLGIPDocumentFixOption o{request.Setting.MonitorGamma};
        std::int32_t e = InitDescriptorStage(a.af_document_initialize, a.af_document_terminate, af_document_work,
                                             spam->TDG.get(), gip_resize, 0, kQLGIPAutoFix, &o);
        if (e != 0) return e;
        if (e = hueSaturation(hslWork2); e != 0) return e;
        if ((am == kSMActionScan || am == kSMActionFilmOverview || am == kSMActionCropCorrect) && FA_ADF_MODE != 2) {
            e = SetUpResize(request, ratio);
            SMTerminateAdapterStage(a.resize_teminate, resize2Work);
            resize2Work = resizeWork;
            resizeWork = nullptr;
            if (e != 0) return e;
        }
    }

    // 13.
    if (crop->AUTOFINEPHOTO) {
        SMTerminateAdapterStage(a.af_photo_terminate, af_photo_work);
        PlugInInfo* entry = spam->FDP ? spam->FDP.get() : spam->VXM.get();
        if (entry) {
            if (!a.af_photo_initialize) return kSMErrorStartUp;
            const std::string path = temporaryName();
            if (path.empty()) return kNoBitmap;
            QLGIPPhotoFixOption o{path.c_str()};
            gip_resize.optionType = kQLGIPAutoFix;
            gip_resize.options = &o;
            const std::int32_t e = a.af_photo_initialize(&af_photo_work, entry, &gip_resize, spam->FDP ? 0 : 1);
            gip_resize.optionType = 0;
            gip_resize.options = nullptr;
            if (e != 0) {
                af_photo_work = nullptr;
                return e;
            }
        }
    }

    // 14.
    if (am == kSMActionScan && (crop->Rotation || crop->Mirror)) {
        std::string paths[4];
        for (auto& p : paths) {
            p = temporaryName();
            if (p.empty()) return kNoBitmap;
        }
        QLGIPRotateOption o;
        o.rotation = crop->Rotation;
        o.mirror = crop->Mirror;
        for (int i = 0; i < 4; ++i) o.path[i] = paths[i].c_str();
        o.temporaryFolder = &request.Setting.temporaryPath;
        o.version = rotate_version;
        if (generation >= 2008 && colorMode == kSMColourBlackWhite) SetDepth(gip_resize, 16);
        if (spam->ROTATE && !a.rotate_initialze) return kSMErrorStartUp;
        // The rotation's own result does not stop the chain.
        (void)InitCancellableStage(a.rotate_initialze, a.rotate_terminate, rotateWork, spam->ROTATE.get(), gip_resize,
                                   0, kQLGIPRotate, &o);
        // Only a rotation stage that exists turns the page: without one (no ROTATE entry, or its
        // set-up failed) the result keeps its shape, or its bytes would be labelled as turned.
        if (rotateWork && (crop->Rotation == 1 || crop->Rotation == 3)) {
            if (smResultImage == smCropBuffer08) {
                const smBITMAP_5& r = *smResultImage;
                const std::string file = temporaryName();
                if (file.empty()) return kNoBitmap;
                auto turned = newBitmap(1, r.boundary, r.width, r.height, r.samples, r.depth, r.resolution_x,
                                        r.resolution_y, file);
                if (!turned) return kNoBitmap;
                smResultImage = turned;
                // The crop buffer keeps its description; its pixels are not needed any more.
                smCropBuffer08->image.reset();
                smCropBuffer08->readPoint = smCropBuffer08->writePoint = nullptr;
            }
            smResultImage->Update_SMBitmapInfo_for_Rotation();
        }
    }

    // 15.
    blackwhite_terminate(blackWhite_work);
    if (colorMode != kSMColourBlackWhite) return 0;
    std::int32_t T = crop->Threshold;
    const std::int32_t pack = am == kSMActionScan ? 1 : 0;
    if (generation < 2008 && onePass != kSMKindPlain) {
        const double t = T > 0 ? T * 256.0 / 65535.0 : 0.0;
        T = Trunc32(65535.0 * std::pow(t, 1 / 2.2) / 256.0);
    } else if (generation >= 2008) {
        T = static_cast<std::int32_t>(static_cast<std::uint32_t>(T) << 8);
    }
    const smBITMAP_5& result = *smResultImage;
    return blackwhite_initialize(blackWhite_work, result.width, result.height, result.samples, T, pack, InputBitDepth);
}

std::int32_t ScanInterface_5::SetUpResize(ScanInfo& request, std::int32_t ratio) {
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam || !smCropBuffer08 || !smResultImage) return kSMErrorStartUp;
    std::int32_t width = 0, height = 0;
    if (request.OnePass == kSMKindMultiCrop) {
        if (BaseResolution == 0) return kSMErrorStartUp;
        double r = crop->Resolution;
        if (crop->Scale != 0 && crop->Scale != 100) r = r * crop->Scale / 100.0;
        width = Trunc32(r * crop->TRIMRECT.width / BaseResolution);
        height = Trunc32(r * crop->TRIMRECT.height / BaseResolution);
    } else {
        width = Trunc32(crop->ScanRect.width);
        height = Trunc32(crop->ScanRect.height);
    }
    if (width == smCropBuffer08->width && height == smCropBuffer08->height) return 0;

    const SMStageAdapters& a = stage_adapters;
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
    FillFromBitmap(gip_resize, *smResultImage);
    return 0;
}
