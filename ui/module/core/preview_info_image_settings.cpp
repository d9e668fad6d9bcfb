// Which image corrections of a crop reach a crop record: one rule table per tab (basic, its automatic
// fine correction, advanced, frame picker), applied in order after the tab's clearing. What the
// tables cannot say (the generation steps, the document types) follows each table in code.
#include <initializer_list>

#include "ui/module/core/preview_info.h"
#include "ui/module/models/scanner_info.h"

using Model = ZEZ1800_PreviewInfo;

namespace {

using Field = std::int32_t CropSetting::*;
using Get = std::int32_t (*)(const ZEZ1800_CropInfo&);

// Builds a set with one bit per value, so bits({0, 2}) is 5. Values have to stay within 0 to 31;
// as the tables are constexpr, a larger one stops the build instead of shifting out of range.
constexpr std::uint32_t bits(std::initializer_list<int> values) {
    std::uint32_t m = 0;
    for (int v : values) m |= 1u << v;
    return m;
}
constexpr std::uint32_t kAll = ~0u;
// Bit 31 stays set, so a value outside 0 to 31, which bitOf turns into that bit, passes such a
// mask too.
constexpr std::uint32_t allBut(int v) { return ~(1u << v); }

// Colour-matching choices 0, 1, 2; anything else counts as "other" (bit 3).
constexpr int choiceBit(std::int32_t c) { return c >= 0 && c <= 2 ? c : 3; }
// This keeps bit 3, so a choice such as 7 still gets the colour balance. A set written as bits({0,
// 2}) turns the same choice away.
constexpr std::uint32_t kOtherThan1 = allBut(1);

// Sources and colour modes up to 31; others match only kAll.
constexpr std::uint32_t bitOf(std::int32_t v) { return v >= 0 && v < 32 ? 1u << v : 0x80000000u; }

enum class Pre { Any, Yes, No };
enum class Multi { Any, Yes, No };
// Generation conditions of a rule.
enum class Gen { Any, Not1400Nor310, Not1700Model };
// The last two values read the record while it is being filled, so their rows have to stand after
// the rows that write the field they look at.
enum class V {
    Crop,  // the crop's value
    One,
    Zero,
    OneIfUnsharp,      // 1 when "UnsharpMask" is already set
    ZeroIfAutoFineDoc  // 0 when "AUTOFINEDOCUMENT" is already 1
};

// A rule applies only if all its conditions hold; it then writes one field through a pointer to
// member. Rows are filled by position, so a new member has to be added to every row and to the row
// macro.
struct Rule {
    Pre preview;
    std::uint32_t choices;
    std::uint32_t sources;  // basic or advanced source; the frame picker's rules take any
    // The basic tab's rows all carry kAll here, which lets its callers pass 0 as the colour mode.
    std::uint32_t modes;    // colour modes (advanced tab, frame picker)
    Multi multi;
    Gen gen;
    Field field;
    V value;
    // Called only for V::Crop, where it must not be null; rows with another value pass nullptr.
    Get get;
};

// Small functions give every source value one signature. A pointer to a getter of the crop would
// not reach the single components of the colour balance below.
std::int32_t autoTone(const ZEZ1800_CropInfo& c) { return c.getAutoTone(); }
std::int32_t unsharp(const ZEZ1800_CropInfo& c) { return c.getUnsharpMask(); }
std::int32_t descreen(const ZEZ1800_CropInfo& c) { return c.getDescreen(); }
std::int32_t reduceDust(const ZEZ1800_CropInfo& c) { return c.getReduceDust(); }
std::int32_t grain(const ZEZ1800_CropInfo& c) { return c.getGrainCorrect(); }
std::int32_t fading(const ZEZ1800_CropInfo& c) { return c.getFadingCorrect(); }
std::int32_t backlight(const ZEZ1800_CropInfo& c) { return c.getBackLightCorrect(); }
std::int32_t book(const ZEZ1800_CropInfo& c) { return c.getBookCorrect(); }
std::int32_t removeDust(const ZEZ1800_CropInfo& c) { return c.getRemoveDust(); }
std::int32_t dustFAU(const ZEZ1800_CropInfo& c) { return c.getReduceDustFAU(); }
std::int32_t autoDoc(const ZEZ1800_CropInfo& c) { return c.getAutoDocCorrect(); }
std::int32_t autoPhoto(const ZEZ1800_CropInfo& c) { return c.getAutoPhotoCorrect(); }
std::int32_t cyanRed(const ZEZ1800_CropInfo& c) { return c.getColorBalance().cyanRed; }
std::int32_t magentaGreen(const ZEZ1800_CropInfo& c) { return c.getColorBalance().magentaGreen; }
std::int32_t yellowBlue(const ZEZ1800_CropInfo& c) { return c.getColorBalance().yellowBlue; }
std::int32_t chroma(const ZEZ1800_CropInfo& c) { return c.getColorBalance().chroma; }

using S = CropSetting;
constexpr Pre Y = Pre::Yes, N = Pre::No, A = Pre::Any;
constexpr Multi MA = Multi::Any;
constexpr Gen GA = Gen::Any;

// ---- basic tab ----
constexpr std::uint32_t kStdColour = bits({0, 1, 4, 5, 13});
// Wider than kStdColour: source 3 is in this set only, so with a preview and choice 0 it gets
// tone, sharpening and backlight correction but no fading correction.
constexpr std::uint32_t kStdNot2 = allBut(2);

// A record may still hold values from an earlier pass, and a rule that does not match writes
// nothing, so all these fields start at 0. ReduceDust, GrainCorrect, HSLSaturation and meRatio
// have no basic rule and therefore stay 0.
constexpr Field kStdClear[] = {&S::AutoTone,
                               &S::UnsharpMask,
                               &S::Descreen,
                               &S::ReduceDust,
                               &S::GrainCorrect,
                               &S::FadingCorrect,
                               &S::BacklightCorrect,
                               &S::RuZE,
                               &S::IRScan,
                               &S::SIRScan,
                               &S::HSLCyanRed,
                               &S::HSLMagentaGreen,
                               &S::HSLYellowBlue,
                               &S::HSLSaturation,
                               &S::meRatio,
                               &S::IMAGEDOCUMENTTYPE,
                               &S::UISettingDocument,
                               &S::AUTOFINEDOCUMENT};

// preview choices          sources            modes multi gen  field                value  from the crop
constexpr Rule kStd[] = {
    // With a preview: colour balance for a colour source unless profiles are matched.
    {Y, kOtherThan1, kStdColour, kAll, MA, GA, &S::HSLCyanRed, V::Crop, cyanRed},
    {Y, kOtherThan1, kStdColour, kAll, MA, GA, &S::HSLMagentaGreen, V::Crop, magentaGreen},
    {Y, kOtherThan1, kStdColour, kAll, MA, GA, &S::HSLYellowBlue, V::Crop, yellowBlue},
    // Book correction: sources 1, 2, 3, 12, 13; source 0 only before the 1700 layout.
    {Y, kAll, bits({1, 2, 3, 12, 13}), kAll, MA, GA, &S::RuZE, V::Crop, book},
    {Y, kAll, bits({0}), kAll, MA, Gen::Not1700Model, &S::RuZE, V::Crop, book},
    // Film sources 4 and 5: the infrared dust removal.
    {Y, kAll, bits({4, 5}), kAll, MA, GA, &S::IRScan, V::Crop, removeDust},
    {Y, kAll, bits({4, 5}), kAll, MA, GA, &S::SIRScan, V::Crop, dustFAU},
    // Choice 1 (profiles): colour sources.
    {Y, bits({1}), kStdColour, kAll, MA, Gen::Not1400Nor310, &S::AutoTone, V::Crop, autoTone},
    {Y, bits({1}), kStdColour, kAll, MA, GA, &S::UnsharpMask, V::One, nullptr},
    // Choice 2: every source but black and white.
    {Y, bits({2}), kStdNot2, kAll, MA, GA, &S::UnsharpMask, V::One, nullptr},
    // Choice 0: every source but black and white; fading for colour sources.
    {Y, bits({0}), kStdNot2, kAll, MA, GA, &S::AutoTone, V::Crop, autoTone},
    {Y, bits({0}), kStdNot2, kAll, MA, GA, &S::UnsharpMask, V::One, nullptr},
    {Y, bits({0}), kStdNot2, kAll, MA, GA, &S::BacklightCorrect, V::Crop, backlight},
    {Y, bits({0}), kStdColour, kAll, MA, GA, &S::FadingCorrect, V::Crop, fading},
    // Every choice: source 1 descreens what it sharpens.
    {Y, kAll, bits({1}), kAll, MA, GA, &S::Descreen, V::OneIfUnsharp, nullptr},
    // Without a preview.
    {N, bits({1}), kStdColour, kAll, MA, GA, &S::UnsharpMask, V::One, nullptr},
    {N, bits({0, 2}), kStdNot2, kAll, MA, GA, &S::UnsharpMask, V::One, nullptr},
    {N, bits({0, 1, 2}), bits({1}), kAll, MA, GA, &S::Descreen, V::One, nullptr},
};

// ---- basic tab, automatic fine correction (generation 1700 and choice 0 only) ----
constexpr Rule kStdAutoFine[] = {
    {Y, kAll, bits({0}), kAll, MA, GA, &S::FadingCorrect, V::Crop, fading},
    {Y, kAll, bits({0}), kAll, MA, GA, &S::BacklightCorrect, V::Crop, backlight},
    {Y, kAll, bits({0}), kAll, MA, GA, &S::AUTOFINEDOCUMENT, V::Zero, nullptr},
    {Y, kAll, bits({0}), kAll, MA, GA, &S::RuZE, V::Zero, nullptr},
    {Y, kAll, bits({1, 2, 3, 12, 13}), kAll, MA, GA, &S::AUTOFINEDOCUMENT, V::Crop, autoDoc},
    {Y, kAll, bits({1, 2, 3, 12, 13}), kAll, MA, GA, &S::UnsharpMask, V::ZeroIfAutoFineDoc, nullptr},
    {Y, kAll, bits({1, 2, 3, 12, 13}), kAll, MA, GA, &S::AutoTone, V::ZeroIfAutoFineDoc, nullptr},
    {Y, kAll, bits({1, 2, 3, 12, 13}), kAll, MA, GA, &S::RuZE, V::Crop, book},
    {Y, kAll, bits({1, 2, 3, 12, 13}), kAll, MA, GA, &S::FadingCorrect, V::Zero, nullptr},
    {Y, kAll, bits({1, 2, 3, 12, 13}), kAll, MA, GA, &S::BacklightCorrect, V::Zero, nullptr},
    // Feeder sources 8 to 11, with or without a preview.
    {A, kAll, bits({8, 9, 10, 11}), kAll, MA, GA, &S::AUTOFINEDOCUMENT, V::Crop, autoDoc},
    {A, kAll, bits({8, 9, 10, 11}), kAll, MA, GA, &S::UnsharpMask, V::ZeroIfAutoFineDoc, nullptr},
    {A, kAll, bits({8, 9, 10, 11}), kAll, MA, GA, &S::AutoTone, V::ZeroIfAutoFineDoc, nullptr},
    {A, kAll, bits({8, 9, 10, 11}), kAll, MA, GA, &S::FadingCorrect, V::Zero, nullptr},
    {A, kAll, bits({8, 9, 10, 11}), kAll, MA, GA, &S::BacklightCorrect, V::Zero, nullptr},
    {A, kAll, bits({8, 9, 10, 11}), kAll, MA, GA, &S::RuZE, V::Zero, nullptr},
};

// ---- advanced tab ----
constexpr std::uint32_t kColourModes = bits({3, 4, 5});
// Mode 1 is in this set but not in kColourModes, so it can get the basic four and the backlight
// correction, but no fading correction or colour balance.
constexpr std::uint32_t kModeNot0 = allBut(0);

// Unlike the basic list this leaves out meRatio and AUTOFINEDOCUMENT, so both keep whatever the
// record held before the call.
constexpr Field kExtClear[] = {&S::AutoTone,      &S::UnsharpMask,   &S::Descreen,          &S::ReduceDust,
                               &S::GrainCorrect,  &S::FadingCorrect, &S::BacklightCorrect,  &S::RuZE,
                               &S::IRScan,        &S::SIRScan,       &S::HSLCyanRed,        &S::HSLMagentaGreen,
                               &S::HSLYellowBlue, &S::HSLSaturation, &S::IMAGEDOCUMENTTYPE, &S::UISettingDocument};

// The basic four from the crop under one condition.
#define QL_BASIC_FOUR(pre, choices, modes)                                          \
    {pre, choices, kAll, modes, MA, GA, &S::UnsharpMask, V::Crop, unsharp},         \
        {pre, choices, kAll, modes, MA, GA, &S::Descreen, V::Crop, descreen},       \
        {pre, choices, kAll, modes, MA, GA, &S::ReduceDust, V::Crop, reduceDust}, { \
        pre, choices, kAll, modes, MA, GA, &S::GrainCorrect, V::Crop, grain         \
    }

// preview choices sources modes multi gen field value from the crop
constexpr Rule kExt[] = {
    // Infrared dust removal: sources 1 and 2; the film unit's variant: sources 1 to 4.
    {A, kAll, bits({1, 2}), kAll, MA, GA, &S::IRScan, V::Crop, removeDust},
    {A, kAll, bits({1, 2, 3, 4}), kAll, MA, GA, &S::SIRScan, V::Crop, dustFAU},
    // Colour balance for colour modes unless profiles are matched; multi-crop items keep none.
    {A, kOtherThan1, kAll, kColourModes, Multi::No, GA, &S::HSLCyanRed, V::Crop, cyanRed},
    {A, kOtherThan1, kAll, kColourModes, Multi::No, GA, &S::HSLMagentaGreen, V::Crop, magentaGreen},
    {A, kOtherThan1, kAll, kColourModes, Multi::No, GA, &S::HSLYellowBlue, V::Crop, yellowBlue},
    {A, kOtherThan1, kAll, kColourModes, Multi::No, GA, &S::HSLSaturation, V::Crop, chroma},
    // With a preview: book correction on the platen.
    {Y, kAll, bits({0}), kAll, MA, GA, &S::RuZE, V::Crop, book},
    // Choice 1 and a colour mode.
    {Y, bits({1}), kAll, kColourModes, MA, Gen::Not1400Nor310, &S::AutoTone, V::Crop, autoTone},
    QL_BASIC_FOUR(Y, bits({1}), kColourModes),
    // Choice 2 and not black and white.
    QL_BASIC_FOUR(Y, bits({2}), kModeNot0),
    // Choice 0 and not black and white; fading for colour modes.
    {Y, bits({0}), kAll, kModeNot0, MA, GA, &S::AutoTone, V::Crop, autoTone},
    QL_BASIC_FOUR(Y, bits({0}), kModeNot0),
    {Y, bits({0}), kAll, kModeNot0, MA, GA, &S::BacklightCorrect, V::Crop, backlight},
    {Y, bits({0}), kAll, kColourModes, MA, GA, &S::FadingCorrect, V::Crop, fading},
    // Multi-crop items: automatic tone forced on, no fading, backlight or book correction.
    {Y, bits({0}), kAll, kModeNot0, Multi::Yes, GA, &S::AutoTone, V::One, nullptr},
    {Y, bits({1}), kAll, kColourModes, Multi::Yes, Gen::Not1400Nor310, &S::AutoTone, V::One, nullptr},
    {Y, kAll, kAll, kAll, Multi::Yes, GA, &S::FadingCorrect, V::Zero, nullptr},
    {Y, kAll, kAll, kAll, Multi::Yes, GA, &S::BacklightCorrect, V::Zero, nullptr},
    {Y, kAll, kAll, kAll, Multi::Yes, GA, &S::RuZE, V::Zero, nullptr},
    // Without a preview: the basic four.
    QL_BASIC_FOUR(N, bits({1}), kColourModes),
    QL_BASIC_FOUR(N, bits({0, 2}), kModeNot0),
};

// ---- frame picker (colour mode of the crop) ----
constexpr Field kUILessClear[] = {&S::AutoTone,      &S::UnsharpMask,   &S::Descreen,         &S::ReduceDust,
                                  &S::GrainCorrect,  &S::FadingCorrect, &S::BacklightCorrect, &S::RuZE,
                                  &S::IRScan,        &S::SIRScan,       &S::HSLCyanRed,       &S::HSLMagentaGreen,
                                  &S::HSLYellowBlue, &S::HSLSaturation};

// The rows for choices 0, 1 and 2 exclude each other. A choice of 3 in colour mode 4 gets the four
// colour balance values besides the first three rows, and tone and sharpening stay at 0.
// AUTOFINEPHOTO is written on every pass, so the clearing list does not need it.
constexpr Rule kUILess[] = {
    {A, kAll, kAll, kAll, MA, GA, &S::IRScan, V::Crop, removeDust},
    {A, kAll, kAll, kAll, MA, GA, &S::SIRScan, V::Crop, dustFAU},
    {A, kAll, kAll, kAll, MA, GA, &S::AUTOFINEPHOTO, V::Crop, autoPhoto},
    // Choice 1, colour modes.
    {A, bits({1}), kAll, kColourModes, MA, GA, &S::AutoTone, V::Crop, autoTone},
    QL_BASIC_FOUR(A, bits({1}), kColourModes),
    // Other choices: colour balance for colour modes.
    {A, kOtherThan1, kAll, kColourModes, MA, GA, &S::HSLCyanRed, V::Crop, cyanRed},
    {A, kOtherThan1, kAll, kColourModes, MA, GA, &S::HSLMagentaGreen, V::Crop, magentaGreen},
    {A, kOtherThan1, kAll, kColourModes, MA, GA, &S::HSLYellowBlue, V::Crop, yellowBlue},
    {A, kOtherThan1, kAll, kColourModes, MA, GA, &S::HSLSaturation, V::Crop, chroma},
    QL_BASIC_FOUR(A, bits({2}), kModeNot0),
    {A, bits({0}), kAll, kModeNot0, MA, GA, &S::AutoTone, V::Crop, autoTone},
    QL_BASIC_FOUR(A, bits({0}), kModeNot0),
    {A, bits({0}), kAll, kModeNot0, MA, GA, &S::BacklightCorrect, V::Crop, backlight},
    {A, bits({0}), kAll, kColourModes, MA, GA, &S::FadingCorrect, V::Crop, fading},
};

#undef QL_BASIC_FOUR

// What the rules are tested against. A caller whose table never tests a member passes 0 or false
// for it, so adding such a condition to a table means passing the real value as well.
struct Inputs {
    bool preview;
    std::int32_t choice, source, mode;
    bool multi, ver1400or310, model1700;
};

// All conditions are joined by "and", and the Any values and kAll never reject.
bool matches(const Rule& r, const Inputs& in) {
    if (r.preview == Pre::Yes && !in.preview) return false;
    if (r.preview == Pre::No && in.preview) return false;
    // choiceBit gives 0 to 3 for any input, negative ones included, so the shift stays in range.
    if (!(r.choices & (1u << choiceBit(in.choice)))) return false;
    // Source 40 becomes bit 31, which a set such as bits({0, 1}) does not hold, so the row is
    // passed over.
    if (r.sources != kAll && !(r.sources & bitOf(in.source))) return false;
    if (r.modes != kAll && !(r.modes & bitOf(in.mode))) return false;
    if (r.multi == Multi::Yes && !in.multi) return false;
    if (r.multi == Multi::No && in.multi) return false;
    // Either of the two generations is enough to block the row, since callers join both flags into
    // one.
    if (r.gen == Gen::Not1400Nor310 && in.ver1400or310) return false;
    if (r.gen == Gen::Not1700Model && in.model1700) return false;
    return true;
}

// The table is taken by reference with its length as a template argument, so rows can be added
// without keeping a count anywhere.
template <std::size_t NRules>
void applyRules(CropSetting& rec, const ZEZ1800_CropInfo& crop, const Rule (&rules)[NRules], const Inputs& in) {
    // Rows run in table order and the last write wins. On the basic tab with a preview, source 1
    // and choice 0, UnsharpMask becomes 1 first and the later Descreen row then sees it and writes
    // 1. With choice 3 no row sets UnsharpMask, so Descreen stays 0.
    for (const Rule& r : rules) {
        if (!matches(r, in)) continue;
        switch (r.value) {
        // The dot binds tighter than the pointer-to-member operator, so this reads as
        // rec.*(r.field).
        case V::Crop: rec.*r.field = r.get(crop); break;
        case V::One: rec.*r.field = 1; break;
        case V::Zero: rec.*r.field = 0; break;
        case V::OneIfUnsharp:
            // Any nonzero value counts here. Otherwise the field keeps its present value, which is
            // 0 after the clearing.
            if (rec.UnsharpMask) rec.*r.field = 1;
            break;
        case V::ZeroIfAutoFineDoc:
            // Only exactly 1 switches the correction off; with any other value the field keeps
            // what was written earlier.
            if (rec.AUTOFINEDOCUMENT == 1) rec.*r.field = 0;
            break;
        }
    }
}

// The tab's clearing, then its rules.
template <std::size_t NClear, std::size_t NRules>
void apply(CropSetting& rec, const ZEZ1800_CropInfo& crop, const Field (&clear)[NClear], const Rule (&rules)[NRules],
           const Inputs& in) {
    // Clearing has to come first, as it would otherwise wipe what the rules write.
    for (Field f : clear) rec.*f = 0;
    applyRules(rec, crop, rules, in);
}

}  // namespace

