// Enabling and disabling, the pending-transfers triplet and the two transfer set-ups, on a
// data-source object with an idle scan module and the user-interface doubles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "twain_source/testing/ds_test_fixture.h"

namespace {

using ds_test::OpenSource;

// Answers the scan module's page-loop questions from the test and counts them.
class ScriptedSource : public QLTWAIN_KV582N_180100 {
public:
    // Records which source was asked for, so that a test can check the choice between platen,
    // feeder and duplex as well as the number of questions.
    std::int16_t smContinousScan2(std::int32_t source) override {
        asked.push_back(source);
        return following;
    }
    std::int32_t smGetButtonMultiPagePDF() override { return button; }
    std::vector<std::int32_t> asked;
    // With both answers at 0 there is no further page and no next document, so a test that sets
    // neither sees the document end.
    std::int16_t following = 0;
    std::int32_t button = 0;
};

// Puts the scripted source in place of the one the base fixture made. Tests that loop over cases
// call TearDown and SetUp themselves, because page numbers, flags and errors would carry over from
// one case to the next.
class Enable : public OpenSource {
protected:
    void SetUp() override {
        OpenSource::SetUp();
        auto scripted = std::make_unique<ScriptedSource>();
        // The plain pointer is taken before the ownership moves on. It belongs to the current
        // source, so it must be read afresh after each SetUp.
        scripted_ = scripted.get();
        makeSource(std::move(scripted));
    }
    TW_UINT16 ui(TW_UINT16 msg, TW_BOOL show = 0) {
        TW_USERINTERFACE u{};
        u.ShowUI = show;
        return ds().controlUserInterface(nullptr, msg, &u);
    }
    TW_UINT16 pending(TW_UINT16 msg, TW_PENDINGXFERS& p) { return ds().controlPendingXfers(nullptr, msg, &p); }
    // A page of `rows` rows whose transfer ended after `transferred` of them.
    void transferredPage(std::int32_t rows, std::int32_t transferred) {
        // A whole page is left as done with its rows back at 0, a partial one as not done with its
        // rows standing. That difference is what finishPageAndCountNext uses to tell a cut page:
        // 10 of 10 leaves 0 rows, 4 of 10 leaves 4.
        ds().mCurrentState = ds::kStateTransferring;
        ds().mIsTransferReady = transferred == rows ? 0 : 1;
        ds().mXferDone = transferred == rows ? 1 : 0;
        ds().mImageInfo.ImageLength = rows;
        ds().mRowsTransfered = transferred == rows ? 0 : transferred;
    }
    ScriptedSource* scripted_ = nullptr;
};

TEST_F(Enable, TheUserInterfaceModuleIsMadeOnceForTwoEnables) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(ui(MSG_ENABLEDS, 1), TWRC_SUCCESS);
        EXPECT_EQ(ds().mCurrentState, ds::kStateEnabled);
        EXPECT_EQ(ds().mIsUILessMode, 0);
        ASSERT_EQ(ui(MSG_DISABLEDS), TWRC_SUCCESS);
        EXPECT_EQ(ds().mCurrentState, ds::kStateOpen);
    }
    // The module survives the disable, so the second enable skips its creation, while the window
    // is shown again in each round.
    EXPECT_EQ(ui_->calls("module.setSMInterfaceMode").size(), 1u);
    EXPECT_EQ(ui_->calls("module.showMainWindowMainThreadMode").size(), 2u);
}

TEST_F(Enable, AWindowLessPlatenEnableIsReadyBeforeAnythingIsScanned) {
    // The watches must exist before the enable, since both notifications would be posted during
    // that call.
    ds_test::Watch scans("StandardMode_Scan", &ds());
    ds_test::Watch lamp("Set_ShutOffLampTime", &ds());
    ASSERT_EQ(ui(MSG_ENABLEDS, 0), TWRC_SUCCESS);
    EXPECT_EQ(ds_test::callbacks(), std::vector<TW_UINT16>{MSG_XFERREADY});
    EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
    EXPECT_EQ(ds().mIsUILessMode, 1);
    EXPECT_EQ(scans.count(), 0u);
    ASSERT_EQ(lamp.count(), 1u);
    EXPECT_EQ(lamp.last().get("ShutOffLampTime").intValue(), 12);
}

