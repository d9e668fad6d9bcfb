// User tone tables: which crops need one, one number per distinct setting, each table sent once
// with "Set_User_Gamma", and the crop's final tone tables made here.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scan_module/session/sm_keys.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/final_tone_curve.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/tone_spline.h"
#include "ui/module/views/thumbnail_info.h"

using Model = ZEZ1800_PreviewInfo;
using namespace sm;

namespace {

// Kinds 0 to 4 index the table of fixed points below. Kind 5 lies past its end and stands for the
// points stored in the crop itself.
constexpr std::int32_t kStraight = 0, kCustom = 5;
// Used when no preference record is at hand. It agrees with the 180 in checkUserGammaDefault, so a
// neutral crop then needs no table.
constexpr double kNeutralMonitorGamma = 1.8;

// The points that stand for a curve kind, in the order they are sent.
struct KindPoints {
    // Says how many of the four slots are valid; the rest are zero-filled and must not be read as
    // points.
    std::int32_t count;
    TagPoint points[4];
};
// The position in the table is the kind, so rows cannot be reordered. The end points come first
// and the inner points after them, so h does not ascend: kind 1 runs 0, 255, 30, 100.
constexpr KindPoints kKinds[] = {
    /* 0 straight */ {2, {{0, 0}, {255, 255}}},
    /* 1 over-exposure */ {4, {{0, 0}, {255, 255}, {30, 103}, {100, 195}}},
    /* 2 under-exposure */ {3, {{0, 0}, {255, 255}, {155, 131}}},
    /* 3 high contrast */ {4, {{0, 0}, {255, 255}, {75, 40}, {175, 225}}},
    /* 4 negative-positive */ {2, {{0, 255}, {255, 0}}},
};

// Channel 0 is the master, then red, green and blue. The four-element arrays in this code use the
// same order.
std::int32_t kindOf(const ToneCurvePoints& t, int channel) {
    const ChannelValues& s = t.selectToneCurve;
    return channel == 0 ? s.master : channel == 1 ? s.red : channel == 2 ? s.green : s.blue;
}

// The points of a channel's kind; a kind outside the table counts as straight.
std::vector<TagPoint> channelPoints(const ZEZ1800_CropInfo& crop, int channel, std::int32_t kind) {
    const ToneCurvePoints& t = crop.getToneCurve();
    if (kind == kCustom) {
        // The crop keeps its counts within the 15 slots; the 16-bit reading is the stored form's.
        const auto n =
            std::clamp<std::int32_t>(static_cast<std::int16_t>(t.setPointCount[channel]), 0, kToneCurveSlots);
        return {t.setPoint[channel], t.setPoint[channel] + n};
    }
    const KindPoints& k = kind >= 0 && kind < static_cast<std::int32_t>(std::size(kKinds)) ? kKinds[kind] : kKinds[0];
    return {k.points, k.points + k.count};
}

// A negative setting wraps around here, and the 128 added in makeToneCurveParam wraps it back: -28
// becomes 4294967268, and adding 128 gives 100.
std::uint32_t channelOf(const ChannelValues& v, int c) {
    const std::int32_t x = c == 0 ? v.master : c == 1 ? v.red : c == 2 ? v.green : v.blue;
    return static_cast<std::uint32_t>(x);
}

// Curves are compared by address, not by content. That suits checkUserGammaTable, whose records
// leave the curve pointers null.
bool sameRecord(const FinalToneParam& a, const FinalToneParam& b) {
    for (int c = 0; c < 4; ++c)
        if (a.brightness[c] != b.brightness[c] || a.contrast[c] != b.contrast[c] || a.gamma[c] != b.gamma[c] ||
            a.shadow[c] != b.shadow[c] || a.middle[c] != b.middle[c] || a.hilight[c] != b.hilight[c] ||
            a.grayPoint[c] != b.grayPoint[c] || a.curve[c] != b.curve[c])
            return false;
    return true;
}

// Widening to 64 bits keeps values above the signed 32-bit range positive.
cf::Array four(const std::uint32_t (&v)[4]) {
    cf::Array a;
    for (std::uint32_t x : v) a.push_back(static_cast<std::int64_t>(x));
    return a;
}

}  // namespace