// The result tells whether an image document type was written, not whether the call succeeded. It
// is false for a null record, but also for a record that was filled for a generation before 1500.
bool Model::setImageSettingInCropSettingStd(CropSetting* record, const ZEZ1800_CropInfo& crop, bool preview,
                                            std::int32_t source, std::int32_t choice, bool ver310, bool ver1400,
                                            bool ver1500) const {
    if (!record) return false;
    // The 1700 condition comes from the model's own mVer1700, while the other generations are
    // arguments.
    const Inputs in{preview, choice, source, 0, false, ver1400 || ver310, mVer1700};
    apply(*record, crop, kStdClear, kStd, in);
    // Leaving here keeps IMAGEDOCUMENTTYPE and UISettingDocument at their cleared 0 and does not
    // touch ALMBasicDestination.
    if (!ver1500) return false;
    bool noted = false;
    // Choice 1 and source 2 get no document type; for them the field stays 0 and the result is
    // false.
    if ((choice == 0 || choice == 2) && source != 2) {
        // Replaces the tone the table took from the crop, so it has to follow apply. Without a
        // preview no basic rule sets AutoTone and it stays 0.
        if (preview && choice == 0) record->AutoTone = getAutoToneToSM(crop.getColorAdjust(), uim::kRequestBasic);
        record->IMAGEDOCUMENTTYPE =
            getCropImageDocumetType_imageSource_colSet_sMode(0, source, choice, uim::kRequestBasic);
        noted = true;
    }
    // Set for every choice and source, even when no document type was noted. Colour mode, colour
    // adjustment and copy gamma are passed as 0, where the advanced tab gives real values.
    record->UISettingDocument = getUISettingDocumentToSM(source, choice, 0, preview, 0, 0, 0, uim::kRequestBasic);
    record->ALMBasicDestination = getDestinationToSM(crop.getDestination());
    return noted;
}

