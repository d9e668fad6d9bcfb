/*
 * Builds power-law tone tables and works back from a 65536-entry tone table to the exponent that
 * undoes it. createDegammaTable joins the two: getDegamma finds the exponent g of a curve x^(1/g),
 * and createGammaTable fills 256 entries with x^g, except that a 2.2 curve gets a copy of
 * DG22Table. The functions keep no state and check pointers only for null, so the caller must
 * supply arrays of full length.
 */
#include "devices/lld/driver/gamma_table.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// An identity table holds 16384 at index 16384, so getDegamma uses this constant both as the
// position and as the value expected there.
constexpr std::uint32_t kProbe = 16384;
constexpr std::uint16_t kProbe18 = 30338;  // entry 16384 of the 1.8 table
constexpr std::uint16_t kProbe22 = 34898;  // entry 16384 of the 2.2 table

}  // namespace

const std::uint16_t DG22Table[kExpansionEntries] = {
    0,     0,     1,     3,     7,     11,    17,    24,    32,    41,    52,    65,    78,    93,    110,   128,
    148,   169,   192,   216,   242,   269,   298,   329,   361,   395,   431,   468,   507,   548,   591,   635,
    681,   729,   778,   829,   882,   937,   994,   1052,  1113,  1175,  1239,  1305,  1373,  1442,  1514,  1587,
    1662,  1739,  1818,  1899,  1982,  2067,  2154,  2243,  2333,  2426,  2521,  2617,  2716,  2817,  2919,  3024,
    3130,  3239,  3350,  3462,  3577,  3694,  3813,  3934,  4057,  4182,  4309,  4438,  4569,  4702,  4838,  4975,
    5115,  5257,  5401,  5546,  5695,  5845,  5997,  6152,  6308,  6467,  6628,  6791,  6956,  7124,  7294,  7465,
    7639,  7815,  7994,  8174,  8357,  8542,  8729,  8919,  9110,  9304,  9500,  9699,  9899,  10102, 10307, 10514,
    10724, 10935, 11150, 11366, 11584, 11805, 12028, 12254, 12481, 12711, 12944, 13178, 13415, 13654, 13896, 14140,
    14386, 14634, 14885, 15138, 15393, 15651, 15911, 16174, 16438, 16705, 16975, 17247, 17521, 17797, 18076, 18357,
    18641, 18927, 19215, 19506, 19799, 20095, 20393, 20693, 20996, 21301, 21608, 21918, 22231, 22545, 22862, 23182,
    23504, 23828, 24155, 24484, 24816, 25150, 25487, 25826, 26167, 26511, 26857, 27206, 27557, 27911, 28267, 28626,
    28987, 29351, 29717, 30085, 30456, 30830, 31206, 31584, 31965, 32349, 32735, 33123, 33514, 33907, 34303, 34702,
    35103, 35506, 35912, 36321, 36732, 37145, 37561, 37980, 38401, 38825, 39251, 39680, 40111, 40545, 40981, 41420,
    41862, 42306, 42753, 43202, 43653, 44108, 44565, 45024, 45486, 45951, 46418, 46888, 47360, 47835, 48312, 48792,
    49275, 49760, 50248, 50738, 51232, 51727, 52225, 52726, 53230, 53736, 54245, 54756, 55270, 55786, 56305, 56827,
    57352, 57879, 58408, 58941, 59476, 60013, 60553, 61096, 61642, 62190, 62741, 63294, 63850, 64409, 64970, 65535,
};

std::uint8_t createGammaTable(double exponent, std::uint32_t count, std::uint32_t levels, std::uint16_t* table) {
    if (!table) return 0;
    if (count == 1) table[0] = 0;  // no spacing to take a power of
    // A count of 0 writes nothing and still answers 1.
    for (std::uint32_t i = 0; count > 1 && i < count; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(count - 1);
        // The fraction is cut off, not rounded: entry 2 of 256 at exponent 2.2 and 65536 levels
        // comes to about 1.53 and is stored as 1. More than 65536 levels would overflow the 16-bit
        // entry.
        table[i] = static_cast<std::uint16_t>(static_cast<int>(std::pow(x, exponent) * (levels - 1.0)));
    }
    return 1;
}

double getDegamma(const std::uint16_t* table) {
    if (!table) return -1;
    if (table[kProbe] == kProbe18) return 1.8;
    if (table[kProbe] == kProbe22) return 2.2;
    if (table[kProbe] == kProbe) return 1.0;

    std::uint32_t c = 0;
    int largest = 0;
    for (std::uint32_t i = 0; i < kToneTableEntries; ++i) {
        const int difference = std::abs(static_cast<int>(table[i]) - static_cast<int>(i));
        if (difference > largest) {
            largest = difference;
            c = i;
        }
    }
    if (largest == 0) return 1.0;
    const std::uint16_t a = table[c];
    // Zero has no logarithm. An all-zero table ends here: its largest deviation is at entry 65535,
    // where the value is 0.
    if (a == 0 || c == 0) return -1;

    const double logC = std::log(c / 65535.0);
    if (logC == 0) return -1;
    const double ratio = std::log(a / 65535.0) / logC;
    if (ratio == 0) return -1;
    // ratio is the tone table's own exponent, and its inverse is the answer. A table made for 1.5
    // deviates most near x = 0.296 with a value near 0.444, so ratio is about 0.667 and 100 /
    // ratio rounds to 150, giving 1.5.
    const double g = std::floor(100.0 / ratio + 0.5) / 100.0;
    return g >= 0.09 && g <= 10.01 ? g : -1;
}

std::uint8_t createDegammaTable(const std::uint16_t* table, std::uint16_t* expansion) {
    if (!table || !expansion) return 0;
    if (table[kProbe] == kProbe22) {
        std::memcpy(expansion, DG22Table, sizeof DG22Table);
        return 1;
    }
    const double exponent = getDegamma(table);
    // The −1 of an unmeasurable table stops here, before expansion is written.
    if (exponent <= 0) return 0;
    return createGammaTable(exponent, kExpansionEntries, 65536, expansion);
}
