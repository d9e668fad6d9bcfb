/*
 * Drives the preferences dialog as a scripted user would, against string tables written to disk
 * and scanner records made from a small model. A test queues steps and calls open, which blocks in
 * the opener until the dialog ends; build fills the dialog without running a session. The modal
 * handlers from SetUp tell nested windows, messages and the dialog itself apart, and each passes
 * control back to the script. A step that raises another window schedules nothing, because that
 * window's handler carries the script on. A run counter ties every delayed step to the run that
 * scheduled it. The module double answers the bundle questions by notification, so it has to exist
 * before a dialog asks.
 */
#include "ui/module/settings/testing/prefs_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/profile_cm.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"

namespace uim::settings::testing {

namespace fs = std::filesystem;

namespace {

// Steps stand further apart than a double click, so that two clicks on one control stay two.
constexpr double kStepSeconds = 1.0;

// The folder is made on the first call and shared by the whole process, so bundles written by one
// test are still there for the next. It also serves as the temporary folder of the preferences.
fs::path scratch() {
    static ql_testing::TempFolder folder("uim-prefs");
    return folder.path();
}

// Every key the three tabs and the frame look up, by table.
const std::vector<std::string>& userInterfaceKeys() {
    static const std::vector<std::string> keys = {
        "PREF_CAPTION", "PREF_BTN_OK", "CANCEL_BTN", "PREVIEW", "SCAN", "NONE", "PREF_RADIO_PREV_AUTO",
        "PREF_RADIO_PREV_SAVE", "PREF_LABEL_PREV_START_1400", "PREF_LABEL_PREV_START_1200", "PREF_RADIO_CROP_AUTO_1200",
        "PREF_LABEL_PREV_CROP", "PREF_RADIO_THUMB_LARGE", "PREF_RADIO_THUMB_NORMAL", "PREF_RADIO_THUMB_SMALL",
        "PREF_LABEL_THUMB_SIZE_1500", "PREF_LABEL_THUMB_SIZE_1400", "PREF_LABEL_THUMB_SIZE_1200",
        "PREF_LABEL_WITHOUTWINDOW", "PREF_CHK_COLORMODE", "PREF_CHK_THUMB_SMALL", "PREF_ADVANCED_LABEL",
        "PREF_CHK_ENABLE16BIT", "PREF_CHK_ENABLE_LARGESIZE", "PREF_RADIO_AUTOCLOSE_1400", "PREF_RADIO_CLOSE_AUTO",
        "PREF_RADIO_CLOSE_NO_1400", "PREF_RADIO_CLOSE_NO", "PREF_RADIO_CLOSE_SELECT", "PREF_LABEL_AUTOCLOSE_1400",
        "PREF_LABEL_AUTOCLOSE", "PREF_CHK_AUTOCLOSE_1200", "PREF_LABEL_ADF_SPEED", "PREF_RADIO_ADF_SPEED_NORMAL",
        "PREF_RADIO_ADF_SPEED_HIGHSPEED", "PREF_LABEL_ADF_ORDER", "PREF_RADIO_ADF_ORDER_HIGHSPEED",
        "PREF_RADIO_ADF_ORDER_LINE", "PREF_FULLAUTO_LABEL", "PREF_FULLAUTO_ONESIDE", "PREF_FULLAUTO_BISIDE",
        "PREF_CAPTION_COLOR", "PREF_RADIO_AUTO_COLORMATCH", "PREF_RADIO_GAER_COLORMATCH_1200",
        "PREF_RADIO_NONE_COLORMATCH", "PREF_LABEL_INPUTPROFILE", "PREF_LABEL_OUTPUTPROFILE", "PREF_CHK_MONITOR",
        "DEFAULTS_BTN", "PREF_CHK_AUTOTONE", "PREF_LABEL_GAMMA", "PREF_CAPTION_SCANNER", "PAPERSIZE_33", "PAPERSIZE_1",
        "PAPERSIZE_2", "PAPERSIZE_1300_1", "PAPERSIZE_1300_2", "PAPERSIZE_1500_1", "PAPERSIZE_1500_2",
        "PAPERSIZE_1600_1", "PAPERSIZE_1600_2",
        // The Scanner tab, the pickers, the self-test and the quiet-time dialog.
        "PREF_TXT_ENERGYSAVE", "PREF_LABEL_LAMPOFFSWITCH", "PREF_TXT_LAMPOFF_MINUTE", "PREF_CHK_SILENT",
        "PREF_SILENT_LABEL", "SETTING_BTN", "PREF_TXT_TEMPFOLDER", "PREF_BTN_REFERENCE", "PREF_TXT_SOUND_SETTING",
        "PREF_CHK_PLAY_SOUND", "ADV_TXT_CALIB_SETTINGS", "PREF_CALIB_TXT", "PREF_CALIBFILM_TXT", "ADV_BTN_CALIB",
        "ADV_LABEL_CALIB_BFR_SCAN", "OFF", "ON", "PREF_BTN_SCANNER_TEST", "PREF_CAPTION_SELECT_FOLDER",
        "PREF_BTN_CHOOSE", "PREF_LABEL_FILETYPE", "SOUND_FILETYPE0", "SOUND_FILETYPE1", "SOUND_FILETYPE2",
        "SOUND_FILETYPE3", "SELFTESTDLG_CAPTION", "SELFTESTDLG_DEVICENAME_TXT", "SELFTESTDLG_MSG_TESTING",
        "SELFTESTDLG_START_BTN", "SELFTESTDLG_CLOSE_BTN", "SELFTESTDLG_START_BTN_1500", "SELFTESTDLG_CLOSE_BTN_1500",
        "SILENT_CAPTION_LABEL", "SILENT_START_LABEL", "SILENT_END_LABEL", "SILENT_CAUTION_LABEL", "SILENT_OFF_RAD",
        "SILENT_ON_RAD", "SILENT_TIME_RAD"};
    return keys;
}

const std::vector<std::string>& toolTipKeys() {
    static const std::vector<std::string> keys = {"TT_PGPREF_AUTOPREVIEW_QL",
                                                  "TT_PGPREF_SAVEPREVIEW_QL",
                                                  "TT_PGPREF_NONE_QL",
                                                  "TT_PGPREF_EXE_AUTOCROP",
                                                  "TT_PGPREF_BFR_CROP",
                                                  "TT_PGPREF_NONE_CROP",
                                                  "TT_PGPREF_THUMB_SIZE_LARGE",
                                                  "TT_PGPREF_THUMB_SIZE_NORMAL",
                                                  "TT_PGPREF_THUMB_SIZE_SMALL",
                                                  "TT_PGPREF_HIDEFINITION",
                                                  "TT_PGPREF_THUMB_FILM_CHK",
                                                  "TT_PGPREF_ENABLE16BIT",
                                                  "TT_PGPREF_ENABLE_LARGESIZE",
                                                  "TT_PGPREF_AUTOCLOSE_TV",
                                                  "TT_PGPREF_AUTOCLOSE_TV_1400",
                                                  "TT_PGPREF_AUTOCLOSE_NO",
                                                  "TT_PGPREF_AUTOCLOSE_NO_1400",
                                                  "TT_PGPREF_AUTOCLOSE_SELECT",
                                                  "TT_PGPREF_ADF_SPEED_NORMAL",
                                                  "TT_PGPREF_ADF_SPEED_HIGHSPEED",
                                                  "TT_PGPREF_ADF_ORDER_HIGHSPEED",
                                                  "TT_PGPREF_ADF_ORDER_LINE",
                                                  "TT_PGPREF_ADF_ONESIDE_CMB",
                                                  "TT_PGPREF_ADF_BISIDE_CMB",
                                                  "TT_PGPREF_AUTO_COLORMATCH",
                                                  "TT_PGPREF_GEAR_COLORMATCH",
                                                  "TT_PGPREF_NONE_COLORMATCH",
                                                  "TT_PGGM_MONITOR_G_EDT",
                                                  "TT_PGGM_MONITOR_RESET",
                                                  "TT_PGPREF_AUTOTONE",
                                                  "TT_PGPREF_SOURCE_CMB",
                                                  "TT_PGPREF_TARGET_CMB",
                                                  "TT_PGPREF_CHK_MONITOR",
                                                  "TT_PGGM_COLORMATCHING_RESET",
                                                  "TT_PGPREF_LAMPOFF_TIME_EDIT",
                                                  "TT_PGPREF_SILENT_CHK",
                                                  "TT_PGPREF_SILENT_SETTING",
                                                  "TT_PGPREF_REFERENCE",
                                                  "TT_SOUNDLG_NOTIFY_WITH_SOUND",
                                                  "TT_SOUNDLG_REFER_SOUND",
                                                  "TT_PGADV_CALIB_BTN_1400",
                                                  "TT_PGPREF_CALIBFILM_BTN",
                                                  "TT_PGADV_CALIB_BFR_SCAN_CMB",
                                                  "TT_PGPREF_SCANNERTEST_UNDER",
                                                  "TT_SILENT_OFF_RADIO",
                                                  "TT_SILENT_ON_RADIO",
                                                  "TT_SILENT_TIME_RADIO",
                                                  "TT_SILENT_STARTTIME",
                                                  "TT_SILENT_ENDTIME"};
    return keys;
}

// The keys whose texts take the main window's caption.
bool takesCaption(const std::string& key) {
    // These keys get " %s" after their echo, so a test can see that the caption was put in. A key
    // left out here echoes without a placeholder, and the caption would have nowhere to go.
    return key == "PREF_LABEL_PREV_START_1400" || key == "PREF_LABEL_AUTOCLOSE_1400" ||
           key == "PREF_RADIO_AUTOCLOSE_1400" || key == "PREF_RADIO_CLOSE_NO_1400" ||
           key == "TT_PGPREF_AUTOCLOSE_TV_1400" || key == "TT_PGPREF_AUTOCLOSE_NO_1400" ||
           key == "SELFTESTDLG_DEVICENAME_TXT";
}

// Writes one token of a .strings file. Quotes and backslashes are escaped, so a"b becomes "a\"b";
// without that, an override text holding a quote would end the token early. Other characters pass
// unchanged.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Writes the three tables from the key lists, so a key the dialog starts to look up has to be
// added to its list first. Overrides reach the "UserInterface" table only, and only for listed
// keys: a text for an unlisted key is dropped without a word.
void writeEchoTables(const fs::path& resources, const std::map<std::string, std::string>& overrides) {
    std::ofstream ui(resources / "UserInterface.strings", std::ios::trunc);
    ui << quoted("WINDOW_CAPTION_1200") << " = " << quoted(kEchoCaption) << ";\n";
    for (const auto& key : userInterfaceKeys()) {
        // Tested before the overrides, so the missing key stays out of the table even when a
        // variant supplies a text for it.
        if (key == kMissingKey) continue;
        const auto it = overrides.find(key);
        // An override replaces the whole text, placeholder included, so a variant of a caption key
        // must bring its own "%s". Otherwise PREF_LABEL_PREV_START_1400 gives
        // "PREF_LABEL_PREV_START_1400 %s" and CANCEL_BTN gives just "CANCEL_BTN".
        const std::string text = it != overrides.end() ? it->second : takesCaption(key) ? key + " %s" : key;
        ui << quoted(key) << " = " << quoted(text) << ";\n";
    }
    std::ofstream tips(resources / "ToolTips.strings", std::ios::trunc);
    for (const auto& key : toolTipKeys())
        tips << quoted(key) << " = " << quoted(takesCaption(key) ? key + " %s" : key) << ";\n";
    // Each text ends in its own number, as in "Message number 1640", which lets the message
    // handler in SetUp find the id again from what the window shows.
    std::ofstream messages(resources / "Message.strings", std::ios::trunc);
    for (int id : knownMessages())
        messages << quoted(std::to_string(id)) << " = " << quoted("Message number " + std::to_string(id)) << ";\n";
}

// Lays out a minimal plug-in bundle in the scratch folder, lets the callback fill its resources,
// then registers it. The callback is given a Resources folder that already exists.
std::string registerSource(const std::string& id, const std::function<void(const fs::path&)>& tables) {
    const fs::path root = scratch() / (id + ".plugin");
    const fs::path resources = root / "Contents/Resources";
    // A registered identifier returns before anything is written, so the callback is not run
    // again. A second variant under the same identifier therefore keeps the texts of the first;
    // different texts need a different identifier.
    if (cf::Bundle::bundleWithIdentifier(id)) return id;
    fs::create_directories(resources);
    // The stream is a temporary, closed at the end of this statement, so the identifier is on disk
    // before the bundle is opened below.
    std::ofstream(root / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
           "<string>"
        << id << "</string><key>CFBundleName</key><string>Prefs Source</string></dict></plist>\n";
    // The tables come before the registration, so that nobody can find the bundle by its
    // identifier while its strings are still unwritten.
    tables(resources);
    cf::Bundle::registerBundle(cf::Bundle::open(root.string()));
    return id;
}

// The message window's text: its first label that is not editable and not empty.
std::string shownText(ui::Window* w) {
    std::string text;
    std::function<void(ui::View*)> walk = [&](ui::View* v) {
        // The walk is depth first, a view before its subviews, and the first text found stops all
        // further descent.
        if (!v || !text.empty()) return;
        // A text of 12 characters or fewer is passed over, so a label such as "CAPTION" (7) is not
        // taken for the message, while "Message number 1640" (19) is.
        if (auto* f = dynamic_cast<ui::TextField*>(v); f && !f->isEditable() && f->stringValue().size() > 12)
            text = f->stringValue();
        for (const auto& s : v->subviews()) walk(s.get());
    };
    walk(w->contentView());
    return text;
}

}  // namespace

std::string registerKeyEchoBundle() {
    return registerSource(kKeyEchoSource, [](const fs::path& r) { writeEchoTables(r, {}); });
}

std::string registerEchoVariant(const std::string& id, const std::map<std::string, std::string>& texts) {
    return registerSource(id, [&texts](const fs::path& r) { writeEchoTables(r, texts); });
}

std::string registerRealBundle() {
    // The tables come from a directory fixed at build time. copy_file throws when one of them is
    // absent, so a wrong directory stops the test here instead of showing up later as missing
    // texts.
    return registerSource(kRealSource, [](const fs::path& resources) {
        for (const char* table : {"UserInterface", "ToolTips", "Message"})
            fs::copy_file(fs::path(QL_PREFS_STRINGS_DIR) / (std::string(table) + ".strings"),
                          resources / (std::string(table) + ".strings"), fs::copy_options::overwrite_existing);
    });
}

const std::vector<int>& knownMessages() {
    // An id the script should recognise must be in this list: it feeds both the echo "Message"
    // table and the search in the message handler. A message outside it is recorded as 0.
    static const std::vector<int> ids = {kMessageGammaOutOfRange,
                                         kMessageLeaveRecommended,
                                         kMessageLargeScan,
                                         kMessageLampOffTime,
                                         kMessageTempFolder,
                                         1640,
                                         1209,
                                         1630,
                                         1720,
                                         1721,
                                         kCalibrationFailureId};
    return ids;
}

// ---- the matrix

std::string Model::name() const {
    // Only departures from the defaults of Model add a suffix, hence the negated entries for the
    // two flags that start out true. A default model is "gen1400"; richestModel() is
    // "gen1600_fau_adf_duplex_cis_16bit_large_colordoc_speed_order_size1_size2". The Scanner tab's
    // fields add nothing, so models that differ only there share a name.
    std::string n = "gen" + std::to_string(generation);
    const std::pair<bool, const char*> flags[] = {{fau, "_fau"},
                                                  {adf, "_adf"},
                                                  {twoSided, "_duplex"},
                                                  {cis, "_cis"},
                                                  {mfp, "_mfp"},
                                                  {platenThumbnail, "_platenthumb"},
                                                  {bit16, "_16bit"},
                                                  {largeScan, "_large"},
                                                  {colorDocument, "_colordoc"},
                                                  {!closeSelect, "_nocloseselect"},
                                                  {adfSpeed, "_speed"},
                                                  {adfOrder, "_order"},
                                                  {!sizes1.empty(), "_size1"},
                                                  {!sizes2.empty(), "_size2"},
                                                  {!alwaysAutoTone, "_noautotone"}};
    for (const auto& [on, suffix] : flags)
        if (on) n += suffix;
    return n;
}

// Turns a model into the dictionary a scanner record is built from. The flags are written whether
// true or false, while the name and the size lists are left out when empty.
cf::Dictionary scannerInfoDictionary(const Model& m) {
    cf::Dictionary d;
    d.set("Ver310", m.generation == 310);
    // The version flags are cumulative: generation 1600 sets Ver1200Later to Ver1600Later and
    // clears 1700 and 1800. Generation 310 stands outside the series, with all of them false and
    // only Ver310 true.
    for (int g = 1200; g <= 1800; g += 100)
        d.set("Ver" + std::to_string(g) + "Later", m.generation != 310 && g <= m.generation);
    d.set("FAU", m.fau);
    d.set("ADF", m.adf);
    d.set("TwoSidedADF", m.twoSided);
    d.set("CIS", m.cis);
    // Derived from cis rather than kept in the model, so a record can't claim both sensor kinds or
    // neither.
    d.set("CCD", !m.cis);
    d.set("MFP", m.mfp);
    d.set("PlatenThumbnail", m.platenThumbnail);
    d.set("BitEnabled", m.bit16);
    d.set("EnableLargeScan", m.largeScan);
    d.set("ColorDocument", m.colorDocument);
    d.set("CloseSelect", m.closeSelect);
    d.set("ADFSetting_HighSpeed", m.adfSpeed);
    d.set("ADFSetting_OrderRejection", m.adfOrder);
    d.set("AlwaysAutoTone", m.alwaysAutoTone);
    d.set("SFS", m.sfs);
    d.set("EnergySaveMode", m.energySave);
    d.set("QuietMode", m.quiet);
    d.set("QuietModeSettingType", m.quietType);
    d.set("Calibration", m.calibration);
    d.set("ManualCalibration", m.manualCalibration);
    d.set("AlwaysCalibration", m.alwaysCalibration);
    d.set("ScannerTest", m.scannerTest);
    if (!m.scannerName.empty()) d.set("ScannerName", m.scannerName);
    const auto list = [](const std::vector<int>& sizes) {
        cf::Array a;
        for (int s : sizes) a.push_back(s);
        return a;
    };
    // The flag follows from the list, so the two can't disagree: {33, 1, 2} gives true and a list,
    // an empty vector gives false and no list key at all.
    d.set("AutoMode_ADFSize1", !m.sizes1.empty());
    d.set("AutoMode_ADFSize2", !m.sizes2.empty());
    if (!m.sizes1.empty()) d.set("AutoMode_ADFSizeList1", list(m.sizes1));
    if (!m.sizes2.empty()) d.set("AutoMode_ADFSizeList2", list(m.sizes2));
    return d;
}

std::shared_ptr<ZEZ1800_UIScannerInfo> scannerInfo(const Model& m) {
    return std::make_shared<ZEZ1800_UIScannerInfo>(scannerInfoDictionary(m));
}

// Switches on much at once so that one model reaches many controls. mfp and platenThumbnail stay
// off, and the Scanner tab's groups keep the defaults of Model; a test of those has to set them
// itself.
Model richestModel() {
    Model m;
    m.generation = 1600;
    m.fau = m.adf = m.twoSided = m.cis = m.colorDocument = true;
    m.bit16 = m.largeScan = m.closeSelect = m.adfSpeed = m.adfOrder = true;
    // The echo table has a PAPERSIZE_ key for each of these numbers: PAPERSIZE_33, PAPERSIZE_1 and
    // PAPERSIZE_2.
    m.sizes1 = {33, 1, 2};
    m.sizes2 = {33, 1, 2};
    return m;
}

// ---- profiles

std::shared_ptr<ZEZ1800_ProfileCMList> profileFixture() {
    // The file spec and location are left empty, so these profiles are told apart by name and path
    // alone. No file is created at the paths.
    const auto entry = [](bool input, const std::string& name, const std::string& path, int type, bool isDefault) {
        auto p = std::make_shared<ZEZ1800_ProfileCM>(input, name, path, FSSpec{}, CMProfileLocation{});
        p->setSourceType(type);
        p->setDefault(isDefault);
        return p;
    };
    auto list = std::make_shared<ZEZ1800_ProfileCMList>();
    // The order matters to tests of duplicates. Both "Twin" entries have source type 0 and differ
    // in path, and only the first is a default, next to "Scanner A", which is also a default of
    // type 0. Type 2 has one profile and no default.
    list->setInputProfileList(ZEZ1800_ProfileCMArray{
        entry(true, "Scanner A", "/icc/scanner-a.icc", 0, true), entry(true, "Twin", "/icc/twin-1.icc", 0, true),
        entry(true, "Twin", "/icc/twin-2.icc", 0, false), entry(true, "Film N", "/icc/film-n.icc", 1, true),
        entry(true, "No Default", "/icc/none.icc", 2, false)});
    // Output profiles carry -1, a source type that no input entry uses. The two "Twin Out" entries
    // share name and default flag, leaving the path as the only difference.
    list->setOutputProfileList(ZEZ1800_ProfileCMArray{entry(false, "Display", "/icc/display.icc", -1, false),
                                                      entry(false, "Twin Out", "/icc/twin-out-1.icc", -1, true),
                                                      entry(false, "Twin Out", "/icc/twin-out-2.icc", -1, true),
                                                      entry(false, "Plain", "/icc/plain.icc", -1, false)});
    return list;
}

// ---- the module double

ModuleDouble::ModuleDouble(std::string bundleId) : mBundle(std::move(bundleId)) {
    // Both observers capture this and read mBundle when the question arrives, so setBundle takes
    // effect from the next question on. The captured pointer is also why the class can't be
    // copied.
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, uim::kGetDSBundleLocalizePost, nullptr, [this](const ns::Notification& n) {
        // Counted before the checks, so a question that carries no user info, and gets no answer,
        // still shows in bundleQuestions().
        ++mQuestions;
        if (!n.userInfo) return;
        // The reply travels inside the notification: the poster sends a carrier object along and
        // finds the identifier written into it.
        if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
            carrier->setLocalizedBundleStr(mBundle);
    });
    // The data source's answer to the message windows.
    center.addObserver(this, uim::kUIDSBundleIDPost, nullptr, [this](const ns::Notification& n) {
        if (!n.userInfo) return;
        auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
        // Answered only when the carrier in the user info is the very object the notification was
        // posted for. These questions are not counted in mQuestions.
        if (carrier && carrier.get() == n.object) carrier->setLocalizedBundleStr(mBundle);
    });
}

// One call drops both observers, since both were added under this. Left in place, they would write
// through a dead pointer at the next question.
ModuleDouble::~ModuleDouble() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// ---- the fixture

void PrefsTest::SetUp() {
    ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library";
    // The double is in place before anything else of the fixture is made, so a bundle question
    // raised from here on gets the key-echo bundle as its answer.
    module = std::make_shared<ModuleDouble>(registerKeyEchoBundle());
    // Registered but not yet used: a test switches to the real texts by calling
    // module->setBundle(kRealSource).
    registerRealBundle();
    prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    // Sees notifications of many names and keeps just the four listed, in order of arrival and
    // with their user info, so tests can check what the dialog announced.
    ns::NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const ns::Notification& n) {
        static const char* const kept[] = {"Set_TemporaryFolder", "Set_ShutOffLampTime", "Click_CloseButton",
                                           "disableMainWindowControlPost"};
        for (const char* name : kept)
            if (n.name == name) posts.emplace_back(n.name, n.userInfo);
    });
    // The dialogs the tab opens over itself: the script goes on inside them.
    driver.onModal([this](ui::Window* w) { return w && claimed(w); }, [this](ui::testing::Driver&) { runNext(); });
    // Message windows: which one, answered with OK; then the script goes on in the dialog.
    driver.onModal([this](ui::Window* w) { return w && (!dialog || w != dialog->getWindow()); },
                   [this](ui::testing::Driver& d) {
                       ui::Window* w = ui::App().modalWindow();
                       const std::string text = shownText(w);
                       // The longest known text the shown one begins with (numbers may follow).
                       int id = 0;
                       // Length decides between texts where one begins with the other: of "Message
                       // number 12" and "Message number 1234", the second would win for a window
                       // showing the latter. An empty known text begins every string but can't
                       // beat 0, so an unrecognised message keeps id 0.
                       std::size_t best = 0;
                       for (int candidate : knownMessages()) {
                           const std::string known = MES_getMessageStringMainThreadMode(candidate);
                           if (text.compare(0, known.size(), known) == 0 && known.size() > best)
                               id = candidate, best = known.size();
                       }
                       // Both lists grow together, so messages[i] and messageTexts[i] describe the
                       // same window, even when the id is 0.
                       messages.push_back(id);
                       messageTexts.push_back(text);
                       // Moves time on before OK is pressed, or this press could pair up with the
                       // click that raised the message and count as a double click.
                       d.clock().advance(ns::toDuration(kStepSeconds));
                       // The action is tried first because it doesn't depend on the language or
                       // bundle of the button's text; the title is the fallback.
                       ui::View* ok = ui::testing::Finder::byAction(w, "clickOkBtn");
                       if (!ok) ok = ui::testing::Finder::byTitle(w, "OK");
                       if (ok) d.click(w, ui::testing::Finder::centre(ok));
                       // The step that raised this message scheduled no successor, so the script
                       // would stop here without this call. It is delayed, not direct, to let the
                       // OK click be handled and the message close first.
                       later();
                   });
    // Gives the script its start once the dialog's own session is running. From there later() and
    // the two handlers above keep it moving.
    driver.onModal([this](ui::Window* w) { return dialog && w == dialog->getWindow(); },
                   [this](ui::testing::Driver&) { runNext(); });
    // The last press of an earlier test is forgotten: no first click here counts as its double.
    driver.click(nullptr, {-5000, -5000});
    // Time also passes after that press, so that it can't itself become the first half of a double
    // click with the test's first real one.
    driver.advance(2);
}