// Adjusts a record that the basic function has already filled, so it has to run second; the other
// way round, the basic clearing would erase AUTOFINEDOCUMENT. For source 1 with a preview and an
// automatic document value of 1, UnsharpMask and AutoTone go to 0, while Descreen keeps the 1 it
// got from the basic rules.
void Model::setImageSettingInCropSettingStdAutoFine(CropSetting* record, const ZEZ1800_CropInfo& crop, bool preview,
                                                    std::int32_t source, std::int32_t choice, bool ver1700) const {
    // Generation and choice are tested once here, which is why no row of the table repeats them.
    if (!record || !ver1700 || choice != 0) return;
    const Inputs in{preview, choice, source, 0, false, false, false};
    // Calls applyRules and not apply, because clearing would lose the basic tab's results that
    // these rules build on.
    applyRules(*record, crop, kStdAutoFine, in);
}

// Colour mode, choice and source come in this order, while the basic function takes source before
// choice. All are plain integers, so exchanged arguments would compile without complaint.
bool Model::setImageSettingInCropSettingExt(CropSetting* record, const ZEZ1800_CropInfo& crop, bool preview,
                                            std::int32_t colorMode, std::int32_t choice, std::int32_t source,
                                            bool ver310, bool ver1400, bool ver1500) const {
    if (!record) return false;
    const Inputs in{preview, choice, source, colorMode, crop.isMultiCrop(), ver1400 || ver310, false};
    // The multi-crop rows have to stay below the choice rows they override. A multi-crop item with
    // a preview, choice 0 and colour mode 3 first takes tone and fading from the crop, then gets
    // tone 1 and fading 0.
    apply(*record, crop, kExtClear, kExt, in);
    if (!ver1500) return false;
    bool noted = false;
    if (preview && choice == 0 && colorMode != 0) {
        // Overwrites whatever the rules left in AutoTone, including the 1 forced for multi-crop
        // items.
        record->AutoTone = getAutoToneToSM(crop.getColorAdjust(), uim::kRequestAdvanced);
        record->IMAGEDOCUMENTTYPE = getCropImageDocumetType_imageSource_colSet_sMode(crop.getColorAdjust(), source,
                                                                                     choice, uim::kRequestAdvanced);
        noted = true;
    } else if (preview && choice == 2 && source >= 1 && source <= 4 && colorMode != 0) {
        // Choice 2 gets only the document type here. No advanced rule sets AutoTone for this
        // choice, so it stays at 0.
        record->IMAGEDOCUMENTTYPE = getCropImageDocumetType_imageSource_colSet_sMode(crop.getColorAdjust(), source,
                                                                                     choice, uim::kRequestAdvanced);
        noted = true;
    }
    // Runs on every path of generation 1500, whether or not a document type was noted above.
    record->UISettingDocument = getUISettingDocumentToSM(source, choice, colorMode, preview, crop.getColorAdjust(),
                                                         crop.getCopyGamma(), 0, uim::kRequestAdvanced);
    return noted;
}

// Takes the colour mode from the crop and returns nothing; a null record is silently ignored.
void Model::setImageSettingInCropSettingForUILess(CropSetting* record, const ZEZ1800_CropInfo& crop,
                                                  std::int32_t choice) const {
    if (!record) return;
    // Preview and source are fixed because every row of this table accepts any value for them.
    const Inputs in{true, choice, 0, crop.getColorMode(), false, false, false};
    // No generation step follows, so the table's result is final. IMAGEDOCUMENTTYPE,
    // UISettingDocument and AUTOFINEDOCUMENT are neither cleared nor written here and keep their
    // earlier values.
    apply(*record, crop, kUILessClear, kUILess, in);
}
