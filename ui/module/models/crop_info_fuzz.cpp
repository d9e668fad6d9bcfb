// The crop and thumbnail readers on arbitrary property lists: what they read must keep the tone
// curves' counts inside the 15 slots and the retain number inside the table, and write back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

void check(const ZEZ1800_CropInfo& crop) {
    const ToneCurvePoints& t = crop.getToneCurve();
    std::int64_t sum = 0;
    for (int c = 0; c < kToneCurveChannels; ++c) {
        if (t.setPointCount[c] < 0 || t.setPointCount[c] > kToneCurveSlots) std::abort();
        // In 64 bits: two points' coordinates may add past an int.
        for (int i = 0; i < t.setPointCount[c]; ++i)
            sum += static_cast<std::int64_t>(t.setPoint[c][i].h) + static_cast<std::int64_t>(t.squarePoint[c][i].v);
    }
    const std::int32_t retain = crop.getRetainNumber();
    if (retain < 0 || retain > uim::kMaxRetainNumber) std::abort();
    for (std::int32_t base : {0, 300, 9600}) (void)crop.getDataSize(base);
    (void)sum;
    (void)crop.getDictionary();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = cf::readPlist(text);
    if (!value) return 0;
    const cf::Dictionary dict = value->dictionary();
    if (!dict) return 0;
    auto crop = ZEZ1800_CropInfo::initWithDictionary(dict);
    check(*crop);
    if (auto base = crop->getBaseCropOfApplyToneValueToAll()) check(*base);
    if (auto ref = crop->getBaseCropOfDataPersistence()) check(*ref);
    auto thumb = ZEZ1800_ThumbnailInfo::initWithDictionary(dict, {10000, 20000});
    (void)thumb->getDictionary();
    return 0;
}