// The matchers are called with a window that is not null, as the handler in SetUp checks before
// asking. An empty nestedWindows claims nothing.
bool PrefsTest::claimed(ui::Window* w) const {
    for (const auto& match : nestedWindows)
        if (match(w)) return true;
    return false;
}

// For dialogs opened by other means than open(). The steps must be queued before the call, since
// body is expected to block in a modal session and come back when that has ended.
void PrefsTest::runScript(const std::function<void()>& body) {
    driver.runUntilIdle();
    // Raised only after the loop has gone idle and before body runs, so a step still waiting from
    // an earlier run finds a different number and does nothing.
    ++mRun;
    body();
    EXPECT_TRUE(script.empty()) << script.size() << " steps of the script were not run";
    // A non-fatal expectation precedes this, so leftover steps are reported and still removed, and
    // can't run in a later dialog of the same test.
    script.clear();
}

void PrefsTest::TearDown() {
    // Removes the observer that fills posts and captures this. The module double takes its own
    // observers away in its destructor.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // The dialog was handed prefs as a raw pointer, so the fixture lets go of it here, while
    // prefs, inputs and the module double still exist.
    dialog.reset();
}

// The next step once the input of this one has been handled; a dialog of a later open() is not
// reached by it.
void PrefsTest::later() {
    // After the last step nothing is scheduled, so no call is left pending once the script has
    // finished.
    if (script.empty()) return;
    // The number is copied at scheduling time. If run 3 schedules a step and the dialog ends
    // before it fires, run 4 has raised mRun by then and the late call returns without taking a
    // step from the new script.
    const int run = mRun;
    // The delay is served in the modal panel mode, so the next step runs inside a modal session,
    // where the input has a window to go to, and not at the top level.
    ns::performAfterDelay(
        [this, run] {
            if (run == mRun) runNext();
        },
        kStepSeconds, ns::kModalPanelRunLoopMode);
}

