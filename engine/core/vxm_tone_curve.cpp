/*
 * Builds a 256-entry base tone curve in 8.8 levels from a coded table in the data file.
 * BaseToneCurve picks the table from the shot's status and passes the level counts on; the counts
 * are remapped to the output levels and reduced to band shares, and SelectCurve uses those shares
 * to find one curve entry in the table. The entry is expanded as a power, knee or polynomial
 * curve. The steps pass their findings through one CurveSelector, so BandShares has to run before
 * SelectCurve. Unusable tables raise, while a curve that crushes too many end levels is replaced
 * by the identity.
 */
#include "engine/core/vxm_tone_curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/vxm_exception.h"
#include "engine/data/vxm_data.h"

namespace vxm {

// Entry i is the hundredth root of i, and entry 0 stays 0. Raising it to a whole power near 10000
// / P gives an exponent near 100 / P without another call to pow. The static is filled on the
// first call.
std::span<const double> PowerBase() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 1; i < 256; ++i) t[static_cast<size_t>(i)] = std::pow(static_cast<double>(i), 1.0 / 100);
        return t;
    }();
    return table;
}

int32_t CurveCategory(const VXMContext& c) {
    int32_t category;
    switch (c.status.rpxClass) {
    case 1: category = 2; break;
    case 2:
    case 4: category = 3; break;
    case 3:
    case 5: category = 1; break;
    default: category = 0;
    }
    // A large enough face overrides whatever the class chose, so this test has to come last.
    if (c.rpx.faceCount != 0 && c.sceneStats.faceSizeShare >= 31) category = 2;
    return category;
}

// Indices 0 to 3 serve shots without flash and 4 to 6 those with it; 7 takes the flash shots of
// category 3 or with a nonzero ratio.
int32_t CurveTableIndex(int32_t flash, int32_t category, int32_t ratio) {
    if (flash == 0) return std::clamp(category, 0, 3);
    if (category == 3 || ratio != 0) return 7;
    return 4 + std::clamp(category, 0, 2);
}

// Moves the counts between the input ends onto the output range, then fills the gaps that
// stretching leaves. Input 10 to 20 onto output 0 to 20 has r = 2 and hits only even levels, so
// the odd ones are interpolated. A reversed input range copies nothing, and BandShares then raises
// on the empty histogram.
void RemapHistogram(const ToneLevels& l, const int32_t* count, uint32_t* h) {
    const int32_t shadowIn = l.shadowIn & 0xFF, highIn = l.highIn & 0xFF;
    const int32_t dIn = highIn - shadowIn, dOut = l.highOut - l.shadowOut;
    if (dIn == 0 || dOut == 0) Raise(kVXMComputation);
    const double r = static_cast<double>(dOut) / dIn;
    std::fill(h, h + 256, 0u);
    for (int32_t j = 0; j <= dIn; ++j) {
        const int32_t s = std::min(shadowIn + j, 255);
        const int32_t d = std::clamp(static_cast<int32_t>(j * r + 0.5 + l.shadowOut), 0, 255);
        // The extra 1 marks a level as hit even when its count is 0, so the gap search below can
        // tell it from a level nothing mapped to.
        h[d] = static_cast<uint32_t>(std::max(count[s], 0)) + 1;
    }
    int32_t p = 0;
    while (p < 255) {
        int32_t q = p + 1;
        while (q <= 255 && h[q] == 0) ++q;
        // Past the last level that was hit, its value is repeated up to 255.
        if (q > 255) {
            h[p + 1] = h[p];
            ++p;
            continue;
        }
        if (q - p > 1) {
            const auto span = static_cast<uint32_t>(q - p);
            // Subtracting the smaller from the larger in each branch keeps the unsigned step from
            // wrapping.
            if (h[p] >= h[q]) {
                const uint32_t step = (h[p] - h[q]) / span;
                for (int32_t x = p + 1; x < q; ++x) h[x] = h[x - 1] - step;
            } else {
                const uint32_t step = (h[q] - h[p]) / span;
                for (int32_t x = p + 1; x < q; ++x) h[x] = h[x - 1] + step;
            }
        }
        p = q;
    }
    // Takes the marker off again; a 0 is left alone because it would wrap.
    for (int32_t i = 0; i < 256; ++i)
        if (h[i] != 0) --h[i];
}

namespace {
constexpr size_t kHeaderBytes = 6;
}