TEST_F(Enable, EnableAndDisableOutOfTheirStates) {
    // An enable is accepted only in the open state, so a second one in a row is refused.
    ds().mCurrentState = ds::kStateEnabled;
    EXPECT_EQ(ui(MSG_ENABLEDS), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_SEQERROR);
    ds().mCurrentState = ds::kStateXferReady;
    EXPECT_EQ(ui(MSG_DISABLEDS), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_SEQERROR);
    // The refused disable has still closed the window and reset the source, but the state must not
    // move.
    EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
    // A pending device error lets the host out of any state.
    ds().mDeviceError = 1213;
    EXPECT_EQ(ui(MSG_DISABLEDS), TWRC_SUCCESS);
    EXPECT_EQ(ds().mCurrentState, ds::kStateOpen);
    // This message is neither enable nor disable, so the protocol check answers before any state
    // is looked at.
    EXPECT_EQ(ui(0x503), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_BADPROTOCOL);
}

TEST_F(Enable, EndTransferAfterPartOfThePagePostsCancelOnce) {
    ds_test::Watch cancel("Cancel_Scan", &ds());
    // Would announce another page if the answer reached the count; the 0 below shows that a cut
    // page does not let it through.
    scripted_->following = 1;
    transferredPage(10, 4);
    TW_PENDINGXFERS p{};
    ASSERT_EQ(pending(MSG_ENDXFER, p), TWRC_SUCCESS);
    EXPECT_EQ(p.Count, 0);
    EXPECT_EQ(ds().mCurrentState, ds::kStateEnabled);
    EXPECT_EQ(cancel.count(), 1u);
}

TEST_F(Enable, EndTransferAsksForFurtherPagesFrom2008On) {
    struct Case {
        std::int32_t modelYear;
        std::int16_t scanningMode, adfOption, following;
        std::vector<std::int32_t> asked;
        TW_UINT16 count;
        std::int16_t state;
    };
    // The first row offers a page that a 2007 model must not ask for, so nothing is recorded and
    // the count stays 0. The others ask for the platen (0), the feeder with duplex (2) and the
    // feeder alone (1); the answer -1 reaches the host as 0xFFFF.
    const Case cases[] = {
        {2007, 0, 0, 1, {}, 0, ds::kStateEnabled},
        {2008, 0, 0, 0, {0}, 0, ds::kStateEnabled},
        {2010, 1, 2, -1, {2}, 0xFFFF, ds::kStateXferReady},
        {2010, 1, 0, 3, {1}, 3, ds::kStateXferReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelYear);
        TearDown();
        SetUp();
        ds().mModelYear = c.modelYear;
        ds().mScanningMode = c.scanningMode;
        ds().mADFOption = c.adfOption;
        scripted_->following = c.following;
        transferredPage(10, 10);
        // What the scan module's page end left: no further crops.
        ds().mXferCount = 0;
        TW_PENDINGXFERS p{};
        ASSERT_EQ(pending(MSG_ENDXFER, p), TWRC_SUCCESS);
        EXPECT_EQ(scripted_->asked, c.asked);
        EXPECT_EQ(p.Count, c.count);
        EXPECT_EQ(ds().mCurrentState, c.state);
        // The page number rises only when a next page was announced.
        EXPECT_EQ(ds().mDoingDSpage, c.state == ds::kStateXferReady ? 2 : 1);
    }
}