void PrefsTest::runNext() {
    if (script.empty()) return;
    // The step is taken off the queue before it acts, because its action may open a nested session
    // whose handler calls runNext again. Still at the front, the same step would then run a second
    // time.
    Step step = std::move(script.front());
    script.pop_front();
    step.act();
    // Exactly one side continues the script. With then(A), thenMessage(B), then(C), A schedules B
    // a second later; B schedules nothing; the message handler presses OK and schedules C.
    // Scheduling here as well would run C early or skip ahead by one step.
    if (!step.expectsMessage) later();
}

// Sets up what open and build have in common. The inputs start from scratch each time, so changes
// made by an earlier adjust don't carry over, whereas prefs lives on between calls within a test.
void PrefsTest::prepare(const Model& m, const std::function<void(OpenerInputs&)>& adjust) {
    // The fixture keeps its own hold on the record. If adjust swaps inputs.scannerInfo, the dialog
    // gets the new one while info still refers to the model's.
    info = scannerInfo(m);
    inputs = OpenerInputs{};
    inputs.scannerInfo = info;
    inputs.profiles = profileFixture();
    inputs.defaultTempPath = scratch().string();
    inputs.mode = this;
    // Runs after the standard inputs are filled in, so it can override any of them.
    if (adjust) adjust(inputs);
    // Only a record without a temporary folder gets one, so a folder set by the test or by an
    // earlier dialog survives a second open().
    if (!prefs->getTempPath()) prefs->setTempPath(scratch().string());
}

