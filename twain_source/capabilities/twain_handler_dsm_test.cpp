// The source-manager client of TWAINHandler against the manager stand-in and the built data source.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/dsm/dsm.h"
#include "host/testing/fake_sources.h"
#include "host/testing/host_identities.h"
#include "host/testing/twain_harness.h"
#include "platform/testing/temp_folder.h"
#include "twain_source/capabilities/twain_handler.h"

namespace {

// Pascal strings: the first byte is the length, 5 for the letters of this one.
const unsigned char kMaker[] = "\x05Pelva";
const unsigned char kFamily[] = "\x08Quillora";
const unsigned char kProduct[] = "\x08Selector";
// Split in two because a hex escape takes every hex digit that follows it: joined, the 1 of "1.0"
// would become part of the length byte.
const unsigned char kVersion[] =
    "\x03"
    "1.0";

// On the heap, so that a test can run the destructor at a chosen moment with reset().
std::unique_ptr<TWAINHandler> newHandler() {
    return std::make_unique<TWAINHandler>(kMaker, kFamily, kProduct, kVersion);
}

// One logged call, reduced to what the tests compare. toSource tells a triplet addressed to the
// source from one the manager answers itself; the defaulted comparison lets whole vectors be
// compared.
struct Triplet {
    TW_UINT16 DAT, MSG;
    bool toSource;
    bool operator==(const Triplet&) const = default;
};

// The triplets the manager received since the last reset, without the data sent.
std::vector<Triplet> triplets() {
    std::vector<Triplet> out;
    for (const auto& t : twain_dsm::tripletLog()) out.push_back({t.DAT, t.MSG, t.toSource});
    return out;
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Triplet;
// without it a mismatch would be printed as raw bytes.
void PrintTo(const Triplet& t, std::ostream* os) {
    *os << std::hex << "{" << t.DAT << ", " << t.MSG << (t.toSource ? ", source}" : "}");
}

struct CallbackSeen {
    int calls = 0;
    TW_UINT16 message = 0;
    TW_MEMREF refCon = nullptr;
};
// Global because a DSMENTRYPROC is a plain function pointer and cannot carry a test's state. SetUp
// clears it for each test.
CallbackSeen gSeen;

// Records what arrives in the data position, whatever value was registered as the reference: the
// session test registers 0x1234 and expects null here.
TW_UINT16 onCallback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 MSG, TW_MEMREF refCon) {
    ++gSeen.calls;
    gSeen.message = MSG;
    gSeen.refCon = refCon;
    return TWRC_SUCCESS;
}

class HandlerDsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        twain_dsm::resetForTesting();
        std::string error;
        ASSERT_TRUE(twain_dsm::registerSource(DS_FIXTURE_BUNDLE, &error)) << error;
        gSeen = {};
    }
    // Runs after the test body, so handlers local to a test have already sent their closing calls
    // by then.
    void TearDown() override { twain_dsm::resetForTesting(); }
};

TEST_F(HandlerDsmTest, IdentityOfTheApplication) {
    auto h = newHandler();
    // The unary plus makes a temporary value: EXPECT_EQ takes its arguments by reference, and a
    // misaligned field of a packed struct cannot be bound to one.
    EXPECT_EQ(+h->appIdentity.Id, 0u);
    EXPECT_EQ(h->appIdentity.Version.MajorNum, 1);
    EXPECT_EQ(h->appIdentity.Version.MinorNum, 0);
    EXPECT_EQ(h->appIdentity.Version.Language, TWLG_USA);
    EXPECT_EQ(h->appIdentity.Version.Country, TWCY_USA);
    EXPECT_EQ(+h->appIdentity.ProtocolMajor, 2);
    EXPECT_EQ(+h->appIdentity.ProtocolMinor, TWON_PROTOCOLMINOR);
    EXPECT_EQ(+h->appIdentity.SupportedGroups, DG_CONTROL | DG_IMAGE | DF_APP2);
    EXPECT_EQ(twain_testing::identityText(h->appIdentity.ProductName), "Selector");
    EXPECT_EQ(twain_testing::identityText(h->appIdentity.Version.Info), "1.0");
    EXPECT_FALSE(h->dsmOpen || h->dsOpen || h->dsSelected || h->dsEnabled);

    // The identity holds C strings; a longer name is cut to 33 characters and its NUL.
    unsigned char longName[41] = {40};
    // The length byte and 40 characters fill all 41 bytes, so the text is 7 characters longer than
    // the field can hold.
    std::memset(longName + 1, 'x', 40);
    TWAINHandler cut(kMaker, kFamily, longName, kVersion);
    // The scan is bounded by the field's 34 bytes; an answer of 34 would mean that the NUL is
    // missing.
    EXPECT_EQ(strnlen(cut.appIdentity.ProductName, sizeof cut.appIdentity.ProductName), 33u);
}

