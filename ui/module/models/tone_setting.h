// One saved tone setting, an entry of "Tone.xml": a named set of colour adjustments for a colour
// mode. Its entry is read without presence tests, so what is missing reads 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "ui/module/models/crop_info.h"

class ZEZ1800_ToneSetting {
public:
    // Neutral adjustments, threshold 72, no name.
    ZEZ1800_ToneSetting();
    ZEZ1800_ToneSetting(std::int32_t index, const std::optional<std::string>& name, std::int32_t colorMode);
    explicit ZEZ1800_ToneSetting(const cf::Dictionary& dict);

    void setValue(std::int32_t index, const std::optional<std::string>& name, std::int32_t colorMode);
    std::int32_t getIndex() const { return mIndex; }
    void setName(const std::optional<std::string>& name) { mName = name; }
    std::optional<std::string> getName() const { return mName; }
    void setColorMode(std::int32_t v) { mColorMode = v; }
    std::int32_t getColorMode() const { return mColorMode; }
    void setColorBalance(const ColorBalanceValues& v) { mColorBalance = v; }
    ColorBalanceValues getColorBalance() const { return mColorBalance; }
    void setToneBC(const ToneBCValues& v) { mToneBC = v; }
    ToneBCValues getToneBC() const { return mToneBC; }
    void setHistogram(const HistogramPoints& v) { mHistogram = v; }
    HistogramPoints getHistogram() const { return mHistogram; }
    // Counts outside 0 ... 15 are clamped, as every user of the slots expects.
    void setToneCurve(const ToneCurvePoints& v);
    ToneCurvePoints getToneCurve() const { return mToneCurve; }
    void setThreshold(std::int32_t v) { mThreshold = v; }
    std::int32_t getThreshold() const { return mThreshold; }

    // Every key; a record without a name writes "Name" as "".
    cf::Dictionary getDictionary() const;
    bool operator==(const ZEZ1800_ToneSetting&) const = default;

private:
    std::int32_t mIndex = 0;
    std::optional<std::string> mName;
    std::int32_t mColorMode = 0;
    ColorBalanceValues mColorBalance;
    ToneBCValues mToneBC;
    HistogramPoints mHistogram;
    ToneCurvePoints mToneCurve;
    std::int32_t mThreshold = 72;
};
