// The open sequence over each simulated model's table, against records written by hand from the
// model's source (resources/models/<model>/<model>.tv.plist); then the ability stream of the
// opened driver and the device-information roles.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "devices/lld/description/ability_xp_handler.h"
#include "devices/lld/description/device_info_roles.h"
#include "devices/lld/description/fennow_reader.h"
#include "devices/lld/description/scanner_description.h"
#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/testing/description_testing.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace description_testing;

struct Area {
    std::int32_t x, y, w, h;
    int main, highest, lowest, feed, bits37, code45, bits43;
};

// One frame list: count is the total over all its formats, and rects holds their frames one format
// after another.
struct Frames {
    int count = 0, formats = 0, flags = 0;
    std::vector<FRAME_RECT> rects;
};

// A row for one source at one resolution: gap is the colour line gap, t2 the two-line stagger gap
// and q the four-line stagger gaps. Rows, columns and kernel have defaults, so entries without a
// kernel can leave them out.
struct Record {
    int kind, x, y, doubled, gap, t2;
    std::array<std::uint32_t, 4> q;
    int block;
    std::uint32_t rows = 0, columns = 0;
    std::vector<std::int32_t> kernel = {};
};

// What one model must yield. An area without a value stands for a null pointer in the driver's
// record, which is a different result from an area of zeros.
struct Expected {
    const char* model;
    // abilities
    const char* modelName;
    const char* name;
    const char* sensorName;
    int sensorKind, colourBits, unitBits;
    std::array<std::uint32_t, 9> options;
    int value10, value11;
    std::vector<RESOLUTION> resolutions;
    int filmResolution, maximumResolution;
    std::optional<Area> platen, extended, film2, film1, oneSided, twoSided;
    // In the order of the ability record's four frame lists; an empty one expects a null frame
    // pointer.
    std::array<Frames, 4> frames;
    // device information
    std::uint32_t deviceId;
    std::int16_t v102, v103;
    std::uint32_t v23, v24, v98, v25, v26;
    std::array<std::int16_t, 4> v31to34;
    std::int16_t v93, v82, v83, v97, v30, v28;
    int lineKind;
    // Each of these arrays is indexed by source, 0 to 2. One mode bit in any source is enough for
    // the matching parameter file to be expected.
    std::array<int, 3> sourceFlags, conversionBits, linearityBits;
    int option15;
    std::vector<Record> records;
    // generation options
    std::uint32_t formatType;
    int commandOption, blockOption, option121, buttonCount;
    std::array<int, 11> buttonValues;
    int option118, option119, option120, option122;
    std::uint32_t baseAreaResolution;
    int baseAreaFlag;
    std::array<std::int32_t, 4> basePlaten, baseOneSided, baseTwoSided;
    // The API version first, then the lengths of ids 132 to 135.
    std::array<std::uint32_t, 5> extra;
    const char* names0;
    const char* names1;
    int flag160, value163, modelKind;
};

