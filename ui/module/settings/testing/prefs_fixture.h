// The preferences dialog's world in a test: the module double that answers the dialog's bundle
// question, a key-echo bundle (each key's text is the key; the caption keys carry one "%s"; one key
// is missing) beside the real tables, a matrix of models from small "ScannerInfo" dictionaries,
// the colour-profile fixtures, the opener as the modes run it, and a scripted user on the toolkit's
// test driver who answers each message window with OK.
//
// A script is a list of steps run inside the dialog's modal session one after the other: a step
// that expects a message is continued when the message is answered, any other when its input has
// been handled. The dialog must end by the last step.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_opener.h"

class ZEZ1800_PreferenceInfo;
class ZEZ1800_ProfileCMList;
class ZEZ1800_UIScannerInfo;

namespace uim::settings::testing {

// ---- bundles

inline constexpr const char* kKeyEchoSource = "com.pelva.test.prefs-key-echo";
inline constexpr const char* kRealSource = "com.pelva.test.prefs-real";
// The key the key-echo bundle leaves out, and the caption it gives "WINDOW_CAPTION_1200".
inline constexpr const char* kMissingKey = "PREF_RADIO_CROP_BEFORE";
inline constexpr const char* kEchoCaption = "CAPTION";
// Registers the bundle once; its identifier.
std::string registerKeyEchoBundle();
std::string registerRealBundle();
// A key-echo bundle of its own identifier in which the given "UserInterface" texts replace the echo.
std::string registerEchoVariant(const std::string& id, const std::map<std::string, std::string>& texts);

// The ids the key-echo bundle's "Message" table holds ("Message number N"); the message answerer
// knows them by their text.
inline constexpr int kCalibrationFailureId = 1234;
const std::vector<int>& knownMessages();

// ---- the model matrix

struct Model {
    int generation = 1400;  // 310, 1200 ... 1700
    bool fau = false, adf = false, twoSided = false, cis = false, mfp = false, platenThumbnail = false;
    bool bit16 = false, largeScan = false, colorDocument = false, closeSelect = true;
    bool adfSpeed = false, adfOrder = false, alwaysAutoTone = true;
    std::vector<int> sizes1, sizes2;  // the automatic mode's size lists (none: no pop-up)
    // The Scanner tab's groups (the record's own defaults where the file says nothing).
    bool sfs = true, energySave = false, quiet = false, calibration = false, manualCalibration = true;
    bool alwaysCalibration = false, scannerTest = true;
    int quietType = 0;
    std::string scannerName;
    std::string name() const;
};
cf::Dictionary scannerInfoDictionary(const Model& m);
std::shared_ptr<ZEZ1800_UIScannerInfo> scannerInfo(const Model& m);
// A feeder model with film unit, 16-bit, large scans, close-select and both size pop-ups.
Model richestModel();

// ---- profiles

// Input: "Scanner A" (reflective default), "Twin" twice (the first reflective default), "Film N"
// (negative default), "No Default"; output: "Display", "Twin Out" twice (both defaults), "Plain".
std::shared_ptr<ZEZ1800_ProfileCMList> profileFixture();

// ---- the module double

class ModuleDouble {
public:
    explicit ModuleDouble(std::string bundleId);
    ~ModuleDouble();
    ModuleDouble(const ModuleDouble&) = delete;
    ModuleDouble& operator=(const ModuleDouble&) = delete;
    void setBundle(std::string id) { mBundle = std::move(id); }
    int bundleQuestions() const { return mQuestions; }

private:
    std::string mBundle;
    int mQuestions = 0;
};

// ---- the fixture

struct Step {
    std::function<void()> act;
    bool expectsMessage = false;
};

class PrefsTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The opener's calls for model on preferences (the record is kept in prefs).
    void open(const Model& m, const std::function<void(OpenerInputs&)>& adjust = {});
    // Builds and fills without running, then lays out as the run does (unless layout is false).
    void build(const Model& m, const std::function<void(OpenerInputs&)>& adjust = {}, bool layout = true);

    // Script steps.
    void then(std::function<void()> act) { script.push_back({std::move(act), false}); }
    void thenMessage(std::function<void()> act) { script.push_back({std::move(act), true}); }
    // A step that opens one of nestedWindows: the script goes on once that window's session waits.
    void thenModal(std::function<void()> act) { script.push_back({std::move(act), true}); }
    // Runs body (which opens a dialog or the preferences) with the script, then checks it ran whole.
    void runScript(const std::function<void()>& body);

    // Input to the dialog (only posted inside the session).
    void click(ui::View* v);
    void clickIdentifier(const std::string& id);
    void clickTab(const std::string& label);
    void typeInto(ui::TextField* field, const std::string& text);
    void type(const std::string& text) { driver.type(text); }
    void returnKey() { driver.key("\r", 36); }
    ui::View* byId(const std::string& id) const;
    int selectedTab() const;

    ui::testing::Driver driver;
    std::shared_ptr<ModuleDouble> module;
    std::shared_ptr<ZEZ1800_PreferenceInfo> prefs;
    std::shared_ptr<ZEZ1800_PrefsDialog> dialog;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    OpenerInputs inputs;
    PrefsEnding ending = PrefsEnding::Cancel;
    std::vector<int> messages;
    std::vector<std::string> messageTexts;
    // Windows that are not messages: the script goes on in them (pickers, self-test, quiet time).
    std::vector<std::function<bool(ui::Window*)>> nestedWindows;
    std::deque<Step> script;
    std::vector<std::pair<std::string, cf::Dictionary>> posts;

private:
    bool claimed(ui::Window* w) const;
    void runNext();
    void later();
    int mRun = 0;
    void prepare(const Model& m, const std::function<void(OpenerInputs&)>& adjust);
};

}  // namespace uim::settings::testing