namespace uim {

// Null crops stay in the list, so that an index here is still the index of the crop in the
// caller's list.
ToneItems toneItems(const CropList& crops) {
    ToneItems items;
    items.reserve(crops.size());
    for (const auto& c : crops) items.push_back({c, true});
    return items;
}

ToneItems toneItems(const ThumbnailList& thumbnails) {
    ToneItems items;
    items.reserve(thumbnails.size());
    for (const auto& t : thumbnails) {
        if (!t) {
            // A null thumbnail becomes an unchecked entry instead of being left out, which keeps
            // the numbers made later aligned with the thumbnails.
            items.push_back({nullptr, false});
            continue;
        }
        items.push_back({t->hasCrop() ? t->getCropInfo() : t->getThumnailCrop(), t->isChecked()});
    }
    return items;
}

}  // namespace uim

// ---- parameter records ----

double Model::currentMonitorGamma() const {
    // Only the mode object belonging to the current request kind is asked. Any other mode, a mode
    // object not set or a missing preference record leaves this null and gives 1.8.
    const ZEZ1800_PreferenceInfo* pref = nullptr;
    if (mMode == uim::kRequestBasic && mstdModeId) pref = mstdModeId->getPreferenceInfo().get();
    if (mMode == uim::kRequestAdvanced && mextModeId) pref = mextModeId->getPreferenceInfo().get();
    return pref ? pref->getMonitorGamma() : kNeutralMonitorGamma;
}

void Model::makeToneCurveParam(FinalToneParam* param, const ZEZ1800_CropInfo& crop) const {
    makeToneCurveParam(param, crop, currentMonitorGamma());
}

// Fills everything but the curve pointers, which it leaves alone: the caller zero-initialises the
// record or sets them itself.
void Model::makeToneCurveParam(FinalToneParam* param, const ZEZ1800_CropInfo& crop, double gamma) const {
    if (!param) return;
    const ToneBCValues bc = crop.getToneBC();
    const HistogramPoints h = crop.getHistogram();
    for (int c = 0; c < 4; ++c) {
        // Brightness and contrast are kept as offsets around 0, while the record is centred on
        // 128, so an untouched setting becomes 128.
        param->brightness[c] = channelOf(bc.brightness, c) + 128;
        param->contrast[c] = channelOf(bc.contrast, c) + 128;
        // The monitor gamma goes into the master slot only; the colour slots get 1.0, which
        // changes nothing.
        param->gamma[c] = c == 0 ? gamma : 1.0;
        param->shadow[c] = channelOf(h.black, c);
        param->middle[c] = channelOf(h.mid, c);
        param->hilight[c] = channelOf(h.white, c);
        param->grayPoint[c] = channelOf(h.gray, c);
    }
}

// ---- the neutral test and the numbers ----

std::int32_t Model::checkUserGammaDefault(const ZEZ1800_CropInfo& crop, double gamma) const {
    const ToneCurvePoints& t = crop.getToneCurve();
    const ToneBCValues bc = crop.getToneBC();
    const HistogramPoints h = crop.getHistogram();
    for (int c = 0; c < 4; ++c) {
        if (kindOf(t, c) != kStraight) return -1;
        if (channelOf(bc.brightness, c) != 0 || channelOf(bc.contrast, c) != 0) return -1;
        if (channelOf(h.black, c) != 0 || channelOf(h.mid, c) != 128 || channelOf(h.white, c) != 255 ||
            channelOf(h.gray, c) != 128)
            return -1;
    }
    // The gamma is compared in whole hundredths. The small addition catches a value just under
    // 1.8: 1.79999 gives 180.009 and is cut to 180, whereas 1.79 gives 179.01 and fails. Values up
    // to just below 1.8099 also count as 1.8.
    return static_cast<std::int64_t>((gamma + 0.0001) * 100) == 180 ? 0 : -1;
}

