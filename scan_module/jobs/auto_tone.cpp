// ScanInterface_5: which 16-bit tone table a crop gets (automatic tone, a kept table, a base or copy
// gamma, or none), the automatic-gamma stage of film, and the automatic gamma of one overview area.
#include <cstdio>
#include <cstring>

#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_chain;

namespace {

constexpr std::int32_t kToneNoMemory = 0x30010000;
constexpr std::int32_t kAGAreaRefused = 0x0C060000;
constexpr char kAG_AREA[] = "AG_AREA";

std::uint16_t* Entries(const SmBlock& b) { return reinterpret_cast<std::uint16_t*>(b.get()); }

// A kept-table number: only 1 to 60 name a slot; anything else counts as 0.
std::int32_t RetainSlot(std::int32_t n) { return n >= 1 && n < kScanInfoMaxCrops ? n : 0; }

// The copy-gamma kind a document type asks for; `current` for a type that names none.
std::int32_t CopyGammaOfDocument(std::int32_t D, std::int32_t current) {
    switch (D & 0xf00f) {
    case 1:
    case 0x1000:
    case 0x1001: return 1;
    case 2:
    case 0x2000:
    case 0x2002: return 2;
    case 0:
    case 3:
    case 0x3000:
    case 0x3003: return 0;
    default: return current;
    }
}

}  // namespace

namespace {

// Without an automatic-tone plug-in: the copy gamma of the parameter files in all three channels,
// when the request asks for it.
std::int32_t CopyGammaWithoutAnalysis(const ScanInterface_5& m, const ScanInfo& request, SmBlock& table) {
    if (!request.CopyGamma || !m.param_cg_buffer ||
        m.param_cg_size < static_cast<std::int32_t>(kSMToneTableEntries * 2))
        return 0;
    SmBlock t = SmAllocate(kSMToneTableBytes);
    if (!t) return kToneNoMemory;
    for (int c = 0; c < 3; ++c)
        std::memcpy(t.get() + c * kSMToneTableEntries * 2, m.param_cg_buffer.get(), kSMToneTableEntries * 2);
    table = std::move(t);
    return 0;
}

// The choice of one crop's tone table. A step that runs out of memory ends the choice at once
// (`abandoned`), without the tidy-up and the second document judgement of a finished one.
struct ToneTableChoice {
    ScanInterface_5& m;
    ScanInfo& request;
    CropSetting& crop;
    SmBlock& table;
    smBITMAP_5* bitmap;
    const std::int32_t D;
    const std::int32_t source;
    const std::int32_t generation;
    const std::int32_t channels;
    // When the list follows document types, the analysis fills StadDocumentType and no second
    // judgement is needed.
    bool judgeAgain;
    bool abandoned = false;
    std::int32_t zero = 0;

    std::int32_t abandon(std::int32_t code) {
        abandoned = true;
        return code;
    }
    // The document type an analysis fills.
    std::int32_t* documentTypeToFill() {
        if (!m.spam->DOCUMENTTYPE) return &(zero = 0);
        m.StadDocumentType = D;
        judgeAgain = false;
        return &m.StadDocumentType;
    }
    void* param() const { return m.param_buffer.get(); }

    std::int32_t colourSyncTable();
    std::int32_t analysedOrKeptTable();
    std::int32_t keepTable();
    std::int32_t baseOrCopyGamma();
    std::int32_t copyGammaOfDocument();
};

// Colour setting 1: the colour-sync gamma, through the analysed table when the crop asks for
// automatic tone.
std::int32_t ToneTableChoice::colourSyncTable() {
    SmBlock gamma = CreateGamma(kToneEntries, 65536, 0, 3, m.spam->CSYNCGMM);
    if (!gamma) return abandon(kToneNoMemory);
    if (!crop.AutoTone) {
        table = std::move(gamma);
        return 0;
    }
    SmBlock analysed;
    const std::int32_t r = smSTAD_Init(&analysed, m.spam->STAD.get(), source, bitmap, 12, param(), m.param_size,
                                       m.param_deviceName, documentTypeToFill());
    if (r == 0 && analysed) {
        std::uint16_t* t = Entries(analysed);
        const std::uint16_t* g = Entries(gamma);
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t i = 0; i < kSMToneTableEntries; ++i) {
                std::uint16_t& e = t[c * kSMToneTableEntries + i];
                e = g[c * kSMToneTableEntries + e];
            }
        table = std::move(analysed);
    }
    return r;
}

