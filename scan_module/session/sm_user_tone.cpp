// ScanInterface_5: the user tone tables of "Set_User_Gamma", ready or computed through the
// tone-curve plug-in.
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "filters/tone_colour/tonvel/tonvel_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"

using namespace sm;
using namespace scaninfo;

namespace {

// Curve points are given on a scale of 0 to 255, while the finished curves have one entry for each
// 16-bit value.
constexpr std::uint32_t kCurveRange = 256;
constexpr std::uint32_t kCurveEntries = 65536;

// A zeroed block of `n` curve entries, or null.
using EntryBlock = std::unique_ptr<ToneCurveEntry, SmFree>;
EntryBlock NewEntries(std::size_t n) {
    auto* p = static_cast<ToneCurveEntry*>(std::calloc(n, sizeof(ToneCurveEntry)));
    return EntryBlock(p);
}

// The four values of a "ToneParam" array; the defaults when the key is absent, nullopt when it is
// there but not an array of four numbers.
template <class T>
std::optional<std::array<T, 4>> FourValues(const cf::Dictionary& param, const char* key, std::array<T, 4> values) {
    const cf::Value v = param.get(key);
    // A missing key is normal and keeps the defaults; only a key with the wrong content fails. One
    // bad element rejects the whole array, even if the others were fine.
    if (v.isNull()) return values;
    const cf::Array a = v.array();
    if (!a || a.size() != 4) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        const cf::Value e = a.at(i);
        if (!e.isNumber()) return std::nullopt;
        if constexpr (std::is_floating_point_v<T>)
            values[i] = static_cast<T>(e.realValue());
        else
            values[i] = static_cast<T>(e.intValue());
    }
    return values;
}

// Done and Ended both let the request go on; only Refused makes UG_GetGamma fail. After Ended the
// columns of the channels already read stay filled and the others remain zero.
enum class CurveStep { Done, Ended, Refused };

// The user curves of "Spline" into the columns of `curves` (master, red, green, blue), setting the
// curve mask. A channel that cannot be read or computed ends the step; a point count beyond the
// point buffer or the points given refuses the request.
CurveStep ReadCurves(const cf::Dictionary& spline, TONVELCalcToneTableGammaFn calc, ToneCurveEntry* curves,
                     std::uint32_t* curve, std::int32_t& mask) {
    // The position in this list is also the bit in the mask and the column in the entries: master
    // 1, red 2, green 4, blue 8.
    static constexpr const char* kChannels[] = {kMaster, kRed, kGreen, kBlue};
    for (int c = 0; c < 4; ++c) {
        const cf::Dictionary channel = spline.get(kChannels[c]).dictionary();
        if (!channel) return CurveStep::Ended;
        const cf::Value num = channel.get(kPointNum);
        const cf::Array list = channel.get(kUserCurvePoint).array();
        if (!num.isNumber() || !list) return CurveStep::Ended;
        const std::int64_t count = num.intValue();
        // Checked before the fixed point buffer and the list are indexed. A list longer than the
        // count is accepted, and its surplus points are ignored.
        if (count < 0 || count > kUserCurveMaxPoints || static_cast<std::size_t>(count) > list.size())
            return CurveStep::Refused;
        TonePoint points[kUserCurveMaxPoints] = {};
        for (std::int64_t i = 0; i < count; ++i) {
            const cf::Dictionary p = list.at(static_cast<std::size_t>(i)).dictionary();
            const cf::Value h = p ? p.get(kH) : cf::Value();
            const cf::Value v = p ? p.get(kV) : cf::Value();
            // The plug-in takes points of 0 to 255 only.
            if (!h.isNumber() || !v.isNumber() || h.intValue() < 0 || h.intValue() > 255 || v.intValue() < 0 ||
                v.intValue() > 255)
                return CurveStep::Ended;
            points[i] = {static_cast<std::uint32_t>(h.intValue()), static_cast<std::uint32_t>(v.intValue())};
        }
        // A straight line from corner to corner changes nothing, so its mask bit stays clear, but
        // its column is computed like any other.
        const bool straight =
            count == 2 && points[0].x == 0 && points[0].y == 0 && points[1].x == 255 && points[1].y == 255;
        if (!straight) mask |= 1 << c;
        // Sorts by x with plain exchanges: 200, 0, 100 becomes 0, 200, 100 and then 0, 100, 200.
        if (count >= 2)
            for (std::int64_t i = 0; i < count - 1; ++i)
                for (std::int64_t j = i + 1; j < count; ++j)
                    if (points[j].x < points[i].x) std::swap(points[i], points[j]);
        if (calc(kCurveRange, static_cast<std::uint8_t>(count), points, kCurveEntries, curve) != 0)
            return CurveStep::Ended;
        for (std::uint32_t i = 0; i < kCurveEntries; ++i) {
            // curve is one buffer for all channels, so it is copied into its column before the
            // next calculation overwrites it.
            ToneCurveEntry& e = curves[i];
            (c == 0 ? e.master : c == 1 ? e.red : c == 2 ? e.green : e.blue) = curve[i];
        }
    }
    return CurveStep::Done;
}

}  // namespace

