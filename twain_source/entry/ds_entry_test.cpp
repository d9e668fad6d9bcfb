// The entry and the control operations of the data source, called as the host does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/testing/host_identities.h"
#include "platform/ns/notification_center.h"
#include "twain_source/entry/dsm_callback.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/testing/ds_entry_testing.h"
#include "twain_source/testing/test_bundle.h"

namespace {

using twain_testing::identityText;
using twain_testing::StringForm;

// The scan module runs on the fake drivers of the test build.
const std::string kFixtureList =
    "<key>IDENTITY</key><dict><key>DSName</key><string>DSName</string>"
    "<key>MajorNum</key><integer>3</integer><key>MinorNum</key><integer>4</integer></dict>"
    "<key>Version</key><string>3.4.0</string>"
    "<key>PATH</key><dict><key>SMPath</key><string>" +
    std::string(SM_FIXTURE_DIR) + "/SMPARAM-v7.plist</string></dict>";

// Every test starts with the fixture list on disk and no data-source object, and drives the entry
// through DS_Entry. Tests that need a particular state install an object of their own and set its
// fields directly.
class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The entry asks for the list's path on each call, whereas the bundle it belongs to is
        // looked up once per process. A test can therefore rewrite or remove the list between two
        // calls.
        ds_test::FixtureBundle::get().writeDevInfo(kFixtureList);
        ds::testing::installDataSource(nullptr);
        // An object that outlived the previous test stops this one here, before its own counts of
        // live objects could mislead.
        ASSERT_EQ(QLTWAIN_KV582N_180100::liveCount(), 0);
    }
    void TearDown() override { ds::testing::installDataSource(nullptr); }

    TW_UINT16 call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return DS_Entry(&app_, DG, DAT, MSG, data);
    }
    // The query goes through the entry like any other triplet, so it makes an object when there is
    // none. Being successful, it also resets the object's code: a second call in a row yields
    // TWCC_SUCCESS. A query that fails without filling the record reads as TWCC_SUCCESS too,
    // because the record starts zeroed.
    TW_UINT16 status() {
        TW_STATUS s{};
        call(DG_CONTROL, DAT_STATUS, MSG_GET, &s);
        return s.ConditionCode;
    }
    // The source writes its identity into source_, so a test that checks the identifier sets
    // source_.Id before this call.
    TW_UINT16 open() { return call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_); }
    TW_UINT16 close() { return call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_); }

    TW_IDENTITY app_ = twain_testing::hostIdentity(twain_testing::kGenericHost);
    TW_IDENTITY source_{};
};

// The identifier belongs to the caller and must survive the filling of the record. The name and
// version numbers come from kFixtureList, while the manufacturer and product family are not in
// that list. The unary plus passes a copy of a field's value, since EXPECT_EQ takes its arguments
// by reference.
void expectFixtureIdentity(const TW_IDENTITY& id, unsigned long hostId) {
    EXPECT_EQ(+id.Id, hostId);
    EXPECT_EQ(identityText(id.Manufacturer), "PELVA");
    EXPECT_EQ(identityText(id.ProductFamily), "Quillora");
    EXPECT_EQ(identityText(id.ProductName), "DSName");
    EXPECT_EQ(identityText(id.Version.Info), "3.4.0");
    EXPECT_EQ(id.Version.MajorNum, 3);
    EXPECT_EQ(id.Version.MinorNum, 4);
    EXPECT_EQ(+id.ProtocolMajor, 2);
    EXPECT_EQ(+id.ProtocolMinor, TWON_PROTOCOLMINOR);
    EXPECT_EQ(+id.SupportedGroups, DG_CONTROL | DG_IMAGE | DF_DS2);
    EXPECT_EQ(id.Version.Language, 13);
    EXPECT_EQ(id.Version.Country, 1);
}

