// The preference, favourite, tone-setting and output-size readers on arbitrary property lists:
// what they read must keep the curves' counts inside the 15 slots and write back without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/output_size.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/tone_setting.h"

namespace {

void check(const ToneCurvePoints& t) {
    for (int c = 0; c < kToneCurveChannels; ++c)
        if (t.setPointCount[c] < 0 || t.setPointCount[c] > kToneCurveSlots) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = cf::readPlist(text);
    if (!value) return 0;
    const cf::Dictionary dict = value->dictionary();
    if (!dict) return 0;

    ZEZ1800_PreferenceInfo pref(dict);
    (void)ZEZ1800_PreferenceInfo(pref.getDictionary()).compare(pref);
    const ZEZ1800_FavoriteSetting favorite(dict);
    check(favorite.getToneCurve());
    (void)favorite.getDictionary();
    pref.setDataFromFavorite(favorite);
    const ZEZ1800_ToneSetting tone(dict);
    check(tone.getToneCurve());
    (void)tone.getDictionary();
    const ZEZ1800_OutputSize output(dict);
    (void)output.getDictionary();
    return 0;
}
