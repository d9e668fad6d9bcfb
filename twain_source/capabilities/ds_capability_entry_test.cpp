// Capability triplets end to end: a host through the source manager to the built data source.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/testing/twain_harness.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/testing/ds_entry_testing.h"

namespace {

using namespace twain_testing;

struct Answer {
    TW_UINT16 rc;
    TW_UINT16 cc;
    TW_UINT16 kind;
    std::vector<TW_UINT32> words;  // the container's 32-bit words after its item type
};

// One capability triplet; the container the source built is read and freed.
Answer capability(TwainHarness& h, TW_UINT16 msg, TW_UINT16 id, const void* hostBytes = nullptr,
                  std::size_t hostSize = 0, TW_UINT16 hostKind = 0) {
    TW_CAPABILITY cap{id, hostKind, nullptr};
    if (hostBytes) {
        Handle h = nullptr;  // the record is packed: the handle goes through an aligned local
        PtrToHand(hostBytes, &h, static_cast<long>(hostSize));
        cap.hContainer = h;
    }
    Answer a{};
    a.rc = h.ds(DG_CONTROL, DAT_CAPABILITY, msg, &cap);
    a.cc = a.rc == TWRC_SUCCESS ? 0 : h.conditionCode();
    a.kind = cap.ConType;
    if (cap.hContainer) {
        // The words after the 16-bit item type, in the packed layout.
        const std::vector<unsigned char> bytes = handedBytes(cap.hContainer);
        for (std::size_t at = 2; at + 4 <= bytes.size(); at += 4) {
            TW_UINT32 w;
            std::memcpy(&w, bytes.data() + at, 4);
            a.words.push_back(w);
        }
        freeHanded(cap.hContainer);
    }
    return a;
}

using OneValue = TW_ONEVALUE;

TEST(CapabilityTriplets, ThroughTheSourceManager) {
    TwainHarness h;
    std::string error;
    ASSERT_TRUE(h.load(DS_FIXTURE_BUNDLE, &error)) << error;  // the source on the fake scanner

    Answer a = capability(h, MSG_GET, CAP_SUPPORTEDCAPS);
    EXPECT_EQ(a.rc, TWRC_FAILURE);
    EXPECT_EQ(a.cc, TWCC_SEQERROR) << "before the source is open";

    ASSERT_EQ(h.openSource(), TWRC_SUCCESS);
    a = capability(h, MSG_GET, CAP_SUPPORTEDCAPS);
    ASSERT_EQ(a.rc, TWRC_SUCCESS);
    EXPECT_EQ(a.kind, TWON_ARRAY);
    ASSERT_FALSE(a.words.empty());
    EXPECT_EQ(a.words[0], 65u) << "item count";

    a = capability(h, MSG_GET, ICAP_XRESOLUTION);
    EXPECT_EQ(a.kind, TWON_RANGE);
    EXPECT_EQ(a.words, (std::vector<TW_UINT32>{25, 9600, 1, 75, 75}));

    const OneValue dpi300{TWTY_FIX32, 300};
    a = capability(h, MSG_SET, ICAP_XRESOLUTION, &dpi300, sizeof dpi300, TWON_ONEVALUE);
    EXPECT_EQ(a.rc, TWRC_SUCCESS);
    a = capability(h, MSG_GETCURRENT, ICAP_XRESOLUTION);
    EXPECT_EQ(a.words, (std::vector<TW_UINT32>{300}));

    const OneValue gray{TWTY_UINT16, TWPT_GRAY};
    EXPECT_EQ(capability(h, MSG_SET, ICAP_PIXELTYPE, &gray, sizeof gray, TWON_ONEVALUE).rc, TWRC_SUCCESS);
    a = capability(h, MSG_GET, ICAP_BITDEPTH);
    EXPECT_EQ(a.kind, TWON_ENUMERATION);
    ASSERT_GE(a.words.size(), 4u);
    EXPECT_EQ(a.words[0], 2u) << "{1, 8} for gray on the platen";

    a = capability(h, MSG_GET, ICAP_PHYSICALWIDTH);
    EXPECT_EQ(a.words, (std::vector<TW_UINT32>{(32768u << 16) | 8u}));

    a = capability(h, MSG_RESET, ICAP_XRESOLUTION);
    EXPECT_EQ(a.words, (std::vector<TW_UINT32>{25, 9600, 1, 75, 75}));

    const OneValue zero{TWTY_INT16, 0};
    a = capability(h, MSG_SET, CAP_XFERCOUNT, &zero, sizeof zero, TWON_ONEVALUE);
    EXPECT_EQ(a.cc, TWCC_BADVALUE);
    EXPECT_EQ(h.conditionCode(), TWCC_SUCCESS) << "the status query cleared it";
    EXPECT_EQ(capability(h, MSG_SET, ICAP_PHYSICALWIDTH, &zero, sizeof zero, TWON_ONEVALUE).cc, TWCC_BADCAP);
    EXPECT_EQ(capability(h, MSG_GET, CAP_AUTHOR).cc, TWCC_BADCAP);
    EXPECT_EQ(capability(h, MSG_QUERYSUPPORT, ICAP_XRESOLUTION).cc, TWCC_BADPROTOCOL);

    ASSERT_EQ(h.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(capability(h, MSG_GET, ICAP_XRESOLUTION).cc, TWCC_SEQERROR) << "a new object after the close";
}

// An enabled source takes queries but no set or reset. Enabling is not reachable
// through the bundle yet, so this runs the entry of the library linked into the test.
TEST(CapabilityTriplets, AnEnabledSourceRefusesSetAndReset) {
    auto object = std::make_shared<QLTWAIN_KV582N_180100>();
    object->mCurrentState = ds::kStateEnabled;
    ds::testing::installDataSource(object);
    TW_IDENTITY app = hostIdentity(kGenericHost);

    TW_CAPABILITY cap{ICAP_XRESOLUTION, 0, nullptr};
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    DisposeHandle(static_cast<Handle>(cap.hContainer));

    const OneValue dpi300{TWTY_FIX32, 300};
    TW_CAPABILITY set{ICAP_XRESOLUTION, TWON_ONEVALUE, nullptr};
    Handle h300 = nullptr;  // the record is packed: the handle goes through an aligned local
    PtrToHand(&dpi300, &h300, sizeof dpi300);
    set.hContainer = h300;
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set), TWRC_FAILURE);
    EXPECT_EQ(object->getConditionCode(), TWCC_SEQERROR);
    EXPECT_EQ(object->mXResCurrentValue, 75);
    DisposeHandle(static_cast<Handle>(set.hContainer));

    TW_CAPABILITY reset{ICAP_XRESOLUTION, 0, nullptr};
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset), TWRC_FAILURE);
    EXPECT_EQ(object->getConditionCode(), TWCC_SEQERROR);
    EXPECT_EQ(+reset.hContainer, nullptr);
    ds::testing::installDataSource(nullptr);
}

}  // namespace