void PrefsTest::open(const Model& m, const std::function<void(OpenerInputs&)>& adjust) {
    // A stall of an earlier run unwinds every loop until the top level has gone idle once.
    driver.runUntilIdle();
    // Comes after the idle run and before the opener, so calls left over from the last dialog are
    // already outdated when the new session starts.
    ++mRun;
    prepare(m, adjust);
    // Blocks until the dialog has ended. The opener is handed the dialog member itself, which the
    // modal handlers compare windows against: while it is null, the dialog's own window would be
    // taken for a message.
    ending = runPreferencesDialog(dialog, prefs.get(), inputs);
    EXPECT_TRUE(script.empty()) << script.size() << " steps of the script were not run";
}

// Makes the dialog step by step for tests that inspect controls without a session, so no script
// step runs. Modes, profiles and the scanner record are set before createPreferenceDialog; the
// preferences are filled in afterwards, when there are controls to hold them; the layout comes
// last.
void PrefsTest::build(const Model& m, const std::function<void(OpenerInputs&)>& adjust, bool layout) {
    prepare(m, adjust);
    dialog = std::make_shared<ZEZ1800_PrefsDialog>();
    dialog->setFilmMode(inputs.filmMode, inputs.thumbnailMode, inputs.zoomScan);
    dialog->setADFMode(inputs.adfMode);
    dialog->setColorMode(inputs.colorMode);
    dialog->setDefaultTempPath(inputs.defaultTempPath);
    dialog->setProfileCMList(inputs.profiles);
    dialog->setInputProfileSourceType(inputs.sourceType);
    dialog->setScannerInfo(inputs.scannerInfo);
    dialog->setTWAINObject(inputs.twain, inputs.module);
    dialog->createPreferenceDialog();
    dialog->setData(prefs.get());
    if (layout) dialog->setAllControlPoint();
}