// Frames n = 1.. of one format: x, y0 + (n - 1) × dy, w, h at the film resolution, times factor.
std::vector<FRAME_RECT> strip(int count, int x, int y0, int dy, int w, int h, int factor) {
    // With y0 650, dy 1800 and factor 8, the second frame starts at (650 + 1800) × 8 = 19600. The
    // factor is the base resolution over the film resolution.
    std::vector<FRAME_RECT> r;
    for (int n = 0; n < count; ++n) r.push_back({x * factor, (y0 + n * dy) * factor, w * factor, h * factor});
    return r;
}
// Takes the first list by value, because it is extended and returned. The order matters: frames
// are compared by index, one format after the other.
std::vector<FRAME_RECT> join(std::vector<FRAME_RECT> a, const std::vector<FRAME_RECT>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Areas refer to this list by index: 0 is 75 x 75, 3 is 600 x 600 and 5 is 2400 x 2400. Inserting
// an entry would shift the indexes expected of both CCD models.
const std::vector<RESOLUTION> kSixUpTo2400 = {{75, 75}, {150, 150}, {300, 300}, {600, 600}, {1200, 1200}, {2400, 2400}};

std::vector<Expected> models() {
    std::vector<Expected> m;
    {
        // The braces set every number to 0 and every pointer to null, so a model below names only
        // what differs from that.
        Expected e{};
        e.model = "sim-ccd2";
        e.modelName = "SIM-CCD2";
        e.name = "Quillora CCD2";
        e.sensorName = "CCD2L4B";
        e.sensorKind = 3;  // id 57 on the platen and on film setting 1
        e.colourBits = 0x07;
        e.unitBits = 0x1B;
        e.options = {1, 1, 0, 0, 1, 1, 0, 1, 1};
        e.value10 = 1;
        e.value11 = 3;
        e.resolutions = kSixUpTo2400;  // 600 x 1200 is 1200 x 1200
        // The frame lists below scale by 9600 / 1200 = 8 for this reason.
        e.filmResolution = 1200;
        e.maximumResolution = 2400;
        // Main index 3 is 600 x 600, and the range from 0 to 5 runs from 75 to 2400 dpi.
        e.platen = Area{0, 0, 81600, 112256, 3, 5, 0, 0, 0x87, 2, 0};
        // 1600 higher than the platen. The generation-2 area replaces the platen's size but must
        // not lose this growth.
        e.extended = Area{0, 0, 81600, 112256 + 100 * 16, 3, 5, 0, 0, 0x87, 2, 0};
        // Lowest index 2 and highest index 5 are 300 and 2400 dpi, the same range as the records
        // of kind 2 below.
        e.film2 = Area{9600, 4800, 10400, 88000, 4, 5, 2, 0, 0x0F, 3, 64};
        e.film1 = Area{7200, 2400, 14400, 48000, 3, 4, 3, 0, 0x01, 0, 64};
        // The highest index is 3, so the feeder stops at 600 dpi, and its records of kind 1 end
        // there too.
        e.oneSided = Area{0, 0, 81600, 134400, 2, 3, 0, 1, 0x05, 1, 18};
        // Two formats of six and four frames make the 10. The first frame begins at 1250 × 8 =
        // 10000 across and 650 × 8 = 5200 down; the second format starts at the same place again
        // with a wider step.
        e.frames[0] = {10, 2, 0x02,
                       join(strip(6, 1250, 650, 1800, 1150, 1700, 8), strip(4, 1250, 650, 2700, 1200, 2600, 8))};
        // The lists at 1 and 3 are not set, so they must come out empty with null pointers.
        e.frames[2] = {4, 1, 0x01, strip(4, 1000, 400, 1400, 1300, 1300, 8)};
        e.deviceId = 3857;
        e.v102 = 16;
        e.v103 = 8;
        e.v23 = 65536;
        e.v24 = 1048576;
        e.v98 = 524288;
        e.v25 = 262144;
        e.v26 = 131072;
        e.v31to34 = {100, 50, 8, 16};
        e.v93 = 5;
        e.v82 = 10;
        e.v83 = 40;
        e.v97 = 80;
        e.v30 = 7;
        e.v28 = 5;
        e.lineKind = 1;
        e.sourceFlags = {0, 1, 0};
        e.option15 = 1;
        // Nine values for 3 rows of 3 columns, stored as one flat array.
        const std::vector<std::int32_t> kernel = {1, 2, 1, 2, 4, 2, 1, 2, 1};
        // The records stand in blocks by source kind, 7 + 4 + 4 + 4 = 19. The colour gap follows
        // the vertical resolution as y / 75, from 1 at 75 dpi to 32 at 2400. The two-line gap is 0
        // up to 300 dpi and then 2, 4 and 8. The first 1200 record comes from 600 x 1200: it is
        // stored as 1200 x 1200 with the doubled mark, while the resolution list shows that size
        // once.
        e.records = {
            {0, 75, 75, 0, 1, 0, {}, 0},
            {0, 150, 150, 0, 2, 0, {}, 0},
            {0, 300, 300, 0, 4, 0, {}, 0},
            {0, 600, 600, 0, 8, 2, {}, 2},
            {0, 1200, 1200, 1, 16, 4, {}, 2},
            {0, 1200, 1200, 0, 16, 4, {}, 2},
            {0, 2400, 2400, 0, 32, 8, {}, 2, 3, 3, kernel},
            {1, 75, 75, 0, 1, 0, {}, 0},
            {1, 150, 150, 0, 2, 0, {}, 0},
            {1, 300, 300, 0, 4, 0, {}, 0},
            {1, 600, 600, 0, 8, 2, {}, 2},
            {2, 300, 300, 0, 4, 0, {}, 0},
            {2, 600, 600, 0, 8, 2, {}, 2},
            {2, 1200, 1200, 0, 16, 4, {}, 2},
            {2, 2400, 2400, 0, 32, 8, {}, 2},
            {5, 300, 300, 0, 4, 0, {}, 0},
            {5, 600, 600, 0, 8, 2, {}, 2},
            {5, 1200, 1200, 0, 16, 4, {}, 2},
            {5, 2400, 2400, 0, 32, 8, {}, 2},
        };
        e.formatType = 6;
        e.commandOption = 1;
        e.blockOption = 1;
        e.option121 = 1;
        e.buttonCount = 2;  // string category 22, not the three ids 107 to 109
        // The remaining eight values stay 0, and all eleven are compared. How many are set has no
        // bearing on the button count.
        e.buttonValues = {1, 2, 3};
        e.option118 = 1;
        e.option119 = 0;
        e.option120 = 1;
        e.option122 = 1;
        e.baseAreaResolution = 9600;
        e.baseAreaFlag = 1;
        // This area is put over the platen read from the main values, which is 81568 wide, and so
        // the final platen above has this width.
        e.basePlaten = {0, 0, 81600, 112256};
        e.baseOneSided = {0, 0, 81600, 134400};
        e.extra = {4, 54536, 54536, 77376, 102960};
        e.names0 = "Quillora CCD2";
        e.names1 = "SIM-CCD2 Series";
        e.flag160 = 1;
        e.value163 = 2;
        e.modelKind = 1;
        m.push_back(e);
    }
    {
        Expected e{};
        e.model = "sim-cis";
        e.modelName = "SIM-CIS";
        e.name = "Quillora SIM-CIS";
        e.sensorName = "CIS1200";
        e.sensorKind = 1;
        e.colourBits = 0x03;
        e.unitBits = 0x07;
        e.options = {1, 0, 1, 0, 2, 0, 1, 0, 0};
        e.value10 = 2;
        e.value11 = 0;
        // 200 x 200 moves the later entries up by one: 300 dpi is index 3 and 600 dpi index 4
        // here, against 2 and 3 in the CCD lists.
        e.resolutions = {{75, 75}, {150, 150}, {200, 200}, {300, 300}, {600, 600}, {1200, 1200}};
        e.filmResolution = 600;
        e.maximumResolution = 1200;
        e.platen = Area{0, 0, 81600, 112000, 4, 5, 0, 0, 0x87, 3, 0};  // the table's height
        // There is no growth for this model, but the extended platen must still exist as an area
        // equal to the platen.
        e.extended = e.platen;
        e.oneSided = Area{0, 0, 81600, 134400, 3, 4, 0, 1, 0x05, 1, 17};
        // This is the only model with a two-sided feeder area. It has no film areas, and those
        // fields must be null.
        e.twoSided = Area{0, 0, 81664, 112256, 3, 4, 0, 1, 0x05, 2, 33};
        e.deviceId = 3858;
        e.v102 = 16;
        e.v103 = 8;
        e.v23 = 65536;
        e.v24 = 524288;
        e.v26 = 131072;
        e.v31to34 = {0, 50, 4, 8};
        e.v93 = 20;
        e.v82 = 20;
        e.v97 = 60;
        e.v30 = 3;
        e.lineKind = 0;
        e.sourceFlags = {0, 1, 0};
        // All gaps are 0 for this sensor. The platen reaches 1200 dpi, while the feeder's records
        // in the next loop stop at 600, its highest index 4.
        for (int x : {75, 150, 200, 300, 600, 1200}) e.records.push_back({0, x, x, 0, 0, 0, {}, 0});
        for (int x : {75, 150, 200, 300, 600}) e.records.push_back({1, x, x, 0, 0, 0, {}, 0});
        e.formatType = 2;
        e.buttonCount = 1;
        e.buttonValues = {1};
        e.baseAreaResolution = 9600;
        e.basePlaten = {0, 0, 81600, 112000};
        e.baseOneSided = {0, 0, 81600, 134400};
        e.baseTwoSided = {0, 0, 81664, 112256};
        // An empty string has to be set explicitly: the string comparison treats null and "" as
        // different, and the driver's field is an empty array, not a null pointer.
        e.names0 = "";
        e.names1 = "";
        m.push_back(e);
    }
    {
        Expected e{};
        e.model = "sim-ccd4";
        e.modelName = "SIM-CCD4";
        e.name = "Quillora SIM-CCD4";
        e.sensorName = "CCD4L8B";
        e.sensorKind = 0;  // id 57 is 0 on the platen
        e.colourBits = 0x1F;
        e.unitBits = 0x09;
        e.options = {0, 0, 1, 0, 3, 0, 1, 1, 0};
        e.value10 = 0;
        e.value11 = 4;
        e.resolutions = kSixUpTo2400;
        // The frame factor is therefore 9600 / 2400 = 4, half that of sim-ccd2.
        e.filmResolution = 2400;
        e.maximumResolution = 2400;
        // The platen's main resolution is 300 x 600: the list entry 600 x 600.
        e.platen = Area{0, 0, 81600, 112256, 3, 5, 0, 0, 0x0F, 2, 136};
        e.extended = e.platen;                                             // id 99 only with flag 0
        e.film2 = Area{9600, 4800, 10400, 88000, 4, 5, 2, 0, 0x0F, 0, 0};  // ids 45 to 47 (2, 1, 0)
        // The second frame starts at (1300 + 3600) × 4 = 19600, and all six start 2500 × 4 = 10000
        // across.
        e.frames[0] = {6, 1, 0x01, strip(6, 2500, 1300, 3600, 2300, 3400, 4)};
        e.deviceId = 3859;
        e.v102 = 16;
        e.v103 = 8;
        e.v23 = 65536;
        e.v24 = 2097152;
        e.v98 = 1048576;
        e.v25 = 262144;
        e.v26 = 262144;
        e.v31to34 = {200, 100, 16, 32};
        e.v93 = 10;
        e.v82 = 10;
        e.v83 = 30;
        e.v97 = 60;
        e.v30 = 1;
        e.v28 = 2;
        e.lineKind = 1;
        e.sourceFlags = {1, 0, 0};
        // With these bits and the linearity bits below, this is the only model that expects both
        // parameter files to be loaded.
        e.conversionBits = {0x04, 0, 0x04};
        e.linearityBits = {0, 0, 0x10};
        const std::vector<std::int32_t> kernel = {0, 1, 2, 1, 0, 1, 2, 4, 2, 1, 0, 1, 2, 1, 0};
        // The four gaps go by the vertical resolution, so 300 x 600 and 600 x 600 share 1, 3, 5,
        // 7; each step up to 1200 and 2400 doubles them. The two 600 records differ only in the
        // doubled mark and the block code. The 1 x 1 kernel keeps its row and column counts, but
        // its pointer must be null.
        e.records = {
            {0, 75, 75, 0, 1, 0, {}, 0},
            {0, 150, 150, 0, 2, 0, {}, 0},
            {0, 300, 300, 0, 4, 0, {1, 2, 3, 4}, 2},
            {0, 600, 600, 1, 8, 0, {1, 3, 5, 7}, 2},
            {0, 600, 600, 0, 8, 0, {1, 3, 5, 7}, 3},
            {0, 1200, 1200, 0, 16, 0, {2, 6, 10, 14}, 3, 1, 1},  // a 1 x 1 kernel: none
            {0, 2400, 2400, 0, 32, 0, {4, 12, 20, 28}, 3},
        };
        // Both film kinds have the same four records; a kernel is added below to one of them only.
        for (int kind : {2, 5}) {
            e.records.push_back({kind, 300, 300, 0, 4, 0, {1, 2, 3, 4}, 2});
            e.records.push_back({kind, 600, 600, 0, 8, 0, {1, 3, 5, 7}, 3});
            e.records.push_back({kind, 1200, 1200, 0, 16, 0, {2, 6, 10, 14}, 3});
            e.records.push_back({kind, 2400, 2400, 0, 32, 0, {4, 12, 20, 28}, 3});
        }
        // Seven platen records come first, so index 10 is the fourth record of kind 2. Adding a
        // platen record above would move it.
        e.records[10].rows = 3;  // film setting 2 at 2400 dpi: 3 rows of 5 columns
        e.records[10].columns = 5;
        e.records[10].kernel = kernel;
        e.formatType = 4;
        e.buttonCount = 3;
        e.buttonValues = {1, 4, 0};
        e.baseAreaResolution = 9600;
        e.baseAreaFlag = 1;
        e.basePlaten = {0, 0, 81600, 112256};
        e.extra = {3, 0, 0, 0, 0};
        e.names0 = "";
        e.names1 = "";
        m.push_back(e);
    }
    return m;
}

void expectArea(const char* what, const SOURCE_AREA* got, const std::optional<Area>& want) {
    SCOPED_TRACE(what);
    // The pointer must be null exactly when no area is expected. A failure here ends this helper
    // but not the test, so the remaining areas are still compared.
    ASSERT_EQ(got != nullptr, want.has_value());
    if (!got) return;
    const Area& w = *want;
    EXPECT_EQ(got->xOffset, w.x);
    EXPECT_EQ(got->yOffset, w.y);
    EXPECT_EQ(got->width, w.w);
    EXPECT_EQ(got->height, w.h);
    EXPECT_EQ(got->mainResolutionIndex, w.main);
    EXPECT_EQ(got->highestResolutionIndex, w.highest);
    EXPECT_EQ(got->lowestResolutionIndex, w.lowest);
    EXPECT_EQ(got->feedFlag, w.feed);
    EXPECT_EQ(got->id37Bits, w.bits37);
    EXPECT_EQ(got->id45Code, w.code45);
    EXPECT_EQ(got->id43Bits, w.bits43);
}

// Comparing text lets one check cover both the length and the values, and a failure prints the two
// whole lists.
std::string pairs(const RESOLUTION* list, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += std::to_string(list[i].x) + "x" + std::to_string(list[i].y) + " ";
    return s;
}

// Parameter files that the ccd4 model names, given by path as the parameter list would.
// CTest runs each case in a process of its own, in parallel: every case has its own files.
struct ParameterFiles {
    // Declared first on purpose: members are initialised in order of declaration, and the two
    // paths are built from this folder.
    ql_testing::TempFolder folder{"description_parameters"};
    std::string colour, linearity;
    explicit ParameterFiles(const std::string& model)
        : colour(folder / (model + "_description_colour.ktf")),
          linearity(folder / (model + "_description_linearity.lnr")) {
        // The unnamed stream closes at the end of the statement, so the contents are on disk
        // before a test opens the tables.
        std::ofstream(colour, std::ios::binary) << "colour tables";
        // A linearity file without entries: its header and a count of 0.
        std::ofstream(linearity, std::ios::binary) << "linearity" << std::string(15, '\0');
    }
    // Must run before the tables are opened, since the files are loaded during that sequence. The
    // context gets malloc'd copies of the paths, so it does not depend on this object's strings.
    void give(LLDContext* c) const {
        c->deviceInfo->colourConversionPath = strdup(colour.c_str());
        c->deviceInfo->linearityPath = strdup(linearity.c_str());
    }
};

// GoogleTest finds this overload through the type's namespace; without it, a failure would print
// the raw bytes of the whole structure.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.model; }

class ModelOpen : public ::testing::TestWithParam<Expected> {};

TEST_P(ModelOpen, OpenSequenceFillsTheRecordsOfTheSource) {
    const Expected& e = GetParam();
    // No pseudo device name is given, so that the parameter files are really loaded.
    Context c = newContext(modelTable(e.model));
    ParameterFiles files(e.model);
    // Every model gets both paths, though only sim-ccd4 has mode bits. For the others the file
    // records must stay null even with a path at hand.
    files.give(c.get());
    ASSERT_EQ(openDeviceTables(c.get()), 1) << "status " << std::hex << lastStatusCode(c.get());
    EXPECT_EQ(c->tableReader, nullptr) << "the reader lives only while the tables are read";

    const SCANNERABILITYXP& a = *c->abilities;
    EXPECT_STREQ(a.modelName, e.modelName);
    EXPECT_STREQ(a.name, e.name);
    EXPECT_STREQ(a.abilityVersion, "3.8.0");
    EXPECT_STREQ(a.sensorName, e.sensorName);
    EXPECT_EQ(a.sensorKind, e.sensorKind);
    EXPECT_EQ(a.colourBits, e.colourBits);
    EXPECT_EQ(a.unitBits, e.unitBits);
    // Stops the test on a null block, because the next check reads nine values through the
    // pointer.
    ASSERT_NE(a.optionBlock, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(a.optionBlock, a.optionBlock + 9),
              std::vector<std::uint32_t>(e.options.begin(), e.options.end()));
    EXPECT_EQ(a.value10, e.value10);
    EXPECT_EQ(a.value11, e.value11);
    EXPECT_EQ(pairs(a.resolutionList, a.resolutionCount), pairs(e.resolutions.data(), e.resolutions.size()));
    EXPECT_EQ(a.filmResolution, e.filmResolution);
    EXPECT_EQ(a.maximumResolution, e.maximumResolution);
    EXPECT_EQ(a.baseResolution, 9600) << "the base areas are still empty when the reader starts";
    expectArea("platen", a.platenArea, e.platen);
    expectArea("extended platen", a.extendedPlatenArea, e.extended);
    expectArea("film 2", a.filmArea2, e.film2);
    expectArea("film 1", a.filmArea1, e.film1);
    expectArea("one-sided feeder", a.oneSidedFeederArea, e.oneSided);
    expectArea("two-sided feeder", a.twoSidedFeederArea, e.twoSided);
    EXPECT_EQ(a.area39, nullptr);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("frame list " + std::to_string(k));
        const FILM_FRAME_INFO& got = a.frameList[k];
        const Frames& want = e.frames[k];
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.formatCount, want.formats);
        EXPECT_EQ(got.formatFlags, want.flags);
        ASSERT_EQ(got.frames != nullptr, !want.rects.empty());
        // A wrong count does not end the test, so the loop is bounded by both lengths and reads
        // past neither list.
        for (std::size_t i = 0; i < want.rects.size() && i < got.count; ++i) {
            const FRAME_RECT& g = got.frames[i];
            const FRAME_RECT& w = want.rects[i];
            EXPECT_TRUE(g.xOffset == w.xOffset && g.yOffset == w.yOffset && g.width == w.width && g.height == w.height)
                << "frame " << i << ": " << g.xOffset << "," << g.yOffset << " " << g.width << "x" << g.height;
        }
    }

    const DeviceInfo_struct& d = *c->deviceInfo;
    EXPECT_EQ(d.deviceId, e.deviceId);
    EXPECT_EQ(d.value102, e.v102);
    EXPECT_EQ(d.value103, e.v103);
    EXPECT_EQ(d.value23, e.v23);
    EXPECT_EQ(d.value24, e.v24);
    EXPECT_EQ(d.value98, e.v98);
    EXPECT_EQ(d.value25, e.v25);
    EXPECT_EQ(d.value26, e.v26);
    EXPECT_EQ(std::vector<std::int16_t>(d.value31to34, d.value31to34 + 4),
              std::vector<std::int16_t>(e.v31to34.begin(), e.v31to34.end()));
    EXPECT_EQ(d.value93, e.v93);
    EXPECT_EQ(d.value82, e.v82);
    EXPECT_EQ(d.networkValue, 0) << "the connection kind is not known while the tables are read";
    EXPECT_EQ(d.value83, e.v83);
    EXPECT_EQ(d.value97, e.v97);
    EXPECT_EQ(d.value30, e.v30);
    EXPECT_EQ(d.value28, e.v28);
    EXPECT_EQ(d.deviceLineKind, e.lineKind);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(d.sourceFlags[s], e.sourceFlags[s]) << "source " << s;
        EXPECT_EQ(d.conversionModeBits[s], e.conversionBits[s]) << "source " << s;
        EXPECT_EQ(d.linearityModeBits[s], e.linearityBits[s]) << "source " << s;
    }
    EXPECT_EQ(d.option15, e.option15);
    // One set bit in any of the three sources makes the file necessary; with none, its record must
    // not exist.
    const bool conversion = e.conversionBits != std::array<int, 3>{};
    ASSERT_EQ(d.colourConversionFile != nullptr, conversion);
    if (conversion) {
        EXPECT_EQ(std::string(d.colourConversionFile->path), files.colour);
        ASSERT_NE(d.colourConversionFile->contents, nullptr);
        // Exactly the 13 bytes written, without relying on a terminator behind the loaded
        // contents.
        EXPECT_EQ(std::memcmp(d.colourConversionFile->contents, "colour tables", 13), 0);
    }
    const bool linearity = e.linearityBits != std::array<int, 3>{};
    ASSERT_EQ(d.linearityTable != nullptr, linearity);
    if (linearity) {
        EXPECT_EQ(std::string(d.linearityTable->path), files.linearity);
        ASSERT_NE(d.linearityTable->contents, nullptr);
        EXPECT_EQ(std::memcmp(d.linearityTable->contents, "linearity", 9), 0);
    }

    // Has to stop the test on a mismatch, because the loop indexes the driver's array by the
    // expected number of records.
    ASSERT_EQ(c->resolutionRecordCount, e.records.size());
    for (std::size_t i = 0; i < e.records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const ResolutionInfo_struct& g = c->resolutionRecords[i];
        const Record& w = e.records[i];
        EXPECT_EQ(g.sourceKind, w.kind);
        EXPECT_EQ(g.xResolution, w.x);
        EXPECT_EQ(g.yResolution, w.y);
        EXPECT_EQ(g.xDoubled, w.doubled);
        EXPECT_EQ(g.colourLineGap, static_cast<std::uint32_t>(w.gap));
        EXPECT_EQ(g.twoLineStaggerGap, static_cast<std::uint32_t>(w.t2));
        EXPECT_EQ(std::vector<std::uint32_t>(g.fourLineStaggerGaps, g.fourLineStaggerGaps + 4),
                  std::vector<std::uint32_t>(w.q.begin(), w.q.end()));
        EXPECT_EQ(g.blockCode, w.block);
        EXPECT_EQ(g.kernelRows, w.rows);
        EXPECT_EQ(g.kernelColumns, w.columns);
        // The pointer is checked apart from the dimensions, since a 1 x 1 kernel has dimensions
        // and no values.
        ASSERT_EQ(g.kernel != nullptr, !w.kernel.empty());
        if (g.kernel) {
            EXPECT_EQ(std::vector<std::int32_t>(g.kernel, g.kernel + w.kernel.size()), w.kernel);
        }
        EXPECT_EQ(g.subResolutions, nullptr);
    }

    EXPECT_EQ(c->tableFormatType, e.formatType);
    const TableOptions_struct& o = *c->tableOptions;
    EXPECT_EQ(o.commandOption, e.commandOption);
    EXPECT_EQ(o.blockOption, e.blockOption);
    EXPECT_EQ(o.option121, e.option121);
    EXPECT_EQ(o.buttonCount, e.buttonCount);
    EXPECT_EQ(std::vector<int>(o.buttonValues, o.buttonValues + 11),
              std::vector<int>(e.buttonValues.begin(), e.buttonValues.end()));
    EXPECT_EQ(o.option118, e.option118);
    EXPECT_EQ(o.option119, e.option119);
    EXPECT_EQ(o.option120, e.option120);
    EXPECT_EQ(o.option122, e.option122);
    const BaseAreas_struct& b = *c->baseAreas;
    EXPECT_EQ(b.baseResolution, e.baseAreaResolution);
    EXPECT_EQ(b.flag, e.baseAreaFlag);
    EXPECT_EQ(std::vector<std::int32_t>(b.platen, b.platen + 4),
              std::vector<std::int32_t>(e.basePlaten.begin(), e.basePlaten.end()));
    EXPECT_EQ(std::vector<std::int32_t>(b.oneSidedFeeder, b.oneSidedFeeder + 4),
              std::vector<std::int32_t>(e.baseOneSided.begin(), e.baseOneSided.end()));
    EXPECT_EQ(std::vector<std::int32_t>(b.twoSidedFeeder, b.twoSidedFeeder + 4),
              std::vector<std::int32_t>(e.baseTwoSided.begin(), e.baseTwoSided.end()));
    const TableExtra_struct& x = *c->tableExtra;
    // The outer parentheses are needed: the preprocessor would otherwise take the commas inside
    // the braces as separators of the macro's arguments.
    EXPECT_EQ((std::array<std::uint32_t, 5>{x.apiVersion, x.length132, x.length133, x.length134, x.length135}),
              e.extra);
    EXPECT_STREQ(c->modelNames->modelName, e.names0);
    EXPECT_STREQ(c->modelNames->secondName, e.names1);
    EXPECT_EQ(c->modelNames->flag160, e.flag160);
    EXPECT_EQ(c->modelNames->value163, e.value163);
    EXPECT_EQ(*c->modelKind, e.modelKind);
}

