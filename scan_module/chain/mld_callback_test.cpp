// The middle-level driver's callback, driven by the fake driver: it sends scripted messages while
// it runs the scanner test (slot 11), through the callback that the start-up bound.
#include "scan_module/chain/mld_callback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace {

using namespace sm;
using namespace sm_testing;

// Index into the fake's callback scripts; it must belong to the driver call that send makes, or
// the scripted messages would not go out during it.
constexpr int kScannerTestSlot = 11;
// A device failure of class 112, which the decoding words differently with the network switch.
constexpr std::uint32_t kClass112 = 0x01007000;

// A copy of a notification, checked after the post has ended. The object is kept for comparison
// only: in the older question it points to a local of the callback that is gone by then.
struct Post {
    std::string name;
    const void* object;
    cf::Dictionary userInfo;
};

// Every post on the default centre while it lives; `answer` runs inside the posts of message 0.
class AllPosts {
public:
    explicit AllPosts(std::function<void(const ns::Notification&)> answer = {}) : answer_(std::move(answer)) {
        ns::NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const ns::Notification& n) {
            // The answer runs before the lock is taken, so it could call posts itself without a
            // deadlock. It has to run inside the post, because the callback reads the slot as soon
            // as the post returns.
            if (answer_ && (n.name == kTWAIN_MODAL_DIALOG_OBJECT || n.name == kTWAIN_MODAL_DIALOG)) answer_(n);
            std::lock_guard<std::mutex> guard(lock_);
            posts_.push_back({n.name, n.object, n.userInfo});
        });
    }
    // The observer captured this object, so it must be gone before the members are.
    ~AllPosts() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    // Returns a copy made under the lock, so the caller can walk it while further posts arrive.
    std::vector<Post> posts() {
        std::lock_guard<std::mutex> guard(lock_);
        return posts_;
    }

private:
    std::function<void(const ns::Notification&)> answer_;
    std::mutex lock_;
    std::vector<Post> posts_;
};

cf::Dictionary dic(std::initializer_list<std::pair<const char*, cf::Value>> entries) {
    cf::Dictionary d;
    for (const auto& [k, v] : entries) d.set(k, v);
    return d;
}

class MLDCallBackTest : public ::testing::Test {
protected:
    void SetUp() override { fake().reset(); }
    // The module goes first, while the temporary folder and the sender it was started with still
    // exist.
    void TearDown() override { module_.reset(); }
    fake_mld::Control& fake() { return fake_mld::control(); }

    // A module on the fixture list `list`, started the newer way or (older) with InitSetting.
    ScanInterface_5& start(const std::string& list, bool older = false,
                           const std::function<void(ParamList&)>& edit = {}) {
        // The fixture list decides which callback gets bound: in the tests below v7 leads to
        // mldCallBack2, v1 and v2 to mldCallBack.
        ParamList p(list);
        if (edit) edit(p);
        // A second call in the same test replaces the module, so a reference returned earlier is
        // no longer valid.
        module_ = std::make_unique<ScanInterface_5>();
        const cf::Dictionary d = startDictionary(p.write(folder_), folder_);
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
        // void. The sender serves only as an address.
        EXPECT_EQ(older ? module_->InitSetting(d) : module_->InitSetting_object(d, &sender_), 0);
        return *module_;
    }
    // The driver sends `messages` while it runs the scanner test; the answers it received.
    std::vector<std::pair<std::uint32_t, std::int32_t>> send(
        std::vector<std::pair<std::uint32_t, std::uint32_t>> messages) {
        {
            // The lock covers just the writing of the script; the block ends before the driver
            // call, so the call does not run with the mutex held.
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().callbacks[kScannerTestSlot] = std::move(messages);
            // Clearing makes the returned answers belong to this run alone, which the callers'
            // check for exactly one answer relies on.
            fake().callbackAnswers.clear();
        }
        EXPECT_EQ(module_->mld()->smif_scan_DoScannerTest(module_->mld_work), 0u);
        std::lock_guard<std::mutex> guard(fake().lock);
        return fake().callbackAnswers;
    }