// In the window, or in a tab that is not shown (its view is out of the window until selected).
ui::View* PrefsTest::byId(const std::string& id) const {
    if (!dialog || !dialog->getWindow()) return nullptr;
    // The window is searched first, so a control on the selected tab is preferred to one with the
    // same identifier on another tab.
    if (ui::View* v = ui::testing::Finder::byIdentifier(dialog->getWindow(), id)) return v;
    std::function<ui::View*(ui::View*)> find = [&](ui::View* v) -> ui::View* {
        if (!v) return nullptr;
        if (v->identifier() == id) return v;
        for (const auto& s : v->subviews())
            if (ui::View* f = find(s.get())) return f;
        return nullptr;
    };
    // A view found by this second search may belong to a tab that isn't shown and so have no
    // window. That is enough for reading its state, but clickTab has to select the tab before the
    // control can be clicked.
    ui::TabView* tabs = dialog->mTabView->getTabView().get();
    for (int i = 0; i < tabs->numberOfTabViewItems(); ++i)
        if (ui::View* v = find(tabs->tabViewItemAtIndex(i)->view())) return v;
    return nullptr;
}

// Reads the dialog without a check, so open or build must have made it first.
int PrefsTest::selectedTab() const { return dialog->mTabView->getTabView()->indexOfSelectedTabViewItem(); }

