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
        case 0x1001:
            return 1;
        case 2:
        case 0x2000:
        case 0x2002:
            return 2;
        case 0:
        case 3:
        case 0x3000:
        case 0x3003:
            return 0;
        default:
            return current;
    }
}

}  // namespace

std::int32_t ScanInterface_5::getAutoToneTable(ScanInfo& request, SmBlock& table, std::shared_ptr<smBITMAP_5> bitmap) {
    table.reset();
    CropSetting* crop = TargetCrop(request);
    if (!crop || !spam) return kSMErrorStartUp;
    const std::int32_t D = crop->IMAGEDOCUMENTTYPE;
    const std::int32_t source = request.InputSource;
    const std::int32_t colorMode = request.Setting.ColorMode;
    const std::int32_t generation = Generation(*this);
    void* const param = param_buffer.get();

    // 1.
    if (!spam->RACS && !spam->STAD) {
        if (!request.CopyGamma || !param_cg_buffer ||
            param_cg_size < static_cast<std::int32_t>(kSMToneTableEntries * 2))
            return 0;
        SmBlock t = SmAllocate(kSMToneTableBytes);
        if (!t) return kToneNoMemory;
        for (int c = 0; c < 3; ++c)
            std::memcpy(t.get() + c * kSMToneTableEntries * 2, param_cg_buffer.get(), kSMToneTableEntries * 2);
        table = std::move(t);
        return 0;
    }
    // 2.
    if (colorMode == kSMColourBlackWhite) return 0;

    // 3, 4: the document type an analysis fills; when the list follows document types, the
    // analysis fills StadDocumentType and no second judgement is needed.
    bool judgeAgain = spam->DOCUMENTTYPE != 0;
    std::int32_t zero = 0;
    auto documentTypeToFill = [&]() -> std::int32_t* {
        if (!spam->DOCUMENTTYPE) return &(zero = 0);
        StadDocumentType = D;
        judgeAgain = false;
        return &StadDocumentType;
    };
    const std::int32_t channels = isColourMode(colorMode) ? 3 : 1;
    std::int32_t r = 0;

    switch (request.Setting.ColorSetting) {
        case 1: {
            SmBlock gamma = CreateGamma(kToneEntries, 65536, 0, 3, spam->CSYNCGMM);
            if (!gamma) return kToneNoMemory;
            if (crop->AutoTone) {
                SmBlock analysed;
                r = smSTAD_Init(&analysed, spam->STAD.get(), source, bitmap.get(), 12, param, param_size,
                                param_deviceName, documentTypeToFill());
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
            } else {
                table = std::move(gamma);
            }
            break;
        }
        case 0: {
            if (bitmap && crop->AutoTone) {
                if (const std::int32_t use = RetainSlot(crop->UseDataRetain)) {
                    if (stad_tbl[use]) {
                        SmBlock t = SmAllocate(kSMToneTableBytes);
                        if (!t) return kToneNoMemory;
                        std::memcpy(t.get(), stad_tbl[use].get(), kSMToneTableBytes);
                        table = std::move(t);
                    }
                } else if (generation < 2008) {
                    r = smSTAD_Init(&table, spam->STAD.get(), source, bitmap.get(), 0, param, param_size,
                                    param_deviceName, documentTypeToFill());
                } else {
                    r = RACS_smSTAD_Init(&table, spam->RACS.get(), source, bitmap.get(), documentTypeToFill());
                }
                if (r != 0) table.reset();
                if (const std::int32_t set = RetainSlot(crop->SetDataRetain); set && table) {
                    if (!stad_tbl[set]) {
                        stad_tbl[set].reset(static_cast<std::uint16_t*>(std::malloc(kSMToneTableBytes)));
                        if (!stad_tbl[set]) return kToneNoMemory;
                    }
                    std::memcpy(stad_tbl[set].get(), table.get(), kSMToneTableBytes);
                }
                break;
            }
            const bool feeder = isFeederSource(source);
            const bool uiLess = request.Setting.UiLessScan != 0;
            const bool straightToCopy = !PreviewExist && ActionMode == kSMActionScan && (!uiLess || feeder);
            if (!straightToCopy && request.CopyGamma == 0) {
                r = generation < 2008 ? sm2ndBaseGamma_Initialize(&table, spam->STAD.get(), param, param_size,
                                                                  param_deviceName, source, D, channels)
                                      : RACS_sm2ndBaseGamma_Initialize(&table);
                break;
            }
            // The copy-gamma decision.
            if (generation < 2008) {
                r = CopyGamma_Initialize(&table, spam->STAD.get(), param, param_size, param_deviceName, source, D,
                                         channels);
                break;
            }
            const bool followDocument =
                feeder ? (uiLess && !spam->UILESSCOPYGAMMA) : (!uiLess || !spam->UILESSCOPYGAMMA);
            if (followDocument) request.CopyGamma = CopyGammaOfDocument(D, request.CopyGamma);
            if (request.CopyGamma == 2 && crop->UISettingDocument == 2 && !PreviewExist) request.CopyGamma = 1;
            if (request.CopyGamma == 1 || request.CopyGamma == 2)
                r = RACS_CopyGamma_Initialize(&table, spam->RACS.get(), source, D, request.CopyGamma);
            else if (request.CopyGamma == 0)
                r = RACS_sm2ndBaseGamma_Initialize(&table);
            break;
        }
        default:  // 5: colour setting 2 and unknown settings get no table.
            break;
    }
    if (r != 0) table.reset();

    // 7.
    if (judgeAgain && bitmap) StadDocumentType = GetDocumentType(request, bitmap);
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