// Gives -1 to an unchecked item, 0 to one that needs no table or has no crop, and otherwise a
// number from 1 up in order of first appearance. Two equal crops, a neutral one and two custom
// ones yield 1, 1, 0, 2, 3. On false the entries from the failing item on are still 0, which then
// does not mean neutral.
bool Model::checkUserGammaTable(const uim::ToneItems& items, std::vector<std::int32_t>& gmTable) const {
    struct Known {
        FinalToneParam param;
        std::int32_t kinds[4];
    };
    std::vector<Known> known;
    // One entry per item, however long the list.
    gmTable.assign(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const uim::ToneItem& item = items[i];
        if (!item.checked) {
            gmTable[i] = -1;
            continue;
        }
        if (!item.crop) continue;
        FinalToneParam param{};
        makeToneCurveParam(&param, *item.crop);
        std::int32_t kinds[4];
        bool custom = false;
        for (int c = 0; c < 4; ++c) {
            kinds[c] = kindOf(item.crop->getToneCurve(), c);
            custom = custom || kinds[c] == kCustom;
        }
        if (checkUserGammaDefault(*item.crop, param.gamma[0]) == 0) continue;
        std::int32_t number = 0;
        // The remembered record holds the curve kinds but not the custom points, so two custom
        // crops cannot be compared. Each gets a number of its own, even if their points agree.
        if (!custom)
            for (std::size_t k = 0; k < known.size() && !number; ++k)
                if (sameRecord(param, known[k].param) && std::equal(kinds, kinds + 4, known[k].kinds))
                    number = static_cast<std::int32_t>(k) + 1;
        if (!number) {
            // The scan module keeps tables 1 ... 60 only.
            if (known.size() >= static_cast<std::size_t>(uim::kMaxUserGammaTables)) return false;
            known.push_back({param, {kinds[0], kinds[1], kinds[2], kinds[3]}});
            // The number is the position in the known list plus one, which is why 0 stays free to
            // mean that no table is needed.
            number = static_cast<std::int32_t>(known.size());
        }
        gmTable[i] = number;
    }
    return true;
}

// Numbers the whole list but sends tables only for the first count items. If the numbering fails,
// nothing has been sent.
bool Model::setUserGammaNumTable(const uim::ToneItems& items, std::vector<std::int32_t>& gmTable, std::int32_t count,
                                 double gamma) {
    if (!checkUserGammaTable(items, gmTable)) return false;
    // The clamp comes before the cast, since -1 as an unsigned size would be huge and let the
    // whole list through.
    const std::size_t n = std::min<std::size_t>(items.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::int32_t expected = 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (!items[i].checked || !items[i].crop) continue;
        // New numbers appear in rising order, so the item that matches the expected one is the
        // first to use it. With 1, 0, 1, 2, -1, 3 the tables come from items 0, 3 and 5, and the
        // repeated 1 is passed over.
        if (gmTable[i] == expected) {
            setUserGammaTableToSM(expected, *items[i].crop, gamma);
            ++expected;
        }
    }
    return true;
}

// Sends at most one table, under number 1, and returns the number to use: 1 if it was sent, 0 if
// the crop is neutral or there is none.
std::int32_t Model::setUserGammaNumTableFirstCrop(const uim::ToneItems& items, std::int32_t count, double gamma) {
    const std::size_t n = std::min<std::size_t>(items.size(), static_cast<std::size_t>(std::max(count, 0)));
    const ZEZ1800_CropInfo* first = nullptr;
    // A checked item without a crop leaves the pointer null, so the search moves on to the next
    // one.
    for (std::size_t i = 0; i < n && !first; ++i)
        if (items[i].checked) first = items[i].crop.get();
    // No checked item: there is no first crop, and nothing to send.
    if (!first || checkUserGammaDefault(*first, gamma) == 0) return 0;
    setUserGammaTableToSM(1, *first, gamma);
    return 1;
}

// ---- the request ----

void Model::setUserGammaSplineChannelValue(cf::Dictionary& dict, std::int32_t channel, std::int32_t kind,
                                           const ZEZ1800_CropInfo& crop) const {
    if (channel < 0 || channel > 3) return;
    const std::vector<TagPoint> points = channelPoints(crop, channel, kind);
    cf::Array list;
    for (const TagPoint& p : points) {
        cf::Dictionary d;
        d.set(kH, p.h);
        d.set(kV, p.v);
        list.push_back(d);
    }
    // The count is taken from the points really listed, so the two entries agree even when a
    // stored custom count was clamped.
    dict.set(kPointNum, static_cast<std::int64_t>(points.size()));
    dict.set(kUserCurvePoint, list);
}

void Model::setUserGammaSplineValue(cf::Dictionary& dict, const ZEZ1800_CropInfo& crop) const {
    // The names have to stay in the channel order of kindOf, or a curve would be sent under the
    // wrong colour.
    static constexpr const char* kChannels[] = {kMaster, scaninfo::kRed, scaninfo::kGreen, scaninfo::kBlue};
    for (int c = 0; c < 4; ++c) {
        cf::Dictionary channel;
        setUserGammaSplineChannelValue(channel, c, kindOf(crop.getToneCurve(), c), crop);
        dict.set(kChannels[c], channel);
    }
}