TEST_F(EntryTest, IdentityQueryNeedsNoObject) {
    TW_IDENTITY id{};
    id.Id = 77;
    EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    expectFixtureIdentity(id, 77);
    EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 0);
    // A null record is refused before any object exists, so TWCC_BADVALUE can only wait in
    // gPendingCondition.
    EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    // This query makes the object, whose own code is still TWCC_SUCCESS, so the entry moves the
    // pending code into it before dispatching.
    EXPECT_EQ(status(), TWCC_BADVALUE) << "a failure answered without an object is still reported";
    EXPECT_EQ(status(), TWCC_SUCCESS);
    // The status queries above left an object behind; it goes, so that the next call has to make a
    // fresh one.
    ds::testing::installDataSource(nullptr);

    // With an object alive the query is still answered without it, and leaves its code alone.
    EXPECT_EQ(call(3, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
    // DG_CONTROL is 1, DG_IMAGE 2 and DG_AUDIO 4, and the dispatch compares whole values, so 3
    // matches none of them and ends in TWCC_BADPROTOCOL. The object exists all the same, because
    // the entry makes it before it looks at the group.
    auto object = ds::testing::currentDataSource();
    ASSERT_TRUE(object);
    TW_IDENTITY again{};
    again.Id = 78;
    EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &again), TWRC_SUCCESS);
    expectFixtureIdentity(again, 78);
    EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 1);
    EXPECT_EQ(ds::testing::currentDataSource(), object);
    // The identity query returns before the entry reaches the object, so its success does not
    // clear the code of the earlier failure.
    EXPECT_EQ(object->getConditionCode(), TWCC_BADPROTOCOL);
}

// Without its list (the executable without its bundle) the source has no identity: a failure
// the manager sees, with TWCC_BUMMER for the status query, and nothing written.
TEST_F(EntryTest, IdentityQueryWithoutAListFailsAndFillsNothing) {
    ds_test::FixtureBundle::get().removeDevInfo();
    // The record starts with real contents rather than zeros, so that a partial write or a
    // clearing would show in the byte comparison.
    TW_IDENTITY id = twain_testing::hostIdentity(twain_testing::kGenericHost);
    const TW_IDENTITY before = id;
    EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(std::memcmp(&id, &before, sizeof id), 0);
    EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 0);
    EXPECT_EQ(status(), TWCC_BUMMER);
    // Without the list there is no parameter list for the scan module either: the open fails,
    // and its condition code outlives the object the failure released.
    EXPECT_EQ(open(), TWRC_FAILURE);
    EXPECT_FALSE(ds::testing::currentDataSource());
    // The object that failed to open is gone and this query makes another. The code reaches it
    // through gPendingCondition, which the entry fills just before it lets go of the failed
    // object.
    EXPECT_EQ(status(), TWCC_OPERATIONERROR);
    EXPECT_EQ(status(), TWCC_SUCCESS);
}

TEST_F(EntryTest, OpenFillsBothIdentitiesAndCloseReleasesTheObject) {
    source_.Id = 9;
    ASSERT_EQ(open(), TWRC_SUCCESS);
    expectFixtureIdentity(source_, 9);
    // This extra reference keeps the object alive past the close, so that its final state can
    // still be read.
    auto object = ds::testing::currentDataSource();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->mCurrentState, ds::kStateOpen);
    expectFixtureIdentity(object->mQLDSIdentity, 9);
    EXPECT_EQ(identityText(object->mQLAppIdentity.ProductName), "Generic Host");

    EXPECT_EQ(close(), TWRC_SUCCESS);
    EXPECT_FALSE(ds::testing::currentDataSource());
    EXPECT_EQ(object->mCurrentState, ds::kStateLoaded);
    // Once the test lets go, a count of 0 proves that the entry kept no reference of its own.
    object.reset();
    EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 0);
}

