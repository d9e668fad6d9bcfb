// The host table: 27 questions for every row, the generic host and the zero-terminated forms,
// under each system version, written from the table's rules.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "host/testing/host_identities.h"
#include "platform/ns/clock.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/temp_folder.h"
#include "twain_source/entry/ds_dev_info.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/testing/test_bundle.h"

namespace {

using twain_testing::HostRow;
using twain_testing::StringForm;

// The system versions the rules compare with; nullopt: Gestalt fails.
const std::optional<SInt32> kVersions[] = {0x1028, 0x1030, 0x1040, 0x1068, std::nullopt};

// A cell of the table: '1' yes under every version, or one of the version rules:
//   'a' 10.2.8 to 10.3.x (question 13), 'b' after 10.3.x (question 7), 'c' after 10.5.x (question 25),
//   'd' below 10.3, or 10.3 and later while the close mode is not 0 (question 6 of Image Capture).
bool cell(char rule, std::optional<SInt32> v, std::int16_t closeMode) {
    switch (rule) {
    case '1': return true;
    // Each version rule tests v first, so a failed Gestalt means no, and the dereference is never
    // reached without a value.
    case 'a': return v && *v >= 0x1028 && *v <= 0x103F;
    case 'b': return v && *v > 0x103F;
    case 'c': return v && *v > 0x105F;
    case 'd': return v && (*v < 0x1030 || closeMode != 0);
    default: ADD_FAILURE() << "bad rule " << rule; return false;
    }
}

// What one host should get: its yes answers with the rule for each, and its number in the usage
// log.
struct Expected {
    std::map<int, char> yes;  // question -> rule; every other question answers no
    int hostNumber;
};

// Keyed by the row name of the shared host list. A question that is left out is expected to answer
// no, so a new question needs an entry for each host that should get yes. Toolbox5 is the one row
// without question 5, and its question 25 holds under every version, while TWAINBridge needs a
// version after 10.5.x for it.
const std::map<std::string_view, Expected> kTable = {
    {"TWAINBridge", {{{5, '1'}, {7, 'b'}, {8, '1'}, {25, 'c'}}, 11}},
    {"ImageCapture", {{{5, '1'}, {6, 'd'}, {13, 'a'}}, 11}},
    {"TigarImageCapture", {{{5, '1'}, {6, 'd'}}, 11}},
    {"OmniPageSE", {{{0, '1'}, {5, '1'}, {6, '1'}, {19, '1'}}, 6}},
    {"OmniPageSE2", {{{0, '1'}, {5, '1'}, {6, '1'}, {19, '1'}}, 6}},
    {"Adobe", {{{1, '1'}, {5, '1'}}, 8}},
    {"ImageReady", {{{5, '1'}, {16, '1'}, {18, '1'}}, 10}},
    {"Acrobat6", {{{5, '1'}, {6, '1'}}, 10}},
    {"Acrobat7", {{{5, '1'}, {6, '1'}}, 10}},
    {"Toolbox", {{{5, '1'}, {11, '1'}}, 10}},
    {"Toolbox5", {{{6, '1'}, {10, '1'}, {25, '1'}}, 10}},
    {"Dravensholme", {{{5, '1'}, {11, '1'}, {14, '1'}}, 10}},
    {"DravensholmeEX", {{{5, '1'}, {11, '1'}, {14, '1'}, {23, '1'}}, 1}},
    {"DravensholmeYX", {{{5, '1'}, {11, '1'}, {12, '1'}, {14, '1'}, {23, '1'}}, 1}},
    {"PKTPressgard", {{{5, '1'}, {18, '1'}, {26, '1'}}, 10}},
    {"Microsoft", {{{3, '1'}, {4, '1'}, {5, '1'}, {6, '1'}, {9, '1'}, {14, '1'}, {17, '1'}, {21, '1'}}, 9}},
    {"PhotoStudio", {{{5, '1'}, {18, '1'}}, 2}},
    {"PhotoStudio6", {{{5, '1'}, {18, '1'}}, 10}},
    {"PageManager", {{{5, '1'}, {15, '1'}, {22, '1'}}, 4}},
    {"YondeKoko", {{{5, '1'}, {6, '1'}, {20, '1'}}, 10}},
    {"YomitoriKakumei", {{{5, '1'}, {6, '1'}}, 5}},
    {"Canvas", {{{5, '1'}, {6, '1'}}, 10}},
    {"Readiris", {{{5, '1'}, {24, '1'}}, 10}},
    {"Generic", {{{5, '1'}, {18, '1'}}, 10}},
};

// Time that question 2 spends for a host on a system version.
ns::Clock::Duration question2Delay(std::string_view row, std::optional<SInt32> v) {
    using std::chrono::milliseconds;
    // One second is the sum of the two 500 ms sleeps on 10.3.x. Of kVersions only 0x1030 falls in
    // this range, so the other versions expect no delay for this host.
    if (row == "ImageCapture" && v && *v >= 0x1030 && *v <= 0x103F) return milliseconds(1000);
    if (row == "TigarImageCapture") return milliseconds(100);
    return {};
}

class HostTableTest : public ::testing::Test {
protected:
    // The Gestalt answers set by a test are global to the process, so they are reset before the
    // next test runs.
    void TearDown() override { sys::testing::resetAll(); }