void BandShares(const uint32_t* h, std::span<const uint8_t> table, CurveSelector& s) {
    if (table.size() < kHeaderBytes) Raise(kVXMComputation);
    const int32_t a = table[3], b = table[4];
    uint64_t n = 0, dark = 0, mid = 0;
    for (int32_t i = 0; i < 256; ++i) {
        n += h[i];
        if (i <= a)
            dark += h[i];
        else if (i <= b)
            mid += h[i];
    }
    if (n == 0) Raise(kVXMComputation);
    const double r1 = static_cast<double>(dark) / static_cast<double>(n);
    const double r2 = static_cast<double>(mid) / static_cast<double>(n);
    const double f = table[2] / 10.0;
    // The weight can reach 25.5, which would take the combined share past 16 bits, so it is
    // capped.
    auto word = [](double v) { return static_cast<uint16_t>(std::min(std::trunc(v), 65535.0)); };
    s.darkEnd = static_cast<uint16_t>(a);
    s.midEnd = static_cast<uint16_t>(b);
    s.darkWeight = table[2];
    s.darkShare = word(10000 * r1);
    s.midShare = word(10000 * r2);
    s.combinedShare = word(10000 * (r1 * f + r2));
}

namespace {

// Reads of a coded table that stop at its checksum byte: the counts inside come from a file and
// protect nothing, so running past the end means the table is unusable.
class TableReader {
public:
    // The table must not be empty, or size - 1 would wrap; SelectCurve checks the size before it
    // makes a reader.
    explicit TableReader(std::span<const uint8_t> t) : t_(t), end_(t.size() - 1) {}
    uint8_t At(size_t pos) const {
        if (pos >= end_) Raise(kVXMComputation);
        return t_[pos];
    }
    size_t end() const { return end_; }

private:
    std::span<const uint8_t> t_;
    size_t end_;
};

// Each entry starts with a bound and a type byte. Type 2 adds the knee, and type 3 adds six
// coefficients of four bytes: 2 + 6 x 4 = 26.
size_t CurveEntrySize(uint8_t type) {
    switch (type) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 26;
    default: Raise(kVXMComputation);
    }
}

}  // namespace

// The table is nested: classes by white level, share entries within a class, then a list of curves
// per share entry. After the six header bytes come K class counts, N2 curve counts, K class
// bounds, N2 pairs of bound and parameter, and the curves themselves. When no curve bound fits,
// `t` is left as it was, so the caller must fill it beforehand.
void SelectCurve(std::span<const uint8_t> table, CurveSelector& s, int32_t* t) {
    if (table.size() < kHeaderBytes + 1) Raise(kVXMComputation);
    const size_t L = static_cast<size_t>(table[0]) | static_cast<size_t>(table[1]) << 8;
    if (L != table.size()) Raise(kVXMComputation);
    uint32_t sum = 0;
    // The last byte holds the low eight bits of the sum of all bytes before it.
    for (size_t i = 0; i + 1 < L; ++i) sum += table[i];
    if ((sum & 0xFF) != table[L - 1]) Raise(kVXMComputation);
    const TableReader r(table);

    const size_t K = r.At(5);
    if (K == 0) Raise(kVXMComputation);
    const size_t classCounts = 6;
    size_t N2 = 0;
    for (size_t k = 0; k < K; ++k) N2 += r.At(classCounts + k);
    const size_t shareCounts = classCounts + K;
    const size_t classBounds = shareCounts + N2;
    const size_t sharePairs = classBounds + K;
    const size_t curves = sharePairs + 2 * N2;
    if (curves > r.end()) Raise(kVXMComputation);

    // A white level at or above every bound falls into the last class. The share search below has
    // no such default and raises.
    size_t cls = K - 1;
    for (size_t k = 0; k < K; ++k)
        if (r.At(classBounds + k) > s.whiteLevel) {
            cls = k;
            break;
        }
    size_t first = 0;
    for (size_t k = 0; k < cls; ++k) first += r.At(classCounts + k);
    const size_t inClass = r.At(classCounts + cls);
    // N2 is one past the last entry and so stands for not found. With bounds 40 and 70, a combined
    // share of 6000 becomes 60 and picks the second.
    size_t share = N2;
    for (size_t e = first; e < first + inClass; ++e)
        if (r.At(sharePairs + 2 * e) > s.combinedShare / 100) {
            share = e;
            break;
        }
    if (share == N2) Raise(kVXMComputation);
    s.param = r.At(sharePairs + 2 * share + 1);

    // The curve list of the share entry: past the lists of every earlier share entry.
    size_t pos = curves;
    // Curve entries differ in length, so the position can only be found by stepping over each
    // earlier one.
    for (size_t e = 0; e < share; ++e)
        for (size_t n = r.At(shareCounts + e); n > 0; --n) pos += CurveEntrySize(r.At(pos + 1));
    for (size_t n = r.At(shareCounts + share); n > 0; --n) {
        const uint8_t bound = r.At(pos), type = r.At(pos + 1);
        const size_t size = CurveEntrySize(type);
        // Reads the entry's last byte only to raise if the entry runs past the end.
        r.At(pos + size - 1);
        if (bound > s.darkShare / 100) {
            if (type == 1) {
                if (s.param == 100) Raise(kVXMComputation);
                PowerCurve(s.param, t);
            } else if (type == 2) {
                s.knee = r.At(pos + 2);
                KneeCurve(s.param, s.knee, t);
            } else {
                DecimalNumber c[6];
                for (int j = 0; j < 6; ++j) {
                    const size_t at = pos + 2 + 4 * static_cast<size_t>(j);
                    const uint32_t raw =
                        static_cast<uint32_t>(r.At(at)) << 16 | static_cast<uint32_t>(r.At(at + 1)) << 8 | r.At(at + 2);
                    // Extends the sign of the 24-bit mantissa: 0xFFFFFF becomes 0x7FFFFF -
                    // 0x800000 = -1.
                    c[j].m = static_cast<int32_t>(raw ^ 0x800000u) - 0x800000;
                    c[j].e = static_cast<int8_t>(r.At(at + 3));
                }
                PolynomialCurve(c, t);
            }
            return;
        }
        pos += size;
    }
}