TEST_F(HandlerDsmTest, SelectOpenMessageAndClose) {
    auto h = newHandler();
    // Called on a fresh handler, so ensureDSM has to open the manager before the registration can
    // go out.
    ASSERT_EQ(h->registerCallback(&onCallback, 0x1234), TWRC_SUCCESS) << "opens the manager first";
    EXPECT_TRUE(h->dsmOpen);
    EXPECT_NE(+h->appIdentity.Id, 0u) << "the manager gave the application its id";

    ASSERT_EQ(h->selectDS(), TWRC_SUCCESS);
    EXPECT_TRUE(h->dsSelected);
    EXPECT_EQ(twain_testing::identityText(h->dsIdentity.ProductName), "Quillora FAKE");

    ASSERT_EQ(h->openDS(), TWRC_SUCCESS);
    EXPECT_TRUE(h->dsOpen);
    // Starts at 0, so that the value checked below must have come from the source.
    TW_UINT32 group = 0;
    EXPECT_EQ(h->messageDS(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_EQ(group, 2u);
    TW_STATUS status{};
    EXPECT_EQ(h->messageDSM(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);

    // The source tells the host through the manager, as a DAT_NULL message to the application:
    // the registered procedure gets the message and no data.
    ASSERT_EQ(DSM_Entry(&h->dsIdentity, &h->appIdentity, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.message, MSG_XFERREADY);
    EXPECT_EQ(gSeen.refCon, nullptr);

    EXPECT_EQ(h->closeDS(), TWRC_SUCCESS);
    EXPECT_FALSE(h->dsOpen);
    EXPECT_EQ(h->closeDSM(), 0);
    EXPECT_FALSE(h->dsmOpen);
    // Answered from the cleared flag without a call, which is why the list below holds a single
    // MSG_CLOSEDSM.
    EXPECT_EQ(h->closeDSM(), -1) << "already closed";

    // The whole session in order. DAT_ENTRYPOINT follows the opening because openDSM asks for it
    // at once. Selecting, opening and closing a source are calls to the manager; DAT_XFERGROUP
    // alone was addressed to the source.
    const std::vector<Triplet> expected = {
        {DAT_PARENT, MSG_OPENDSM, false},
        {DAT_ENTRYPOINT, MSG_GET, false},
        {DAT_CALLBACK, MSG_REGISTER_CALLBACK, false},
        {DAT_IDENTITY, MSG_USERSELECT, false},
        {DAT_IDENTITY, MSG_OPENDS, false},
        {DAT_XFERGROUP, MSG_GET, true},
        {DAT_STATUS, MSG_GET, false},
        {DAT_IDENTITY, MSG_CLOSEDS, false},
        {DAT_PARENT, MSG_CLOSEDSM, false},
    };
    EXPECT_EQ(triplets(), expected);
}

TEST_F(HandlerDsmTest, ACancelledSelectionStillMarksTheSourceSelected) {
    auto h = newHandler();
    twain_dsm::setUserSelectCancels(true);
    EXPECT_EQ(h->selectDS(), TWRC_CANCEL);
    EXPECT_TRUE(h->dsSelected);
    // selectDS copies its local identity on success alone, so the member keeps its initial zero.
    EXPECT_EQ(+h->dsIdentity.Id, 0u) << "no identity was chosen";
}

TEST_F(HandlerDsmTest, CallsThatNeedAClosedOrFailedManagerAnswerMinusOne) {
    auto fresh = newHandler();
    EXPECT_EQ(fresh->closeDSM(), -1);
    TW_STATUS status{};
    EXPECT_EQ(fresh->messageDSM(DG_CONTROL, DAT_STATUS, MSG_GET, &status), -1);
    // An empty log shows that both answers came from the dsmOpen test and not from the manager.
    EXPECT_TRUE(twain_dsm::tripletLog().empty()) << "no call was made";

    // The stand-in serves one application: a second one cannot open it.
    auto first = newHandler();
    ASSERT_EQ(first->openDSM(), TWRC_SUCCESS);
    // The three operations that go through ensureDSM. Each needs a new second handler: the flag
    // left set by a refused opening would let the next operation pass ensureDSM without trying to
    // open.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        auto second = newHandler();
        // Taken right before the call, since the log already holds the first application's opening
        // and the calls of earlier rounds.
        const std::size_t before = twain_dsm::tripletLog().size();
        const int rc = which == 0   ? second->selectDS()
                       : which == 1 ? second->openDS()
                                    : second->registerCallback(&onCallback, 1);
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(second->dsmOpen) << "the flag stays set when the opening fails";
        EXPECT_FALSE(second->dsSelected) << "the selection itself was not made";
        // One entry more means that neither DAT_ENTRYPOINT nor the operation itself followed the
        // refused opening.
        ASSERT_EQ(twain_dsm::tripletLog().size(), before + 1) << "only the opening was tried";
        EXPECT_EQ(twain_dsm::tripletLog().back().MSG, MSG_OPENDSM);
        // Its destructor's close, to a manager it never opened, is refused and changes nothing.
        second.reset();
        EXPECT_NE(twain_dsm::tripletLog().back().rc, TWRC_SUCCESS);
        TW_STATUS stillOpen{};
        // The first application still gets its answers, so the refused close did not shut the
        // manager for it.
        EXPECT_EQ(first->messageDSM(DG_CONTROL, DAT_STATUS, MSG_GET, &stillOpen), TWRC_SUCCESS);
    }
}

// The registered source comes first, then the installed bundles by name, folder by folder; a
// folder without Info.plist or a missing folder lists nothing.
TEST_F(HandlerDsmTest, TheInstalledSourcesAreListedAfterTheRegisteredOne) {
    ql_testing::TempFolder one("ql-sources-one"), two("ql-sources-two");
    // B.ds is made before A.ds, and 0.ds in the second folder would sort before both. The expected
    // order First, Second, Third therefore rules out creation order as well as one sort across all
    // folders.
    ASSERT_FALSE(twain_testing::makeFakeSourceBundle(one.path(), "B.ds", "Second").empty());
    ASSERT_FALSE(twain_testing::makeFakeSourceBundle(one.path(), "A.ds", "First").empty());
    ASSERT_FALSE(twain_testing::makeFakeSourceBundle(two.path(), "0.ds", "Third").empty());
    std::filesystem::create_directories(one / "Plain folder");
    ::setenv("QL_TWAIN_SOURCES", (one.path() + ":/nonexistent:" + two.path()).c_str(), 1);

    auto h = newHandler();
    std::vector<std::string> names;
    std::vector<TW_UINT32> ids;
    int rc = TWRC_SUCCESS;
    // The call comes before the limit in the condition. If the list had no end, the eleventh call
    // would stop the loop with rc still TWRC_SUCCESS, and the check after it would fail.
    for (int i = 0; (rc = h->getDSIdentity(i)) == TWRC_SUCCESS && i < 10; ++i) {
        names.emplace_back(twain_testing::identityText(h->dsIdentity.ProductName));
        ids.push_back(h->dsIdentity.Id);
    }
    EXPECT_EQ(rc, TWRC_ENDOFLIST);
    EXPECT_TRUE(h->dsmOpen && h->dsSelected);
    EXPECT_EQ(names, (std::vector<std::string>{"Quillora FAKE", "First", "Second", "Third"}));
    // A set drops duplicates, so four entries mean that no two ids are equal.
    EXPECT_EQ(std::set<TW_UINT32>(ids.begin(), ids.end()).size(), 4u) << "every source has an id of its own";
    EXPECT_EQ(h->getDSCount(), 4);
    // The count above ran the manager's list to its end; asking for the first source has to work
    // from there.
    EXPECT_EQ(h->getDSIdentity(0), TWRC_SUCCESS) << "GETFIRST starts again";
    EXPECT_EQ(+h->dsIdentity.Id, ids[0]);

    // A second application, refused by the manager, marks nothing open and lists nothing.
    auto second = newHandler();
    EXPECT_EQ(second->getDSIdentity(0), -1);
    // Unlike the operations built on ensureDSM, getDSIdentity sets the flag after a successful
    // opening only.
    EXPECT_FALSE(second->dsmOpen);
    // getDSCount sends MSG_GETFIRST without opening anything; the refusal of that first call gives
    // 0.
    EXPECT_EQ(second->getDSCount(), 0);
    ::unsetenv("QL_TWAIN_SOURCES");
}

TEST_F(HandlerDsmTest, DestructorDisablesClosesTheSourceAndClosesTheManagerInOrder) {
    auto h = newHandler();
    ASSERT_EQ(h->selectDS(), TWRC_SUCCESS);
    ASSERT_EQ(h->openDS(), TWRC_SUCCESS);
    // The destructor looks at the flags alone, so setting this one is enough to make it send the
    // disable. The source was not really enabled, so the disable's own result is not checked.
    h->dsEnabled = 1;  // as after an enable
    const std::size_t before = twain_dsm::tripletLog().size();
    h.reset();
    const auto log = triplets();
    // Cuts off the selecting and opening calls, leaving what the destructor sent.
    const std::vector<Triplet> tail(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    const std::vector<Triplet> expected = {
        {DAT_USERINTERFACE, MSG_DISABLEDS, true},
        {DAT_IDENTITY, MSG_CLOSEDS, false},
        {DAT_PARENT, MSG_CLOSEDSM, false},
    };
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(twain_dsm::tripletLog().back().rc, TWRC_SUCCESS) << "the source was closed before the manager";
}

}  // namespace
