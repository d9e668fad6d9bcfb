// The control block of the fake filter plug-ins (FakeFilters.plugin): one bundle with one factory per
// plug-in kind that the tone, colour, gamma and gutter-shadow adapters call. Each fake logs its calls
// with copies of their argument records and answers from the script. Tests reach the block with
// fake_filters::control() (fake_filters_access.h); every member is guarded by `lock`.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fake_filters {

inline constexpr char kControlSymbol[] = "FakeFiltersControlBlock";
inline constexpr char kType[] = "0130F33A-57FF-41DE-B82F-E0B566135B6F";

// A kind's factory (its function in the bundle is "FakeFilter" + name) and its interface
// identifiers; AG answers its three version identifiers, the last being an "other" one (version 1).
struct Kind {
    const char* name;
    const char* factory;
    std::array<const char*, 3> interfaces;
};
inline constexpr Kind kKinds[] = {
    {"AG", "78D256B2-0E5F-46C4-AA6C-F2EC072C64CE",
     {"851EECFB-E2A3-4767-857B-91B6E1215ECD", "B184E238-0873-4CB3-8A4B-314262595E78",
      "0CE80BC8-C2D6-4A25-B9FB-998934832B2C"}},
    {"AUSM", "F441422C-B5C2-4582-829F-664074940187", {"F765171F-3A63-41FF-8772-9B643196E6CA"}},
    {"DIVUR", "80793870-6A44-46AB-947C-E8D333E19E68", {"2A24EE4B-1DE9-4957-9126-F00DD42638BD"}},
    {"HSL", "E9F42A12-8C65-402B-8F13-77B8CD7BDB26", {"1650E157-C08D-4CB1-B8EB-5E700D42A5D3"}},
    {"RSTCOL", "F628B820-A3DF-4AEB-966A-01D46C58C0DB", {"13CD11BC-3BB7-411F-A9FA-7B171E61CC80"}},
    {"GERCG", "65B46C7F-D56A-47D0-B800-456B15B61882", {"0B7E75D9-6539-428F-A859-AAE171B2BDAC"}},
    {"SMAC", "88E814EE-17B3-4F5C-8211-8E3CAC1D7251", {"AE198306-29F6-4112-BF08-E67F0BA7063E"}},
    {"FILTER", "01F49969-33F8-4085-A3BA-55F03EBC651A", {"1281F1F9-FFD5-4682-BC00-29703FC333EC"}},
    {"KTFSHLIB", "0B50A2E6-3F9B-430F-9518-71CC9B41D552", {"04E4D318-2277-46CA-A155-7C31AA3D0762"}},
    {"STAD", "F02F2673-C3FD-4F30-82CE-7F673192144B", {"72F7B774-36D2-4E14-9948-5E52C82ED4E0"}},
    {"RACS", "14EFCAEA-A9E4-46C1-8A4B-35A4D1562ADB", {"F4854964-0AE8-4F40-A7FD-85C613E51DF7"}},
    {"RUZE", "32632353-5A2C-49A3-AE7E-4CB4B13E2836", {"AC6392A9-A4DB-4AB5-8F60-8CFC070FC53D"}},
    {"ZOOM", "6E61619A-26E9-4DFE-83F7-7C660FC14A58", {"35E3BBA8-7209-4C26-B0A8-DEFB40FB87E7"}},
};

// One call: the kind, the table operation, its integer arguments in order and copies of the records
// it was given (in order; a text argument is a record of its characters).
struct Call {
    std::string kind;
    int op = 0;
    std::vector<std::int64_t> ints;
    std::vector<std::vector<std::uint8_t>> records;
};

struct Control {
    std::mutex lock;

    // ---- recorded ----
    std::vector<Call> calls;
    int liveHandles = 0;  // plug-in handles and state not yet freed

    // ---- scripted ----
    // Results an operation answers instead of 0, first in first out, by (kind, op).
    std::map<std::pair<std::string, int>, std::deque<std::int32_t>> results;
    // Fed pairs (AUSM, SMAC, GERCG, FILTER): lines held back before the first line comes out.
    int holdBack = 1;
    // AUSM and SMAC: lines a flush gives at most (-1: all it holds).
    int flushLines = -1;
    // GERCG: leave the input line pointer empty at initialise.
    bool noInputLine = false;
    // STAD and RACS: the document type they find; STAD's channels of a second-base or copy gamma.
    std::int32_t documentType = 0x2000;
    std::uint32_t channels = 3;
    // STAD: the colour-masking matrix (3 rows of 9).
    std::array<double, 27> matrix{};

    void reset() {
        calls.clear();
        results.clear();
        holdBack = 1;
        flushLines = -1;
        noInputLine = false;
        documentType = 0x2000;
        channels = 3;
        matrix = {};
    }
};

// The fakes' transforms, for the tests to predict: in-place and held-back stages invert every byte;
// HSL adds its three adjustments to R, G and B (clamped); KTFSHLIB swaps R and B; RACS's table entry
// i is i ^ 0x5A5A; STAD's table plane c, entry i, of operation op is (op * 1000 + c * 100 + i) & 0xFFFF.
inline std::uint16_t racsEntry(std::uint32_t i) { return static_cast<std::uint16_t>(i ^ 0x5A5A); }
inline std::uint16_t stadEntry(int op, int plane, std::uint32_t i) {
    return static_cast<std::uint16_t>((op * 1000 + plane * 100 + i) & 0xFFFF);
}

}  // namespace fake_filters