// Before the generation-2 areas are put over them, the CCD platens are 112256 high whatever the
// table says (112000 and 112400), the contact sensor keeps its table's 112000, and the feeders
// have their fixed sizes.
TEST_P(ModelOpen, AreasBeforeTheGenerationTwoAreas) {
    const Expected& e = GetParam();
    Context c = newContext(modelTable(e.model), "VS-LLD");
    // The first steps of the open sequence are called one by one here, to look at the areas before
    // the generation-2 step changes them. openDeviceTables would run straight through it.
    ASSERT_TRUE(initializeTables(c.get()));
    ASSERT_EQ(TV_GetData(c.get()), 1) << std::hex << lastStatusCode(c.get());
    const SCANNERABILITYXP& a = *c->abilities;
    const std::string model = e.model;
    const std::int32_t platenHeight = model == "sim-cis" ? 112000 : 112256;
    // The growth of 1600 is already there at this point, so it does not come from the generation-2
    // areas.
    const std::int32_t growth = model == "sim-ccd2" ? 1600 : 0;
    EXPECT_EQ(a.platenArea->height, platenHeight);
    EXPECT_EQ(a.extendedPlatenArea->height, platenHeight + growth);
    // For sim-ccd2 this becomes 81600 once the generation-2 area is applied.
    EXPECT_EQ(a.platenArea->width, model == "sim-ccd2" ? 81568 : 81600);
    if (a.oneSidedFeederArea) {
        EXPECT_EQ(a.oneSidedFeederArea->width, 81664);
        EXPECT_EQ(a.oneSidedFeederArea->height, 134400);
        // The offset of 32 is gone after the full sequence, where the feeder starts at 0 and is
        // 81600 wide.
        EXPECT_EQ(a.oneSidedFeederArea->xOffset, model == "sim-ccd2" ? 32 : 0);
    }
    if (a.twoSidedFeederArea) {
        EXPECT_EQ(a.twoSidedFeederArea->width, 81664);
        EXPECT_EQ(a.twoSidedFeederArea->height, 112256);
    }
    // A pseudo device makes the parameter records without loading the files.
    if (c->deviceInfo->colourConversionFile) {
        // No path was given to this context, so the record holds the bare name from the tables.
        EXPECT_STREQ(c->deviceInfo->colourConversionFile->path, "SIM-CCD4.ktf");
        EXPECT_EQ(c->deviceInfo->colourConversionFile->contents, nullptr);
        EXPECT_STREQ(c->deviceInfo->linearityTable->path, "SIM-CCD4.lnr");
    }
    // Only the full open sequence frees the reader by itself; after the single steps it is up to
    // the test.
    deallocFennowParam(c->tableReader);
}

