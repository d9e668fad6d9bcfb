/*
 * Keeps one tone setting in memory and converts it to and from its dictionary. Name, index, colour
 * mode and threshold are handled here, while the colour adjustments go through entryform::read and
 * write as one bundle. Set-point counts are clamped on both ways in, by read and by setToneCurve.
 */
#include "ui/module/models/tone_setting.h"

#include <algorithm>

#include "ui/module/models/settings_value.h"
#include "ui/module/models/tone_entry_form.h"

ZEZ1800_ToneSetting::ZEZ1800_ToneSetting() = default;

ZEZ1800_ToneSetting::ZEZ1800_ToneSetting(std::int32_t index, const std::optional<std::string>& name,
                                         std::int32_t colorMode)
    : mIndex(index), mName(name), mColorMode(colorMode) {}

ZEZ1800_ToneSetting::ZEZ1800_ToneSetting(const cf::Dictionary& d) {
    // An entry without a usable "Name" gets none rather than being dropped: its values still apply.
    const cf::Value name = d ? d.get("Name") : cf::Value();
    // The pointer is null when the value is no string, which leaves mName without a value.
    if (const std::string* s = name.string()) mName = *s;
    mIndex = uim::int32Value(d, "Index").value_or(0);
    mColorMode = uim::int32Value(d, "ColorMode").value_or(0);
    const uim::entryform::ColorAdjustments a = uim::entryform::read(d);
    mColorBalance = a.balance;
    mToneBC = a.toneBC;
    mHistogram = a.histogram;
    mToneCurve = a.toneCurve;
    // Replaces the member's default of 72, so an entry without the key ends with 0.
    mThreshold = uim::int32Value(d, "Threshold").value_or(0);
}

void ZEZ1800_ToneSetting::setValue(std::int32_t index, const std::optional<std::string>& name, std::int32_t colorMode) {
    mIndex = index;
    mName = name;
    mColorMode = colorMode;
}

void ZEZ1800_ToneSetting::setToneCurve(const ToneCurvePoints& v) {
    mToneCurve = v;
    // Works on the stored copy; the caller's counts stay as they were.
    for (auto& n : mToneCurve.setPointCount) n = std::clamp(n, 0, kToneCurveSlots);
}

cf::Dictionary ZEZ1800_ToneSetting::getDictionary() const {
    cf::Dictionary d;
    d.set("Name", mName.value_or(""));
    d.set("Index", mIndex);
    d.set("ColorMode", mColorMode);
    // The braces fill ColorAdjustments by position, so this order must follow its fields.
    uim::entryform::write(d, {mColorBalance, mToneBC, mHistogram, mToneCurve});
    d.set("Threshold", mThreshold);
    return d;
}
