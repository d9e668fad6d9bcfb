// The observer groups: each registers exactly its notifications with the given sender filter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "twain_source/entry/ql_twain.h"

namespace {

// The groups, their notifications and handlers.
struct Observation {
    // The number given to dsAddObserver. Several rows share a group, and group 5 has no row at
    // all.
    int group;
    const char* name;
    // Compared as text with what QL_COUNT records, so it must be spelled exactly like the member
    // function that handles the notification.
    const char* handler;
};
// The order of the rows matters: postAll posts in this order and the tests compare the deliveries
// in order. A new row also needs its QL_COUNT line in CountingSource and a higher total in the
// tests.
const Observation kObservations[] = {
    {0, "DS_CLOSE_PROGRESS_WIN", "dsCloseProgressWin"},
    {1, "Click_CloseButton", "uiCloseButton"},
    {1, "UILessMode_CancelClosePost", "uiLessCloseButton"},
    {1, "needScanResultWindowPost", "uiResultWindow"},
    {1, "clickCloseButtonPost", "uiCloseResultWin"},
    {1, "closeSelectClickButtonPost", "uiCloseSelectWin"},
    {1, "setALMUserInterfaceData", "uiAlmNotify"},
    {1, "Preview_Scan", "viaDsPreview_Scan"},
    {1, "crop_Imageset2", "viaDscrop_Imageset2"},
    {1, "Auto_Crop2", "viaDsAuto_Crop2"},
    {1, "StandardMode_Scan", "viaDsStandardMode_Scan"},
    {1, "MultiScanMode_Scan", "viaDsMultiScanMode_Scan"},
    {1, "AdvancedMode_Scan", "viaDsAdvancedMode_Scan"},
    {1, "Zoom_Scan", "viaDsZoom_Scan"},
    {1, "ScanModule_Backup2", "viaDsScanModule_Backup2"},
    {1, "ScanModule_Resume2", "viaDsScanModule_Resume2"},
    {1, "Clear_Preview", "viaDsClear_Preview"},
    {1, "Set_User_Gamma", "viaDsSet_User_Gamma"},
    {1, "ExecuteCalibrationPost", "viaDsExecuteCalibrationPost"},
    {1, "ExecuteScannerTestPost", "viaDsExecuteScannerTestPost"},
    {1, "Set_ShutOffLampTime", "viaDsSet_ShutOffLampTime"},
    {1, "UILessMode_Scan", "viaDsUILessMode_Scan"},
    {1, "changeInputSourcePost", "viaDschangeInputSourcePost"},
    {1, "ExecuteHSL", "viaExecuteHSL"},
    {1, "ResizeBitmap", "viaResizeBitmap"},
    {1, "NC_SetSilentSetting", "viaSetSilentSetting"},
    {1, "NC_GetSilentSetting", "viaGetSilentSetting"},
    {1, "NC_SetAutoPowerOffSetting", "viaSetAutoPowerOffSetting"},
    {1, "NC_GetAutoPowerOffSetting", "viaGetAutoPowerOffSetting"},
    {2, "Cancel_Scan", "viaDsCancel_Scan"},
    {3, "UILanguageNumPost", "setUILanguageNumNtf"},
    {3, "UIDSBundleIDPost", "setUIDSBundleIDNtf"},
    {4, "SM_DOCUMENT_START", "smDocumentStart"},
    {4, "SM_DOCUMENT_END", "smDocumentEnd"},
    {4, "SM_PAGE_START_OBJECT", "smPageStartObject"},
    {4, "SM_PAGE_END", "smPageEnd"},
    {4, "SM_IMAGEINFO", "smImageInfo"},
    {4, "SM_IMAGEINFO_DUMMY", "smImageInfoDummy"},
    {4, "TWAIN_ERROR_INFORMATION_OBJECT", "smErrorInfoObject"},
    {4, "TWAIN_MODAL_DIALOG_OBJECT", "smModalDialogObject"},
    {4, "ERROR_WILL_BE_NORTIFIED", "smErrorWillOccur"},
    {4, "StartNoSleep", "smStartNoSleep"},
    {4, "StopNoSleep", "smStopNoSleep"},
    {4, "UpdateReadPushButton", "smUpdateReadPushButton"},
    {4, "ALM_NOTIFY_FROM_SM", "smAlmNotify"},
    {4, "createMainWindowPost", "createMainWindowNtf"},
    {4, "showMainWindowPost", "showMainWindowNtf"},
    {4, "closeMainWindowPost", "closeMainWindowNtf"},
    {4, "terminateMainWindowPost", "terminateMainWindowNtf"},
    {4, "setInitSettingPost", "setInitSettingNtf"},
    {4, "setPreviewDataPost", "setPreviewDataNtf"},
    {4, "setPreviewMakeSizePost", "setPreviewMakeSizeNtf"},
    {4, "drawPreviewAreaPost", "drawPreviewAreaNtf"},
    {4, "endPreviewPost", "endPreviewNtf"},
    {4, "endScanPost", "endScanNtf"},
    {4, "ManualCalibrationErrorPost", "ManualCalibrationErrorNtf"},
    {4, "createProgressWindowPost", "createProgressWindowNtf"},
    {4, "showProgressWindowPost", "showProgressWindowNtf"},
    {4, "closeProgressWindowPost", "closeProgressWindowNtf"},
    {4, "releaseProgressWindowPost", "releaseProgressWindowNtf"},
    {4, "setInformationDataPost", "setInformationDataNtf"},
    {4, "setPercentagePost", "setPercentageNtf"},
    {4, "setScanningInfoPost", "setScanningInfoNtf"},
    {4, "setEstimatedRemainingTimePost", "setEstimatedRemainingTimeNtf"},
    {4, "setMessageFieldInfoPost", "setMessageFieldInfoNtf"},
    {4, "displayCalibrationProcWindowPost", "displayCalibrationProcWindowNtf"},
    {4, "closeCalibrationProcWindowPost", "closeCalibrationProcWindowNtf"},
    {4, "displayScannerConnectWindow", "displayScannerConnectWindowNtf"},
    {4, "closeScannerConnectWindow", "closeScannerConnectWindowNtf"},
    {6, "NSApplicationWillTerminateNotification", "getTerminateApp"},
};

// Groups registered with no sender filter.
bool anySender(int group) { return group == 3 || group == 6; }

// One call of a handler. The defaulted comparison lets whole vectors be compared, so a missing, an
// extra, a doubled or a misplaced call makes a test fail.
struct Delivery {
    std::string handler;
    // The object the notification carried, compared by address and never dereferenced.
    const void* sender;
    bool operator==(const Delivery&) const = default;
};

// Counts every delivery through the handlers.
class CountingSource : public QLTWAIN_KV582N_180100 {
public:
    // Removes the registrations while seen and the overrides still exist. Once the base destructor
    // runs, a virtual call no longer reaches the overrides of this class.
    ~CountingSource() override { dsRemoveObserver(50, nullptr); }
    // The calls in the order of their arrival. The tests clear it between two rounds of posts so
    // that each round is judged alone.
    std::vector<Delivery> seen;

// The macro turns the function's name into the recorded text, so the two cannot drift apart. The
// override keyword makes the build fail when the base class has no such virtual handler.
#define QL_COUNT(name) \
    void name(const ns::Notification& n) override { seen.push_back({#name, n.object}); }
    // A handler left out of this list would run the base class's own code and record nothing,
    // which shows up as a missing delivery.
    QL_COUNT(dsCloseProgressWin)
    QL_COUNT(uiCloseButton)
    QL_COUNT(uiLessCloseButton)
    QL_COUNT(uiResultWindow)
    QL_COUNT(uiCloseResultWin)
    QL_COUNT(uiCloseSelectWin)
    QL_COUNT(uiAlmNotify)
    QL_COUNT(viaDsPreview_Scan)
    QL_COUNT(viaDscrop_Imageset2)
    QL_COUNT(viaDsAuto_Crop2)
    QL_COUNT(viaDsStandardMode_Scan)
    QL_COUNT(viaDsMultiScanMode_Scan)
    QL_COUNT(viaDsAdvancedMode_Scan)
    QL_COUNT(viaDsZoom_Scan)
    QL_COUNT(viaDsScanModule_Backup2)
    QL_COUNT(viaDsScanModule_Resume2)
    QL_COUNT(viaDsClear_Preview)
    QL_COUNT(viaDsSet_User_Gamma)
    QL_COUNT(viaDsExecuteCalibrationPost)
    QL_COUNT(viaDsExecuteScannerTestPost)
    QL_COUNT(viaDsSet_ShutOffLampTime)
    QL_COUNT(viaDsUILessMode_Scan)
    QL_COUNT(viaDschangeInputSourcePost)
    QL_COUNT(viaExecuteHSL)
    QL_COUNT(viaResizeBitmap)
    QL_COUNT(viaSetSilentSetting)
    QL_COUNT(viaGetSilentSetting)
    QL_COUNT(viaSetAutoPowerOffSetting)
    QL_COUNT(viaGetAutoPowerOffSetting)
    QL_COUNT(viaDsCancel_Scan)
    QL_COUNT(setUILanguageNumNtf)
    QL_COUNT(setUIDSBundleIDNtf)
    QL_COUNT(smDocumentStart)
    QL_COUNT(smDocumentEnd)
    QL_COUNT(smPageStartObject)
    QL_COUNT(smPageEnd)
    QL_COUNT(smImageInfo)
    QL_COUNT(smImageInfoDummy)
    QL_COUNT(smErrorInfoObject)
    QL_COUNT(smModalDialogObject)
    QL_COUNT(smErrorWillOccur)
    QL_COUNT(smStartNoSleep)
    QL_COUNT(smStopNoSleep)
    QL_COUNT(smUpdateReadPushButton)
    QL_COUNT(smAlmNotify)
    QL_COUNT(createMainWindowNtf)
    QL_COUNT(showMainWindowNtf)
    QL_COUNT(closeMainWindowNtf)
    QL_COUNT(terminateMainWindowNtf)
    QL_COUNT(setInitSettingNtf)
    QL_COUNT(setPreviewDataNtf)
    QL_COUNT(setPreviewMakeSizeNtf)
    QL_COUNT(drawPreviewAreaNtf)
    QL_COUNT(endPreviewNtf)
    QL_COUNT(endScanNtf)
    QL_COUNT(ManualCalibrationErrorNtf)
    QL_COUNT(createProgressWindowNtf)
    QL_COUNT(showProgressWindowNtf)
    QL_COUNT(closeProgressWindowNtf)
    QL_COUNT(releaseProgressWindowNtf)
    QL_COUNT(setInformationDataNtf)
    QL_COUNT(setPercentageNtf)
    QL_COUNT(setScanningInfoNtf)
    QL_COUNT(setEstimatedRemainingTimeNtf)
    QL_COUNT(setMessageFieldInfoNtf)
    QL_COUNT(displayCalibrationProcWindowNtf)
    QL_COUNT(closeCalibrationProcWindowNtf)
    QL_COUNT(displayScannerConnectWindowNtf)
    QL_COUNT(closeScannerConnectWindowNtf)
    QL_COUNT(getTerminateApp)
#undef QL_COUNT
};

// Three senders, told apart by their addresses.
const char kSenderA = 'a';
// Used to register the same group a second time under another sender, which must survive the
// removal for the first one.
const char kSenderB = 'b';
// Never given to dsAddObserver as a filter, so only registrations without a filter may hear it.
const char kStranger = 's';

// Posts the names of all groups, not just the one under test, so that a group which also
// registered a name of another group is caught.
void postAll(const void* sender) {
    for (const auto& o : kObservations) ns::NotificationCenter::defaultCenter().post(o.name, sender);
}

// Picks the group's rows in table order. The sender is the one that posts, not the filter: a group
// without a filter records whoever posted.
std::vector<Delivery> expectedFor(int group, const void* sender) {
    std::vector<Delivery> out;
    for (const auto& o : kObservations)
        if (o.group == group) out.push_back({o.handler, sender});
    return out;
}

TEST(ObserverGroups, EachGroupRegistersExactlyItsNamesWithTheSenderFilter) {
    // The expectations are built from the table itself, so a row lost from it would go unnoticed
    // without this fixed total: 1 + 28 + 1 + 2 + 37 + 1 for groups 0, 1, 2, 3, 4 and 6.
    ASSERT_EQ(std::size(kObservations), 70u);
    for (int group : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(group);
        CountingSource ds;
        // Groups 3 and 6 are registered with null, which lets any sender through.
        const void* filter = anySender(group) ? nullptr : &kSenderA;
        ds.dsAddObserver(group, filter);
        postAll(&kSenderA);
        // For group 2 this means exactly one delivery, viaDsCancel_Scan, out of the 70 posts.
        EXPECT_EQ(ds.seen, expectedFor(group, &kSenderA));
        ds.seen.clear();
        postAll(&kStranger);
        // Groups 3 and 6 hear the stranger as well, group 3 with its two rows. For the other
        // groups the list has to stay empty.
        EXPECT_EQ(ds.seen, anySender(group) ? expectedFor(group, &kStranger) : std::vector<Delivery>{})
            << "another sender";
    }
    // Numbers on both sides of the valid ones, the gap at 5, and 50, which means something to
    // dsRemoveObserver but not to dsAddObserver.
    for (int group : {-1, 5, 7, 50}) {
        CountingSource ds;
        // Null is the widest filter, so anything registered by mistake would be heard whoever
        // posts.
        ds.dsAddObserver(group, nullptr);
        postAll(&kSenderA);
        EXPECT_TRUE(ds.seen.empty()) << "group " << group << " registers nothing";
    }
}

TEST(ObserverGroups, RemovingGroupOneOrTwoTakesOnlyThatSendersRegistrations) {
    for (int group : {1, 2}) {
        SCOPED_TRACE(group);
        CountingSource ds;
        ds.dsAddObserver(group, &kSenderA);
        ds.dsAddObserver(group, &kSenderB);
        // The partner group: 2 when group 1 is removed, 1 when group 2 is removed. It shares the
        // sender, so a removal that looked at the sender alone would take it too.
        ds.dsAddObserver(group == 1 ? 2 : 1, &kSenderA);
        ds.dsAddObserver(4, &kSenderA);
        ds.dsRemoveObserver(group, &kSenderA);

        postAll(&kSenderA);
        // Deliveries follow the order of the posts, which is the table's.
        std::vector<Delivery> inOrder;
        // Removing group 1 leaves 1 + 37 = 38 deliveries from this sender, removing group 2 leaves
        // 28 + 37 = 65.
        for (const auto& o : kObservations)
            if (o.group == (group == 1 ? 2 : 1) || o.group == 4) inOrder.push_back({o.handler, &kSenderA});
        EXPECT_EQ(ds.seen, inOrder) << "the other groups of that sender stay";
        ds.seen.clear();
        postAll(&kSenderB);
        EXPECT_EQ(ds.seen, expectedFor(group, &kSenderB)) << "the same group of another sender stays";
    }
}

TEST(ObserverGroups, OnlyGroupFiftyRemovesEverything) {
    CountingSource ds;
    // These four groups get a sender, while 3 and 6 below are registered without one, so together
    // all the rows of the table are covered.
    for (int group : {0, 1, 2, 4}) ds.dsAddObserver(group, &kSenderA);
    ds.dsAddObserver(3, nullptr);
    ds.dsAddObserver(6, nullptr);
    // Besides real groups, this tries 5, which has no rows, and 51, the neighbour of the number
    // that does remove.
    for (int group : {0, 3, 4, 6, 5, 51}) ds.dsRemoveObserver(group, &kSenderA);
    // Tried again with null, the value these two were registered with, so that a differing sender
    // cannot be the reason why they stay.
    for (int group : {3, 6}) ds.dsRemoveObserver(group, nullptr);
    postAll(&kSenderA);
    EXPECT_EQ(ds.seen.size(), 70u) << "no other group number removes anything";
    ds.seen.clear();
    // With 50 the sender does not narrow the removal: null is passed here, and the registrations
    // made for kSenderA go as well.
    ds.dsRemoveObserver(50, nullptr);
    postAll(&kSenderA);
    EXPECT_TRUE(ds.seen.empty());
}

TEST(ObserverGroups, TheObjectLeavesNoRegistrationBehind) {
    // The plain class is used on purpose, because the destructor of CountingSource removes the
    // registrations itself and would hide what the base destructor does.
    auto ds = std::make_unique<QLTWAIN_KV582N_180100>();
    ds->dsAddObserver(3, nullptr);
    // One group without and one with a sender filter, so that both kinds of registration have to
    // be gone after the reset.
    ds->dsAddObserver(4, &kSenderA);
    ds.reset();
    // A registration left behind would call into the freed object (the sanitizer build sees it).
    postAll(&kSenderA);
}

}  // namespace