// Automatic tone: a kept table, or the analysis of the bitmap, kept again when the crop asks.
std::int32_t ToneTableChoice::analysedOrKeptTable() {
    std::int32_t r = 0;
    if (const std::int32_t use = RetainSlot(crop.UseDataRetain)) {
        if (m.stad_tbl[use]) {
            SmBlock t = SmAllocate(kSMToneTableBytes);
            if (!t) return abandon(kToneNoMemory);
            std::memcpy(t.get(), m.stad_tbl[use].get(), kSMToneTableBytes);
            table = std::move(t);
        }
    } else if (generation < 2008) {
        r = smSTAD_Init(&table, m.spam->STAD.get(), source, bitmap, 0, param(), m.param_size, m.param_deviceName,
                        documentTypeToFill());
    } else {
        r = RACS_smSTAD_Init(&table, m.spam->RACS.get(), source, bitmap, documentTypeToFill());
    }
    if (r != 0) table.reset();
    if (const std::int32_t e = keepTable(); e != 0) return e;
    return r;
}

std::int32_t ToneTableChoice::keepTable() {
    const std::int32_t set = RetainSlot(crop.SetDataRetain);
    if (!set || !table) return 0;
    if (!m.stad_tbl[set]) {
        m.stad_tbl[set].reset(static_cast<std::uint16_t*>(std::malloc(kSMToneTableBytes)));
        if (!m.stad_tbl[set]) return abandon(kToneNoMemory);
    }
    std::memcpy(m.stad_tbl[set].get(), table.get(), kSMToneTableBytes);
    return 0;
}

// Colour setting 0 without automatic tone: the second base gamma, or the copy gamma.
std::int32_t ToneTableChoice::baseOrCopyGamma() {
    const bool feeder = isFeederSource(source);
    const bool uiLess = request.Setting.UiLessScan != 0;
    const bool straightToCopy = !m.PreviewExist && m.ActionMode == kSMActionScan && (!uiLess || feeder);
    if (!straightToCopy && request.CopyGamma == 0) {
        return generation < 2008 ? sm2ndBaseGamma_Initialize(&table, m.spam->STAD.get(), param(), m.param_size,
                                                             m.param_deviceName, source, D, channels)
                                 : RACS_sm2ndBaseGamma_Initialize(&table);
    }
    if (generation < 2008)
        return CopyGamma_Initialize(&table, m.spam->STAD.get(), param(), m.param_size, m.param_deviceName, source, D,
                                    channels);
    return copyGammaOfDocument();
}

// The copy-gamma decision of the later generations: the kind the document type asks for.
std::int32_t ToneTableChoice::copyGammaOfDocument() {
    const bool feeder = isFeederSource(source);
    const bool uiLess = request.Setting.UiLessScan != 0;
    const bool followDocument = feeder ? (uiLess && !m.spam->UILESSCOPYGAMMA) : (!uiLess || !m.spam->UILESSCOPYGAMMA);
    if (followDocument) request.CopyGamma = CopyGammaOfDocument(D, request.CopyGamma);
    if (request.CopyGamma == 2 && crop.UISettingDocument == 2 && !m.PreviewExist) request.CopyGamma = 1;
    if (request.CopyGamma == 1 || request.CopyGamma == 2)
        return RACS_CopyGamma_Initialize(&table, m.spam->RACS.get(), source, D, request.CopyGamma);
    if (request.CopyGamma == 0) return RACS_sm2ndBaseGamma_Initialize(&table);
    return 0;
}

}  // namespace

std::int32_t ScanInterface_5::getAutoToneTable(ScanInfo& request, SmBlock& table, std::shared_ptr<smBITMAP_5> bitmap) {
    table.reset();
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kSMErrorStartUp;
    if (!spam->RACS && !spam->STAD) return CopyGammaWithoutAnalysis(*this, request, table);
    const std::int32_t colorMode = request.Setting.ColorMode;
    if (colorMode == kSMColourBlackWhite) return 0;

    ToneTableChoice choice{*this,
                           request,
                           *crop,
                           table,
                           bitmap.get(),
                           crop->IMAGEDOCUMENTTYPE,
                           request.InputSource,
                           Generation(*this),
                           isColourMode(colorMode) ? 3 : 1,
                           spam->DOCUMENTTYPE != 0};
    std::int32_t r = 0;
    switch (request.Setting.ColorSetting) {
    case 1: r = choice.colourSyncTable(); break;
    case 0: r = bitmap && crop->AutoTone ? choice.analysedOrKeptTable() : choice.baseOrCopyGamma(); break;
    default: break;  // colour setting 2 and unknown settings get no table.
    }
    if (choice.abandoned) return r;
    if (r != 0) table.reset();
    if (choice.judgeAgain && bitmap) StadDocumentType = GetDocumentType(request, bitmap);
    return r;
}