// The driver's ability operations write the stream that the middle-level driver's reader turns
// back into the same record.
TEST_P(ModelOpen, AbilityStreamOfTheOpenedModel) {
    const Expected& e = GetParam();
    Context c = newContext(modelTable(e.model), "VS-LLD");
    ASSERT_EQ(openDeviceTables(c.get()), 1);
    const SCANNERABILITYXP& a = *c->abilities;
    std::uint16_t size = 0;
    ASSERT_EQ(GetScannerAbilitySize(c.get(), &size), 1);
    // Missing areas and empty frame lists shorten the stream, so its expected size depends on what
    // the model has.
    std::size_t present = 0, frames = 0;
    for (SOURCE_AREA* area : {a.platenArea, a.extendedPlatenArea, a.filmArea2, a.filmArea1, a.oneSidedFeederArea,
                              a.twoSidedFeederArea, a.area39})
        present += area != nullptr;
    for (const FILM_FRAME_INFO& list : a.frameList) frames += list.count;
    // 576 bytes cover the fixed part with all seven areas. Each missing area takes away 24 bytes,
    // each resolution adds 4 and each frame 16. For sim-ccd2, with 6 resolutions, 14 frames and 5
    // areas, that is 576 + 24 + 224 - 48 = 776.
    EXPECT_EQ(size, 576 + 4 * a.resolutionCount + 16 * frames - 24 * (7 - present));
    // The caller provides the buffer, which is why the size has to be asked for first.
    std::vector<std::uint8_t> stream(size);
    ASSERT_EQ(GetScannerAbilityXp(c.get(), stream.data()), 1);

    auto back = AbilityXPHandler::TranslateToAbilityXp(stream.data(), stream.size());
    ASSERT_TRUE(back);
    // 52 bytes reach past the model name itself, so the fields that follow it are compared as
    // well.
    EXPECT_EQ(std::memcmp(back->modelName, a.modelName, 52), 0);
    EXPECT_EQ(back->unitBits, a.unitBits);
    EXPECT_EQ(back->resolutionCount, a.resolutionCount);
    // Four bytes for each entry, its two 16-bit resolutions.
    EXPECT_EQ(std::memcmp(back->resolutionList, a.resolutionList, 4 * a.resolutionCount), 0);
    EXPECT_EQ(std::memcmp(back->platenArea, a.platenArea, sizeof(SOURCE_AREA)), 0);
    EXPECT_EQ(back->oneSidedFeederArea != nullptr, a.oneSidedFeederArea != nullptr);
    EXPECT_EQ(back->frameList[0].count, a.frameList[0].count);
    if (a.frameList[0].count) {
        EXPECT_EQ(std::memcmp(back->frameList[0].frames, a.frameList[0].frames, 16 * a.frameList[0].count), 0);
    }
    // The translated record holds its areas and lists by pointer and must be released through the
    // handler, after the last comparison and before the optional goes out of scope.
    AbilityXPHandler::ReleaseAbilityXp(&*back);
}

