// The ability record for the scan module, built from the driver's stream as the opening does.
#include <gtest/gtest.h>

#include <cstring>

#include "devices/lld/description/ability_xp_handler.h"
#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "devices/mld/testing/fake_lld.h"

namespace {

using namespace mld_testing;

// The record through the stream, as the open sequence converts it.
MLDAbilityXp* throughStream(const SCANNERABILITYXP& source) {
    const auto stream = abilityStream(source);
    auto rebuilt = AbilityXPHandler::TranslateToAbilityXp(stream.data(), stream.size());
    if (!rebuilt) return nullptr;
    MLDAbilityXp* r = TranslateTo_MLD_AbilityXp(*rebuilt);
    // The low-level record is released before the result is read, so the tests only see values
    // that the new record holds itself.
    AbilityXPHandler::ReleaseAbilityXp(&*rebuilt);
    return r;
}

// The rows 0x03 and 0x18 each set two bits and fix which one wins; 0x00 fixes the empty text for
// an unknown connection.
TEST(MLDAbility, ConnectionText) {
    const std::pair<std::uint8_t, const char*> rows[] = {
        {0x03, "USB2.0"}, {0x01, "USB1.1"}, {0x18, "LAN"}, {0x10, "Wireless LAN"}, {0x00, ""}};
    for (const auto& [kind, text] : rows) {
        SCANNERABILITYXP a = defaultAbility();
        a.connectionKind = kind;
        MLDAbilityXp* r = throughStream(a);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->PortType, text) << int(kind);
        free_abilityXp(r);
    }
}

TEST(MLDAbility, FieldsWidenedFromTheStream) {
    SCANNERABILITYXP a = defaultAbility();
    a.sensorKind = 1;
    RESOLUTION list[] = {{600, 1200}};
    a.resolutionList = list;
    a.resolutionCount = 1;
    FRAME_RECT frames[] = {{10, 20, 300, 400}, {1, 2, 3, 4}};
    // Index 1 of frameList must arrive as Mount. Index 0 is left as the default has it, and
    // Sleeve135 is expected to be empty below.
    a.frameList[1] = FILM_FRAME_INFO{frames, 2, 1, 0};
    a.oneSidedFeederArea = nullptr;
    std::strcpy(a.modelName, "ABCDEFGHIJK");  // 11 characters and the terminator fill the 12 bytes
    MLDAbilityXp* r = throughStream(a);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->version, 2008);
    EXPECT_EQ(r->SensorType, 1);
    EXPECT_EQ(r->SensorType2, 1);
    EXPECT_STREQ(r->VendorName, "ABCDEFGHIJK");
    EXPECT_STREQ(r->ModelName, "Test scanner");
    // The test sets no base resolution, so 1200 comes from the default ability; both fields are
    // filled from that one value.
    EXPECT_EQ(r->OpticalResolution, 1200);
    EXPECT_EQ(r->OpticalResolution2, 1200);
    ASSERT_EQ(r->ResolutionCount, 1);
    EXPECT_EQ(r->ResolutionList[0].x, 600.0);
    EXPECT_EQ(r->ResolutionList[0].y, 1200.0);
    ASSERT_NE(r->Flatbed, nullptr);
    EXPECT_EQ(r->Flatbed->width, 10200.0);
    EXPECT_EQ(r->Flatbed->LastIndex, 3);
    // An area missing from the source must still be missing after the stream, as a null pointer
    // and not as a zeroed area.
    EXPECT_EQ(r->ADF, nullptr);
    ASSERT_EQ(r->Mount.count, 2);
    EXPECT_EQ(r->Mount.frames[0].height, 400.0);
    EXPECT_EQ(r->Sleeve135.count, 0);
    ASSERT_NE(r->SupportInfo, nullptr);
    EXPECT_EQ(r->SupportInfo[0], 1);
    free_abilityXp(r);

    // The same source goes through again with another kind: the raw value is kept in SensorType2,
    // but SensorType falls to 0.
    a.sensorKind = 2;
    r = throughStream(a);
    EXPECT_EQ(r->SensorType, 0);
    EXPECT_EQ(r->SensorType2, 2);
    free_abilityXp(r);
}

TEST(MLDAbility, WithoutAFeederAreaFeederPagesAreNotCentred) {
    Session s(false);
    SCANNERABILITYXP a = defaultAbility();
    a.oneSidedFeederArea = nullptr;
    // The stream has to be in place before open, which is when the ability is read and converted.
    s.lld.ability = abilityStream(a);
    ASSERT_EQ(s.open(), 0u);
    mld::smif_scan_SetScanParameter(s.work, 1, 0, 3, 8, 0, 50, 0, 2000, 100, 300, 300, 0, 0, 0, 0);
    ASSERT_EQ(mld::smif_scan_CreateScanParameter(s.work), 0);
    // Left is 50 at 300 dpi and the base resolution is 1200, so 50 * 1200 / 300 = 200. A centred
    // page would have an offset on top of that.
    EXPECT_EQ(s.work->request.left, 200u);
}

// Three bytes cannot be rebuilt into a record. The open must then fail, shut the scanner down
// exactly once and leave the work record without an ability.
TEST(MLDAbility, AnUnreadableStreamFailsTheOpenAsOutOfMemory) {
    Session s(false);
    s.lld.ability = {1, 2, 3};
    EXPECT_EQ(s.open(), kMLDStatusNoMemory);
    EXPECT_EQ(s.lld.count("TerminateScanner"), 1);
    // Starts as a non-null dummy that is never dereferenced, so the null check below proves that
    // the getter wrote to it even though it failed.
    MLDAbilityXp* out = reinterpret_cast<MLDAbilityXp*>(1);
    EXPECT_EQ(mld::smif_scan_GetScannerAbilityXp(s.work, &out), -1);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
