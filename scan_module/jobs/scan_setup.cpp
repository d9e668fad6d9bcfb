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

namespace {

// What the steps of a device scan's set-up share.
struct ScanSetup {
    ScanInterface_5& m;
    ScanInfo& request;
    const ScanSetting& setting;
    const std::int32_t kind;
    const std::int32_t colour;
    const bool film;
    const bool scanning;
    const bool needScan;
    const std::int32_t generation;
    const std::int32_t outputSamples;

    ScanSetup(ScanInterface_5& s, ScanInfo& r)
        : m(s), request(r), setting(r.Setting), kind(r.OnePass), colour(r.Setting.ColorMode),
          film(isFilmSource(r.InputSource)), scanning(s.ActionMode == kSMActionScan), needScan(r.Setting.NeedScan != 0),
          generation(sm_chain::Generation(s)), outputSamples(isColourMode(r.Setting.ColorMode) ? 3 : 1) {}

    std::int32_t createBitmap(std::shared_ptr<smBITMAP_5>* field, std::int32_t boundary, std::int32_t samples,
                              std::int32_t depth, const char* file) const {
        return m.ReCreateSMBitmap(field, boundary, m.ImageXint, m.ImageYint, samples, depth, m.ResolutionX,
                                  m.ResolutionY, file);
    }
    std::string temporaryName() const { return m.FileUtility ? m.FileUtility->GetTemporaryFileName() : std::string(); }
};

void chooseSamplesAndDepths(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    m.ScanSamples = 3;
    if (m.spam->ScannerParam && m.spam->ScannerParam->GraySamples == 1 && s.scanning && !isColourMode(s.colour) &&
        !s.film && s.kind != kSMKindAutoSource)
        m.ScanSamples = 1;
    m.LLDExpand16bit = 0;
    m.InputBitDepth = s.request.BitDepth;
    if (s.request.BitDepth != 16) {
        if (s.film) {
            m.InputBitDepth = 16;
        } else if (s.generation < 2008) {
            m.InputBitDepth = 8;
        } else {
            m.InputBitDepth = 16;
            m.LLDExpand16bit = 1;
        }
    }
    m.OutputBitDepth = s.request.BitDepth == 16 && s.scanning ? 16 : 8;
}

// The preview's resolution, then the scan's resolution and area.
std::int32_t setResolutionAndArea(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    m.PREVIEW_RESOLUTION =
        Trunc32(s.film ? std::min(m.FilmPreviewResolutionX, m.FilmPreviewResolutionY) : m.PreviewResolutionX);
    std::int32_t r = 0;
    if (s.needScan || m.ActionMode != kSMActionZoomPreview) {
        if (!s.needScan && !m.smBitmapRAW) return kSMErrorStartUp;
        if ((r = m.SetScanResolution(s.request)) != 0 || (r = m.SetScanArea(s.request)) != 0) return r;
        if (s.needScan && s.kind == kSMKindMultiCrop && m.MultiCrop2_targetCrop) return m.CalcRealScan(s.request);
        return 0;
    }
    // Re-processing the parked raw preview of a zoom: its own sizes, no device.
    if (!m.smBitmapRAW) return kSMErrorStartUp;
    const smBITMAP_5& raw = *m.smBitmapRAW;
    m.ResolutionX = raw.resolution_x;
    m.ResolutionY = m.ScaleResolution = raw.resolution_y;
    m.ImageX = m.ImageXint = m.Live_ImageX = raw.width;
    m.ImageY = m.ImageYint = m.Live_ImageY = raw.height;
    m.OffsetX = m.OffsetY = 0;
    m.Live_OffsetX = m.Live_OffsetY = 0;
    return 0;
}

// The document type for the gamma stage.
void judgeScanDocumentType(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    if (m.spam->DOCUMENTTYPE == 0)
        m.StadDocumentType = s.scanning && s.kind == kSMKindPlain ? m.GetDocumentType(s.request, nullptr) : 0;
}

double platenScanGamma(const ScanSetup& s) {
    const ScanInterface_5& m = s.m;
    const ScanSetting& setting = s.setting;
    if (m.spam->FIXEDGMM != 0) return s.scanning && s.colour == kSMColourBlackWhite ? 1.0 : m.spam->FIXEDGMM;
    if (!s.scanning) return 2.2;
    if (s.request.BitDepth == 16) return 1.0;
    if (setting.ColorSetting == 1 || s.kind != kSMKindPlain) return 2.2;
    if (isColourMode(s.colour))
        return m.spam->GAMMALOGIC == 0 || setting.ColorSetting == 2 ? setting.MonitorGamma : 2.2;
    if (s.colour == kSMColourGray) {
        if (setting.ColorSetting == 2) return s.generation > 2007 ? setting.MonitorGamma : 1.0;
        return m.spam->GAMMALOGIC == 0 ? setting.MonitorGamma : 2.2;
    }
    return s.generation <= 2007 ? 1.0 : 2.2;
}

// Automatic gamma over the scan; a device that applies gamma itself takes its table.
std::int32_t setUpScanAutoGamma(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    std::int32_t r = m.AGSetup(s.request, &m.aggamma_work_scan, Trunc32(m.ImageX), Trunc32(m.ImageY), m.ScanSamples, 1);
    if (r != 0) return r;
    // The preview's automatic-gamma data goes to the device with the scan (film, DSS_Initialize).
    if (m.AgDataPtr && m.AgDataSize > 0) {
        m.AgDataPtrForScan = SmAllocate(static_cast<std::uint64_t>(m.AgDataSize));
        if (!m.AgDataPtrForScan) return kSMErrorNoMemory;
        std::memcpy(m.AgDataPtrForScan.get(), m.AgDataPtr.get(), static_cast<std::size_t>(m.AgDataSize));
    }
    // A device that applies gamma itself (SFS) gets the automatic gamma as its table instead of
    // the scan gamma; the stage then has nothing left to do on the lines.
    if (m.spam->SFS == 1 && m.aggamma_work_scan && m.mld_procs) {
        SmBlock table;
        if ((r = agGetGammaLLD(m.aggamma_work_scan, &table)) != 0) return r;
        // The driver takes the table over.
        m.mld_procs->smif_scan_SetScanGammaDirect(m.mld_work, reinterpret_cast<std::uint16_t*>(table.release()));
        SMTerminateAdapterStage(m.stage_adapters.aggamma_terminate, m.aggamma_work_scan);
        m.DSS_SetGammaNeedFlag = 0;
    }
    return 0;
}

std::int32_t chooseScanGamma(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    m.DSS_SetGammaNeedFlag = 1;
    m.ScanGamma = s.film ? 1.0 : platenScanGamma(s);
    if (isPreviewAction(m.ActionMode)) return 0;
    if ((m.spam->LLDYEAR > 2008 || m.spam->SFS == 1) && m.ActionMode == kSMActionZoomPreview && !s.needScan) return 0;
    return setUpScanAutoGamma(s);
}

std::int32_t startDevice(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    const ScanInfo& request = s.request;
    m.DSS_InputSRC = request.InputSource;
    m.DSS_OrderRejection = request.OrderRejection;
    m.DSS_PullPush = request.PullPush;
    m.DSS_Calibration = request.Calibration;
    m.DSS_Silent = request.Silent;
    m.DSS_ADFPrefetch = request.ADFPrefetch;
    m.DSS_OnePass = s.kind;
    m.DSS_ScanGamma = m.ScanGamma;
    {
        std::lock_guard<std::mutex> guard(m.DSS_cond->mutex);
        m.DSS_ERROR = 0;
        m.DSS_doing_flag = 1;
    }
    m.SetUpProgress(s.request);
    m.DSS_Initialize();
    if (!m.startThread("DoScanStart", [sm = &m] { sm->DoScanStart(); })) {
        std::lock_guard<std::mutex> guard(m.DSS_cond->mutex);
        m.DSS_doing_flag = 0;
        return kSMErrorNoMemory;
    }
    return 0;
}

void releasePreviewBitmaps(const ScanSetup& s) {
    s.m.previewForSTAD.reset();
    s.m.previewForRuZE.reset();
    s.m.previewForRSTCOL.reset();
}

// A scan or film overview of kind 0: the page on a temporary file (and the overview's raw copy).
std::int32_t createPageBitmaps(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    std::int32_t r = 0;
    if (m.ActionMode == kSMActionFilmOverview) {
        if ((r = s.createBitmap(&m.smBitmapRAW, 4, m.ScanSamples, m.InputBitDepth, nullptr)) != 0) return r;
        if ((r = saveBitmapRAW_initialize(m.saveRAW_work, m.smBitmapRAW)) != 0) return r;
    }
    const std::string name = s.temporaryName();
    if (name.empty()) return kNoTemporaryName;
    if ((r = s.createBitmap(&m.smBitmap08, 1, s.outputSamples, m.OutputBitDepth, name.c_str())) != 0) return r;
    m.ClearSMBitmap(&m.smBitmapOnePass);
    if (!isFeederSource(s.request.InputSource) && m.PreviewExist) return m.CreateParameterBitmaps(s.request);
    return 0;
}

// A scan or film overview of another kind: the one-pass image, on a file when memory fails a multi-crop.
std::int32_t createOnePassBitmap(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    m.ClearSMBitmap(&m.smBitmap08);
    std::int32_t r = s.createBitmap(&m.smBitmapOnePass, 4, m.ScanSamples, m.InputBitDepth, nullptr);
    if (r != 0 && s.kind == kSMKindMultiCrop && m.MultiCrop2_targetCrop) {
        const std::string name = s.temporaryName();
        if (name.empty()) return kNoTemporaryName;
        r = s.createBitmap(&m.smBitmapOnePass, 4, m.ScanSamples, m.InputBitDepth, name.c_str());
    }
    return r;
}

std::int32_t createPreviewBitmaps(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    std::int32_t r = 0;
    if (s.needScan && (r = s.createBitmap(&m.smBitmapRAW, 4, m.ScanSamples, m.InputBitDepth, nullptr)) != 0) return r;
    m.ClearSMBitmap(&m.smBitmapHistgram);
    if ((r = s.createBitmap(&m.smBitmap08, 1, s.outputSamples, 8, nullptr)) != 0) return r;
    if ((r = s.createBitmap(&m.smBitmap08Live, 1, 3, 8, nullptr)) != 0) return r;
    m.ClearSMBitmap(&m.smBitmapOnePass);
    return 0;
}

std::int32_t createWorkBitmaps(const ScanSetup& s) {
    if (s.m.ActionMode != kSMActionScan && s.m.ActionMode != kSMActionFilmOverview) return createPreviewBitmaps(s);
    return s.kind == kSMKindPlain ? createPageBitmaps(s) : createOnePassBitmap(s);
}

// The chain keeps its own width in LineBufferSizeNB from its set-ups on.
std::int32_t allocateLineBuffers(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    const std::int64_t lineNB = std::int64_t{m.ScanSamples} * m.ImageXint * (m.InputBitDepth / 8);
    const std::int64_t line16NB = std::int64_t{m.ImageXint} * m.ScanSamples * 2;
    if (m.ImageXint < 0 || !Round4(lineNB, m.LineBufferSize) || !Round4(line16NB, m.LineBufferSize16))
        return kSMErrorNoMemory;
    m.LineBufferSizeNB = static_cast<std::int32_t>(lineNB);
    m.LineBufferSize16NB = static_cast<std::int32_t>(line16NB);
    auto buffer = [&](SmBlock& b) {
        b = SmAllocate(m.LineBufferSize16 ? m.LineBufferSize16 : 1);
        if (b) std::memset(b.get(), 0, m.LineBufferSize16);
        return static_cast<bool>(b);
    };
    m.GraySamplesBuffer.reset();
    if (!buffer(m.LineBuffer) || !buffer(m.LineBuffer16) || (m.ScanSamples == 1 && !buffer(m.GraySamplesBuffer)))
        return kSMErrorNoMemory;
    return 0;
}

void postPreviewSize(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    const bool preview = m.ActionMode == kSMActionPreview || m.ActionMode == kSMActionFilmPreview ||
                         m.ActionMode == kSMActionZoomPreview;
    if (!preview || m.NoPreviewInfo || !m.nc) return;
    cf::Dictionary info;
    info.set(kPreviewWidth, m.Live_ImageX);
    info.set(kPreviewHeight, m.Live_ImageY);
    m.nc->post(kSetPreviewMakeSizePost, &m, info);
}

// The first record of the filter table that fits sets the stage up (one filter stage per scan).
std::int32_t initMatrixFilterStage(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    const auto* kernels = reinterpret_cast<const SMFilterKernel*>(m.filter.get());
    const std::int32_t bit = FilterSourceBit(s.request.InputSource);
    for (std::int32_t i = 0; kernels && i < m.FilterNum && !m.filterWork; ++i) {
        const SMFilterKernel& k = kernels[i];
        if ((k.ID != 0 && !(k.ID & bit)) || k.ResolutionX != m.ResolutionX || k.ResolutionY != m.ResolutionY) continue;
        if (!m.stage_adapters.Filter_Initialize) return kSMErrorStartUp;
        const std::int32_t r =
            m.stage_adapters.Filter_Initialize(&m.filterWork, m.spam->FILTER.get(), &k.CountX, m.ImageXint, m.ImageYint,
                                               m.ScanSamples, m.InputBitDepth, m.LineBufferSize);
        if (r != 0) return r;
    }
    return 0;
}

// The ability record's sensor-correction flag: a contact sensor.
std::int32_t initSensorCorrectionStage(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    if (!(m.spam->SMAC && m.ScannerAbilityXp && m.ScannerAbilityXp->SensorType == 1 && m.ScanSamples != 1 && !s.film &&
          m.ResolutionY <= m.SMAC_MAX_RESOLUTION))
        return 0;
    const bool wanted = !s.scanning || m.SMAC_ON_ALL_COLOR || s.colour == kSMColourRGBPreferred;
    if (!wanted) return 0;
    if (!m.stage_adapters.smSMAC_Initialize) return kSMErrorStartUp;
    return m.stage_adapters.smSMAC_Initialize(&m.smac_work, m.spam->SMAC.get(), s.scanning ? 0 : 1, m.StadDocumentType,
                                              m.ImageXint, m.ImageYint, m.ScanSamples, m.InputBitDepth,
                                              Trunc32(m.ResolutionX), Trunc32(m.ResolutionY), m.LineBufferSize,
                                              m.param_buffer.get(), m.param_size, m.param_deviceName);
}

std::int32_t initDeviceSideStages(const ScanSetup& s) {
    if (s.m.spam->FILTER) {
        if (const std::int32_t r = initMatrixFilterStage(s); r != 0) return r;
    }
    return initSensorCorrectionStage(s);
}

// The live-preview switch; outside a preview the automatic-gamma work ends and a scan's gutter
// shadow is updated for the scan.
std::int32_t chooseLivePreview(const ScanSetup& s, std::int32_t& livePreview) {
    ScanInterface_5& m = s.m;
    livePreview = 1;
    if (m.ActionMode == kSMActionPreview) return 0;
    const SMStageAdapters& a = m.stage_adapters;
    if (m.aggamma_work && a.aggamma_terminate) a.aggamma_terminate(&m.aggamma_work);
    const CropSetting* crop = sm_chain::TargetCrop(s.request);
    if (s.scanning && crop && crop->RuZE && m.ruzeWork) {
        if (!a.pRuZE_Update) return kSMErrorStartUp;
        const std::int32_t r =
            a.pRuZE_Update(m.ruzeWork, m.ImageXint, m.ImageYint, m.LineBufferSize, Trunc32(m.ResolutionX),
                           Trunc32(m.ResolutionY), m.GetRuZEGamma(), m.ScanSamples, m.InputBitDepth, m.spam->CUBSBAND);
        if (r != 0) return r;
    }
    livePreview = m.ActionMode == kSMActionZoomPreview ? 1 : 0;
    return 0;
}

std::int32_t setUpLineChain(const ScanSetup& s) {
    ScanInterface_5& m = s.m;
    std::int32_t r = m.Process1Init(s.request, m.ImageXint, m.ImageYint, m.ScanSamples, m.ScanGamma, m.previewForRuZE,
                                    m.ActionMode, 0);
    if (r != 0) return r;
    std::int32_t livePreview = 1;
    if ((r = chooseLivePreview(s, livePreview)) != 0) return r;
    return m.Process2Init(s.request, m.ImageXint, m.ImageYint, s.outputSamples, livePreview, m.previewForSTAD);
}

}  // namespace