// The press goes to the centre of the view. A failed assertion leaves only this function, so the
// calling step goes on after a null view.
void PrefsTest::click(ui::View* v) {
    ASSERT_TRUE(v);
    driver.click(v->window(), ui::testing::Finder::centre(v));
}

void PrefsTest::clickIdentifier(const std::string& id) {
    ui::View* v = byId(id);
    ASSERT_TRUE(v) << "no control " << id << " shown";
    click(v);
}

// Finds the tab by its shown label, which under the key-echo bundle is a key and under the real
// tables a translated text. An unknown label records a failure and clicks nothing.
void PrefsTest::clickTab(const std::string& label) {
    ui::TabView* tabs = dialog->mTabView->getTabView().get();
    for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) {
        if (tabs->tabViewItemAtIndex(i)->label() != label) continue;
        // The label's rectangle is in the tab view's own coordinates, while the driver clicks in
        // the window's; the null target view asks for that conversion.
        const ui::Rect r = tabs->labelRect(i);
        driver.click(tabs->window(), tabs->convertPointToView({r.midX(), r.midY()}, nullptr));
        return;
    }
    ADD_FAILURE() << "no tab " << label;
}

// As a click into the field does it: the field editor takes the field, the text is selected
// and replaced by the typing.
void PrefsTest::typeInto(ui::TextField* field, const std::string& text) {
    ASSERT_TRUE(field && field->window());
    // Focus has to come first: the field editor belongs to the field that has focus, so
    // currentEditor has something to return only after this. The selection then makes the typing
    // replace the old text and not add to it.
    field->window()->makeFirstResponder(field);
    if (ui::FieldEditor* editor = field->currentEditor()) editor->selectAll();
    driver.type(text);
}

}  // namespace uim::settings::testing
