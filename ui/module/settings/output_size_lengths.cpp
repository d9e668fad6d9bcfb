// The width and height of an output size: how the fields show and read a length in inches,
// centimetres (millimetres from generation 1300), or pixels, the limits and their messages, the
// clamp, the pending-edit check behind the fields' and pop-ups' gates, the unit change, the
// aspect-ratio check, and the working size that keeps exact lengths behind truncated texts.
#include <cstdio>
#include <cstdlib>

#include "platform/ui/text_field.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/output_size_dialog.h"
#include "ui/module/settings/prefs_number.h"

namespace {

// Moves lengths between the text of the width and height fields and the working size in mOutputW
// and mOutputH. When an edit ends, the text is read in the pop-up's unit and checked against that
// unit's range. It is then either replaced by the nearest bound or rounded down, and with
// mRoundDownValue set the working size takes it over. A unit change goes the other way and writes
// the working size into the fields. The working size keeps centimetres even where the fields show
// millimetres.
constexpr std::int32_t kInch = 0, kCm = 1, kPixel = 2;
constexpr std::int32_t kWidthField = 0;

// Two decimals at most reach a check, so a bound is met within this.
constexpr double kBoundSlack = 1e-9;

// One unit's range in the field's own terms (millimetres where the field shows them).
struct Range {
    // The numbers serve the comparison, the texts go into the messages, and decimals formats a
    // bound when it is put into the field.
    double lower, upper;
    const char* lowerText;
    const char* upperText;
    std::int32_t decimals;
};
constexpr Range kInchRange{0.04, 33.33, "0.04", "33.33", 2};
// The metric limits follow the inch ones: 33.33 in is 84.6582 cm, given here as 84.66.
constexpr Range kCmRange{0.10, 84.66, "0.10", "84.66", 2};
constexpr Range kMmRange{1.0, 846.6, "1.0", "846.6", 1};
constexpr Range kPixelRange{12, 10000, "12", "10000", 0};

constexpr std::int32_t kMsgRatio = 1617;
constexpr std::int32_t kMsgRange1400 = 1470;

// Text that does not start with a number reads as 0, which lies below every lower bound and so
// fails the range check.
double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string fixed(double value, std::int32_t decimals) {
    char out[64];
    std::snprintf(out, sizeof out, "%.*f", static_cast<int>(decimals), value);
    return out;
}

bool within(double v, const Range& r) { return v >= r.lower - kBoundSlack && v <= r.upper + kBoundSlack; }

// The ratio of the longer side to the shorter that an output may have.
constexpr double kTallRatio = 3508.0 / 48.0;
// This one applies when the width is the longer side: about 53.17, against about 73.08 when the
// height is.
constexpr double kWideRatio = 2552.0 / 48.0;

}  // namespace

// Unit 1 gives "UNT_1300_1" from generation 1300 and "UNT1" before it.
std::string ZEZ1800_OutputSizeDialog::unitKey(std::int32_t unit) const {
    return (isVer1300Later() ? "UNT_1300_" : "UNT") + std::to_string(unit);
}

ZEZ1800_UI_NumberTextField& ZEZ1800_OutputSizeDialog::fieldOf(std::int32_t field) const {
    if (field == kWidthField) return *mWidthTxtF;
    return *mHeightTxtF;
}

// ---- showing and reading

// A text the dialog puts into a field being edited replaces the text under edit too, so that the
// end of the session commits it rather than what was typed before.
void ZEZ1800_OutputSizeDialog::syncEditor(ZEZ1800_UI_NumberTextField& field) {
    // A field that is not being edited has no editor and needs nothing more.
    if (ui::FieldEditor* editor = field.getNumberTxtF()->currentEditor()) {
        editor->setString(field.getStringValue());
        editor->selectAll();
    }
}

bool ZEZ1800_OutputSizeDialog::isEditing(const ZEZ1800_UI_NumberTextField& field) const {
    return field.getNumberTxtF()->currentEditor() != nullptr;
}