std::int32_t ScanInterface_5::Scan_Initialize(ScanInfo& request) {
    if (!spam || !DSS_cond) return kSMErrorStartUp;
    const ScanSetup s(*this, request);
    chooseSamplesAndDepths(s);
    std::int32_t r = 0;
    if ((r = setResolutionAndArea(s)) != 0) return r;
    judgeScanDocumentType(s);
    if ((r = chooseScanGamma(s)) != 0) return r;
    if (s.needScan && (r = startDevice(s)) != 0) return r;
    releasePreviewBitmaps(s);
    if ((r = createWorkBitmaps(s)) != 0) return r;
    if ((r = allocateLineBuffers(s)) != 0) return r;
    postPreviewSize(s);
    if (s.needScan && (r = initDeviceSideStages(s)) != 0) return r;
    // The caller sets the chain up over the one-pass image.
    if (s.kind != kSMKindPlain) return 0;
    return setUpLineChain(s);
}

std::int32_t ScanInterface_5::Scan_Main(ScanInfo& request) {
    const std::int32_t kind = request.OnePass;
    const bool needScan = request.Setting.NeedScan != 0;
    for (auto* b : {&smBitmapRAW, &smBitmap08, &smBitmapOnePass})
        if (*b) (*b)->Reset();

    std::int32_t r = 0;
    if (kind == kSMKindPlain &&
        (ActionMode == kSMActionFilmPreview || ActionMode == kSMActionFilmOverview ||
         (needScan && ActionMode != kSMActionScan)) &&
        (r = saveBitmapRAW_initialize(saveRAW_work, smBitmapRAW)) != 0)
        return r;

    cancel_fill_data = 0xffff;
    if (isFilmSource(request.InputSource)) cancel_fill_data = spam && spam->FMPREVCLR == 1 ? 0 : 1;

    if (kind != kSMKindPlain) {
        if (!smBitmapOnePass) return -1;
        if (kind == kSMKindPreScan) SetTransferMode(4);
        return ScanAndGo(ImageYint, nullptr, FA_ADF_MODE ? smResultImage : smBitmapOnePass, 24 * smBitmapOnePass->width,
                         kind == kSMKindPreScan ? 5 : 4, 0, 0);
    }

    const bool previewLike =
        ActionMode == kSMActionPreview || ActionMode == kSMActionZoomPreview || ActionMode == kSMActionFilmPreview;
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