std::int32_t ScanInterface_5::AGSetup(ScanInfo& request, void** work, std::int32_t width, std::int32_t height,
                                      std::int32_t samples, std::int32_t mode) {
    if (!work) return kSMErrorStartUp;
    *work = nullptr;
    if (!spam) return 0;
    const CropSetting* crop = TargetCrop(request);
    // Without an automatic-gamma plug-in only a negative gets a stage: it must be turned over.
    if (!spam->AG) {
        if (!isNegativeFilmSource(request.InputSource)) return 0;
        if (!crop) return kSMErrorStartUp;
        std::int32_t X = 0, Y = 0, W = 0, H = 0;
        std::shared_ptr<smBITMAP_5> image = smBitmapRAW;
        if (const std::int32_t r = GetFilmXYWH(request, crop->AGRect, &X, &Y, &W, &H, &image); r != 0) return r;
        if (ActionMode == kSMActionZoomPreview && smBitmapRAWinZoom) image = smBitmapRAWinZoom;
        return agNegativeInitialize(work, width, samples, image.get(), X, Y, W, H);
    }
    if (!crop) return kSMErrorStartUp;
    // 1.
    if (!stage_adapters.aggammma_initialize) return kSMErrorStartUp;
    std::int32_t r = stage_adapters.aggammma_initialize(work, spam->AG.get(), width, height, samples, ag_version);
    if (r != 0) return r;
    // 2.
    std::int32_t X = 0, Y = 0, W = 0, H = 0;
    std::shared_ptr<smBITMAP_5> image = smBitmapRAW;
    if ((r = GetFilmXYWH(request, crop->AGRect, &X, &Y, &W, &H, &image)) != 0) return r;
    if (ActionMode == kSMActionZoomPreview) image = smBitmapRAWinZoom;
    // 3. The adapter gets a private copy of the device's data.
    const std::int32_t size = AgDataPtr && AgDataSize > 0 ? AgDataSize : 0;
    SmBlock copy = SmAllocate(size > 0 ? static_cast<std::uint64_t>(size) : 1);
    if (!copy) return kSMErrorNoMemory;
    if (size > 0) std::memcpy(copy.get(), AgDataPtr.get(), static_cast<std::size_t>(size));
    const std::int32_t film = isFilmHolder35(request.InputSource) ? 1 : 0;
    return agCreateGamma(*work, mode, image.get(), X, Y, W, H, crop->meRatio, film, request.HighQuality == 1 ? 1 : 0,
                         size > 0 ? copy.get() : nullptr, size);
}

std::int32_t ScanInterface_5::DoAGFunc(const cf::Dictionary& info) {
    std::fputs("DoAGFunc\n", stderr);
    // 2: four integers, read only once the data is known to hold them.
    const cf::Value area = info ? info.get(kAG_AREA) : cf::Value();
    const cf::Bytes* data = area.data();
    if (!data || data->size() < 4 * sizeof(std::int32_t)) return kAGAreaRefused;
    std::int32_t v[4];
    std::memcpy(v, data->data(), sizeof v);

    // 3.
    ScanInfo request;
    request.crop_num = 2;
    request.CropItem[0] = std::make_shared<CropSetting>();
    request.CropItem[1] = std::make_shared<CropSetting>();
    request.InputSource = kSMSourceFilmNegative;
    request.BitDepth = 8;
    request.Setting.ColorMode = kSMColourRGB;
    request.Setting.ColorSetting = 0;
    request.Setting.UiLessScan = 1;
    request.Setting.MonitorGamma = OpIcaFilmOverviewMonitorGamma;
    request.Setting.temporaryPath = "/tmp";
    void* pixels = nullptr;
    CropSetting& crop = *request.CropItem[1];
    crop.RangeMode = 1;
    crop.Scale = 100.0;
    crop.meRatio = 100;
    crop.ScanRect = {double(v[0]), double(v[1]), double(v[2]), double(v[3])};
    crop.AGRect = crop.ScanRect;
    crop.DATA_P = &pixels;

    // 4.
    const cf::Dictionary dictionary = CreateDictionary_ScanInfo(request);
    if (dictionary) ICA_CropCorrect(dictionary);
    std::free(pixels);
    return 0;
}