void ZEZ1800_OutputSizeDialog::setOutputWidthValue(const OutputSizeTriple& value, std::int32_t unit) {
    // A unit other than these three leaves the text as it was. From generation 1300, 8.9 cm is
    // shown as 89.0.
    if (unit == kPixel)
        mWidthTxtF->setDoubleValue(value.pixel, "%.0f");
    else if (unit == kInch)
        mWidthTxtF->setDoubleValue(value.inch, "%.2f");
    else if (unit == kCm && isVer1300Later())
        mWidthTxtF->setDoubleValue(value.cm * 10, "%.1f");
    else if (unit == kCm)
        mWidthTxtF->setDoubleValue(value.cm, "%.2f");
    syncEditor(*mWidthTxtF);
}

void ZEZ1800_OutputSizeDialog::setOutputHeightValue(const OutputSizeTriple& value, std::int32_t unit) {
    if (unit == kPixel)
        mHeightTxtF->setDoubleValue(value.pixel, "%.0f");
    else if (unit == kInch)
        mHeightTxtF->setDoubleValue(value.inch, "%.2f");
    else if (unit == kCm && isVer1300Later())
        mHeightTxtF->setDoubleValue(value.cm * 10, "%.1f");
    else if (unit == kCm)
        mHeightTxtF->setDoubleValue(value.cm, "%.2f");
    syncEditor(*mHeightTxtF);
}

std::string ZEZ1800_OutputSizeDialog::roundDownForString(const std::string& text, std::int32_t decimals) {
    return uim::settings::roundDownDecimal(text, decimals);
}

// The value a check reads: pixels as typed, centimetres (from millimetres on generation 1300 or
// later) and inches rounded down first.
double ZEZ1800_OutputSizeDialog::readForCheck(const ZEZ1800_UI_NumberTextField& field, std::int32_t unit) const {
    // The result is in centimetres for kCm on every generation: a typed 89.07 mm is cut to 89.0
    // and returned as 8.9.
    const std::string s = field.getStringValue();
    if (unit == kPixel) return number(s);
    if (unit == kCm && isVer1300Later()) return number(roundDownForString(s, 1)) / 10;
    return number(roundDownForString(s, 2));
}

bool ZEZ1800_OutputSizeDialog::inRange(double value, std::int32_t unit) const {
    if (unit == kPixel) return within(value, kPixelRange);
    // Millimetres were divided by ten when read and are multiplied again here. The slack in within
    // absorbs the rounding error, so a typed 846.6 still passes.
    if (unit == kCm) return isVer1300Later() ? within(value * 10, kMmRange) : within(value, kCmRange);
    return within(value, kInchRange);
}

// ---- the range checks

bool ZEZ1800_OutputSizeDialog::checkUnit(double value, std::int32_t unit, std::int32_t field) {
    // A failed check also corrects the field. 900 mm arrives as 90 cm, is scaled back to 900,
    // exceeds 846.6 and leaves "846.6" in the field. The result is still false, so the caller
    // knows the typed value was refused.
    if (inRange(value, unit)) return true;
    const bool mm = unit == kCm && isVer1300Later();
    const Range& r = unit == kPixel ? kPixelRange : unit == kInch ? kInchRange : mm ? kMmRange : kCmRange;
    // From generation 1400 one message serves all units and takes the unit's name as a third
    // argument; before that each unit has its own message number.
    if (isVer1400Later()) {
        MES_ShowMessageMainThreadMode(kMsgRange1400,
                                      mes::Args("%@%@%@", {std::string(r.lowerText), std::string(r.upperText),
                                                           text(("UNT_1300_" + std::to_string(unit)).c_str())}));
    } else {
        const std::int32_t id = isVer1300Later() ? (unit == kInch ? 1469
                                                    : unit == kCm ? 1468
                                                                  : 1467)
                                                 : (unit == kInch ? 1457
                                                    : unit == kCm ? 1456
                                                                  : 1455);
        MES_ShowMessageMainThreadMode(id, mes::Args("%s%s", {std::string(r.lowerText), std::string(r.upperText)}));
    }
    // The bounds in r are in the field's own terms, so a centimetre value has to be scaled to
    // millimetres before it is compared with them.
    setValue(mm ? value * 10 : value, r.lower, r.upper, r.decimals, field);
    // The working size must follow the corrected text. Without mRoundDownValue, UnitPopupChange
    // reads the fields back instead.
    if (mRoundDownValue)
        updateOutputWHIfNeeded_TargetOutput(field == kWidthField ? mOutputW : mOutputH, fieldOf(field), unit);
    return false;
}