TEST_F(EntryTest, ButtonStopperOpensAndClosesWithoutTheList) {
    app_ = twain_testing::hostIdentity(twain_testing::hostRow("PKTPressgard"), StringForm::ZeroTerminated);
    source_.Id = 12;
    ASSERT_EQ(open(), TWRC_SUCCESS);
    // Apart from the identifier the expected record is all zeros, so the comparison covers every
    // name and version field at once.
    TW_IDENTITY onlyId{};
    onlyId.Id = 12;
    EXPECT_EQ(std::memcmp(&source_, &onlyId, sizeof source_), 0) << "the record carries only the identifier";
    auto object = ds::testing::currentDataSource();
    EXPECT_EQ(object->mIsPKTPressgard, 1);

    EXPECT_EQ(close(), TWRC_SUCCESS);
    // For this host a close does not ask for the object's release, unlike the close of an ordinary
    // host at the end of this test. The object then serves the next open, so what it remembers
    // about the host must be set anew there.
    EXPECT_EQ(ds::testing::currentDataSource(), object) << "the object stays";
    EXPECT_EQ(object->mCurrentState, ds::kStateLoaded);

    // The next host that opens the same object is an ordinary one again.
    app_ = twain_testing::hostIdentity(twain_testing::kGenericHost);
    ASSERT_EQ(open(), TWRC_SUCCESS);
    EXPECT_EQ(object->mIsPKTPressgard, 0);
    EXPECT_EQ(identityText(source_.ProductName), "DSName");
    EXPECT_EQ(close(), TWRC_SUCCESS);
    EXPECT_FALSE(ds::testing::currentDataSource());
}