    TempFolder folder_;
    int sender_ = 0;
    std::unique_ptr<ScanInterface_5> module_;
};

TEST_F(MLDCallBackTest, MessagesPostTheirNotificationsInBothForms) {
    struct Expected {
        std::uint32_t message, value;
        std::vector<std::pair<const char*, cf::Dictionary>> posts;
    };
    // A null dictionary means that the post carried no userInfo at all, which is different from an
    // empty one.
    const cf::Dictionary none = cf::Dictionary::null();
    const cf::Dictionary lampWait = dic({{kProgressTitle, kPROGRESS_CAPTION},
                                         {kMessageID, 1300},
                                         {kProgressBar, false},
                                         {kDetailInfo, false},
                                         {kCancelButton, true}});
    // A function rather than a constant, because the posts expected for message 6 depend on the
    // form's decoding switches.
    auto table = [&](const TwainErrorInfo& failure) {
        // Messages 1 and 2 are sent with value 9 yet expect modes 0 and 1, which shows that the
        // value is ignored; message 8 passes its 2 on. The last two rows have no case and expect
        // no post.
        return std::vector<Expected>{
            {1, 9, {{kDisplayCalibrationProcWindowPost, dic({{kDisplayMode, 0}})}}},
            {2, 9, {{kDisplayCalibrationProcWindowPost, dic({{kDisplayMode, 1}})}}},
            {8, 2, {{kDisplayCalibrationProcWindowPost, dic({{kDisplayMode, 2}})}}},
            {3, 0, {{kCloseCalibrationProcWindowPost, none}}},
            {4, 0, {{kSetInformationDataPost, lampWait}, {kShowProgressWindowPost, none}}},
            {5, 0, {{kDisplayScannerTestStatusPost, dic({{kTestStatus, 1630}})}}},
            {6,
             kClass112,
             {{kDisplayScannerTestStatusPost, dic({{kTestStatus, failure.message},
                                                   {kNumber1, failure.detail1},
                                                   {kNumber2, failure.detail2},
                                                   {kNumber3, failure.detail3}})}}},
            {7, 0, {{kEndScannerTestPost, none}}},
            {9, 0, {{kDisplayScannerConnectWindow, none}}},
            {10, 0, {{kCloseScannerConnectWindow, none}}},
            {11, 0, {{kCheckScannerConnectWindow, none}}},
            {12, 0, {}},
            {0xFFFFFFFF, 0, {}},
        };
    };
    struct Form {
        const char* name;
        const char* list;
        std::int32_t switches[4];  // of the decoding of message 6
        bool byModule;             // posted with the module as object, else with none
    };
    // The list's switches: network messages on, year 2011. mldCallBack decodes with 1, 0, 0, 0.
    const Form forms[] = {{"mldCallBack2", "SMPARAM-v7.plist", {0, 1, 0, 2011}, true},
                          {"mldCallBack", "SMPARAM-v2.plist", {1, 0, 0, 0}, false}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // NETMES is set to 1 for both lists, but only the module form may heed it; mldCallBack has
        // to keep its own constants.
        ScanInterface_5& m = start(form.list, false, [](ParamList& p) { p.set("NETMES", 1); });
        TwainErrorInfo failure;
        // The expected texts come from the same decoding function, so the test checks which
        // switches were passed, not the wording.
        DecodeError(static_cast<std::int32_t>(kClass112), &failure, form.switches[0], form.switches[1],
                    form.switches[2], form.switches[3]);
        for (const Expected& e : table(failure)) {
            SCOPED_TRACE(testing::Message() << "message " << e.message);
            // Created after the start and anew for each row, so neither start-up posts nor those
            // of earlier rows are counted.
            AllPosts all;
            const auto answers = send({{e.message, e.value}});
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].second, 0);
            const std::vector<Post> posts = all.posts();
            // ASSERT, because the loop below indexes both lists up to this common size.
            ASSERT_EQ(posts.size(), e.posts.size());
            for (std::size_t i = 0; i < posts.size(); ++i) {
                // Compared by position, so the order counts too: message 4 must send its data
                // before it asks for the window.
                EXPECT_EQ(posts[i].name, e.posts[i].first);
                EXPECT_EQ(posts[i].object, form.byModule ? static_cast<const void*>(&m) : nullptr);
                // Presence is compared first; the contents are compared only where a dictionary is
                // expected.
                EXPECT_EQ(static_cast<bool>(posts[i].userInfo), static_cast<bool>(e.posts[i].second));
                if (e.posts[i].second) {
                    EXPECT_TRUE(posts[i].userInfo == e.posts[i].second);
                }
            }
        }
    }
    // The two decodings differ for this code, so the table shows which switches were used.
    TwainErrorInfo a, b;
    DecodeError(static_cast<std::int32_t>(kClass112), &a, 0, 1, 0, 2011);
    DecodeError(static_cast<std::int32_t>(kClass112), &b, 1, 0, 0, 0);
    // If both decodings gave the same text, a callback with the wrong switches would still pass
    // the table above.
    EXPECT_NE(a.message, b.message);
}

