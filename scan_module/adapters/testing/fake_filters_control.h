// The control block of the fake filter plug-ins (FakeFilters.plugin): one bundle with one factory per
// plug-in kind that the adapters call. Each fake logs its calls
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

#include "filters/book_shadow/ruze_filter.h"
#include "filters/crop_geometry/ddt/ddt_filter.h"
#include "filters/crop_geometry/ktf/ktf_filter.h"
#include "filters/crop_geometry/mc2plus/mc2plus_filter.h"
#include "filters/crop_geometry/moire/moire_filter.h"
#include "filters/crop_geometry/multicrop/multicrop_filter.h"
#include "filters/crop_geometry/rotate/rotate_filter.h"
#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "filters/crop_geometry/vxm/vxm_filter.h"
#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "filters/outside/ag_filter.h"
#include "filters/outside/caps_filter.h"
#include "filters/outside/ir_filter.h"
#include "filters/tone_colour/divur/divur_filter.h"
#include "filters/tone_colour/hsl/hsl_filter.h"
#include "filters/tone_colour/racs/racs_filter.h"
#include "filters/tone_colour/tdg/tdg_filter.h"

namespace fake_filters {

inline constexpr char kControlSymbol[] = "FakeFiltersControlBlock";
inline constexpr char kType[] = "0130F33A-57FF-41DE-B82F-E0B566135B6F";

// A kind's factory (its function in the bundle is "FakeFilter" + name) and its interface
// identifiers. The factories and the type are the fake bundle's own; the interface identifiers are
// the plug-ins' (their interface headers) where the system knows them, and the fake's own for the
// plug-ins outside it and for an "other" identifier (a kind's oldest version).
struct Kind {
    const char* name;
    const char* factory;
    std::array<const char*, 3> interfaces;
};
inline constexpr Kind kKinds[] = {
    {"AG",
     "78D256B2-0E5F-46C4-AA6C-F2EC072C64CE",
     {kAGInterfaceIDVersion3.data(), kAGInterfaceIDVersion2.data(), "0CE80BC8-C2D6-4A25-B9FB-998934832B2C"}},
    {"AUSM", "F441422C-B5C2-4582-829F-664074940187", {"F765171F-3A63-41FF-8772-9B643196E6CA"}},
    {"DIVUR", "80793870-6A44-46AB-947C-E8D333E19E68", {kDIVURInterfaceID.data()}},
    {"HSL", "E9F42A12-8C65-402B-8F13-77B8CD7BDB26", {kHSLInterfaceID.data()}},
    {"RSTCOL", "F628B820-A3DF-4AEB-966A-01D46C58C0DB", {"13CD11BC-3BB7-411F-A9FA-7B171E61CC80"}},
    {"GERCG", "65B46C7F-D56A-47D0-B800-456B15B61882", {"0B7E75D9-6539-428F-A859-AAE171B2BDAC"}},
    {"SMAC", "88E814EE-17B3-4F5C-8211-8E3CAC1D7251", {"AE198306-29F6-4112-BF08-E67F0BA7063E"}},
    {"FILTER", "01F49969-33F8-4085-A3BA-55F03EBC651A", {"1281F1F9-FFD5-4682-BC00-29703FC333EC"}},
    {"KTFSHLIB", "0B50A2E6-3F9B-430F-9518-71CC9B41D552", {kKTFInterfaceID.data()}},
    {"STAD", "F02F2673-C3FD-4F30-82CE-7F673192144B", {"72F7B774-36D2-4E14-9948-5E52C82ED4E0"}},
    {"RACS", "14EFCAEA-A9E4-46C1-8A4B-35A4D1562ADB", {kRACSInterfaceID.data()}},
    {"RUZE", "32632353-5A2C-49A3-AE7E-4CB4B13E2836", {kRuZEInterfaceID.data()}},
    {"ZOOM", "6E61619A-26E9-4DFE-83F7-7C660FC14A58", {kZoomInterfaceID.data()}},
    {"IR", "254EA6E5-9793-4492-890D-6E4558BF13C6", {"CFBF62C6-62B3-4F44-AA0F-732BC853015A"}},
    {"SIR",
     "97085C48-D5E5-4A7C-B7DD-07248D5467CE",
     {kSIRInterfaceIDVersion2.data(), kSIRInterfaceIDVersion1.data(), "4E433807-90A8-43B7-BC02-65141BE2C9E8"}},
    {"TIVA",
     "03A0779B-9ED1-43E3-98C2-9CC8A81E7DB9",
     {kTivaInterfaceID.data(), kTivaInterfaceIDVersion1.data(), "F9D68494-2B03-4000-82B9-D592C925FE91"}},
    {"MOIRE", "CA7FE59E-55C0-4C13-8899-04BF289EF80B", {kMoireInterfaceID.data()}},
    // MC: versions 2, 3 and 1.
    {"MC",
     "FAD5A099-B037-492A-9334-03AE477B631A",
     {kMCInterfaceIDVersion2.data(), kMCInterfaceID.data(), "4DC94C69-1611-403E-B87E-7F627A19E897"}},
    // MC2P: versions 2 and 1.
    {"MC2P", "49B31DFC-4C98-4A8A-8C5C-647C0DE2F75F", {kMC2PInterfaceID.data(), "CA30A754-D6CE-4FC5-B82E-F444425F6299"}},
    {"DDT", "3204B31C-5DFC-4651-90DD-E3CB639374E4", {kDDTInterfaceID.data()}},
    {"NBS", "413DEBEA-80D5-40D6-9F96-C488B5AA0A89", {"15E3A6BF-5D23-4366-B9D8-1041258EE1CB"}},
    // CAPS: versions 3, 2 and 1.
    {"CAPS",
     "18F8006F-2A3C-4E5C-BAE3-0062483F76E9",
     {kCAPSInterfaceIDVersion3.data(), kCAPSInterfaceIDVersion2.data(), "01B171CF-96FD-4E91-B595-5A737B2E97A1"}},
    {"FCK", "AEA3403F-7B18-479D-B50D-875752AC7FFC", {"E8B13162-7904-49A4-A4CF-4FEBD3835D0E"}},
    // ROTATE: versions 2 and 1.
    {"ROTATE",
     "FD05C943-39B3-4CDC-9922-2C86D0D2F72B",
     {kRotateInterfaceIDVersion2.data(), kRotateInterfaceIDVersion1.data()}},
    {"TDG", "024B3695-F358-4FC3-9043-FCAC2AAB9E5D", {kTDGInterfaceID.data()}},
    {"FDP", "3C60A28C-61EA-4381-AE23-76295120E07F", {"98E5E58D-D866-4B2C-BB3E-7E98C8A7BA92"}},
    {"VXM", "748226FF-F8A3-4B81-BDD8-75139A2618A4", {kVXMInterfaceID.data()}},
    {"JLB", "85D7C96D-2C8B-410C-BCDE-72554D7610DC", {"716CD09E-C640-4F53-9264-68208895654E"}},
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

    // ---- film, crop, geometry and automatic-correction kinds ----
    // IR rewrites the colour file in place and SIR the TIFF's pixels, each byte inverted.
    // TIVA: the band height it answers; the line count it reports after a line (-1: what it holds).
    std::int32_t tivaBand = 4;
    std::int32_t tivaReport = -1;
    // MOIRE: lines it holds before it gives a band.
    std::int32_t moireBand = 4;
    // MC: the raw result the search writes (at most 900 bytes; the version-1 fake writes it as it is).
    std::vector<std::uint8_t> mcResult;
    // MC2P: the crop count its check writes (-1 leaves it).
    std::int32_t mc2pCount = -1;
    std::uint32_t ddtFlags = 0;
    // NBS: the regions it finds {x, y, width, height, kind}; the count it writes (-1: theirs).
    std::vector<std::array<std::uint16_t, 5>> nbsRegions;
    std::int32_t nbsCount = -1;
    // CAPS: the frames it finds (ten values each) and the count it writes (-1: theirs); FCK's
    // answers, frame by frame (0 passes; 0 once they are used up).
    std::vector<std::array<std::uint16_t, 10>> capsFrames;
    std::int32_t capsCount = -1;
    std::deque<std::int32_t> fckResults;
    // ROTATE: lines per band.
    std::int32_t rotateBand = 3;
    // VXM and FDP: the faces they report once they have run.
    std::int32_t faces = 2;
    // JLB: its judgements in turn (1 landscape, 0 portrait, negative undecided).
    std::deque<std::int32_t> jlbAnswers;

    void reset() {
        calls.clear();
        results.clear();
        holdBack = 1;
        flushLines = -1;
        noInputLine = false;
        documentType = 0x2000;
        channels = 3;
        matrix = {};
        tivaBand = 4;
        tivaReport = -1;
        moireBand = 4;
        mcResult.clear();
        mc2pCount = -1;
        ddtFlags = 0;
        nbsRegions.clear();
        nbsCount = -1;
        capsFrames.clear();
        capsCount = -1;
        fckResults.clear();
        rotateBand = 3;
        faces = 2;
        jlbAnswers.clear();
    }
};

// The fakes' transforms, for the tests to predict: in-place and held-back stages invert every byte;
// HSL adds its three adjustments to R, G and B (clamped); KTFSHLIB swaps R and B; RACS's table entry
// i is i ^ 0x5A5A; TIVA, MOIRE, TDG, VXM and FDP invert the bytes of the lines they give back; MC's
// cut-out is the crop's bounding box; ROTATE turns like referenceRotate; STAD's table plane c, entry i, of operation op
// is (op * 1000 + c * 100 + i) & 0xFFFF.
inline std::uint16_t racsEntry(std::uint32_t i) { return static_cast<std::uint16_t>(i ^ 0x5A5A); }
inline std::uint16_t stadEntry(int op, int plane, std::uint32_t i) {
    return static_cast<std::uint16_t>((op * 1000 + plane * 100 + i) & 0xFFFF);
}

}  // namespace fake_filters
