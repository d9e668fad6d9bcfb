// The STAD plug-in: adaptive, second-base and copy gamma tables, the document type, and the
// colour-masking matrix.
#include <cstring>

#include "filters/outside/stad_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/gamma_adapters.h"

namespace {

// Calls the plug-in's operations for gamma tables, the document type and a 3 by 9 masking matrix,
// packing the caller's values into its fixed records. The table functions build into a private
// block and move it to the caller on success, so a failure leaves the caller's table empty.
// Adaptive gamma falls back to the second-base table when the plug-in refuses, using the document
// type that the failed call reported. The matrix is turned into fixed-point integers and kept as a
// work in the caller's slot until rgbmask_terminate.
constexpr std::uint16_t kSTADParamTag = 8;

// Keeps the low byte of the result under the module's code, so a plug-in answer of -1 is reported
// as 0xFF.
std::int32_t stadError(std::int32_t r) { return SMPlugInError(kSMModuleSTAD, r & 0xFF); }

// Gives a zeroed table, so entries the plug-in leaves unwritten read as 0; the result is null when
// the allocation fails, which both callers test.
SmBlock newTable() {
    SmBlock t = SmAllocate(kSMToneTableBytes);
    if (t) std::memset(t.get(), 0, kSMToneTableBytes);
    return t;
}

STADImage imageRecord(std::int32_t inputSource, const smBITMAP_5& b, std::int32_t x, std::int32_t y, std::int32_t w,
                      std::int32_t h) {
    // Describes the whole bitmap first and then the area to look at: smSTAD_Init passes the full
    // frame as that area, GetDocumentType the caller's rectangle. The values are positional, so
    // their order has to follow STADImage.
    return STADImage{static_cast<std::uint16_t>(GetImageSourceType(inputSource)),
                     static_cast<std::uint16_t>(b.samples),
                     static_cast<std::uint16_t>(b.depth),
                     1,
                     1,
                     b.width,
                     static_cast<std::int32_t>(b.lineBytes),
                     b.height,
                     b.resolution_x,
                     b.resolution_y,
                     x,
                     y,
                     w,
                     h,
                     static_cast<std::uint16_t>(b.depth),
                     static_cast<std::uint16_t>(b.depth)};
}

STADParamTone toneParam(std::int32_t inputSource, std::int32_t documentType) {
    return STADParamTone{kSTADParamTag,
                         static_cast<std::uint16_t>(GetImageSourceType(inputSource)),
                         static_cast<std::uint16_t>(documentType),
                         1,
                         777,
                         0,
                         216};
}

// Shared body of the second-base and copy gamma calls, which differ just in the operation number.
// The caller's table is emptied before the operation is looked up and is filled again only after
// the plug-in has answered 0.
std::int32_t tableGamma(int op, SmBlock* table, PlugInInfo* entry, void* param_buffer, std::int32_t param_size,
                        const char* param_deviceName, std::int32_t inputSource, std::int32_t documentType,
                        std::int32_t channels) {
    if (!table) return stadError(0xFF);
    table->reset();
    auto fn = SMOperation<STADTableFn>(entry, op);
    if (!fn) return stadError(0xFF);
    SmBlock t = newTable();
    if (!t) return SMMemoryError(kSMModuleSTAD);
    const STADParamTable param{kSTADParamTag,
                               static_cast<std::uint16_t>(GetImageSourceType(inputSource)),
                               static_cast<std::uint16_t>(documentType),
                               static_cast<std::uint16_t>(channels),
                               1,
                               16,
                               16,
                               0,
                               static_cast<std::uint32_t>(kSMToneTableBytes)};
    // Declared as 32-bit words so that the third one can be read directly below; the plug-in sees
    // the same memory as bytes.
    std::uint32_t out[kSTADOutTable / 4] = {};
    std::uint32_t scratch = 0;
    // The plug-in takes the size before the parameter buffer, the reverse of this function's own
    // order.
    const std::int32_t r = fn(param_deviceName, &param, reinterpret_cast<std::uint8_t*>(out), &scratch,
                              reinterpret_cast<std::uint16_t*>(t.get()), param_size, param_buffer);
    if (r != 0) return stadError(r);
    // A 1 here means the first third of the table has to serve for all three: it is copied to the
    // second and the last third, so that later readers find three equal parts.
    if (out[2] == 1) {
        std::memcpy(t.get() + kSMToneTableBytes / 3, t.get(), kSMToneTableBytes / 3);
        std::memcpy(t.get() + 2 * kSMToneTableBytes / 3, t.get(), kSMToneTableBytes / 3);
    }
    *table = std::move(t);
    return 0;
}

}  // namespace

// Maps the scanner's input source to the code the plug-in's records carry. Platen and both feeder
// modes share one code, each pair of film sources has its own, and an unknown source gives 0
// instead of an error.
std::int32_t GetImageSourceType(std::int32_t inputSource) {
    switch (inputSource) {
    case kSMSourcePlaten:
    case kSMSourceFeeder:
    case kSMSourceFeederDuplex: return 0x1080;
    case kSMSourceFilmNegative:
    case kSMSourceFilmNegative2: return 0x3200;
    case kSMSourceFilmPositive:
    case kSMSourceFilmPositive2: return 0x3100;
    default: return 0;
    }
}

