// One device scan of a page or a preview: its set-up, the whole-image scan and its end.
#include <algorithm>
#include <cstring>
#include <limits>

#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/chain/chain_setup.h"
#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

namespace {
using sm_chain::Trunc32;

constexpr std::int32_t kNoTemporaryName = 0x10000;
constexpr std::int32_t kStoreError = 0x10000;
using sm_jobs::kPreviewHeight;
using sm_jobs::kPreviewWidth;
using sm_jobs::kSetPreviewMakeSizePost;


// Rounded up to a multiple of 4; false when the size does not fit a line field.
bool Round4(std::int64_t bytes, std::int32_t& out) {
    const std::int64_t r = (bytes + 3) / 4 * 4;
    if (bytes < 0 || r > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

// The source's bit in a matrix-filter record's mask.
std::int32_t FilterSourceBit(std::int32_t source) {
    if (isFilmHolder35(source)) return 2;
    if (isPositiveFilmSource(source) || source == kSMSourceFilmAuto) return 4;
    return 1;
}
}  // namespace

std::int32_t ScanInterface_5::Scan_Initialize(ScanInfo& request) {
    if (!spam || !DSS_cond) return kSMErrorStartUp;
    const ScanSetting& setting = request.Setting;
    const std::int32_t kind = request.OnePass;
    const std::int32_t colour = setting.ColorMode;
    const bool film = isFilmSource(request.InputSource);
    const bool scanning = ActionMode == kSMActionScan;
    const bool needScan = setting.NeedScan != 0;
    const std::int32_t generation = sm_chain::Generation(*this);

    // 1, 2: samples and depths.
    ScanSamples = 3;
    if (spam->ScannerParam && spam->ScannerParam->GraySamples == 1 && scanning && !isColourMode(colour) &&
        !film && kind != kSMKindAutoSource)
        ScanSamples = 1;
    const std::int32_t outputSamples = isColourMode(colour) ? 3 : 1;
    LLDExpand16bit = 0;
    InputBitDepth = request.BitDepth;
    if (request.BitDepth != 16) {
        if (film) {
            InputBitDepth = 16;
        } else if (generation < 2008) {
            InputBitDepth = 8;
        } else {
            InputBitDepth = 16;
            LLDExpand16bit = 1;
        }
    }
    OutputBitDepth = request.BitDepth == 16 && scanning ? 16 : 8;

    // 3, 4: the preview's resolution, then the scan's resolution and area.
    PREVIEW_RESOLUTION = Trunc32(film ? std::min(FilmPreviewResolutionX, FilmPreviewResolutionY) : PreviewResolutionX);
    std::int32_t r = 0;
    if (needScan || ActionMode != kSMActionZoomPreview) {
        if (!needScan && !smBitmapRAW) return kSMErrorStartUp;
        if ((r = SetScanResolution(request)) != 0 || (r = SetScanArea(request)) != 0) return r;
        if (needScan && kind == kSMKindMultiCrop && MultiCrop2_targetCrop && (r = CalcRealScan(request)) != 0) return r;
    } else {
        // Re-processing the parked raw preview of a zoom: its own sizes, no device.
        if (!smBitmapRAW) return kSMErrorStartUp;
        const smBITMAP_5& raw = *smBitmapRAW;
        ResolutionX = raw.resolution_x;
        ResolutionY = ScaleResolution = raw.resolution_y;
        ImageX = ImageXint = Live_ImageX = raw.width;
        ImageY = ImageYint = Live_ImageY = raw.height;
        OffsetX = OffsetY = 0;
        Live_OffsetX = Live_OffsetY = 0;
    }

    // 5: the document type for the gamma stage.
    if (spam->DOCUMENTTYPE == 0) StadDocumentType = scanning && kind == kSMKindPlain ? GetDocumentType(request, nullptr) : 0;

    // 6: the scan gamma.
    DSS_SetGammaNeedFlag = 1;
    if (film) {
        ScanGamma = 1.0;
    } else if (spam->FIXEDGMM != 0) {
        ScanGamma = scanning && colour == kSMColourBlackWhite ? 1.0 : spam->FIXEDGMM;
    } else {
        ScanGamma = 2.2;
        if (scanning && request.BitDepth == 16) {
            ScanGamma = 1.0;
        } else if (scanning && setting.ColorSetting != 1) {
            if (isColourMode(colour) && kind == kSMKindPlain) {
                if (spam->GAMMALOGIC == 0 || setting.ColorSetting == 2) ScanGamma = setting.MonitorGamma;
            } else if (colour == kSMColourGray && kind == kSMKindPlain) {
                if (setting.ColorSetting == 2)
                    ScanGamma = generation > 2007 ? setting.MonitorGamma : 1.0;
                else if (spam->GAMMALOGIC == 0)
                    ScanGamma = setting.MonitorGamma;
            } else if (colour != kSMColourGray && !isColourMode(colour) && kind == kSMKindPlain && generation <= 2007) {
                ScanGamma = 1.0;
            }
        }
    }
    if (!isPreviewAction(ActionMode) &&
        !((spam->LLDYEAR > 2008 || spam->SFS == 1) && ActionMode == kSMActionZoomPreview && !needScan)) {
        if ((r = AGSetup(request, &aggamma_work_scan, Trunc32(ImageX), Trunc32(ImageY), ScanSamples, 1)) != 0)
            return r;
        // The preview's automatic-gamma data goes to the device with the scan (film, DSS_Initialize).
        if (AgDataPtr && AgDataSize > 0) {
            AgDataPtrForScan = SmAllocate(static_cast<std::uint64_t>(AgDataSize));
            if (!AgDataPtrForScan) return kSMErrorNoMemory;
            std::memcpy(AgDataPtrForScan.get(), AgDataPtr.get(), static_cast<std::size_t>(AgDataSize));
        }
        // A device that applies gamma itself (SFS) gets the automatic gamma as its table instead of
        // the scan gamma; the stage then has nothing left to do on the lines.
        if (spam->SFS == 1 && aggamma_work_scan && mld_procs) {
            SmBlock table;
            if ((r = agGetGammaLLD(aggamma_work_scan, &table)) != 0) return r;
            // The driver takes the table over.
            mld_procs->smif_scan_SetScanGammaDirect(mld_work, reinterpret_cast<std::uint16_t*>(table.release()));
            SMTerminateAdapterStage(stage_adapters.aggamma_terminate, aggamma_work_scan);
            DSS_SetGammaNeedFlag = 0;
        }
    }

    // 7: the device start.
    if (needScan) {
        DSS_InputSRC = request.InputSource;
        DSS_OrderRejection = request.OrderRejection;
        DSS_PullPush = request.PullPush;
        DSS_Calibration = request.Calibration;
        DSS_Silent = request.Silent;
        DSS_ADFPrefetch = request.ADFPrefetch;
        DSS_OnePass = kind;
        DSS_ScanGamma = ScanGamma;
        {
            std::lock_guard<std::mutex> guard(DSS_cond->mutex);
            DSS_ERROR = 0;
            DSS_doing_flag = 1;
        }
        SetUpProgress(request);
        DSS_Initialize();
        if (!startThread("DoScanStart", [this] { DoScanStart(); })) {
            std::lock_guard<std::mutex> guard(DSS_cond->mutex);
            DSS_doing_flag = 0;
            return kSMErrorNoMemory;
        }
    }

    // 8.
    previewForSTAD.reset();
    previewForRuZE.reset();
    previewForRSTCOL.reset();

    // 9: work bitmaps.
    auto create = [&](std::shared_ptr<smBITMAP_5>* field, std::int32_t boundary, std::int32_t samples,
                      std::int32_t depth, const char* file) {
        return ReCreateSMBitmap(field, boundary, ImageXint, ImageYint, samples, depth, ResolutionX, ResolutionY,
                                file);
    };
    auto temporaryName = [&]() { return FileUtility ? FileUtility->GetTemporaryFileName() : std::string(); };
    if (ActionMode == kSMActionScan || ActionMode == kSMActionFilmOverview) {
        if (kind == kSMKindPlain) {
            if (ActionMode == kSMActionFilmOverview) {
                if ((r = create(&smBitmapRAW, 4, ScanSamples, InputBitDepth, nullptr)) != 0) return r;
                if ((r = saveBitmapRAW_initialize(saveRAW_work, smBitmapRAW)) != 0) return r;
            }
            const std::string name = temporaryName();
            if (name.empty()) return kNoTemporaryName;
            if ((r = create(&smBitmap08, 1, outputSamples, OutputBitDepth, name.c_str())) != 0) return r;
            ClearSMBitmap(&smBitmapOnePass);
            if (!isFeederSource(request.InputSource) && PreviewExist && (r = CreateParameterBitmaps(request)) != 0) return r;
        } else {
            ClearSMBitmap(&smBitmap08);
            r = create(&smBitmapOnePass, 4, ScanSamples, InputBitDepth, nullptr);
            if (r != 0 && kind == kSMKindMultiCrop && MultiCrop2_targetCrop) {
                const std::string name = temporaryName();
                if (name.empty()) return kNoTemporaryName;
                r = create(&smBitmapOnePass, 4, ScanSamples, InputBitDepth, name.c_str());
            }
            if (r != 0) return r;
        }
    } else {
        if (needScan && (r = create(&smBitmapRAW, 4, ScanSamples, InputBitDepth, nullptr)) != 0) return r;
        ClearSMBitmap(&smBitmapHistgram);
        if ((r = create(&smBitmap08, 1, outputSamples, 8, nullptr)) != 0) return r;
        if ((r = create(&smBitmap08Live, 1, 3, 8, nullptr)) != 0) return r;
        ClearSMBitmap(&smBitmapOnePass);
    }

    // 10: line buffers. The chain keeps its own width in LineBufferSizeNB from its set-ups on.
    const std::int64_t lineNB = std::int64_t{ScanSamples} * ImageXint * (InputBitDepth / 8);
    const std::int64_t line16NB = std::int64_t{ImageXint} * ScanSamples * 2;
    if (ImageXint < 0 || !Round4(lineNB, LineBufferSize) || !Round4(line16NB, LineBufferSize16))
        return kSMErrorNoMemory;
    LineBufferSizeNB = static_cast<std::int32_t>(lineNB);
    LineBufferSize16NB = static_cast<std::int32_t>(line16NB);
    auto buffer = [&](SmBlock& b) {
        b = SmAllocate(LineBufferSize16 ? LineBufferSize16 : 1);
        if (b) std::memset(b.get(), 0, LineBufferSize16);
        return static_cast<bool>(b);
    };
    GraySamplesBuffer.reset();
    if (!buffer(LineBuffer) || !buffer(LineBuffer16) || (ScanSamples == 1 && !buffer(GraySamplesBuffer)))
        return kSMErrorNoMemory;

    // 11.
    if ((ActionMode == kSMActionPreview || ActionMode == kSMActionFilmPreview || ActionMode == kSMActionZoomPreview) && !NoPreviewInfo && nc) {
        cf::Dictionary info;
        info.set(kPreviewWidth, Live_ImageX);
        info.set(kPreviewHeight, Live_ImageY);
        nc->post(kSetPreviewMakeSizePost, this, info);
    }

    // 12: the device-side stages.
    if (needScan) {
        if (spam->FILTER) {
            const auto* kernels = reinterpret_cast<const SMFilterKernel*>(filter.get());
            const std::int32_t bit = FilterSourceBit(request.InputSource);
            // The first record that fits sets the stage up (one filter stage per scan).
            for (std::int32_t i = 0; kernels && i < FilterNum && !filterWork; ++i) {
                const SMFilterKernel& k = kernels[i];
                if ((k.ID != 0 && !(k.ID & bit)) || k.ResolutionX != ResolutionX || k.ResolutionY != ResolutionY)
                    continue;
                if (!stage_adapters.Filter_Initialize) return kSMErrorStartUp;
                if ((r = stage_adapters.Filter_Initialize(&filterWork, spam->FILTER.get(), &k.CountX, ImageXint,
                                                          ImageYint, ScanSamples, InputBitDepth, LineBufferSize)) != 0)
                    return r;
            }
        }
        // The ability record's sensor-correction flag: a contact sensor.
        if (spam->SMAC && ScannerAbilityXp && ScannerAbilityXp->SensorType == 1 && ScanSamples != 1 && !film &&
            ResolutionY <= SMAC_MAX_RESOLUTION) {
            const bool wanted = !scanning || SMAC_ON_ALL_COLOR || colour == kSMColourRGBPreferred;
            if (wanted) {
                if (!stage_adapters.smSMAC_Initialize) return kSMErrorStartUp;
                r = stage_adapters.smSMAC_Initialize(&smac_work, spam->SMAC.get(), scanning ? 0 : 1, StadDocumentType,
                                                     ImageXint, ImageYint, ScanSamples, InputBitDepth,
                                                     Trunc32(ResolutionX), Trunc32(ResolutionY), LineBufferSize,
                                                     param_buffer.get(), param_size, param_deviceName);
                if (r != 0) return r;
            }
        }
    }

    // 13: the caller sets the chain up over the one-pass image.
    if (kind != kSMKindPlain) return 0;

    // 14 to 16: the chain.
    if ((r = Process1Init(request, ImageXint, ImageYint, ScanSamples, ScanGamma, previewForRuZE, ActionMode, 0)) != 0)
        return r;
    std::int32_t livePreview = 1;
    if (ActionMode != kSMActionPreview) {
        if (aggamma_work && stage_adapters.aggamma_terminate) stage_adapters.aggamma_terminate(&aggamma_work);
        const CropSetting* crop = sm_chain::TargetCrop(request);
        if (scanning && crop && crop->RuZE && ruzeWork) {
            if (!stage_adapters.pRuZE_Update) return kSMErrorStartUp;
            r = stage_adapters.pRuZE_Update(ruzeWork, ImageXint, ImageYint, LineBufferSize, Trunc32(ResolutionX),
                                            Trunc32(ResolutionY), GetRuZEGamma(), ScanSamples, InputBitDepth,
                                            spam->CUBSBAND);
            if (r != 0) return r;
        }
        livePreview = ActionMode == kSMActionZoomPreview ? 1 : 0;
    }
    return Process2Init(request, ImageXint, ImageYint, outputSamples, livePreview, previewForSTAD);
}

std::int32_t ScanInterface_5::Scan_Main(ScanInfo& request) {
    const std::int32_t kind = request.OnePass;
    const bool needScan = request.Setting.NeedScan != 0;
    for (auto* b : {&smBitmapRAW, &smBitmap08, &smBitmapOnePass})
        if (*b) (*b)->Reset();

    std::int32_t r = 0;
    if (kind == kSMKindPlain && (ActionMode == kSMActionFilmPreview || ActionMode == kSMActionFilmOverview || (needScan && ActionMode != kSMActionScan)) &&
        (r = saveBitmapRAW_initialize(saveRAW_work, smBitmapRAW)) != 0)
        return r;

    cancel_fill_data = 0xffff;
    if (isFilmSource(request.InputSource)) cancel_fill_data = spam && spam->FMPREVCLR == 1 ? 0 : 1;

    if (kind != kSMKindPlain) {
        if (!smBitmapOnePass) return -1;
        if (kind == kSMKindPreScan) SetTransferMode(4);
        return ScanAndGo(ImageYint, nullptr, FA_ADF_MODE ? smResultImage : smBitmapOnePass,
                         24 * smBitmapOnePass->width, kind == kSMKindPreScan ? 5 : 4, 0, 0);
    }

    const bool previewLike = ActionMode == kSMActionPreview || ActionMode == kSMActionZoomPreview || ActionMode == kSMActionFilmPreview;
    if (previewLike && needScan && smBitmap08) {
        // An 8-bit store keeps the high byte of the fill: give it the low byte twice.
        const auto fill = static_cast<std::uint16_t>(cancel_fill_data);
        const std::uint16_t low = fill & 0xff;
        smBitmap08->fillBitmap(smBitmap08->depth == 16 ? fill : static_cast<std::uint16_t>(low << 8 | low));
        LivePreviewSwitch = 1;
    }
    r = ScanAndGo(ImageYint, needScan ? nullptr : smBitmapRAW, smBitmap08, smBitmapRAW ? 24 * smBitmapRAW->width : 0,
                  needScan ? 3 : 0, 0, 0);
    LivePreviewSwitch = 0;

    if (previewLike) {
        if (!needScan) {
            if (smBitmap08) smBitmap08->Reset();
            SendLivePreviewData(Live_ImageY);
        } else if (ActionMode != kSMActionPreview || PreviewDone) {
            SendLivePreviewData(Live_ImageY - livepreview_line);
        }
        ClearSMBitmap(&smBitmap08);
        ClearSMBitmap(&smBitmap08Live);
    }
    return r;
}

std::int32_t ScanInterface_5::Scan_Terminate(ScanInfo& request) {
    std::int32_t result = 0;
    if (request.Setting.NeedScan) {
        const std::int32_t started = WaitDSSEnd();
        std::int32_t continuation = 0;
        if (spam && spam->TWAINFLOW < 2008)
            continuation = ContinousScan(request);
        else if (RemainCrops != 0)
            continuation = RemainCrops - 1;
        if (CancelFlag()) continuation = 0;
        const std::int32_t stopped = StopScanCommon(continuation);
        if (mld_procs && isFilmSource(request.InputSource) && isPreviewAction(ActionMode)) {
            mld_procs->smif_scan_getAGData(mld_work);
            const std::int32_t before = AgDataPtr ? AgDataSize : 0;
            AgDataSize = std::max(0, mld_procs->smif_scan_GetAGDataSize(mld_work));
            // Made again when the device's data outgrows the block of an earlier preview.
            if (!AgDataPtr || AgDataSize > before) AgDataPtr = SmAllocate(AgDataSize ? AgDataSize : 1);
            const void* data = mld_procs->smif_scan_GetAGDataPointer(mld_work);
            if (!AgDataPtr) {
                AgDataSize = 0;
            } else if (data) {
                std::memcpy(AgDataPtr.get(), data, AgDataSize);
            }
        }
        result = started ? started : stopped;
    }

    Process2Term();
    if (smac_work && stage_adapters.smSMAC_Terminate) stage_adapters.smSMAC_Terminate(&smac_work);
    if (filterWork && stage_adapters.Filter_Terminate) stage_adapters.Filter_Terminate(&filterWork);
    Process1Term();
    LineBuffer.reset();
    LineBuffer16.reset();
    GraySamplesBuffer.reset();
    AgDataPtrForScan.reset();
    previewForSTAD.reset();
    previewForRuZE.reset();
    previewForRSTCOL.reset();

    for (const auto* b : {&smBitmapOnePass, &smBitmapRAW, &smBitmap08})
        if (*b && (*b)->error) return kStoreError;
    return result;
}