// GoogleTest takes only letters, digits and underscores in these names, so sim-ccd2 becomes
// sim_ccd2.
INSTANTIATE_TEST_SUITE_P(SimulatedModels, ModelOpen, ::testing::ValuesIn(models()), [](const auto& info) {
    std::string n = info.param.model;
    for (char& ch : n)
        if (ch == '-') ch = '_';
    return n;
});

// Each role reads its field at its width, and the field holds the table's id of that role.
TEST(DeviceInfoRoles, EachRoleReadsTheFieldTheTablesFill) {
    Context c = newContext(modelTable("sim-ccd2"));
    // This model needs no parameter files, so it opens as an ordinary device without any paths.
    ASSERT_EQ(openDeviceTables(c.get()), 1);
    DeviceInfo_struct& d = *c->deviceInfo;
    // Category-1 values of sim-ccd2 for the ids of the roles.
    const std::pair<std::int32_t, std::int64_t> table[] = {
        {102, 16}, {103, 8}, {23, 65536}, {24, 1048576}, {98, 524288}, {25, 262144}, {26, 131072},
        {82, 10},  {93, 5},  {31, 100},   {32, 50},      {33, 8},      {34, 16},     {15, 1}};
    for (const DeviceInfoRoleRow& row : kDeviceInfoRoles) {
        // A role with id 0 has no entry in the table to compare with.
        if (row.tableId == 0) continue;
        // Wide enough for each of the three widths, signed or not. A row of another width would
        // leave 0 here and fail, because none of the table's values above is 0.
        std::int64_t got = 0;
        const auto* at = reinterpret_cast<const std::uint8_t*>(&d) + row.offset;
        if (row.width == 1) got = *at;
        if (row.width == 2) got = *reinterpret_cast<const std::int16_t*>(at);
        if (row.width == 4) got = *reinterpret_cast<const std::uint32_t*>(at);
        // A role whose id is missing from the list above fails, so a new role cannot go unchecked.
        bool found = false;
        for (const auto& [id, value] : table)
            if (id == row.tableId) {
                EXPECT_EQ(got, value) << "id " << id;
                found = true;
            }
        EXPECT_TRUE(found) << "id " << row.tableId;
    }
    // The arguments 1, 2, 4, 8 and 16 choose the values of ids 23, 24, 98, 25 and 26 in that
    // order; 0 gives the same as 1.
    EXPECT_EQ(maxReadSize(d, 1), 65536u);
    EXPECT_EQ(maxReadSize(d, 2), 1048576u);
    EXPECT_EQ(maxReadSize(d, 4), 524288u);
    EXPECT_EQ(maxReadSize(d, 8), 262144u);
    EXPECT_EQ(maxReadSize(d, 16), 131072u);
    EXPECT_EQ(maxReadSize(d, 0), 65536u);
    EXPECT_EQ(emptyReplyPause(d, false), 10);
    // The tables leave networkValue at 0, because the connection is not known while they are read.
    // It is set by hand here so that the network pause becomes the 80 of value97 and not the 10 of
    // id 82.
    d.networkValue = d.value97;  // as a network connection sets it
    EXPECT_EQ(emptyReplyPause(d, true), 80);
    EXPECT_EQ(startDelay(d), 5);
    EXPECT_EQ(lampPollInterval(d), 100);
    EXPECT_EQ(calibrationPollInterval(d), 50);
    // Some roles share a number in this model, such as 8 for the horizontal step and the reply
    // header length, and 16 for the width step and the checksum start. These checks alone would
    // not notice such a pair being swapped; the loop above ties each role to its own field.
    EXPECT_EQ(horizontalStep(d), 8);
    EXPECT_EQ(widthStep(d), 16);
    EXPECT_EQ(checksumStart(d), 16);
    EXPECT_EQ(replyHeaderLength(d), 8);
    EXPECT_TRUE(lampOffSupported(d));
}

}  // namespace