bool ZEZ1800_OutputSizeDialog::checkInch(double value, std::int32_t field) { return checkUnit(value, kInch, field); }
bool ZEZ1800_OutputSizeDialog::checkCm(double value, std::int32_t field) { return checkUnit(value, kCm, field); }
bool ZEZ1800_OutputSizeDialog::checkPixel(double value, std::int32_t field) { return checkUnit(value, kPixel, field); }

void ZEZ1800_OutputSizeDialog::setValue(double value, double lower, double upper, std::int32_t decimals,
                                        std::int32_t field) {
    // A value between the bounds leaves the text unchanged.
    if (value < lower)
        fieldOf(field).setStringValue(fixed(lower, decimals));
    else if (value > upper)
        fieldOf(field).setStringValue(fixed(upper, decimals));
    syncEditor(fieldOf(field));
}

// ---- the working size

void ZEZ1800_OutputSizeDialog::updateOutputW(const OutputSizeTriple& width, const OutputSizeTriple& height) {
    // Both sides are replaced together, without touching the fields.
    mOutputW = width;
    mOutputH = height;
}

void ZEZ1800_OutputSizeDialog::updateOutputWHIfNeeded_TargetOutput(OutputSizeTriple& target,
                                                                   ZEZ1800_UI_NumberTextField& field,
                                                                   std::int32_t unit) {
    // Text equal to what the target would show means that nothing was changed, and the exact
    // length stays. A target of 3.14159 in shown as 3.14 keeps all its digits until the field
    // reads something else, such as 3.15.
    const std::string s = field.getStringValue();
    const double v = number(s);
    if (unit == kCm) {
        const bool mm = isVer1300Later();
        const std::string shown =
            mm ? field.stringWithDoubleValue(target.cm * 10, "%.1f") : field.stringWithDoubleValue(target.cm, "%.2f");
        if (s == shown) return;
        target.cm = mm ? v / 10 : v;
        target.inch = cmToInch(target.cm);
        // The smallest metric length, 0.10 cm, is about 0.0394 in, which the inch check would
        // refuse after a unit change, so it is raised to 0.04.
        if (target.inch < kInchRange.lower) target.inch = kInchRange.lower;
    } else if (unit == kPixel) {
        // Pixels stand alone: a new count changes neither inches nor centimetres.
        if (s == fixed(target.pixel, 0)) return;
        target.pixel = v;
    } else if (unit == kInch) {
        if (s == field.stringWithDoubleValue(target.inch, "%.2f")) return;
        target.inch = v;
        target.cm = inchToCm(v);
    }
}

// ---- ending an edit and the pending-edit check

// WidthChange / HeightChange: the check of the unit the pop-up shows; a passing text is shown
// rounded down.
bool ZEZ1800_OutputSizeDialog::endEdit(std::int32_t field) {
    ZEZ1800_UI_NumberTextField& f = fieldOf(field);
    // The unit comes from the pop-up, not from mUnit, which UnitPopupChange updates last.
    const std::int32_t unit = mUnitPopup->getRepresentedNumber();
    const bool ok = checkUnit(readForCheck(f, unit), unit, field);
    // The field already holds a bound by now, so the pending flag is dropped and checkTheValue
    // will not check the same edit again.
    if (!ok) {
        (field == kWidthField ? mWidthChg : mHeightChg) = false;
        setEnabledToolTips();
        return false;
    }
    if (unit == kCm && isVer1300Later())
        f.setStringValue(roundDownForString(f.getStringValue(), 1));
    else if (unit != kPixel)
        f.setStringValue(roundDownForString(f.getStringValue(), 2));
    syncEditor(f);
    setEnabledToolTips();
    // This has to come after the rounding, because it compares texts. A typed 3.149 in becomes
    // 3.14, matches a target of 3.14159 and leaves the exact length alone.
    if (mRoundDownValue) updateOutputWHIfNeeded_TargetOutput(field == kWidthField ? mOutputW : mOutputH, f, unit);
    return true;
}