TEST_F(Enable, AScanErrorThatNeverComesEndsAfterThirtySecondsOfClock) {
    struct Case {
        const char* what;
        std::int16_t following;
        std::int32_t button;
        bool multiPage;
    };
    // Two different ways lead into the same wait: the count mark, which showCountMarkError
    // handles, and a negative button in askForNextDocument.
    const Case cases[] = {
        {"count 65534", static_cast<std::int16_t>(65534), 0, false},
        {"negative button of the next document", 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        scripted_->following = c.following;
        scripted_->button = c.button;
        if (c.multiPage) {
            // All three flags are needed before the end of a document asks for the next one.
            ds().mMultiPage = 1;
            ds().mPullPush = 1;
            ds().mCalledSMMultiPage = 1;
        }
        transferredPage(10, 10);
        const auto before = clock_->elapsed();
        TW_PENDINGXFERS p{};
        EXPECT_EQ(pending(MSG_ENDXFER, p), TWRC_FAILURE);
        // Measured on the test's clock. The upper bound leaves room for the other waits, but a
        // wait that ran twice would take 60 seconds and fail.
        EXPECT_GE(clock_->elapsed() - before, std::chrono::seconds(30));
        EXPECT_LT(clock_->elapsed() - before, std::chrono::seconds(40));
        // Nothing stored an error during the wait, so this is the one the source puts in itself.
        EXPECT_EQ(deviceError(), 1216);
        EXPECT_EQ(ds().mErrNum, (std::array<std::int32_t, 3>{0, 30, 0}));
        EXPECT_EQ(p.Count, 0);
        EXPECT_EQ(ds().mCurrentState, ds::kStateEnabled);
    }
}

TEST_F(Enable, SetupMemXferSizes) {
    struct Case {
        const char* host;
        std::int16_t samples, depth;
        std::int32_t width, length;
        TW_UINT32 min, max, preferred;
    };
    // The rows cover each way of sizing. One-bit rows of 13 bytes are raised to the fixed
    // minimums; a page of 3000000 bytes is capped at 1048576, and one of 1000 is offered whole.
    // The last two use multiples of 16 rows: 96 rows of 300 bytes give 28800, while a page of
    // exactly 16 rows falls back to one row.
    const Case cases[] = {
        {"ImageReady", 1, 1, 100, 100, 4096, 65536, 65536}, {"Generic", 3, 8, 1000, 1000, 3000, 1048576, 1048576},
        {"Generic", 1, 8, 100, 10, 100, 1000, 1000},        {"Microsoft", 3, 8, 100, 100, 300, 28800, 28800},
        {"Microsoft", 1, 8, 100, 16, 100, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::to_string(c.width));
        TearDown();
        SetUp();
        // Set after SetUp, which has just built a new source.
        setHost(c.host);
        ds().mCurrentState = ds::kStateXferReady;
        ds().mSamplesPerPixel = c.samples;
        ds().mCurBitDepth = c.depth;
        // controlSetupMemXfer reads mImageInfo and not these fields, so each case also runs the
        // step that brings the image information up to date.
        ds().mImageWidth = c.width;
        ds().mImageLength = c.length;
        TW_SETUPMEMXFER s{};
        ASSERT_EQ(ds().controlSetupMemXfer(nullptr, MSG_GET, &s), TWRC_SUCCESS);
        EXPECT_EQ(s.MinBufSize, c.min);
        EXPECT_EQ(s.MaxBufSize, c.max);
        EXPECT_EQ(s.Preferred, c.preferred);
    }
    // Once a transfer is running the sizes can no longer be asked for.
    ds().mCurrentState = ds::kStateTransferring;
    TW_SETUPMEMXFER s{};
    EXPECT_EQ(ds().controlSetupMemXfer(nullptr, MSG_GET, &s), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_SEQERROR);
}

TEST_F(Enable, SetupFileXfer2) {
    ds().mCurrentState = ds::kStateOpen;
    const auto call = [&](TW_UINT16 msg, TW_SETUPFILEXFER2* s) { return ds().controlSetupFileXfer2(nullptr, msg, s); };
    TW_SETUPFILEXFER2 s{};
    // Before any set: no name, type 0, format 0.
    ASSERT_EQ(call(MSG_GET, &s), TWRC_SUCCESS);
    // The query hands out the stored structure as it stands; working out the default path has not
    // filled it in.
    EXPECT_EQ(s.FileName, nullptr);
    EXPECT_EQ(s.FileNameType, 0);
    EXPECT_EQ(s.Format, 0);
    ASSERT_EQ(call(MSG_GETDEFAULT, &s), TWRC_SUCCESS);
    // The default name lies in the user's private temporary folder, not in one every user writes.
    const std::string byDefault = static_cast<const char*>(s.FileName);
    const std::filesystem::path defaultFolder = std::filesystem::path(byDefault).parent_path();
    EXPECT_EQ(std::filesystem::path(byDefault).filename(), "Quillora.jpg");
    EXPECT_EQ(std::filesystem::status(defaultFolder).permissions(), std::filesystem::perms::owner_all) << byDefault;
    EXPECT_EQ(s.FileNameType, TWTY_STR1024);
    EXPECT_EQ(s.Format, TWFF_SPIFF);

    const std::string path = std::string(QL_BINARY_DIR) + "/memxfer-setup-file.jpg";
    std::string name = path;
    TW_SETUPFILEXFER2 set{};
    set.FileName = name.data();
    set.FileNameType = TWTY_STR1024;
    set.Format = TWFF_TIFF;
    ASSERT_EQ(call(MSG_SET, &set), TWRC_SUCCESS);
    // Overwrites the host's buffer in place, so an answer that still pointed into it would read as
    // a row of x.
    name.assign(name.size(), 'x');  // the source keeps its own copy
    TW_SETUPFILEXFER2 got{};
    ASSERT_EQ(call(MSG_GET, &got), TWRC_SUCCESS);
    EXPECT_EQ(std::string(static_cast<const char*>(got.FileName)), path);
    EXPECT_EQ(got.Format, TWFF_TIFF);
    EXPECT_EQ(ds().mFileCurFullPathStr, path);
    std::remove(path.c_str());

    // A name without its end within PATH_MAX bytes is not read past them.
    std::vector<char> unterminated(PATH_MAX, 'a');
    set.FileName = unterminated.data();
    EXPECT_EQ(call(MSG_SET, &set), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_BADVALUE);
    ASSERT_EQ(call(MSG_GET, &got), TWRC_SUCCESS);
    // The refused name also drops the one set before, so the default is back and not the earlier
    // path.
    EXPECT_EQ(static_cast<const char*>(got.FileName), byDefault);
    EXPECT_EQ(call(MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_BADVALUE);
    ds().mCurrentState = ds::kStateTransferring;
    EXPECT_EQ(call(MSG_GET, &got), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_SEQERROR);
}

// Setting a name makes nothing under it: a link planted there is not followed, its target not
// truncated, and a FIFO is not opened.
TEST_F(Enable, SettingAFileNameTouchesNothingThere) {
    ds().mCurrentState = ds::kStateOpen;
    const std::filesystem::path dir = std::string(QL_BINARY_DIR) + "/setup-file-planted";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "victim") << "keep me\n"; }
    std::filesystem::create_symlink(dir / "victim", dir / "link.tiff");
    // Opening a FIFO for writing waits for a reader, so a set-up that opened the name would hang
    // here instead of passing.
    ASSERT_EQ(::mkfifo((dir / "fifo.tiff").c_str(), 0600), 0);
    for (const char* leaf : {"link.tiff", "fifo.tiff", "new.tiff"}) {
        std::string name = (dir / leaf).string();
        TW_SETUPFILEXFER2 set{};
        set.FileName = name.data();
        set.FileNameType = TWTY_STR1024;
        set.Format = TWFF_TIFF;
        EXPECT_EQ(ds().controlSetupFileXfer2(nullptr, MSG_SET, &set), TWRC_SUCCESS) << leaf;
    }
    // The 8 bytes are the seven characters and the line end written above; a truncating open
    // through the link would leave 0.
    EXPECT_EQ(std::filesystem::file_size(dir / "victim"), 8u);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.tiff"));
    std::filesystem::remove_all(dir);
}

TEST_F(Enable, ResetAndGetOfPendingTransfers) {
    TW_PENDINGXFERS p{};
    ds().mCurrentState = ds::kStateOpen;
    // Nothing can be pending before the source is enabled, so the reset is refused and the state
    // stays open.
    EXPECT_EQ(pending(MSG_RESET, p), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_SEQERROR);
    EXPECT_EQ(ds().mCurrentState, ds::kStateOpen);
    ds().mCurrentState = ds::kStateXferReady;
    ds().mIsTransferReady = 1;
    // The count for an unknown number of pages; it must come back as 0xFFFF in the unsigned field.
    ds().mXferCount = -1;
    ASSERT_EQ(pending(MSG_GET, p), TWRC_SUCCESS);
    EXPECT_EQ(p.Count, 0xFFFF);
    ASSERT_EQ(pending(MSG_RESET, p), TWRC_SUCCESS);
    EXPECT_EQ(p.Count, 0);
    EXPECT_EQ(ds().mCurrentState, ds::kStateEnabled);
    // The state is enabled now and the ready flag is down, so the query still succeeds and answers
    // 0.
    ASSERT_EQ(pending(MSG_GET, p), TWRC_SUCCESS);
    EXPECT_EQ(p.Count, 0);
}

}  // namespace
