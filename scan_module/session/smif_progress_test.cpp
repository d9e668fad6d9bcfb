/*
 * Drives a smif_progress_5 with no window behind it and compares the notifications it posts with
 * literal expectations. A request is built as a ScanInfo, turned into a dictionary and opened; the
 * page calls then post under one sender, and the recorder registered for that sender keeps name
 * and dictionary in order. Taking the record empties it, so an expectation covers just the posts
 * since the last take, and a test must drop posts it does not want to count. Posts are read
 * straight after the call that makes them, so delivery has to be synchronous. Most expectations
 * pin the exact key set of a page, so adding a key to a page changes these tests too.
 */
#include "scan_module/session/smif_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"

namespace {

using namespace progress;

// One recorded notification. A null userInfo is kept as null, because expectPosts tells a post
// without a dictionary from one that has a dictionary.
struct Post {
    std::string name;
    cf::Dictionary userInfo;
};

// Records what is posted with one sender object of the test's own.
class Recorder {
public:
    // The observer is registered under this object's address and the lambda writes through the
    // same pointer, so a Recorder must stay where it was built while it is registered.
    explicit Recorder(const void* sender) {
        ns::NotificationCenter::defaultCenter().addObserver(this, "", sender, [this](const ns::Notification& n) {
            posts.push_back({n.name, n.userInfo});
        });
    }
    // The default center outlives the test. Without the removal, a later post with the same sender
    // address would call the lambda on a destroyed object.
    ~Recorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    // The exchange hands the posts over and leaves an empty vector, so two calls in a row give the
    // posts once and then nothing.
    std::vector<Post> take() { return std::exchange(posts, {}); }
    std::vector<Post> posts;
};

cf::Dictionary dict(std::initializer_list<std::pair<const char*, cf::Value>> entries) {
    cf::Dictionary d;
    for (const auto& [k, v] : entries) d.set(k, v);
    return d;
}

// The defaults describe a platen scan that opens the window, with three crop entries. Cases
// override fields with designated initializers, which C++ requires in declaration order, so
// reordering these members breaks the tables below.
struct Request {
    std::int32_t needScan = 1, uiLess = 0, onePass = 0, input = 0, refSum = 0, crops = 3;
    cf::Dictionary dictionary() const {
        ScanInfo s;
        s.Setting.NeedScan = needScan;
        s.Setting.UiLessScan = uiLess;
        s.OnePass = onePass;
        s.InputSource = input;
        s.RefSumMode = refSum;
        s.crop_num = crops;
        // Gives each counted entry a setting object, so crop_num does not count a null CropItem
        // when the record is converted.
        for (int i = 0; i < crops; ++i) s.CropItem[i] = std::make_shared<CropSetting>();
        return CreateDictionary_ScanInfo(s);
    }
};

class Progress : public testing::Test {
protected:
    // Opens the window for `request` as a preview (its first page is dropped from the record).
    void open(const Request& request, std::int32_t actionMode = 1) {
        progress_.smif_setNotificationSender(&sender_);
        // Lamp 0 and calibration 1 lead past the warm-up page. A failing ASSERT returns from this
        // helper only; the calling test goes on.
        ASSERT_EQ(progress_.smif_progress_open(request.dictionary(), 0, 1, actionMode, nullptr), 0);
        ASSERT_EQ(progress_.pwindow_obj, 1);
        recorder_.take();
    }
    // Reads the dictionary held at the moment of the call, so it has to be called after open and
    // before close.
    cf::Value scanDic() const { return cf::Value(progress_.myScanDic); }

    // Checks the complete record since the last take: count, order, names and contents. An
    // unexpected extra post fails just as a missing one does.
    void expectPosts(const std::vector<Post>& expected) {
        const std::vector<Post> actual = recorder_.take();
        // Fatal on purpose: the loop below indexes both vectors with one counter.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "post " << i << " " << expected[i].name);
            EXPECT_EQ(actual[i].name, expected[i].name);
            EXPECT_EQ(static_cast<bool>(actual[i].userInfo), static_cast<bool>(expected[i].userInfo));
            if (expected[i].userInfo) {
                // The key count is compared apart from the contents, so a failure shows at once
                // whether a key was added or lost.
                EXPECT_EQ(actual[i].userInfo.keys().size(), expected[i].userInfo.size());
                EXPECT_TRUE(actual[i].userInfo == expected[i].userInfo);
            }
        }
    }