    // The source as open shows the host: its identity copied and normalised.
    static std::unique_ptr<QLTWAIN_KV582N_180100> sourceFor(const HostRow& row, StringForm form) {
        auto ds = std::make_unique<QLTWAIN_KV582N_180100>();
        ds->mQLAppIdentity = twain_testing::hostIdentity(row, form);
        // Must follow the assignment and come before any question: the host rules compare Pascal
        // strings, and the zero-terminated form only matches once it has been normalised.
        ds->checkIdentity();
        return ds;
    }

    static void setVersion(std::optional<SInt32> v) {
        if (v) {
            // The error is cleared explicitly because the version loop ends with the failing case
            // and then starts over for the next string form. Without this the failure would carry
            // over into that round.
            sys::testing::setGestaltError(noErr);
            sys::testing::setSystemVersion(*v);
        } else {
            sys::testing::setGestaltError(gestaltUnknownErr);
        }
    }
};

TEST_F(HostTableTest, EveryQuestionForEveryHost) {
    std::vector<HostRow> hosts(twain_testing::kHostRows.begin(), twain_testing::kHostRows.end());
    hosts.push_back(twain_testing::kGenericHost);
    // Catches a table row that has no host. The opposite case, a host without a row, makes
    // kTable.at throw.
    ASSERT_EQ(kTable.size(), hosts.size());

    for (const auto& row : hosts) {
        const Expected& expected = kTable.at(row.row);
        for (StringForm form : {StringForm::Pascal, StringForm::ZeroTerminated}) {
            for (auto version : kVersions) {
                for (std::int16_t closeMode : {0, 1}) {
                    SCOPED_TRACE(::testing::Message()
                                 << row.row << (form == StringForm::Pascal ? " pascal" : " zero-terminated")
                                 << " version " << (version ? *version : -1) << " close mode " << closeMode);
                    setVersion(version);
                    auto ds = sourceFor(row, form);
                    ds->mCloseQuilloraUI = closeMode;
                    // A new clock for each combination, so its total holds only the sleeps of this
                    // one pass over the questions.
                    ns::ManualClock clock;
                    ns::ScopedClock useClock(clock);
                    // Goes past the table's last question, 26, so that 27 to 30 are checked to
                    // answer no for every host.
                    for (int q = 0; q < 31; ++q) {
                        auto it = expected.yes.find(q);
                        const bool want = it != expected.yes.end() && cell(it->second, version, closeMode);
                        EXPECT_EQ(ds->appManipulation(q), want) << "question " << q;
                    }
                    // Compared after all the questions were asked, so it also shows that no
                    // question other than 2 spends time.
                    EXPECT_EQ(clock.sleptTotal(), question2Delay(row.row, version));
                    cf::Dictionary alm;
                    ds->setTwainALMInfo(alm);
                    // The log number depends on the host alone and must stay the same under every
                    // version, string form and close mode.
                    EXPECT_EQ(alm.get("TWAIN_APP_NAME").intValue(), expected.hostNumber);
                }
            }
        }
    }
}

TEST_F(HostTableTest, QuestionSixHoldsForAnyHostOnceACloseRequestIsUnderWay) {
    auto ds = sourceFor(twain_testing::kGenericHost, StringForm::Pascal);
    // The generic host gets no while both flags are 0, so the yes answers below can only come from
    // the flags. They are set one at a time to show that either is enough.
    EXPECT_FALSE(ds->appManipulation(6));
    ds->mCalledCloseDSReq = 1;
    EXPECT_TRUE(ds->appManipulation(6));
    ds->mCalledCloseDSReq = 0;
    ds->mCloseDSReqWillCall = 1;
    EXPECT_TRUE(ds->appManipulation(6));
}

TEST_F(HostTableTest, PrefixRowsMatchLongerNames) {
    // Only the first characters of these rows count.
    struct Case {
        const char* name;
        int question;
        bool expected;
    };
    // "Canva" is one character short of the six-character prefix, and "Dravensholme E" has 14 of
    // the 15 it needs. "Adobe Photoshop CS" is recognised by its first 15 characters, which makes
    // question 18 answer no.
    const Case cases[] = {
        {"Canvas X Pro", 6, true},        {"Canva", 6, false},
        {"Dravensholme EX 2", 23, true},  {"Dravensholme E", 23, false},
        {"Image Capture Extra", 6, true}, {"Image Capture Extra", 13, false},
        {"Adobe Acrobat 9", 6, true},     {"Adobe Photoshop CS", 18, false},
    };
    setVersion(0x1068);
    for (const auto& c : cases) {
        // Only the product name is filled in, so no rule on maker or family can decide a case.
        auto ds = sourceFor({"", "", "", c.name}, StringForm::Pascal);
        // On 10.6.8 question 6 is yes for an Image Capture name only while the close mode is not
        // 0, so the "Image Capture Extra" case depends on this line.
        ds->mCloseQuilloraUI = 1;
        EXPECT_EQ(ds->appManipulation(c.question), c.expected) << c.name << " question " << c.question;
    }
}

TEST_F(HostTableTest, ImageReverse) {
    struct Case {
        const char* row;
        int bitsPerPixel;
        std::int16_t pixelFlavor;
        bool expected;
    };
    // Flavour 1 is TWPF_VANILLA and reverses at any depth. The first two rows get yes with flavour
    // 0 only because they are one-bit; the same hosts at 8 bits get no.
    const Case cases[] = {
        {"YomitoriKakumei", 1, 0, true}, {"Canvas", 1, 0, true},           {"Generic", 1, 0, false},
        {"Generic", 1, 1, true},         {"YomitoriKakumei", 8, 0, false}, {"YomitoriKakumei", 8, 1, true},
        {"Canvas", 8, 0, false},         {"Generic", 8, 1, true},          {"Microsoft", 24, 0, false},
    };
    for (const auto& c : cases) {
        auto ds = sourceFor(twain_testing::hostRow(c.row), StringForm::Pascal);
        ds->mPixelFlavor = c.pixelFlavor;
        EXPECT_EQ(ds->imageReverse(c.bitsPerPixel), c.expected)
            << c.row << " " << c.bitsPerPixel << " bit, flavour " << c.pixelFlavor;
    }
}

TEST_F(HostTableTest, StartDictionaryOverrideIsOffOnlyForTheToolbox) {
    ql_testing::TempFolder folder;
    const std::string list = folder / "PelvaDevice.QL1";
    ds_test::writeFile(list, ds_test::plist(""));
    for (const auto& row : twain_testing::kHostRows) {
        auto ds = sourceFor(row, StringForm::Pascal);
        cf::Dictionary start;
        // Question 5 reaches the start dictionary as the text "1" or "0". Only Toolbox5 answers no
        // to it, so every other row must end up with "1".
        DSDevInfo_KV582N_180100().createSMStartDic(start, list, ds->appManipulation(5) ? "1" : "0");
        EXPECT_EQ(start.get("APPOVERRIDE").stringValue(), row.row == "Toolbox5" ? "0" : "1") << row.row;
    }
}

TEST_F(HostTableTest, UsageLogLanguageComesFromTheBundlesTable) {
    // The fixture bundle has to be there before the call, because setTwainALMInfo looks it up by
    // identifier at that moment and falls back to kNoLangId when it finds none.
    ds_test::FixtureBundle::get();
    auto ds = sourceFor(twain_testing::kGenericHost, StringForm::Pascal);
    cf::Dictionary alm;
    ds->setTwainALMInfo(alm);
    EXPECT_EQ(alm.get("LANG_ID").stringValue(), "en");
    ds->setTwainALMInfo(cf::Dictionary::null());  // no dictionary: nothing to do
}

}  // namespace
