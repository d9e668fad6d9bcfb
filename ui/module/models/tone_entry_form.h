// The colour adjustments as the tone-setting and favourite entries store them: channel values as
// arrays of four (master, red, green, blue), points under "BlackPoint" ... "GrayPoint" and the
// curve slots as {"pointH", "pointV"}. Readers take only what is there: a missing or wrongly kind
// value reads 0, set-point counts are kept inside the 15 slots.
#pragma once

#include "platform/cf/value.h"
#include "ui/module/models/crop_info.h"

namespace uim::entryform {

struct ColorAdjustments {
    ColorBalanceValues balance;
    ToneBCValues toneBC;
    HistogramPoints histogram;
    ToneCurvePoints toneCurve;
};

void write(const cf::Dictionary& d, const ColorAdjustments& a);
// Every key read without a presence test: absent numbers, arrays and elements give 0.
ColorAdjustments read(const cf::Dictionary& d);

}  // namespace uim::entryform