// Asks for a gamma table fitted to the bitmap. documentType is read and written: its value goes in
// with the parameters, and the type the plug-in reports comes back in it, on failure too.
std::int32_t smSTAD_Init(SmBlock* table, PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap,
                         std::int32_t extra, void* param_buffer, std::int32_t param_size, const char* param_deviceName,
                         std::int32_t* documentType) {
    if (!table || !documentType || !bitmap) return stadError(0xFF);
    table->reset();
    auto fn = SMOperation<STADAdaptiveFn>(entry, kSTADOpAdaptiveGamma);
    if (!fn) return stadError(0xFF);
    SmBlock t = newTable();
    if (!t) return SMMemoryError(kSMModuleSTAD);
    // The plug-in takes this byte by address, so the narrowed value needs a variable of its own;
    // GetDocumentType passes it by value.
    const std::uint8_t extraByte = static_cast<std::uint8_t>(extra);
    const STADImage image = imageRecord(inputSource, *bitmap, 0, 0, bitmap->width, bitmap->height);
    const STADParamTone param = toneParam(inputSource, *documentType);
    const STADGammaRange range{256, 256, {0, 0, 0, 0}, 1.0};
    std::uint16_t out[kSTADOutTone / 2] = {};
    const std::int32_t r =
        fn(&extraByte, param_deviceName, &image, bitmap->GetBitmapPointer(), &param, &range,
           reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<std::uint16_t*>(t.get()), param_size, param_buffer);
    *documentType = out[0];
    // The result of the fallback is the result of the whole call, so a refused adaptive table can
    // still end in 0 with a usable table. The type was stored before this test because the
    // fallback needs it. The unused block is freed first, since the fallback allocates its own.
    if (r != 0) {
        // No adaptive table: the second base gamma of the type found stands in.
        t.reset();
        return sm2ndBaseGamma_Initialize(table, entry, param_buffer, param_size, param_deviceName, inputSource,
                                         *documentType, bitmap->samples);
    }
    *table = std::move(t);
    return 0;
}

std::int32_t sm2ndBaseGamma_Initialize(SmBlock* table, PlugInInfo* entry, void* param_buffer, std::int32_t param_size,
                                       const char* param_deviceName, std::int32_t inputSource,
                                       std::int32_t documentType, std::int32_t channels) {
    return tableGamma(kSTADOpSecondBase, table, entry, param_buffer, param_size, param_deviceName, inputSource,
                      documentType, channels);
}

std::int32_t CopyGamma_Initialize(SmBlock* table, PlugInInfo* entry, void* param_buffer, std::int32_t param_size,
                                  const char* param_deviceName, std::int32_t inputSource, std::int32_t documentType,
                                  std::int32_t channels) {
    return tableGamma(kSTADOpCopyGamma, table, entry, param_buffer, param_size, param_deviceName, inputSource,
                      documentType, channels);
}

// Has the plug-in judge the type from the given rectangle of the bitmap. Errors come back raw,
// 0xFF for a missing argument or operation and otherwise the plug-in's own value, without the
// module code that stadError adds.
std::int32_t GetDocumentType(PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t height, void* param_buffer,
                             std::int32_t param_size, const char* param_deviceName, std::int32_t* documentType,
                             std::int32_t extra) {
    auto fn = SMOperation<STADDocumentTypeFn>(entry, kSTADOpDocumentType);
    if (!fn || !bitmap || !documentType) return 0xFF;
    const STADImage image = imageRecord(inputSource, *bitmap, x, y, width, height);
    // A 16-bit copy is handed over, so the caller's value stays as it was unless the plug-in
    // succeeds.
    auto type = static_cast<std::uint16_t>(*documentType);
    const std::int32_t r = fn(static_cast<std::uint8_t>(extra), param_deviceName, &image, bitmap->GetBitmapPointer(),
                              &type, param_size, param_buffer);
    if (r == 0) *documentType = type;
    return r;
}

// Asks the plug-in for 27 coefficients and stores them in a work for the masking stage. The slot
// is cleared at the start and set at the very end, so it holds either null or a complete work.
std::int32_t rgbmask_initialize(void** slot, PlugInInfo* entry, std::int32_t inputSource, void* param_buffer,
                                std::int32_t param_size, const char* param_deviceName, std::int32_t pixels) {
    SMStoreWork(slot, nullptr);
    auto fn = SMOperation<STADMaskingFn>(entry, kSTADOpMasking);
    if (!fn) return stadError(0xFF);
    auto* w = SMNewWork<SMRgbMaskWork>();
    if (!w) return SMMemoryError(kSMModuleSTAD);
    const STADParamTone param = toneParam(inputSource, 0);
    std::uint8_t out[kSTADOutMask] = {};
    std::uint32_t scratch = 0;
    // Three rows of nine, one row after the other: coefficient k of row j is m[j * 9 + k].
    double m[27] = {};
    const std::int32_t r = fn(param_deviceName, &param, out, &scratch, m, param_size, param_buffer);
    if (r != 0) {
        SMDiscardWork(w);
        return stadError(r);
    }
    w->pixels = pixels;
    w->linear = 1;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 9; ++k) {
            // Fixed point with 8192 as 1.0: 0.5 becomes 4096 and -0.25 becomes -2048. The cast
            // cuts towards zero, so 0.0001 becomes 0.
            w->matrix[j][k] = static_cast<std::int32_t>(m[j * 9 + k] * 8192.0);
            // The test uses the scaled integer, so a coefficient too small to survive the cast
            // does not clear the flag. linear stays 1 when columns 3 to 8 are zero in all three
            // rows.
            if (k >= 3 && w->matrix[j][k] != 0) w->linear = 0;
        }
    SMStoreWork(slot, w);
    return 0;
}

void rgbmask_terminate(void** slot) { SMDeleteWork<SMRgbMaskWork>(slot); }