// The states are set by hand, so no open or scan is needed to reach them. Each refused state must
// leave the caller's value untouched and set a sequence error.
TEST_F(EntryTest, TransferGroupByState) {
    auto object = std::make_shared<QLTWAIN_KV582N_180100>();
    ds::testing::installDataSource(object);
    for (std::int16_t state :
         {ds::kStateLoaded, ds::kStateOpen, ds::kStateEnabled, ds::kStateXferReady, ds::kStateTransferring}) {
        object->mCurrentState = state;
        // Starting from 0 shows whether the triplet wrote: the accepted states give 2, the value
        // of DG_IMAGE, and the refused ones leave 0.
        TW_UINT32 group = 0;
        const bool taken = ds::isOpenBeforeTransfer(state);
        EXPECT_EQ(call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), taken ? TWRC_SUCCESS : TWRC_FAILURE) << state;
        EXPECT_EQ(group, taken ? 2u : 0u) << state;
        // The same object serves all states, so an accepted call must also clear a code left by an
        // earlier refusal; a refused call keeps its own.
        EXPECT_EQ(object->getConditionCode(), taken ? TWCC_SUCCESS : TWCC_SEQERROR) << state;
    }
    object->mCurrentState = ds::kStateOpen;
    // The state is one that accepts MSG_GET, so the refusal can only come from the message.
    EXPECT_EQ(call(DG_CONTROL, DAT_XFERGROUP, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(object->getConditionCode(), TWCC_BADPROTOCOL);
}

TEST_F(EntryTest, DisableOrCloseWhileEnabledMarksTheHostAsLeaving) {
    auto object = std::make_shared<QLTWAIN_KV582N_180100>();
    ds::testing::installDataSource(object);
    object->mCurrentState = ds::kStateEnabled;
    int cancels = 0;
    // The address of the counter serves as the observer's key. The callback refers to that local
    // variable, so it has to be removed before the test returns.
    ns::NotificationCenter::defaultCenter().addObserver(&cancels, "Cancel_Scan", object.get(),
                                                        [&](const ns::Notification&) { ++cancels; });
    // Close while enabled releases everything and still answers a sequence error.
    EXPECT_EQ(close(), TWRC_FAILURE);
    // The test's own reference makes the code readable after the release. The entry has also put
    // it in gPendingCondition, where the next triplet that reaches an object takes it out.
    EXPECT_EQ(object->getConditionCode(), TWCC_SEQERROR);
    EXPECT_EQ(object->mAppWillTerminate, 1);
    EXPECT_EQ(cancels, 0) << "no progress window, no cancel";
    EXPECT_FALSE(ds::testing::currentDataSource());
    ns::NotificationCenter::defaultCenter().removeObserver(&cancels);
}

// Checks that checkIdentity rewrites the host's three names in place, whichever form they came in,
// to a length byte followed by the text. 32 characters are the most it accepts: a text of 33
// becomes empty rather than being cut.
TEST_F(EntryTest, HostIdentityStrings) {
    auto object = std::make_shared<QLTWAIN_KV582N_180100>();
    struct Case {
        std::string text;
        StringForm form;
        std::string expected;
    };
    // The two forms differ in their first byte: zero-terminated "Readiris" starts with 'R', which
    // is 82, while the Pascal form starts with its length, 8.
    const Case cases[] = {
        {std::string(40, 'P'), StringForm::ZeroTerminated, ""},
        {std::string(31, 'P'), StringForm::ZeroTerminated, std::string(31, 'P')},
        {std::string(32, 'P'), StringForm::ZeroTerminated, std::string(32, 'P')},
        {std::string(33, 'P'), StringForm::ZeroTerminated, ""},
        {"Readiris", StringForm::ZeroTerminated, "Readiris"},
        {"Readiris", StringForm::Pascal, "Readiris"},
        {"", StringForm::ZeroTerminated, ""},
    };
    for (const auto& c : cases) {
        object->mQLAppIdentity = twain_testing::makeIdentity(c.text, c.text, c.text, c.form);
        object->checkIdentity();
        for (const TW_STR32* field : {&object->mQLAppIdentity.Manufacturer, &object->mQLAppIdentity.ProductFamily,
                                      &object->mQLAppIdentity.ProductName}) {
            // The cast keeps a length byte above 127 from turning negative where char is signed.
            EXPECT_EQ(static_cast<unsigned char>((*field)[0]), c.expected.size()) << c.text;
            EXPECT_EQ(identityText(*field), c.expected) << c.text;
        }
    }
}

TEST_F(EntryTest, StringComparisons) {
    TW_STR32 readiris{}, readirisPro{}, corrupt{};
    // The counts cover the length byte and the text: 1 + 8 for "Readiris", 1 + 12 for "Readiris
    // Pro".
    std::memcpy(readiris, "\x08Readiris", 9);
    std::memcpy(readirisPro, "\x0cReadiris Pro", 13);
    std::memset(corrupt, 'x', sizeof corrupt);
    corrupt[0] = static_cast<char>(200);  // a length past the field
    EXPECT_TRUE(QLTWAIN_KV582N_180100::strComp(readiris, readiris));
    EXPECT_FALSE(QLTWAIN_KV582N_180100::strComp(readiris, readirisPro));
    // Even compared with itself the field is unequal, since a length of 200 cannot fit in it.
    EXPECT_FALSE(QLTWAIN_KV582N_180100::strComp(corrupt, corrupt));
    // The first 8 characters agree. A count of 9 goes past the end of "Readiris", and counts of 0
    // or 200 are refused even for identical fields.
    EXPECT_TRUE(QLTWAIN_KV582N_180100::strComp2(readiris, readirisPro, 8));
    EXPECT_FALSE(QLTWAIN_KV582N_180100::strComp2(readiris, readirisPro, 9));
    EXPECT_FALSE(QLTWAIN_KV582N_180100::strComp2(readiris, readiris, 0));
    EXPECT_FALSE(QLTWAIN_KV582N_180100::strComp2(readiris, readiris, 200));
}

// A host that calls the entry again from inside a running control triplet, as it does from the
// event handling the source runs while it waits.
class NestingSource : public QLTWAIN_KV582N_180100 {
public:
    explicit NestingSource(TW_IDENTITY* app) : app_(app) {}

    // Runs in place of the real operation, inside the outer triplet, and records what two nested
    // calls see. The results are kept in members and checked by the test after the outer call has
    // returned.
    TW_UINT16 controlXferGroup(pTW_IDENTITY, TW_UINT16, TW_MEMREF) override {
        processingInside = mQLTWAINProcessing;
        TW_CAPABILITY cap{};
        cap.Cap = CAP_XFERCOUNT;
        nestedCapability = DS_Entry(app_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
        // Read before the nested close, because a triplet that succeeds resets the object's code.
        nestedCapabilityCode = getConditionCode();
        TW_IDENTITY source{};
        // This close empties the process-wide reference while the outer call is still running in
        // this very object; the outer entry's own reference keeps it valid until the return.
        nestedClose = DS_Entry(app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        processingAfterNested = mQLTWAINProcessing;
        return TWRC_SUCCESS;
    }

    // An exception that is not std::bad_alloc, to reach the dispatch's last handler.
    TW_UINT16 controlStatus(pTW_IDENTITY, TW_UINT16, pTW_STATUS) override { throw std::runtime_error("broken"); }

    // The flag takes the values 0 and 1, so -1 shows that the override never ran.
    std::int16_t processingInside = -1, processingAfterNested = -1;
    TW_UINT16 nestedCapability = 0, nestedCapabilityCode = 0, nestedClose = 0;

private:
    // Not owned: the identity must outlive the source.
    TW_IDENTITY* app_;
};

TEST_F(EntryTest, NestedTripletsDuringAControlTriplet) {
    auto object = std::make_shared<NestingSource>(&app_);
    ds::testing::installDataSource(object);
    // The object must be open, or the nested close would have no session to end.
    ASSERT_EQ(open(), TWRC_SUCCESS);
    int cancels = 0;
    ns::NotificationCenter::defaultCenter().addObserver(&cancels, "Cancel_Scan", object.get(),
                                                        [&](const ns::Notification&) { ++cancels; });

    TW_UINT32 group = 0;
    EXPECT_EQ(call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_EQ(object->processingInside, 1);
    // The flag is 1 while the outer control triplet runs, and a capability triplet that arrives
    // then gets a sequence error. The close is let through and resets the flag, so it already
    // reads 0 before the outer triplet ends.
    EXPECT_EQ(object->nestedCapability, TWRC_FAILURE);
    EXPECT_EQ(object->nestedCapabilityCode, TWCC_SEQERROR);
    EXPECT_EQ(object->nestedClose, TWRC_SUCCESS);
    EXPECT_EQ(object->processingAfterNested, 0);
    EXPECT_EQ(object->mQLTWAINProcessing, 0);
    EXPECT_EQ(cancels, 1) << "the nested close cancels the running scan";
    EXPECT_EQ(object->mCurrentState, ds::kStateLoaded);
    // The nested close let the entry release the object, but only after the outer triplet.
    EXPECT_FALSE(ds::testing::currentDataSource());
    // The one object left is held by the test itself, as the reset below confirms.
    EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 1);
    ns::NotificationCenter::defaultCenter().removeObserver(&cancels);
    object.reset();
    EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 0);
}

TEST_F(EntryTest, NoExceptionLeavesTheEntry) {
    auto object = std::make_shared<NestingSource>(&app_);
    ds::testing::installDataSource(object);
    TW_STATUS status{};
    EXPECT_EQ(call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    // The code is read from the object directly, since the status query is the very triplet that
    // throws.
    EXPECT_EQ(object->getConditionCode(), TWCC_BUMMER);
    EXPECT_EQ(object->mQLTWAINProcessing, 1) << "the triplet never finished";
}

TEST_F(EntryTest, CallbackWithoutASourceManagerFails) {
    TW_IDENTITY source{};
    EXPECT_EQ(dsmInvokeCallback(&source, &app_, MSG_XFERREADY), TWRC_FAILURE);
}

// A manager's entry points, as a TWAIN 2 manager hands them over before it opens the source.
struct RecordingManager {
    // Keeps the identifiers instead of the pointers, so a record stays readable after the
    // identities are gone.
    struct Call {
        TW_UINT32 origin, destination, DG;
        TW_UINT16 DAT, MSG;
        TW_MEMREF data;
    };
    // Static because the entry is handed over as a plain function pointer and has no object to
    // write to. The list outlives a test, so a test that counts calls clears it first.
    static inline std::vector<Call> calls;
    static TW_UINT16 entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                           TW_MEMREF data) {
        calls.push_back({origin ? origin->Id : 0, dest ? dest->Id : 0, DG, DAT, MSG, data});
        return TWRC_SUCCESS;
    }
    // A handle here is the memory address itself, so locking returns it unchanged and unlocking
    // has nothing to do.
    static TW_HANDLE allocate(TW_UINT32 size) { return std::calloc(1, size); }
    static void release(TW_HANDLE h) { std::free(h); }
    static TW_MEMREF lock(TW_HANDLE h) { return h; }
    static void unlock(TW_HANDLE) {}
    static TW_ENTRYPOINT points() {
        TW_ENTRYPOINT p{};
        // The entry refuses a record whose Size is smaller than the structure it was built with.
        p.Size = sizeof p;
        p.DSM_Entry = entry;
        p.DSM_MemAllocate = allocate;
        p.DSM_MemFree = release;
        p.DSM_MemLock = lock;
        p.DSM_MemUnlock = unlock;
        return p;
    }
};

TEST_F(EntryTest, MessagesGoAsDatNullThroughTheHandedEntry) {
    RecordingManager::calls.clear();
    TW_ENTRYPOINT points = RecordingManager::points();
    ASSERT_EQ(call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &points), TWRC_SUCCESS);
    EXPECT_EQ(QLTWAIN_KV582N_180100::liveCount(), 0) << "taken without an object";
    TW_IDENTITY source{};
    source.Id = 5;
    app_.Id = 6;
    for (TW_UINT16 message : {MSG_XFERREADY, MSG_CLOSEDSREQ})
        EXPECT_EQ(dsmInvokeCallback(&source, &app_, message), TWRC_SUCCESS);
    // Stops the test on a wrong count, since the checks below index both entries.
    ASSERT_EQ(RecordingManager::calls.size(), 2u);
    for (const auto& c : RecordingManager::calls) {
        EXPECT_EQ(c.origin, 5u);
        EXPECT_EQ(c.destination, 6u);
        EXPECT_EQ(c.DG, static_cast<TW_UINT32>(DG_CONTROL));
        EXPECT_EQ(c.DAT, DAT_NULL);
        EXPECT_EQ(c.data, nullptr);
    }
    EXPECT_EQ(RecordingManager::calls[0].MSG, MSG_XFERREADY);
    EXPECT_EQ(RecordingManager::calls[1].MSG, MSG_CLOSEDSREQ);

    // A close ends the session the calls were handed over for.
    source_.Id = 9;
    ASSERT_EQ(open(), TWRC_SUCCESS);
    ASSERT_EQ(close(), TWRC_SUCCESS);
    // The close released the object and with it the entry drops the manager's calls, so the
    // message fails and the recorded count stays at 2.
    EXPECT_EQ(dsmInvokeCallback(&source, &app_, MSG_XFERREADY), TWRC_FAILURE);
    EXPECT_EQ(RecordingManager::calls.size(), 2u);
}

// A refused record is answered without an object, so each code has to come back through the status
// query that follows.
TEST_F(EntryTest, EntryPointsThatCannotServeAreRefused) {
    TW_ENTRYPOINT noFree = RecordingManager::points();
    noFree.DSM_MemFree = nullptr;
    TW_ENTRYPOINT small = RecordingManager::points();
    small.Size = 8;
    // The message is checked before the record: the get passes the record without a free function,
    // yet answers TWCC_BADPROTOCOL and not TWCC_BADVALUE.
    const struct {
        const char* what;
        TW_UINT16 MSG;
        TW_ENTRYPOINT* points;
        TW_UINT16 conditionCode;
    } cases[] = {
        {"no record", MSG_SET, nullptr, TWCC_BADVALUE},
        {"no free", MSG_SET, &noFree, TWCC_BADVALUE},
        {"too small", MSG_SET, &small, TWCC_BADVALUE},
        {"a get", MSG_GET, &noFree, TWCC_BADPROTOCOL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(DG_CONTROL, DAT_ENTRYPOINT, c.MSG, c.points), TWRC_FAILURE) << c.what;
        EXPECT_EQ(status(), c.conditionCode) << c.what;
        // Removes the object that the status query made, so each case starts without one.
        ds::testing::installDataSource(nullptr);
    }
}

}  // namespace
