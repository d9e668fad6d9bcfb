// The RACS plug-in (racs_filter): adaptive document gamma, copy gamma and document type, each one
// RACSInit, RACSCalc and RACSFree.
#include <cstring>
#include <optional>

#include "filters/tone_colour/racs/racs_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/gamma_adapters.h"

namespace {

constexpr std::uint32_t kImageInfoBytes = 68;
constexpr std::size_t kContainerSizeAt = 12;

std::int32_t racsError(std::int32_t r) { return SMPlugInError(kSMModuleSTAD, r); }

std::uint16_t racsSourceCode(std::int32_t inputSource) {
    switch (inputSource) {
    case kSMSourceFilmPositive:
    case kSMSourceFilmPositive2: return 0x2000;
    case kSMSourceFilmNegative:
    case kSMSourceFilmNegative2: return 0x1000;
    case kSMSourceFeeder:
    case kSMSourceFeederDuplex: return 0x8000;
    default: return 0x4000;
    }
}

}  // namespace

// The plug-in copies as many bytes as the container's size field says, so a file whose field
// disagrees with its length is refused here rather than read past its end.
std::int32_t startRACS(PlugInInfo* entry) {
    if (SMLoadEntryParameter(entry) != 0) return -1;
    const std::optional<std::size_t> size = SMEntryParameterSize(entry);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry->Parameter);
    if (!size || *size < kContainerSizeAt + 4) return -1;
    const std::uint32_t field = static_cast<std::uint32_t>(bytes[kContainerSizeAt]) |
                                static_cast<std::uint32_t>(bytes[kContainerSizeAt + 1]) << 8 |
                                static_cast<std::uint32_t>(bytes[kContainerSizeAt + 2]) << 16 |
                                static_cast<std::uint32_t>(bytes[kContainerSizeAt + 3]) << 24;
    return field == *size ? 0 : -1;
}

std::int32_t GetRACS(PlugInInfo* entry, std::uint32_t mode, std::int32_t* documentType, SmBlock* table,
                     std::int32_t inputSource, smBITMAP_5* bitmap, std::int32_t left, std::int32_t right,
                     std::int32_t top, std::int32_t bottom, std::int32_t flag) {
    if (table) table->reset();
    auto init = SMOperation<RACSInitFn>(entry, kRACSOpInit);
    auto calc = SMOperation<RACSCalcFn>(entry, kRACSOpCalc);
    auto release = SMOperation<RACSFreeFn>(entry, kRACSOpFree);
    const bool analyse = mode != kRACSModeCopyGamma1 && mode != kRACSModeCopyGamma2;
    if (!init || !calc || !release || !documentType || (analyse && (!bitmap || !bitmap->GetBitmapPointer())))
        return racsError(-1);

    RACSWork* handle = nullptr;
    const RACSInitParam param{mode, 0, entry->Parameter};
    std::int32_t r = init(&handle, &param);
    std::int32_t found = *documentType;
    if (r == 0 && analyse) {
        RACSImageInfo source{kImageInfoBytes,
                             bitmap->width,
                             bitmap->height,
                             static_cast<std::int32_t>(bitmap->lineBytes),
                             bitmap->resolution_x,
                             bitmap->resolution_y,
                             static_cast<std::uint16_t>(bitmap->samples),
                             static_cast<std::uint16_t>(bitmap->depth),
                             left,
                             top,
                             right,
                             top,
                             left,
                             bottom,
                             right,
                             bottom,
                             static_cast<std::uint16_t>(flag == 0 ? 1 : 0),
                             racsSourceCode(inputSource),
                             *documentType};
        RACSImageInfo out = source;
        r = calc(&handle, &source, bitmap->GetBitmapPointer(), &out, nullptr);
        if (r == 0) found = out.documentType;
    }
    if (r == 0 && table) {
        SmBlock t = SmAllocate(kSMToneTableBytes);
        if (!t) {
            release(&handle);
            return SMMemoryError(kSMModuleSTAD);
        }
        if (!handle || !handle->table16to16) {
            r = -1;
        } else {
            for (int c = 0; c < 3; ++c)
                std::memcpy(t.get() + c * (kSMToneTableBytes / 3), handle->table16to16, kSMToneTableBytes / 3);
            *table = std::move(t);
        }
    }
    if (handle) release(&handle);
    if (r != 0) {
        if (table) table->reset();
        return racsError(r);
    }
    *documentType = found;
    return 0;
}

std::int32_t RACS_smSTAD_Init(SmBlock* table, PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap,
                              std::int32_t* documentType) {
    if (!bitmap) return racsError(-1);
    return GetRACS(entry, kRACSModeAdaptiveGamma, documentType, table, inputSource, bitmap, 0, bitmap->width - 1, 0,
                   bitmap->height - 1, 0);
}

std::int32_t RACS_CopyGamma_Initialize(SmBlock* table, PlugInInfo* entry, std::int32_t inputSource,
                                       std::int32_t documentType, std::int32_t type) {
    if (table) table->reset();
    std::uint32_t mode = 0;
    if (type == 1) {
        mode = kRACSModeCopyGamma1;
    } else if (type == 2) {
        mode = kRACSModeCopyGamma2;
    } else {
        return kSMRACSBadCopyType;
    }
    return GetRACS(entry, mode, &documentType, table, inputSource, nullptr, 0, 0, 0, 0, 0);
}

std::int32_t RACS_sm2ndBaseGamma_Initialize(SmBlock* table) {
    if (table) table->reset();
    return 0;
}

std::int32_t RACS_GetDocumentType(PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap, std::int32_t x,
                                  std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t* documentType,
                                  std::int32_t flag) {
    if (!documentType) return racsError(-1);
    std::int32_t found = *documentType;
    const std::int32_t r = GetRACS(entry, kRACSModeDocumentType, &found, nullptr, inputSource, bitmap, x, x + width - 1,
                                   y, y + height - 1, flag);
    if (r == 0) *documentType = found;
    return r;
}
