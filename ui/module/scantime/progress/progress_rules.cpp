/*
 * Turns an information dictionary and the scan request inside it into plain values, and evaluates
 * two constant tables over such values. The request keys filled in by readInformation are the
 * input of forcedBarAndCancel, which finds the rule for source, device and connection and then
 * tries that rule's conditions in order. visibleSettingRows works the other way round: it starts
 * from all rows and only takes rows away. Missing or unreadable input turns into 0, null or an
 * absent optional instead of an error. CropCopies is the one part with state: its slots outlive
 * the request they were read from.
 */
#include "ui/module/scantime/progress/progress_rules.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/progress/progress_names.h"

namespace progress_window {

std::int32_t strictMessageId(const cf::Value& value) {
    // Both bounds are exact as doubles, so one pair serves the integer and the real case. A 64-bit
    // integer may be rounded when compared with them, but only at sizes far outside the range.
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    switch (value.kind()) {
    case cf::Kind::Integer: {
        const std::int64_t v = value.intValue();
        return v >= kMin && v <= kMax ? static_cast<std::int32_t>(v) : 0;
    }
    case cf::Kind::Real: {
        const double v = value.realValue();
        // The range is tested before the cast, because converting a double that does not fit is
        // undefined behaviour. The cast cuts towards zero, so 106.9 gives 106.
        return std::isfinite(v) && v >= kMin && v <= kMax ? static_cast<std::int32_t>(v) : 0;
    }
    case cf::Kind::String: {
        const std::string& s = *value.string();
        std::int32_t v = 0;
        const char* first = s.data();
        const char* last = s.data() + s.size();
        // std::from_chars takes a leading minus but no plus, so the plus is stepped over first.
        if (first != last && *first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, v);
        // Overflow is reported through ec, as for "2147483648". Trailing text shows as end !=
        // last: "12abc" parses 12 but stops at the a, and the result is 0.
        return ec == std::errc() && end == last && first != last ? v : 0;
    }
    // Booleans and the null value end here, so true is not read as 1.
    default: return 0;
    }
}

namespace {

// Keeps three states apart: an absent key gives nullopt, while a key that is present but
// unreadable as a boolean gives false.
std::optional<bool> flag(const cf::Dictionary& d, const char* key) {
    if (!d.contains(key)) return std::nullopt;
    return uim::boolValue(d, key).value_or(false);
}

// Unlike flag, this folds a missing key and an unreadable value into the same 0; a caller that
// needs the difference must test contains first.
std::int32_t number(const cf::Dictionary& d, const char* key) { return uim::int32Value(d, key).value_or(0); }

}  // namespace

Information readInformation(const cf::Dictionary& information) {
    Information in;
    if (!information) return in;
    // A present but unreadable id becomes 0, not absent, so testing the optional tells only
    // whether the key was there.
    if (information.contains(kMessageID)) in.messageId = strictMessageId(information.get(kMessageID));
    in.progressBar = flag(information, kProgressBar);
    in.cancelButton = flag(information, kCancelButton);
    in.detailInfo = flag(information, kDetailInfo);
    in.detailInfoSimple = flag(information, kDetailInfoSimple);
    in.remainTimeInfo = flag(information, kRemainTimeInfo);
    const cf::Value title = information.get(kProgressTitle);
    // An empty title or one that is not text counts as absent, so whoever reads progressTitle need
    // not test for an empty string.
    if (title.string() && !title.string()->empty()) in.progressTitle = *title.string();
    if (information.contains(kPercentText)) in.percentText = number(information, kPercentText);
    in.scanInfo = information.get(kScanInfo).dictionary();
    // Without a request the keys keep their 0. No layout rule has 0 as source, device or
    // connection, so such an information forces nothing.
    if (const cf::Dictionary& s = in.scanInfo) {
        in.request.BAF = number(s, scaninfo::kBAF);
        in.request.MfpSfs = number(s, scaninfo::kMfpSfs);
        in.request.UsbNetwork = number(s, scaninfo::kUsbNetwork);
        in.request.PULLPUSH = number(s, scaninfo::kPULLPUSH);
        in.request.RawJpeg = number(s, scaninfo::kRawJpeg);
        in.request.MultiPDF = number(s, scaninfo::kMultiPDF);
        in.request.OnePass = number(s, scaninfo::kOnePass);
        in.request.InputSource = number(s, scaninfo::kInputSource);
    }
    return in;
}

void CropCopies::take(const cf::Dictionary& scanInfo, std::int32_t* colorSetting, std::int32_t* copyGamma) {
    *colorSetting = 0;
    *copyGamma = 0;
    // The outputs were zeroed above, so this early return reports zeros and leaves the stored
    // copies alone.
    if (!scanInfo) return;
    auto record = std::make_unique<ScanInfo>();
    UIM_GetDictionary_ScanInfo(scanInfo, *record);
    int crops = 0;
    // Entries can be null, so the filled ones are counted rather than the list's size taken, and
    // this happens before anything is cleared: a request without crops must not cost the earlier
    // copies.
    for (const auto& crop : record->CropItem)
        if (crop) ++crops;
    if (crops > 0) {
        // Without this, 2 crops after 61 would leave the old ones in slots 2 to 60.
        clear();
        int slot = 0;
        // The slot advances only for filled entries, so the copies are packed: crop, null, crop
        // lands in slots 0 and 1. Each copy is an object of its own and does not depend on the
        // record.
        for (const auto& crop : record->CropItem)
            if (crop && slot < kScanInfoMaxCrops) mSlots[slot++] = std::make_unique<CropSetting>(*crop);
    }
    *colorSetting = record->Setting.ColorSetting;
    *copyGamma = record->CopyGamma;
    // Must stay last, since the crops and both settings are read from the record.
    Free_ScanInfo(record);
}

void CropCopies::clear() {
    for (auto& slot : mSlots) slot.reset();
}

// The slot keeps ownership. The pointer is valid until clear, a take with at least one crop, or
// the end of this object.
const CropSetting* CropCopies::at(std::int32_t index) const {
    if (index < 0 || index >= kScanInfoMaxCrops) return nullptr;
    return mSlots[static_cast<std::size_t>(index)].get();
}

int CropCopies::count() const {
    int n = 0;
    for (const auto& slot : mSlots)
        if (slot) ++n;
    return n;
}

namespace {

// Accepted values of one key as bits (values 0 to 31); 0 accepts anything.
using Accept = std::uint32_t;
constexpr Accept any = 0;
// Sets one bit for each listed value: values({1, 2}) is binary 110. An empty list would give 0,
// which means any. Values must lie in 0 to 31, or the shift is undefined.
constexpr Accept values(std::initializer_list<std::int32_t> list) {
    Accept a = 0;
    for (std::int32_t v : list) a |= Accept{1} << v;
    return a;
}
// The range test guards the shift. With the mask for 1 and 2, value 2 passes, while 3 and a
// missing key's 0 are refused.
bool accepts(Accept a, std::int32_t v) { return a == any || (v >= 0 && v < 32 && (a >> v) & 1u); }

struct Condition {
    Accept pullPush, rawJpeg, multiPdf;
    bool cancelShown;
    // Marks real entries; the array has a fixed length of three and shorter rules are filled up.
    bool used = true;
};

struct LayoutRule {
    std::int32_t baf, mfpSfs, usbNetwork;
    const char* name;
    std::array<Condition, 3> conditions;
};

// Its masks accept everything, so only used = false stops this filler from matching every request.
constexpr Condition kNever{any, any, any, false, false};
constexpr Accept P12 = values({1, 2});
constexpr Accept V1 = values({1});
constexpr Accept V2 = values({2});
// The three entries exclude each other. Pull-push 1 with multi-page 2 reaches the last one, the
// only condition in the table that forces the bar yet hides Cancel.
constexpr std::array<Condition, 3> kPlatenMfp = {Condition{V1, P12, V1, true}, Condition{V2, P12, P12, true},
                                                 Condition{V1, P12, V2, false}};
constexpr std::array<Condition, 3> kFilm = {Condition{P12, V1, any, true}, kNever, kNever};
constexpr std::array<Condition, 3> kFeederMfp = {Condition{P12, P12, V2, true}, kNever, kNever};

// Source (1 platen, 2 feeder, 3 film) × device (1 multifunction, 2 scanner only) × connection
// (1 USB, 2 network). A scanner-only device on the network has no rule.
const LayoutRule kLayoutRules[] = {
    {1, 1, 1, "setProgressAndCancelDispPMU", kPlatenMfp},
    {1, 1, 2, "setProgressAndCancelDispPMN", kPlatenMfp},
    {1, 2, 1, "setProgressAndCancelDispPSU", {Condition{P12, V1, P12, true}, kNever, kNever}},
    {3, 1, 1, "setProgressAndCancelDispFMU", kFilm},
    {3, 1, 2, "setProgressAndCancelDispFMN", kFilm},
    {3, 2, 1, "setProgressAndCancelDispFSU", kFilm},
    {2, 1, 1, "setProgressAndCancelDispAMU", kFeederMfp},
    {2, 1, 2, "setProgressAndCancelDispAMN", kFeederMfp},
    {2, 2, 1, "setProgressAndCancelDispASU", {Condition{P12, V1, V2, true}, kNever, kNever}},
};

}  // namespace

ForcedBarAndCancel forcedBarAndCancel(const RequestKeys& k) {
    for (const LayoutRule& rule : kLayoutRules) {
        // No two rules share the same three numbers, so the first hit is the only one.
        if (rule.baf != k.BAF || rule.mfpSfs != k.MfpSfs || rule.usbNetwork != k.UsbNetwork) continue;
        ForcedBarAndCancel out;
        out.rule = rule.name;
        for (const Condition& c : rule.conditions) {
            // The film rules do not look at the multi-page key.
            if (c.used && accepts(c.pullPush, k.PULLPUSH) && accepts(c.rawJpeg, k.RawJpeg) &&
                accepts(c.multiPdf, k.MultiPDF)) {
                out.forced = true;
                out.cancelShown = c.cancelShown;
                break;
            }
        }
        // Returns even if no condition matched: rule is then set while forced stays false, which
        // tells this case from a request without a rule.
        return out;
    }
    return {};
}

namespace {

using R = SettingRow;

constexpr RowMask rows(std::initializer_list<SettingRow> list) {
    RowMask m = 0;
    for (SettingRow r : list) m |= rowBit(r);
    return m;
}

bool in(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

constexpr RowMask kBothDust = rows({R::SoftDust, R::Dust});

// One rule: when it applies, the rows it hides.
struct RowRule {
    const char* why;
    // The table's lambdas capture nothing, which lets them convert to this plain pointer; a rule
    // can depend only on RowInputs.
    bool (*applies)(const RowInputs&);
    RowMask hides;
};

// In this order; the multi-scan rule's change of the image-source number comes before the display
// flags and is kept by the caller.
const RowRule kRowRules[] = {
    {"colour setting 1 or 2", [](const RowInputs& i) { return i.colorSetting == 1 || i.colorSetting == 2; },
     rows({R::Backlight, R::Fading, R::CopyGamma, R::ImageAdjust, R::AutoFineDoc})},
    {"automatic colour setting in grey",
     [](const RowInputs& i) { return i.colorSetting == 0 && in(i.colorModeNum, 1, 2); }, rows({R::Fading})},
    {"black and white", [](const RowInputs& i) { return i.colorModeNum == 0; },
     rows({R::Unsharp, R::Descreen, R::ReduceDust, R::Fading, R::Grain, R::Backlight, R::CopyGamma, R::ImageAdjust})},
    {"basic: platen, feeder and others",
     [](const RowInputs& i) { return i.scanMode == 0 && (in(i.imageSourceNum, 0, 3) || in(i.imageSourceNum, 6, 12)); },
     kBothDust},
    {"basic: film", [](const RowInputs& i) { return i.scanMode == 0 && in(i.imageSourceNum, 4, 5); },
     rows({R::Gutter, R::ReduceDust, R::Descreen, R::AutoFineDoc})},
    {"basic: feeder", [](const RowInputs& i) { return i.scanMode == 0 && in(i.imageSourceNum, 6, 11); },
     rows({R::Gutter, R::Backlight, R::Fading})},
    {"basic: no feeder", [](const RowInputs& i) { return i.scanMode == 0 && !in(i.imageSourceNum, 6, 11); },
     rows({R::CopyGamma})},
    {"advanced: platen and feeder",
     [](const RowInputs& i) { return i.scanMode == 1 && (i.imageSourceNum == 0 || in(i.imageSourceNum, 5, 6)); },
     kBothDust},
    {"advanced: film", [](const RowInputs& i) { return i.scanMode == 1 && in(i.imageSourceNum, 1, 4); },
     rows({R::Gutter, R::ReduceDust, R::Descreen})},
    {"advanced: negative film", [](const RowInputs& i) { return i.scanMode == 1 && in(i.imageSourceNum, 3, 4); },
     rows({R::Dust})},
    {"advanced: feeder", [](const RowInputs& i) { return i.scanMode == 1 && in(i.imageSourceNum, 5, 6); },
     rows({R::Gutter, R::Backlight, R::Fading})},
    {"advanced: no feeder", [](const RowInputs& i) { return i.scanMode == 1 && !in(i.imageSourceNum, 5, 6); },
     rows({R::CopyGamma})},
    {"advanced", [](const RowInputs& i) { return i.scanMode == 1; }, rows({R::AutoFineDoc})},
    {"multi-scan", [](const RowInputs& i) { return i.scanMode == 2; },
     kBothDust | rows({R::Gutter, R::ReduceDust, R::Descreen, R::AutoFineDoc})},
    {"before 1600", [](const RowInputs& i) { return !i.ver16; }, rows({R::ImageAdjust})},
    {"before 1700", [](const RowInputs& i) { return !i.ver17; }, rows({R::AutoFineDoc})},
};

}  // namespace

RowMask visibleSettingRows(RowInputs& in) {
    // The rules that read the source number require mode 0 or 1, so this 5 does not alter the
    // mask; it is a result for the caller.
    if (in.scanMode == 2) in.imageSourceNum = 5;
    RowMask shown = kAllRows;
    // Rules only clear bits, so several may apply and their order does not change the mask. The
    // same source number differs by mode: 5 is film in basic but feeder in advanced.
    for (const RowRule& rule : kRowRules)
        if (rule.applies(in)) shown &= ~rule.hides;
    const DisplayFlags& f = in.flags;
    // A true flag does not bring back a row that a rule hid. The first three rows are missing here
    // on purpose; a new row without an entry would ignore the flags.
    const std::pair<SettingRow, bool> byFlag[] = {
        {R::Unsharp, f.unsharp},         {R::Descreen, f.descreen},
        {R::ReduceDust, f.reduceDust},   {R::Dust, f.lune},
        {R::Fading, f.fading},           {R::Grain, f.grain},
        {R::Backlight, f.backlight},     {R::Gutter, f.book},
        {R::SoftDust, f.softLune},       {R::CopyGamma, f.copyGamma},
        {R::ImageAdjust, f.imageAdjust}, {R::AutoFineDoc, f.autoFineDoc},
    };
    for (const auto& [row, on] : byFlag)
        if (!on) shown &= ~rowBit(row);
    return shown;
}

const char* levelKey(std::int32_t level) {
    switch (level) {
    case 4: return kHigh;
    case 3: return kMedium;
    case 2: return kLow;
    default: return kNone;
    }
}

}  // namespace progress_window