namespace {

// u^max(n - 1, 1) by repeated multiplication, as the tables were made.
double RaisedBy(double u, uint32_t n) {
    const uint32_t times = std::max<uint32_t>(n > 0 ? n - 1 : 0, 1);
    double v = 1;
    for (uint32_t k = 0; k < times; ++k) v *= u;
    return v;
}

}  // namespace

// P = 50 gives n = 200 and 199 multiplications, an exponent of 1.99. The rounding half puts the
// last entry at 65408, above the scale, and BaseToneCurveWith clamps it.
void PowerCurve(uint32_t P, int32_t* t) {
    if (P == 0) Raise(kVXMComputation);
    const std::span<const double> pb = PowerBase();
    const uint32_t n = 10000 / P;
    t[0] = 0;
    for (int i = 1; i < 256; ++i) {
        const double u = RaisedBy(pb[static_cast<size_t>(i)] / pb[255], n);
        t[i] = static_cast<int32_t>((255 * u + 0.5) * 256);
    }
}

// The identity up to k, a power curve over the remaining 255 - k levels, and then a parabola that
// rounds the join from 0.8 k to 1.2 k.
void KneeCurve(uint32_t P, uint32_t k, int32_t* t) {
    for (uint32_t i = 0; i <= std::min<uint32_t>(k, 255); ++i) t[i] = static_cast<int32_t>(256 * i);
    if (k == 0 || k >= 255 || P == 0) Raise(kVXMComputation);
    const std::span<const double> pb = PowerBase();
    const uint32_t n = 10000 / P;
    for (uint32_t i = k + 1; i < 256; ++i) {
        const double u = RaisedBy(pb[i - k] / pb[255 - k], n);
        t[i] = static_cast<int32_t>((255.0 - k) * u * 256 + 256.0 * k + 0.5);
    }
    const int64_t K = k;
    const int64_t xa = 8 * K / 10, xb = 12 * K / 10;
    // A knee above 212 would blend past the last level.
    if (xb > 255) Raise(kVXMComputation);
    const int64_t ya = t[xa] >> 8, yb = t[xb] >> 8;
    // s is the slope of the chord between the blend's ends times 10000, and q its square on the
    // same scale. The third point (xc, yc) lies halfway between the knee and the foot of its
    // perpendicular on that chord. For K = 100 with ya = 80 and yb = 120, s and q are both 10000
    // and the point is the knee itself, (100, 100).
    const int64_t s = (yb - ya) * (50000 / (2 * K));
    const int64_t q = s * s / 10000;
    const int64_t xc = ((s + 9 * q + 100000) * K) / (10 * q + 100000);
    const int64_t yc = ((s + 10 * q + 90000) * K) / (10 * q + 100000);
    const int64_t d1 = (xb - xc) * (xb - xa), d2 = (xa - xc) * (xa - xb), d3 = (xc - xb) * (xc - xa);
    // Two of the three points share an x, so no parabola passes through them.
    if (d1 == 0 || d2 == 0 || d3 == 0) Raise(kVXMGaveUp);
    for (int64_t x = xa; x <= xb; ++x) {
        // Lagrange's form in whole numbers: the weights carry a factor of 10000, which the next
        // statement takes out as it converts to 8.8.
        const int64_t v = ((x - xc) * (x - xa) * 10000 / d1) * yb + ((x - xc) * (x - xb) * 10000 / d2) * ya +
                          ((x - xa) * (x - xb) * 10000 / d3) * yc;
        t[x] = static_cast<int32_t>(256 * v / 10000);
    }
}