void ZEZ1800_OutputSizeDialog::WidthChange() { endEdit(kWidthField); }
void ZEZ1800_OutputSizeDialog::HeightChange() { endEdit(1); }

bool ZEZ1800_OutputSizeDialog::checkTheValue() {
    for (const std::int32_t field : {kWidthField, 1}) {
        // A reference, so clearing it below clears the member itself. Width goes first, and the
        // call returns after the first pending field; a pending height waits for the next call.
        // With nothing pending the result is true.
        bool& pending = field == kWidthField ? mWidthChg : mHeightChg;
        if (!pending) continue;
        const bool ok = endEdit(field);
        pending = false;
        ZEZ1800_UI_NumberTextField& f = fieldOf(field);
        f.setFocus(true);
        // A field already under edit keeps its session; otherwise its text field gets the focus,
        // provided there is a window.
        if (mWindow && !isEditing(f)) mWindow->makeFirstResponder(f.getNumberTxtF().get());
        return ok;
    }
    return true;
}

// ---- the unit

void ZEZ1800_OutputSizeDialog::UnitPopupChange() {
    // Until the end of this method u is the new unit and mUnit the one the field texts are still
    // written in.
    const std::int32_t u = mUnitPopup->getRepresentedNumber();
    if (mDestination == 0) {
        const std::int32_t row = mPrintListView->selectedRow();
        if (row >= 0 && row < static_cast<std::int32_t>(mPrintOutputSizeList.size())) {
            // Choosing a unit other than the selected row's enables Add; going back to the row's
            // unit restores the state held in mAddBtnEnabled.
            const bool differs = u != mPrintOutputSizeList[static_cast<std::size_t>(row)].getUnit();
            mAddBtn->setEnabled(differs || mAddBtnEnabled);
        }
    }
    // Here the fields are the source, so they are read in the old unit before being rewritten:
    // 89.0 mm gives 8.9 cm, and the inches follow from that.
    if (!mRoundDownValue) {
        const double w = mWidthTxtF->getDoubleValue(), h = mHeightTxtF->getDoubleValue();
        if (mUnit == kCm) {
            const double scale = isVer1300Later() ? 10 : 1;
            mOutputW.cm = w / scale;
            mOutputW.inch = cmToInch(mOutputW.cm);
            mOutputH.cm = h / scale;
            mOutputH.inch = cmToInch(mOutputH.cm);
        } else if (mUnit == kInch) {
            mOutputW.inch = w;
            mOutputW.cm = inchToCm(w);
            mOutputH.inch = h;
            // The default height of 3.5 inches is the 8.9 cm of the default size, not 8.89.
            mOutputH.cm = h == 3.5 ? 8.9 : inchToCm(h);
        }
    }
    // Changing to pixels leaves both field texts as they are.
    if (u == kInch || u == kCm) {
        setOutputWidthValue(mOutputW, u);
        setOutputHeightValue(mOutputH, u);
    }
    // Set last, since the conversion above depends on the old unit.
    mUnit = u;
    setEnabledToolTips();
}

// ---- the aspect ratio

bool ZEZ1800_OutputSizeDialog::checkRatio() {
    const double w = mWidthTxtF->getDoubleValue(), h = mHeightTxtF->getDoubleValue();
    // Both fields share one unit, so no conversion is needed, and multiplying avoids dividing by a
    // zero side. At a width of 50 a height of 3654 passes and 3655 fails; at a height of 50 the
    // width may reach 2658. Equal sides pass.
    const bool fails = (h > w && h > w * kTallRatio) || (w > h && w > h * kWideRatio);
    if (!fails) return true;
    MES_ShowMessageMainThreadMode(kMsgRatio);
    // The focus goes to the width field whichever side is too long.
    if (mWindow && !isEditing(*mWidthTxtF)) mWindow->makeFirstResponder(mWidthTxtF->getNumberTxtF().get());
    return false;
}