// The request has two groups: the spline points for the channels, and the tone values as arrays of
// four with the master first.
void Model::setUserGammaValue(cf::Dictionary& dict, const ZEZ1800_CropInfo& crop, double gamma) const {
    cf::Dictionary spline;
    setUserGammaSplineValue(spline, crop);
    dict.set(kSpline, spline);
    FinalToneParam p{};
    makeToneCurveParam(&p, crop, gamma);
    cf::Dictionary tone;
    tone.set(kBrightness, four(p.brightness));
    tone.set(kContrast, four(p.contrast));
    tone.set(kShadow, four(p.shadow));
    tone.set(kMiddle, four(p.middle));
    tone.set(kHilight, four(p.hilight));
    tone.set(kGrayPoint, four(p.grayPoint));
    // Gamma is fractional, so it cannot go through the integer helper used for the other values.
    cf::Array g;
    for (double v : p.gamma) g.push_back(v);
    tone.set(kGamma, g);
    dict.set(kToneParam, tone);
}

void Model::setUserGammaTableToSM(std::int32_t number, const ZEZ1800_CropInfo& crop, double gamma) {
    cf::Dictionary info;
    info.set(scaninfo::kUserGammaNumber, number);
    setUserGammaValue(info, crop, gamma);
    // The model stands in as the sender when no other object has been set, so the post has a
    // sender either way.
    ns::NotificationCenter::defaultCenter().post(kSet_User_Gamma, mUIMObject ? mUIMObject : this, info);
}

// ---- the final tables ----

void Model::setToneSelectTableofPrev(std::uint16_t* master, std::uint16_t* red, std::uint16_t* green,
                                     std::uint16_t* blue, const ZEZ1800_CropInfo& crop) const {
    // A null table is skipped, so a caller may ask for some channels only. The others must have
    // room for a full 16-bit table.
    std::uint16_t* tables[] = {master, red, green, blue};
    for (int c = 0; c < 4; ++c) {
        if (!tables[c]) continue;
        // Uses the same points as the request, so the curves made here and those sent rest on the
        // same settings.
        const std::vector<TagPoint> points = channelPoints(crop, c, kindOf(crop.getToneCurve(), c));
        SplineCalc16(tables[c], points.data(), static_cast<int>(points.size()));
    }
}

void Model::makeUserToneCurve(std::int32_t count, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue,
                              double gamma, const ZEZ1800_CropInfo& crop) const {
    // The curve tables are 16-bit tables of 65536 entries whatever the caller's count; the caller
    // gets as many entries as its tables hold.
    constexpr std::size_t kEntries = kUserGammaEntries;
    // The record below holds raw pointers into these vectors, so they must live, unresized, until
    // MakeFinalToneCurve has returned.
    std::vector<std::uint16_t> curves[4], results[3];
    for (auto& t : curves) t.assign(kEntries, 0);
    for (auto& t : results) t.assign(kEntries, 0);
    setToneSelectTableofPrev(curves[0].data(), curves[1].data(), curves[2].data(), curves[3].data(), crop);
    FinalToneParam param{};
    makeToneCurveParam(&param, crop, gamma);
    // This fills the one part that makeToneCurveParam leaves untouched.
    for (int c = 0; c < 4; ++c) param.curve[c] = curves[c].data();
    MakeFinalToneCurve(results[0].data(), results[1].data(), results[2].data(), static_cast<int>(kEntries), param);
    // A count of 256 copies the first 256 results, one above 65536 stops at 65536, and zero or a
    // negative one copies nothing.
    const std::size_t n = std::min<std::size_t>(kEntries, static_cast<std::size_t>(std::max(count, 0)));
    std::uint16_t* out[] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        if (out[c]) std::copy_n(results[c].begin(), n, out[c]);
}

// Takes the gamma from the current mode. The record's count has to fit its three buffers, as it is
// the only limit on what is written to them.
void Model::makeUserToneCurve(const uim::UserToneCurveRecord& record, const ZEZ1800_CropInfo& crop) const {
    makeUserToneCurve(record.count, record.red, record.green, record.blue, currentMonitorGamma(), crop);
}
