/*
 * Copies a ColorAdjustments into a dictionary and rebuilds one from it. write and read mirror each
 * other: a key or an order changed in one must change in the other, or stored entries come back
 * with values in the wrong place. The order of the four channels is fixed by slot for both
 * directions, and the set-point counts borrow ChannelValues just to pass through the same helpers.
 */
#include "ui/module/models/tone_entry_form.h"

#include <algorithm>

#include "ui/module/models/settings_value.h"

namespace uim::entryform {
namespace {

// The pointer leads into c itself, so it is good only while c lives. The index is not checked:
// callers keep it in 0 .. 3.
std::int32_t* slot(ChannelValues& c, int i) {
    std::int32_t* all[4] = {&c.master, &c.red, &c.green, &c.blue};
    return all[i];
}

// Taken by value because slot needs a non-const object, while write holds its input const.
cf::Array writeChannels(ChannelValues c) {
    cf::Array a;
    for (int i = 0; i < 4; ++i) a.push_back(*slot(c, i));
    return a;
}

// The kind is tested before array() is called, so a missing value and one of another kind both
// reach callers as a null array.
cf::Array arrayAt(const cf::Value& v) { return v.kind() == cf::Kind::Array ? v.array() : cf::Array::null(); }
cf::Array arrayOf(const cf::Dictionary& d, const char* key) { return d ? arrayAt(d.get(key)) : cf::Array::null(); }

ChannelValues readChannels(const cf::Dictionary& d, const char* key) {
    ChannelValues c{0, 0, 0, 0};
    const cf::Array a = arrayOf(d, key);
    if (!a) return c;
    // Bounded by both lengths: a stored [7] gives {7, 0, 0, 0} and a fifth element is ignored. An
    // unreadable element becomes 0 in its own place, so later channels do not shift.
    for (int i = 0; i < 4 && i < int(a.size()); ++i) *slot(c, i) = uim::int32Value(a.at(i)).value_or(0);
    return c;
}

// Every slot is written, used or not, because a point's position in the array is its slot number
// when read back.
cf::Array writePoints(const TagPoint (&points)[kToneCurveChannels][kToneCurveSlots]) {
    cf::Array channels;
    for (int c = 0; c < kToneCurveChannels; ++c) {
        cf::Array slots;
        for (int s = 0; s < kToneCurveSlots; ++s) {
            cf::Dictionary p;
            p.set("pointH", points[c][s].h);
            p.set("pointV", points[c][s].v);
            slots.push_back(p);
        }
        channels.push_back(slots);
    }
    return channels;
}

// Short arrays leave their missing slots at (0, 0).
void readPoints(const cf::Dictionary& d, const char* key, TagPoint (&points)[kToneCurveChannels][kToneCurveSlots]) {
    for (auto& channel : points) std::fill(std::begin(channel), std::end(channel), TagPoint{});
    const cf::Array channels = arrayOf(d, key);
    if (!channels) return;
    for (int c = 0; c < kToneCurveChannels && c < int(channels.size()); ++c) {
        const cf::Array slots = arrayAt(channels.at(c));
        // Skips this channel alone; the ones after it are still read under their own index.
        if (!slots) continue;
        for (int s = 0; s < kToneCurveSlots && s < int(slots.size()); ++s) {
            const cf::Value v = slots.at(s);
            // An element that is not a dictionary still takes up its slot, as (0, 0), so the
            // following points keep their numbers.
            const cf::Dictionary p = v.kind() == cf::Kind::Dictionary ? v.dictionary() : cf::Dictionary::null();
            points[c][s] = TagPoint{uim::int32Value(p, "pointH").value_or(0), uim::int32Value(p, "pointV").value_or(0)};
        }
    }
}

}  // namespace

// The const applies to the handle: set changes the dictionary that the caller also holds, which is
// how getDictionary gets its keys.
void write(const cf::Dictionary& d, const ColorAdjustments& a) {
    d.set("Chroma", a.balance.chroma);
    d.set("CyanRed", a.balance.cyanRed);
    d.set("MagentaGreen", a.balance.magentaGreen);
    d.set("YellowBlue", a.balance.yellowBlue);
    d.set("Brightness", writeChannels(a.toneBC.brightness));
    d.set("Contrast", writeChannels(a.toneBC.contrast));
    d.set("BlackPoint", writeChannels(a.histogram.black));
    d.set("MidPoint", writeChannels(a.histogram.mid));
    d.set("WhitePoint", writeChannels(a.histogram.white));
    d.set("GrayPoint", writeChannels(a.histogram.gray));
    d.set("ToneCurve", writeChannels(a.toneCurve.selectToneCurve));
    ChannelValues counts{a.toneCurve.setPointCount[0], a.toneCurve.setPointCount[1], a.toneCurve.setPointCount[2],
                         a.toneCurve.setPointCount[3]};
    d.set("SetPointCount", writeChannels(counts));
    d.set("UserSetPoint", writePoints(a.toneCurve.setPoint));
    d.set("SquarePoint", writePoints(a.toneCurve.squarePoint));
}

ColorAdjustments read(const cf::Dictionary& d) {
    ColorAdjustments a;
    a.balance = {uim::int32Value(d, "Chroma").value_or(0), uim::int32Value(d, "CyanRed").value_or(0),
                 uim::int32Value(d, "MagentaGreen").value_or(0), uim::int32Value(d, "YellowBlue").value_or(0)};
    a.toneBC = {readChannels(d, "Brightness"), readChannels(d, "Contrast")};
    a.histogram = {readChannels(d, "BlackPoint"), readChannels(d, "MidPoint"), readChannels(d, "WhitePoint"),
                   readChannels(d, "GrayPoint")};
    a.toneCurve.selectToneCurve = readChannels(d, "ToneCurve");
    ChannelValues counts = readChannels(d, "SetPointCount");
    // With 15 slots, a stored 40 becomes 15 and -1 becomes 0, so a count can bound a loop over the
    // points.
    for (int c = 0; c < kToneCurveChannels; ++c)
        a.toneCurve.setPointCount[c] = std::clamp(*slot(counts, c), 0, kToneCurveSlots);
    readPoints(d, "UserSetPoint", a.toneCurve.setPoint);
    readPoints(d, "SquarePoint", a.toneCurve.squarePoint);
    return a;
}

}  // namespace uim::entryform