std::int32_t UG_GetGamma(PlugInInfo* tonvel, const cf::Dictionary& request, UserGammaResult& out, double divisor) {
    // Cleared first and filled only on success, so after -1 the caller finds no table in it.
    out = UserGammaResult{};
    if (!request) return -1;
    std::unique_ptr<UserGamma> table(new (std::nothrow) UserGamma());
    if (!table) return -1;
    table->Size = static_cast<std::int32_t>(request.get(kSize).intValue(0));
    const cf::Value number = request.get(kUserGammaNumber);
    // SetUserGamma uses this number as an array index without a check of its own, so the range has
    // to be settled here.
    if (!number.isNumber() || number.intValue() < 0 || number.intValue() >= kScanInfoMaxCrops) return -1;
    table->UserGammaNumber = static_cast<std::int32_t>(number.intValue());

    const cf::Value toneValue = request.get(kToneParam);
    // Ready tables need no plug-in, so this branch works with a null tonvel, and the three masks
    // keep their initial values.
    if (toneValue.isNull()) {
        std::uint16_t* planes[] = {table->Red, table->Green, table->Blue};
        const char* keys[] = {kRed, kGreen, kBlue};
        // All three tables are checked before the first byte is copied. Longer data is accepted
        // and cut; the values held here keep the bytes alive until the copy.
        cf::Value tables[3];
        for (int c = 0; c < 3; ++c) {
            tables[c] = request.get(keys[c]);
            const cf::Bytes* data = tables[c].data();
            if (!data || data->size() < kUserGammaTableBytes) return -1;
        }
        for (int c = 0; c < 3; ++c) std::memcpy(planes[c], tables[c].data()->data(), kUserGammaTableBytes);
        out.table = std::move(table);
        return 0;
    }

    const cf::Dictionary tone = toneValue.dictionary();
    auto make = SMOperation<TONVELMakeToneCurveFn>(tonvel, kTONVELOpMakeToneCurve);
    auto calc = SMOperation<TONVELCalcToneTableGammaFn>(tonvel, kTONVELOpCalcToneTableGamma);
    if (!tone || !make || !calc) return -1;
    // The defaults equal the neutral values that the masks are tested against below, so a missing
    // key sets no bit.
    const auto shadow = FourValues<std::uint32_t>(tone, kShadow, {0, 0, 0, 0});
    const auto middle = FourValues<std::uint32_t>(tone, kMiddle, {128, 128, 128, 128});
    const auto hilight = FourValues<std::uint32_t>(tone, kHilight, {255, 255, 255, 255});
    const auto gray = FourValues<std::uint32_t>(tone, kGrayPoint, {128, 128, 128, 128});
    const auto brightness = FourValues<std::uint8_t>(tone, kBrightness, {128, 128, 128, 128});
    const auto contrast = FourValues<std::uint8_t>(tone, kContrast, {128, 128, 128, 128});
    const auto gamma = FourValues<float>(tone, kGamma, {1.8f, 1.0f, 1.0f, 1.0f});
    if (!shadow || !middle || !hilight || !gray || !brightness || !contrast || !gamma) return -1;

    EntryBlock curves = NewEntries(kCurveEntries);
    EntryBlock output = NewEntries(kCurveEntries);
    SmBlock curveBlock = SmAllocate(kCurveEntries * sizeof(std::uint32_t));
    if (!curves || !output || !curveBlock) return -1;
    auto* curve = reinterpret_cast<std::uint32_t*>(curveBlock.get());

    std::int32_t curveMask = 0;
    if (const cf::Dictionary spline = request.get(kSpline).dictionary())
        if (ReadCurves(spline, calc, curves.get(), curve, curveMask) == CurveStep::Refused) return -1;

    ToneCurveParam param{};
    param.size = kCurveEntries;
    param.outputRange = kCurveEntries;
    param.order = 0;
    std::int32_t pointMask = 0;
    struct Set {
        const std::array<std::uint32_t, 4>& values;
        std::uint32_t fallback;
        std::uint32_t scale;
        std::uint32_t* field;
    };
    // The scales carry 8-bit values to 16 bits: 255 * 257 = 65535 reaches the very top, and 128 *
    // 256 = 32768 is the middle. Mask bits follow the order of the rows, so a middle of {128, 128,
    // 140, 128} gives param.mid[2] = 35840 and pointMask 2.
    const Set sets[] = {{*shadow, 0, 257, param.black},
                        {*middle, 128, 256, param.mid},
                        {*hilight, 255, 257, param.white},
                        {*gray, 128, 257, param.gray}};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 4; ++i) {
            if (sets[s].values[i] != sets[s].fallback) pointMask |= 1 << s;
            sets[s].field[i] = sets[s].values[i] * sets[s].scale;
        }
    std::int32_t adjustment = 0;
    for (int i = 0; i < 4; ++i) {
        param.brightness[i] = (*brightness)[i];
        param.contrast[i] = (*contrast)[i];
        param.balance[i] = 128;
        param.gamma[i] = (*gamma)[i];
        // Brightness sets 1 and contrast 2, whichever of the four values differs; a changed gamma
        // leaves no trace in the masks.
        if ((*brightness)[i] != 128) adjustment |= 1;
        if ((*contrast)[i] != 128) adjustment |= 2;
    }
    // Only the master value is divided: the default 1.8 with a divisor of 2.2 becomes about 0.82.
    // A divisor of 0 leaves the gamma alone.
    if (divisor != 0) param.gamma[0] = static_cast<float>(param.gamma[0] / divisor);

    const std::uint8_t unused = 0;
    KunekuneData knee{};
    knee.count = 2;
    make(&unused, &param, curves.get(), output.get(), &knee);
    for (std::uint32_t i = 0; i < kCurveEntries; ++i) {
        table->Red[i] = static_cast<std::uint16_t>(output.get()[i].red);
        table->Green[i] = static_cast<std::uint16_t>(output.get()[i].green);
        table->Blue[i] = static_cast<std::uint16_t>(output.get()[i].blue);
    }
    out.table = std::move(table);
    out.adjustment = adjustment;
    out.point = pointMask;
    out.curve = curveMask;
    return 0;
}

void ScanInterface_5::SetUserGamma(const ns::Notification& n) {
    // From 2008 on the tables are kept in the gamma domain of the monitor unless the data stays
    // linear (colour setting 2).
    const double divisor = spam && spam->SCANFLOW > 2007 && sif.Setting.ColorSetting != 2 ? 2.2 : 1.0;
    // Set before the request is read, so it changes even when the tables are refused and the old
    // ones stay.
    monitor_gamma_adjust = divisor;
    UserGammaResult result;
    if (UG_GetGamma(spam ? spam->TONVEL.get() : nullptr, n.userInfo, result, divisor) != 0) return;
    // Read before the move, which leaves result.table null.
    const std::int32_t slot = result.table->UserGammaNumber;
    ugt[slot] = std::move(result.table);
    // The masks replace those of the slot's former table, so that table and masks come from the
    // same request.
    ugt_masks[slot] = UserGammaMasks{result.adjustment, result.point, result.curve};
}