namespace {

// Decimal floating point of the coded polynomials. The coefficients come from a file: a mantissa
// that leaves 32 bits means the table is unusable.
struct Decimal {
    // The value is m x 10^e, so 1.5 can be held as m = 15 and e = -1.
    int64_t m;
    int32_t e;
};

void Check(const Decimal& d) {
    if (d.m > std::numeric_limits<int32_t>::max() || d.m < std::numeric_limits<int32_t>::min() || d.e > 4096 ||
        d.e < -4096)
        Raise(kVXMComputation);
}

// Cuts the mantissa to at most 10000 in size so that a product of two stays within 10^8. 123456
// becomes 12346 and then 1235, with e raised by 2.
Decimal Normalised(Decimal d) {
    while (d.m > 10000 || d.m < -10000) {
        d.m = (d.m + 5) / 10;
        ++d.e;
    }
    Check(d);
    return d;
}

Decimal Product(Decimal a, Decimal b) {
    a = Normalised(a);
    b = Normalised(b);
    return Normalised({a.m * b.m, a.e + b.e});
}

// Brings both operands of a sum to four decimals: 15 x 10^-1 becomes 15000 x 10^-4. Checking after
// each multiplication stops a huge exponent before the mantissa can overflow 64 bits.
Decimal AtExponentMinus4(Decimal d) {
    while (d.e < -4 && d.m != 0) {
        d.m = (d.m + 5) / 10;
        ++d.e;
    }
    if (d.e < -4) d.e = -4;
    while (d.e > -4) {
        d.m *= 10;
        --d.e;
        Check(d);
    }
    return d;
}

void Add(Decimal& a, Decimal b) {
    if (b.m == 0) return;
    a = AtExponentMinus4(a);
    b = AtExponentMinus4(b);
    a.m += b.m;
    Check(a);
}

}  // namespace

// Sums the six terms of a fifth-degree polynomial in x, starting from the constant c[0]. Entry 0
// is not written and keeps the caller's value.
void PolynomialCurve(const DecimalNumber c[6], int32_t* t) {
    for (int i = 1; i < 256; ++i) {
        const Decimal x{i, 0};
        Decimal acc{c[0].m, c[0].e};
        Decimal power = x;
        for (int j = 1; j <= 5; ++j) {
            if (j > 1) power = Product(power, x);
            const Decimal term = c[j].m == 0 ? Decimal{0, 0} : Product(power, {c[j].m, c[j].e});
            Add(acc, term);
        }
        // The sum is at exponent -4 after Add, so 5000 is half a level. A result of 100 becomes
        // 1005000 x 256 / 10000 = 25728, which is 100.5 levels.
        const int64_t v = ((acc.m + 5000) * 256) / 10000;
        t[i] = static_cast<int32_t>(std::clamp<int64_t>(v, 0, 65280));
    }
}

void BaseToneCurveWith(std::span<const uint8_t> table, const ToneLevels& levels, const int32_t* counts,
                       uint32_t* baseCurve) {
    int32_t t[256];
    // SelectCurve may find no fitting curve and leave this identity in place.
    for (int i = 0; i < 256; ++i) t[i] = 256 * i;
    uint32_t h[256];
    RemapHistogram(levels, counts, h);
    CurveSelector s{};
    BandShares(h, table, s);
    s.whiteLevel = static_cast<uint16_t>(std::clamp(levels.highOut, 0, 65535));
    SelectCurve(table, s, t);
    // Counts the zeros among the first 20 entries and the full levels among the last 20. From 11
    // on the curve flattens too much of the ends and the identity is used; the identity itself
    // scores only 2.
    int32_t z = 0;
    for (int i = 0; i < 20; ++i) z += t[i] == 0 ? 1 : 0;
    for (int i = 236; i < 256; ++i) z += (t[i] >> 8) == 255 ? 1 : 0;
    for (int i = 0; i < 256; ++i)
        baseCurve[i] = z >= 11 ? static_cast<uint32_t>(256 * i) : static_cast<uint32_t>(std::clamp(t[i], 0, 65280));
}

void BaseToneCurve(VXMContext& c, const ToneLevels& levels, uint32_t* baseCurve) {
    if (!c.dataFile) Raise(kVXMComputation);
    const int32_t index = CurveTableIndex(c.status.rpxFlashFired, CurveCategory(c), c.status.rpxMetaRatio);
    int32_t counts[256];
    for (int i = 0; i < 256; ++i) counts[i] = c.sceneStats.levels[i][0];
    BaseToneCurveWith(c.dataFile->CurveTable(index), levels, counts, baseCurve);
}

}  // namespace vxm