TEST_F(MLDCallBackTest, TheAnswerToAQuestionReachesTheDriver) {
    // Newer form: the answer's slot is an in-process pointer under "object".
    auto answerObject = [](const ns::Notification& n) {
        const cf::Value slot = n.userInfo ? n.userInfo.get(kObject) : cf::Value();
        const cf::PointerRef* p = slot.pointer();
        // A failed ASSERT leaves only this lambda, before the write; the slot then stays 0 and the
        // row's expected answer fails as well.
        ASSERT_TRUE(p);
        ASSERT_EQ(p->size, sizeof(std::int32_t));
        EXPECT_EQ(n.userInfo.get(kErrorNumber).intValue(), 0x0100A100);
        *static_cast<std::int32_t*>(p->address) = 2;
    };
    // Older form: the slot is the notification's object.
    auto answerOlder = [](const ns::Notification& n) {
        ASSERT_TRUE(n.object);
        EXPECT_EQ(n.userInfo.get(kErrorNumber).intValue(), 0x0100A100);
        // The older form must not offer a second slot under the key of the newer one.
        EXPECT_FALSE(n.userInfo.contains(kObject));
        *static_cast<std::int32_t*>(const_cast<void*>(n.object)) = 3;
    };
    struct Row {
        const char* name;
        const char* list;
        bool older;
        const char* posted;
        std::function<void(const ns::Notification&)> answer;
        std::int32_t want;
    };
    // The two observers write different numbers, 2 and 3, so a mix-up of the forms shows in the
    // answer. The third row has the v7 list but starts with InitSetting, which selects the older
    // form; rows with no observer function expect the initial 0.
    const Row rows[] = {
        {"module", "SMPARAM-v7.plist", false, kTWAIN_MODAL_DIALOG_OBJECT, answerObject, 2},
        {"module without an observer", "SMPARAM-v7.plist", false, kTWAIN_MODAL_DIALOG_OBJECT, {}, 0},
        {"module started the older way", "SMPARAM-v7.plist", true, kTWAIN_MODAL_DIALOG, answerOlder, 3},
        {"mldCallBack", "SMPARAM-v1.plist", false, kTWAIN_MODAL_DIALOG, answerOlder, 3},
        {"mldCallBack without an observer", "SMPARAM-v1.plist", false, kTWAIN_MODAL_DIALOG, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.list, row.older);
        // With an empty function the question is still recorded but not answered, so the post can
        // be checked in those rows too.
        AllPosts all(row.answer);
        const auto answers = send({{0, 0x0100A100}});
        ASSERT_EQ(answers.size(), 1u);
        // The fake records each message with the answer it got, so this compares both: the first
        // row expects message 0 with answer 2.
        EXPECT_EQ(answers[0], (std::pair<std::uint32_t, std::int32_t>{0, row.want}));
        const std::vector<Post> posts = all.posts();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].name, row.posted);
    }
}

}  // namespace