    static Post show() { return {kShowProgressWindowPost, cf::Dictionary::null()}; }
    static Post info(cf::Dictionary d) { return {kSetInformationDataPost, d}; }
    // Builds the position post that goes between a page and its show post: current item, total and
    // source, with all three keys present.
    static Post where(std::int32_t now, std::int32_t total, std::int32_t source) {
        return {kSetScanningInfoPost, dict({{kNowVal, now}, {kTotalVal, total}, {kSourceVal, source}})};
    }

    // The declaration order matters. The recorder takes the address of sender_, and progress_ is
    // destroyed first, while the recorder is still registered and able to receive.
    int sender_ = 0;
    Recorder recorder_{&sender_};
    smif_progress_5 progress_;
};

// Checks which detail block and which source a scan page gets from the V15 flag and the request. A
// full row expects detail and the scan dictionary, a simple row adds kDetailInfoSimple, and a row
// without detail expects the dictionary under V15 only. For example, the V15 window-less film row
// has kDetailInfo false but still carries kScanInfo, seven keys in total.
TEST_F(Progress, ScanPageDetails) {
    const struct {
        const char* name;
        std::int32_t v15;
        Request request;
        const char* detail;  // "", "full" or "simple"
        // Expected kSourceVal. In these rows the inputs 1, 2 and 8 give 3, while 0 and 3 give 1;
        // the film page in the next test reports 2 for input 3.
        std::int32_t source;
    } cases[] = {
        {"platen scan", 0, {}, "full", 1},
        {"window-less platen scan", 0, {.uiLess = 2}, "", 1},
        {"automatic source from the feeder", 0, {.uiLess = 2, .onePass = 6, .input = 1}, "simple", 3},
        {"automatic source, platen", 0, {.onePass = 6}, "", 1},
        {"V15, window-less platen, one-pass 5", 1, {.uiLess = 2, .onePass = 5}, "simple", 1},
        {"V15, window-less film", 1, {.uiLess = 2, .onePass = 5, .input = 3}, "", 1},
        {"V15, reference sum from the feeder", 1, {.onePass = 6, .input = 8, .refSum = 1}, "simple", 3},
        {"V15, neither", 1, {.onePass = 6, .input = 2}, "simple", 3},
        {"V15, neither, platen", 1, {}, "full", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open and again for every row, since the fixture's one object is reused and
        // would otherwise keep the flag of the row before.
        progress_.set_ProgressForV15(c.v15);
        open(c.request);
        ASSERT_EQ(progress_.smif_progress_scan(2), 0);
        cf::Dictionary page = dict({{kProgressTitle, kPROGRESS_CAPTION},
                                    {kMessageID, 106},
                                    {kProgressBar, true},
                                    {kCancelButton, true},
                                    {kDetailInfo, std::string(c.detail) != ""},
                                    {kRemainTimeInfo, false}});
        if (std::string(c.detail) == "simple") page.set(kDetailInfoSimple, true);
        if (std::string(c.detail) != "" || c.v15) page.set(kScanInfo, scanDic());
        // The request has three crop entries but the expected total is 2, as the total is one less
        // than crop_num. Crop 2 is therefore shown as 2 of 2.
        expectPosts({info(page), where(2, 2, c.source), show()});
        progress_.smif_progress_close();
        recorder_.take();
    }
}

// Sends the pages one after another through a single open window. Exact key sets show that a page
// does not inherit keys from the one before, such as the title, which the one-pass pages lack.
TEST_F(Progress, PagesOfEveryKind) {
    // Four entries, so the film page for frame 2 reports a total of 3, again one less than the
    // count.
    open({.input = 3, .crops = 4});
    ASSERT_EQ(progress_.smif_progress_scan_film(2, 4), 0);
    expectPosts({info(dict({{kProgressTitle, kPROGRESS_CAPTION},
                            {kMessageID, 106},
                            {kProgressBar, true},
                            {kCancelButton, true},
                            {kDetailInfo, true},
                            {kRemainTimeInfo, true},
                            {kDetailInfoSimple, false},
                            {kScanInfo, scanDic()}})),
                 where(2, 3, 2), show()});
    // The film page also leaves state behind that the remaining-time estimate uses: the estimate
    // switched on, the current frame and the number of frames.
    EXPECT_EQ(progress_.ShowEstimateTime, 1);
    EXPECT_EQ(progress_.film_num, 2);
    EXPECT_EQ(progress_.film_crops, 4);

    ASSERT_EQ(progress_.smif_progress_preview(), 0);
    expectPosts({info(dict({{kProgressTitle, kPROGRESS_CAPTION},
                            {kMessageID, -1},
                            {kProgressBar, true},
                            {kCancelButton, true},
                            {kDetailInfo, false}})),
                 show()});
    ASSERT_EQ(progress_.smif_progress_onepass_scan(), 0);
    expectPosts({info(dict({{kMessageID, 1313},
                            {kProgressBar, true},
                            {kCancelButton, true},
                            {kDetailInfo, false},
                            {kRemainTimeInfo, false}})),
                 show()});
    ASSERT_EQ(progress_.smif_progress_scan_refsum(), 0);
    // Shares message 1313 with the one-pass page, but shows simple details with the scan
    // dictionary and has no remaining-time key.
    expectPosts({info(dict({{kMessageID, 1313},
                            {kProgressBar, true},
                            {kCancelButton, true},
                            {kDetailInfo, true},
                            {kDetailInfoSimple, true},
                            {kScanInfo, scanDic()}})),
                 show()});
    ASSERT_EQ(progress_.smif_progress_showCheckInputSource(), 0);
    expectPosts({info(dict({{kProgressTitle, kPROGRESS_CAPTION},
                            {kMessageID, 1327},
                            {kProgressBar, false},
                            {kCancelButton, false},
                            {kDetailInfo, false},
                            {kRemainTimeInfo, false}})),
                 show()});
    // The three YX pages differ only in message and starting percentage: -1 for the prescan and
    // the scan, 0 for the interval. None of them offers a cancel button.
    auto yx = [](std::int32_t message, std::int32_t percent) {
        return info(dict({{kProgressTitle, kPROGRESS_CAPTION},
                          {kMessageID, message},
                          {kProgressBar, true},
                          {kCancelButton, false},
                          {kDetailInfo, false},
                          {kRemainTimeInfo, false},
                          {kPercentText, percent}}));
    };
    ASSERT_EQ(progress_.progress_yx_prescan(), 0);
    expectPosts({yx(1325, -1), show()});
    ASSERT_EQ(progress_.progress_yx_interval(), 0);
    expectPosts({yx(106, 0), show()});
    ASSERT_EQ(progress_.progress_yx(), 0);
    expectPosts({yx(106, -1), show()});
    progress_.progress_yx_pages(4);
    // Written out instead of using where(), because the page position has no kTotalVal key.
    expectPosts({{kSetScanningInfoPost, dict({{kNowVal, 4}, {kSourceVal, 3}})}, show()});
    progress_.progress_yx_crops(1, 5);
    expectPosts({where(1, 5, 1), show()});

    progress_.smif_setPercentage(42);
    expectPosts({{kSetPercentagePost, dict({{kPercentVal, 42}})}});
    progress_.smif_progress_close();
    // Close must come before release. Closing also resets pwindow_obj and frees the record, which
    // is why the second close below posts nothing.
    expectPosts(
        {{kCloseProgressWindowPost, cf::Dictionary::null()}, {kReleaseProgressWindowPost, cf::Dictionary::null()}});
    EXPECT_EQ(progress_.pwindow_obj, 0);
    EXPECT_EQ(progress_.myScanInfo, nullptr);
    progress_.smif_progress_close();
    expectPosts({});
}

TEST_F(Progress, FilmPreviewWithoutTheWindowHasNoTitle) {
    open({.onePass = 6, .input = 4});
    ASSERT_EQ(progress_.smif_progress_preview(), 0);
    // Exactly four keys: message 1325 appears here without kProgressTitle, whereas the preview in
    // the test above has message -1 and a title.
    expectPosts(
        {info(dict({{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}, {kDetailInfo, false}})), show()});
}

// Checks how open picks its first page: a lamp flag of 1 wins over the scan action, and otherwise
// the action mode and the request decide. The create post comes before the page.
TEST_F(Progress, FirstPageFollowsTheRequest) {
    progress_.smif_setNotificationSender(&sender_);
    const Post create{kCreateProgressWindowPost, cf::Dictionary::null()};
    // Lamp warm-up: its two flags are numbers, not booleans.
    ASSERT_EQ(progress_.smif_progress_open(Request{}.dictionary(), 1, 1, 2, nullptr), 0);
    expectPosts({create,
                 info(dict({{kProgressTitle, kPROGRESS_CAPTION},
                            {kMessageID, 1300},
                            {kProgressBar, 0},
                            {kCancelButton, true},
                            {kDetailInfo, 0}})),
                 show()});
    progress_.smif_progress_close();
    recorder_.take();

    const struct {
        const char* name;
        Request request;
        std::int32_t actionMode;
        std::int32_t message;
        // Four posts are create, page, position and show. Three means the page has no position, as
        // for the one-pass scan and the preview.
        std::size_t posts;
    } cases[] = {
        {"scan: crop 1", {}, 2, 106, 4},
        {"film scan: frame 1", {.input = 5}, 2, 106, 4},
        {"one-pass scan", {.onePass = 3}, 2, 1313, 3},
        {"preview", {}, 1, -1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(progress_.smif_progress_open(c.request.dictionary(), 0, 1, c.actionMode, nullptr), 0);
        const auto posts = recorder_.take();
        ASSERT_EQ(posts.size(), c.posts);
        EXPECT_EQ(posts[0].name, kCreateProgressWindowPost);
        EXPECT_EQ(posts[1].userInfo.get(kMessageID).intValue(), c.message);
        if (c.posts == 4) {
            // With four posts, index 2 is the position, and the first page starts at item 1.
            EXPECT_EQ(posts[2].userInfo.get(kNowVal).intValue(), 1);
        }
        progress_.smif_progress_close();
        recorder_.take();
    }

    // Without a dictionary the request comes from the record.
    ScanInfo s;
    s.Setting.NeedScan = 1;
    s.OnePass = 2;
    // The null dictionary makes open fall back to the record. OnePass 2 must survive into the
    // object's own ScanInfo and lead to the one-pass page.
    ASSERT_EQ(progress_.smif_progress_open(cf::Dictionary::null(), 0, 1, 2, &s), 0);
    ASSERT_NE(progress_.myScanInfo, nullptr);
    EXPECT_EQ(progress_.myScanInfo->OnePass, 2);
    EXPECT_EQ(recorder_.take().at(1).userInfo.get(kMessageID).intValue(), 1313);
}

// A request with UiLessScan 1 or NeedScan 0 opens successfully but leaves pwindow_obj at 0, and
// the page, percentage, time and close calls then stay silent. UiLessScan 2, used in the tables
// above, does open the window.
TEST_F(Progress, RequestsWithoutAWindowDropEveryUpdate) {
    progress_.smif_setNotificationSender(&sender_);
    for (const Request& r : {Request{.uiLess = 1}, Request{.needScan = 0}}) {
        ASSERT_EQ(progress_.smif_progress_open(r.dictionary(), 1, 1, 2, nullptr), 0);
        EXPECT_EQ(progress_.pwindow_obj, 0);
        progress_.smif_progress_scan(1);
        progress_.smif_progress_scan_film(1, 2);
        progress_.smif_progress_preview();
        progress_.smif_progress_onepass_scan();
        progress_.smif_progress_onepass_crop(1, 2);
        progress_.smif_progress_scan_refsum();
        progress_.smif_progress_showCheckInputSource();
        progress_.progress_yx();
        progress_.smif_setPercentage(10);
        // A line time is set so that the missing estimate is due to the missing window and not to
        // a zero line time.
        progress_.setScanLineTime(100);
        progress_.smif_setEstimatedRemainingTime(0);
        progress_.smif_progress_close();
        expectPosts({});
    }
    // The YX positions go out regardless.
    progress_.progress_yx_pages(1);
    // Two posts: the position and the show request.
    EXPECT_EQ(recorder_.take().size(), 2u);
}

TEST_F(Progress, MultiPageModeShowsNoCancelButton) {
    progress_.SetMultiPagePDF(1);
    open({});
    progress_.smif_progress_scan(1);
    progress_.smif_progress_onepass_scan();
    progress_.smif_progress_preview();
    for (const Post& p : recorder_.take()) {
        if (p.name == kSetInformationDataPost) {
            // The default of true makes a missing kCancelButton key fail the check instead of
            // passing as false. The check for true further down uses the opposite default for the
            // same reason.
            EXPECT_FALSE(p.userInfo.get(kCancelButton).boolValue(true));
        }
    }
    progress_.SetMultiPagePDF(0);
    progress_.smif_progress_scan(1);
    EXPECT_TRUE(recorder_.take().at(0).userInfo.get(kCancelButton).boolValue(false));
}

TEST_F(Progress, OnePassCropMessage) {
    open({});
    ASSERT_EQ(progress_.smif_progress_onepass_crop(3, 5), 0);
    cf::Array parameters;
    // For crop 3 of 5 the parameters are 4, 3, 4: the crop number stands in the middle, with the
    // total less one on both sides.
    for (int v : {4, 3, 4}) parameters.push_back(v);
    const Post message{kSetMessageFieldInfoPost,
                       dict({{kMessageID, 1317}, {kPFormat, "%d%d%d"}, {kPParameter, parameters}})};
    const auto posts = recorder_.take();
    ASSERT_EQ(posts.size(), 3u);  // the one-pass page again, then the message
    EXPECT_EQ(posts[0].userInfo.get(kMessageID).intValue(), 1313);
    EXPECT_EQ(posts[1].name, kShowProgressWindowPost);
    EXPECT_EQ(posts[2].name, message.name);
    EXPECT_TRUE(posts[2].userInfo == message.userInfo);

    progress_.set_ProgressForV15(1);
    ASSERT_EQ(progress_.smif_progress_onepass_crop(3, 5), 0);
    // Under V15 the message goes out alone, without the one-pass page and its show post.
    expectPosts({message});
    progress_.smif_progress_onepass_scan();
    EXPECT_TRUE(recorder_.take().at(0).userInfo.get(kScanInfo).dictionary().same(progress_.myScanDic));
}

// Pins the estimate on a manual clock. The clock is declared before the scope that installs it, so
// it is still alive when the scope ends, and both exist before the film page is opened.
TEST_F(Progress, RemainingTimeInMinutes) {
    ns::ManualClock clock;
    ns::ScopedClock useIt(clock);
    open({.input = 3, .crops = 2}, 2);
    progress_.smif_progress_scan_film(3, 3);  // no frames after this one
    recorder_.take();
    progress_.setScanLineTime(1000000);  // one second a line
    auto remaining = [&](double bytes) {
        progress_.smif_setEstimatedRemainingTime(bytes);
        const auto posts = recorder_.take();
        EXPECT_EQ(posts.size(), 1u);
        // An ASSERT cannot be used in a lambda that returns a value, so a wrong count yields -100,
        // which no expectation below equals.
        if (posts.size() != 1) return -100.0;
        EXPECT_EQ(posts[0].name, kSetEstimatedRemainingTimePost);
        EXPECT_EQ(posts[0].userInfo.get(kTimeVal).kind(), cf::Kind::Real);
        return posts[0].userInfo.get(kTimeVal).realValue();
    };
    // At one second a line the line count equals the seconds. Below 60 s the result is 0; from 60
    // s it is (seconds + 59) / 60 as a real number, so 61 gives 120 / 60 = 2.0 and 60 gives 119 /
    // 60.
    const struct { double seconds, minutes; } rows[] = {{59, 0}, {61, 2.0}, {90, 149.0 / 60}, {60, 119.0 / 60}, {0, 0}};
    for (const auto& r : rows) {
        progress_.setFilmTotalLines(r.seconds);
        EXPECT_DOUBLE_EQ(remaining(0), r.minutes) << r.seconds << " s";
    }
    // A negative byte count is expected to come out as -1, not as a time.
    EXPECT_DOUBLE_EQ(remaining(-1), -1.0);

    // While scanning: the bytes still to come at the rate so far, plus 12 s per frame left.
    progress_.setFilmTotalLines(10);
    remaining(0);
    clock.advance(std::chrono::seconds(30));
    progress_.setFilmTotalBytes(400);
    EXPECT_DOUBLE_EQ(remaining(100), 149.0 / 60);  // 300 / 100 x 30 s = 90 s
    progress_.film_num = 1;                        // two more frames: 24 s
    // All 400 bytes are read, so only the 24 s for the two frames remain, and less than 60 s is
    // reported as 0.
    EXPECT_DOUBLE_EQ(remaining(400), 0);

    // Over the network the first estimate is kept but not shown; nothing without a line time.
    progress_.smif_progress_SetMode(0, 1);
    progress_.smif_setEstimatedRemainingTime(0);
    progress_.setScanLineTime(0);
    progress_.smif_progress_SetMode(0, 0);
    progress_.smif_setEstimatedRemainingTime(0);
    expectPosts({});
}

}  // namespace
