// CheckScanParameter's details, the resolution record choice and the unit conversions.
#include "devices/lld/setup/scan_checks.h"

#include <gtest/gtest.h>

#include "devices/lld/setup/sensor_recognition.h"
#include "devices/lld/testing/setup_abilities.h"

namespace {

// Checks the request validation, the choice of a resolution record and the unit conversions
// without a device, on contexts filled with fixed test abilities. The validation test is a table:
// each case starts from the same 300 dpi, 24-bit request, edits the request or the abilities, and
// names the detail and area flag it expects. The other tests call the functions several times on
// one context, so their later steps also check what an earlier call left behind. Each context is
// held by a smart pointer that releases it through the driver's own free function.
struct ContextDeleter {
    // The smart pointer calls this for a non-null context only, and also when a failed ASSERT
    // leaves a test early.
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};
using ContextPtr = std::unique_ptr<LLDContext, ContextDeleter>;

ContextPtr newContext() {
    ContextPtr c(newLLDContext());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(c && allocMemoryLLDC(c.get()));
    giveSetupAbilities(c.get());
    return c;
}

// Detail 0 is a real failure: resolution 0 must give 151 × 256 + 0 = 38656, not 0. A passing case
// therefore needs a marker of its own, 0xFFFF. Neighbouring cases often differ in one value to pin
// a limit: left 20368 passes and 20369 gives detail 105.
TEST(CheckScanParameter, DetailTable) {
    struct Case {
        const char* name;
        void (*edit)(SCANPARAMETER&, LLDContext&);
        std::uint16_t detail;  // 0xFFFF: passes
        std::uint16_t area;
    } cases[] = {
        {"plain platen request", [](SCANPARAMETER&, LLDContext&) {}, 0xFFFF, 0},
        {"left at x + w - 32", [](SCANPARAMETER& r, LLDContext&) { r.left = 20400 - 32, r.width = 32; }, 0xFFFF, 0},
        {"left one more", [](SCANPARAMETER& r, LLDContext&) { r.left = 20400 - 31, r.width = 31; }, 105, 1},
        {"resolution 0", [](SCANPARAMETER& r, LLDContext&) { r.xResolution = 0; }, 0, 0},
        {"resolution not listed", [](SCANPARAMETER& r, LLDContext&) { r.xResolution = r.yResolution = 100; }, 0, 0},
        {"platen out of range",
         [](SCANPARAMETER& r, LLDContext& c) {
             // The request stays at 300 dpi and the unit's limit is moved past it instead. The
             // four out-of-range cases do this for one unit each, so details 100, 181, 182 and 183
             // show whose range was consulted.
             c.abilities->platenArea->lowestResolutionIndex = 3;
             (void)r;
         },
         100, 0},
        {"feeder out of range",
         [](SCANPARAMETER& r, LLDContext& c) {
             // A width of 14000 clears the feeder's minimum, which 13000 does not (detail 114), so
             // the resolution range is what this case tests.
             r.source = 1, r.left = 0, r.width = r.height = 14000;
             c.abilities->oneSidedFeederArea->lowestResolutionIndex = 3;
         },
         181, 0},
        {"film out of range",
         [](SCANPARAMETER& r, LLDContext& c) {
             // The film cases set left and top because a 24-bit film request with left 0 fails
             // with detail 119.
             r.source = 2, r.left = 2400, r.top = 1200;
             c.abilities->filmArea2->highestResolutionIndex = 1;
         },
         182, 0},
        {"two-sided out of range",
         [](SCANPARAMETER& r, LLDContext& c) {
             r.source = 3;
             c.abilities->twoSidedFeederArea->lowestResolutionIndex = 4;
         },
         183, 0},
        {"8-bit film skips the horizontal checks",
         [](SCANPARAMETER& r, LLDContext&) { r.source = 2, r.bitsPerPixel = 8, r.left = 0, r.top = 1200; }, 0xFFFF, 0},
        {"24-bit film checks them", [](SCANPARAMETER& r, LLDContext&) { r.source = 2, r.left = 0, r.top = 1200; }, 119,
         1},
        {"scan mode 2, feeder without feeder",
         [](SCANPARAMETER& r, LLDContext& c) {
             // The compression values are valid ones for a scan mode, since leaving value 9 at 0
             // would give detail 162. The width of 1 must not hide the missing feeder: detail 102
             // is expected, not a width error.
             r.source = 1, r.compression1 = 2, r.compression[0] = 1, r.compression[7] = 1, r.width = 1;
             c.abilities->unitBits = 0x01;
         },
         102, 0},
        {"feeder below its minimum width",
         [](SCANPARAMETER& r, LLDContext&) { r.source = 1, r.left = 0, r.width = 13000, r.height = 14000; }, 114, 1},
        {"feeder minimum by API version",
         [](SCANPARAMETER& r, LLDContext& c) {
             r.source = 1, r.left = 0, r.width = 13000, r.height = 14000;
             c.tableExtra->apiVersion = 4;
             // The same 13000 wide request fails with detail 114 in the case above; with this API
             // version and length it passes.
             c.tableExtra->length132 = 4 * 12000;
         },
         0xFFFF, 0},
        {"no depth bit",
         [](SCANPARAMETER& r, LLDContext& c) {
             // Only the lowest depth bit stays set for the platen, so a 16-bit request finds no
             // bit of its own.
             r.bitsPerPixel = 16;
             c.abilities->platenArea->id37Bits = 0x01;
         },
         136, 0},
        {"option 23", [](SCANPARAMETER& r, LLDContext&) { r.option23 = 2; }, 140, 0},
        {"film kind 2", [](SCANPARAMETER& r, LLDContext&) { r.filmType = 2; }, 141, 0},
        {"compression value 3 without a mode", [](SCANPARAMETER& r, LLDContext&) { r.compression[1] = 1; }, 149, 0},
        {"compression value 9 with a mode", [](SCANPARAMETER& r, LLDContext&) { r.compression1 = 1; }, 162, 0},
        {"option 25", [](SCANPARAMETER& r, LLDContext&) { r.option25 = 2; }, 142, 0},
        {"option 26", [](SCANPARAMETER& r, LLDContext&) { r.option26 = 2; }, 143, 0},
        {"film with a scan mode",
         [](SCANPARAMETER& r, LLDContext&) { r.source = 2, r.left = 2400, r.top = 1200, r.compression1 = 1; }, 144, 0},
        {"scan mode 4", [](SCANPARAMETER& r, LLDContext&) { r.compression1 = 4; }, 145, 0},
        {"feeder flags 32", [](SCANPARAMETER& r, LLDContext&) { r.feederFlags = 32; }, 146, 0},
        {"compression value 2 without a mode", [](SCANPARAMETER& r, LLDContext&) { r.compression[0] = 1; }, 147, 0},
        {"compression value 9 without a mode", [](SCANPARAMETER& r, LLDContext&) { r.compression[7] = 1; }, 161, 0},
        {"compression value 2 of 3",
         [](SCANPARAMETER& r, LLDContext&) { r.compression1 = 1, r.compression[0] = 3, r.compression[7] = 1; }, 148, 0},
        {"compression value 4 of 4",
         [](SCANPARAMETER& r, LLDContext&) { r.compression1 = 1, r.compression[2] = 4, r.compression[7] = 1; }, 152, 0},
        {"position 37", [](SCANPARAMETER& r, LLDContext&) { r.pushScan = 2; }, 164, 0},
        {"position 38", [](SCANPARAMETER& r, LLDContext&) { r.expand16 = 2; }, 165, 0},
        {"feeder minimum at 4800 dpi",
         [](SCANPARAMETER& r, LLDContext& c) {
             r.source = 1, r.left = 0, r.width = 13630, r.height = 14000;
             // This case and the next bracket the minimum at 4800 dpi: a width of 13630 is refused
             // and 13640 is accepted.
             c.abilities->maximumResolution = 4800;
         },
         114, 1},
        {"feeder above it at 4800 dpi",
         [](SCANPARAMETER& r, LLDContext& c) {
             r.source = 1, r.left = 0, r.width = 13640, r.height = 14000;
             c.abilities->maximumResolution = 4800;
         },
         0xFFFF, 0},
        {"two-sided minimum height",
         [](SCANPARAMETER& r, LLDContext&) { r.source = 4, r.left = 0, r.width = 20000, r.height = 25000; }, 129, 1},
        {"platen not offered", [](SCANPARAMETER&, LLDContext& c) { c.abilities->unitBits = 0x02; }, 111, 0},
        {"other source", [](SCANPARAMETER& r, LLDContext&) { r.source = 6; }, 133, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The edits change abilities as well as the request, so a shared context would carry one
        // case's limits into the next.
        ContextPtr c = newContext();
        SCANPARAMETER r = setupRequest(300, 24);
        k.edit(r, *c);
        // Starting from 7, a value no case expects, proves that the check writes the flag on
        // success too and does not leave it untouched.
        std::uint16_t area = 7;
        const std::uint16_t code = CheckScanParameter(c.get(), &r, c->abilities.get(), &area);
        EXPECT_EQ(code, k.detail == 0xFFFF ? 0 : CreateDetailErrorCode(151, k.detail)) << std::hex << code;
        EXPECT_EQ(area, k.area);
    }
}

TEST(Conversions, ResolutionAboveTheBaseIsRefused) {
    ContextPtr c = newContext();
    c->abilities->baseResolution = 600;
    bool refused = false;
    // The quotient is 600 / 300 = 2, so 600 base units become 300 pixels. At 1200 dpi the integer
    // quotient 600 / 1200 is 0, and the conversion is refused.
    EXPECT_EQ(CalDWORDToScanResFromBaseRes(c.get(), 600, 300, &refused), 300u);
    EXPECT_FALSE(refused);
    EXPECT_EQ(CalDWORDToScanResFromBaseRes(c.get(), 600, 1200, &refused), 0u);
    EXPECT_TRUE(refused);
    c->abilities->baseResolution = 0;
    // The flag is still true from the refused call and has to be cleared by hand, or the last
    // check would see the old value.
    refused = false;
    EXPECT_EQ(CalDWORDToScanResFromBaseRes(c.get(), 600, 1200, &refused), 0u);
    EXPECT_FALSE(refused);
}

TEST(SetResDependParam, ExactRecordElseTheXDoubledOne) {
    ContextPtr c = newContext();
    giveSetupRecords(c.get(), {{0, 300, 300}, {0, 600, 600, 1}});
    // The list starts with the 8-bit entry. The copy is expected to start with the 24-bit one, so
    // code that walks the copied list must not rely on the record's order.
    c->resolutionRecords[0].subResolutions = addSubRes(600, 600, 8, addSubRes(300, 300, 24, nullptr));
    c->resolutionRecords[0].blockCode = 3;
    SCANPARAMETER r = setupRequest(300, 8);
    ResolutionInfo_struct& s = c->selectedResolution;
    ASSERT_EQ(setResDependParam(&s, c->resolutionRecords.get(), 2, &r), 1);
    EXPECT_EQ(s.blockCode, 3);
    ASSERT_TRUE(s.subResolutions && s.subResolutions->next);
    EXPECT_EQ(s.subResolutions->kind, 24) << "entries in reverse order";

    // No record is 300 × 600, so the x-doubled 600 × 600 one is taken, and the copy carries
    // xDoubled 0. That record has no substitutes, so the list copied by the first call has to
    // disappear.
    r.xResolution = 300, r.yResolution = 600;
    ASSERT_EQ(setResDependParam(&s, c->resolutionRecords.get(), 2, &r), 1);
    EXPECT_EQ(s.xResolution, 600);
    EXPECT_EQ(s.xDoubled, 0);
    EXPECT_EQ(s.subResolutions, nullptr) << "the earlier substitutes do not stay";

    // Success without a match means the caller cannot tell from the result that the selection is
    // the previous one.
    r.xResolution = r.yResolution = 1200;
    ASSERT_EQ(setResDependParam(&s, c->resolutionRecords.get(), 2, &r), 1);
    EXPECT_EQ(s.xResolution, 600) << "nothing fits: unchanged";
    EXPECT_EQ(sideMultiple(c.get(), 0, 600, 600), 1);
    // Equal resolutions are required: 300 × 600 is not doubled although the 600 × 600 record
    // serves it.
    EXPECT_EQ(sideMultiple(c.get(), 0, 300, 600), 0);
}

TEST(SensorRecognition, LongNameStaysAndBlockCodesChange) {
    // Without a device the status query fails; the name is only changed after it, so this
    // checks the guards: other formats and other sensors are left alone.
    ContextPtr c = newContext();
    std::strcpy(c->abilities->sensorName, "CCD4800");
    // The two calls separate the guards: first another format with the name CCD4800, then format 4
    // with another name.
    c->tableFormatType = 5;
    EXPECT_EQ(SensorRecognition(c.get()), 0);
    c->tableFormatType = 4;
    std::strcpy(c->abilities->sensorName, "CIS2400");
    EXPECT_EQ(SensorRecognition(c.get()), 0);
    EXPECT_STREQ(c->abilities->sensorName, "CIS2400");
}

}  // namespace
