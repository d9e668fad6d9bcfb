// The usage log: reading and writing the file, the counts of an open, of the user interface and of
// the scan module, the hand-over at close through the survey double, and the log's safety (its
// folder, its file and the survey bundle's permissions, names from the device, planted links).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/testing/temp_folder.h"
#include "scan_module/session/scan_info.h"
#include "twain_source/entry/ds_alm_data.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"

namespace {

namespace fs = std::filesystem;
using namespace alm;

std::string fixture(const char* name) { return std::string(QL_TEST_DIR) + "/testdata/alm/" + name; }

// A file that cannot be opened gives an empty text, so the tests that look for something absent
// from the log first expect the close to have succeeded.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tm structure counts years from 1900 and months from 0, so 2025, 3, 7 is passed on as 125, 2,
// 7. The time fields stay zero, which is the value a date without a time of day reads back as.
std::int64_t localMidnight(int y, int m, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // A negative value lets mktime work out whether daylight saving time applies on that date;
    // with 0, a summer date could come out an hour away from local midnight.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The date takes ten characters and the terminator, for example "2026-12-16", so 16 bytes are
    // enough.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

mode_t permissions(const std::string& path) {
    struct stat st {};
    // lstat reports on a link itself, so a link left in place of the log cannot pass with its
    // target's mode. The mask drops the file type and keeps the permission and special bits; a
    // missing path gives 0.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The parameters the data source builds at open: USB 2.0, a generic host.
cf::Dictionary openParameters(const std::string& device = "Quillora SIM") {
    cf::Dictionary d;
    d.set(ds::alm::kDeviceName, device);
    d.set(ds::alm::kQLVersion, "2.1.0");
    d.set(ds::alm::kLangId, "en");
    // Host 10 is counted as App_Other, and interface 2 in the next line as IF_USB20. Tests that
    // need another pair overwrite these two keys.
    d.set(ds::alm::kTwainAppName, 10);
    d.set(ds::alm::kLLD_IF, 2);
    return d;
}

// The survey double, copied into the test's folder with permissions of its own so that the
// build tree's umask does not matter, and loaded once by the test to script it.
class SurveyDouble {
public:
    // The order matters: the copy is made first, then its permissions are set, then it is loaded
    // from the copied path. dlopen gives the same loaded object for the same file within a
    // process, so what is scripted through this handle also holds for any other dlopen of that
    // file.
    explicit SurveyDouble(const std::string& folder) : path_(folder + "/Wexbrine.bundle") {
        fs::copy(ALM_SURVEY_DOUBLE, path_, fs::copy_options::recursive);
        // The iterator visits what lies below the bundle but not the bundle folder itself, which
        // is why that folder gets its mode separately afterwards.
        for (const auto& e : fs::recursive_directory_iterator(path_))
            chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
        chmod(path_.c_str(), 0755);
        executable_ = path_ + "/Contents/Linux/AlmSurveyDouble.so";
        // RTLD_NOW makes an unresolved symbol fail here rather than at the first call, and
        // RTLD_LOCAL keeps the double's exports out of the lookup of other libraries.
        handle_ = dlopen(executable_.c_str(), RTLD_NOW | RTLD_LOCAL);
        script_ = reinterpret_cast<void (*)(std::int32_t, std::int32_t)>(dlsym(handle_, "almSurveyScript"));
        // The query functions take an index. For calls, 0 is isSupported and 1 is the write; for
        // received, 0 is the log's text and 1 is the name.
        calls_ = reinterpret_cast<std::int32_t (*)(std::int32_t)>(dlsym(handle_, "almSurveyCalls"));
        received_ = reinterpret_cast<const char* (*)(std::int32_t)>(dlsym(handle_, "almSurveyReceived"));
    }
    // The three function pointers point into the loaded object and must not be used after this.
    // Texts already fetched stay valid, because contents() and name() return copies.
    ~SurveyDouble() {
        if (handle_) dlclose(handle_);
    }
    bool ready() const { return script_ && calls_ && received_; }
    void script(bool supported, bool written) const { script_(supported, written); }
    int isSupportedCalls() const { return calls_(0); }
    int writeCalls() const { return calls_(1); }
    std::string contents() const { return received_(0); }
    std::string name() const { return received_(1); }
    const std::string& path() const { return path_; }
    const std::string& executable() const { return executable_; }

private:
    std::string path_;
    std::string executable_;
    void* handle_ = nullptr;
    void (*script_)(std::int32_t, std::int32_t) = nullptr;
    std::int32_t (*calls_)(std::int32_t) = nullptr;
    const char* (*received_)(std::int32_t) = nullptr;
};

// Both the cache folder and the survey path are redirected before each test, so that no test reads
// or writes the real log of the user running it or loads an installed survey bundle. By default
// there is no survey; a test that wants one calls survey().
class ALMDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = getenv("XDG_CACHE_HOME")) oldCache_ = old;
        setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
        logFolder_ = folder_ / "cache/Pelva/VURuvorur/ALMData";
        DSALMData_KV582N_180100::setSurveyBundlePathForTesting(folder_ / "absent.bundle");
    }
    void TearDown() override {
        // The path and the environment variable belong to the process, not to the fixture, so they
        // must be put back or they would carry over into the next test.
        DSALMData_KV582N_180100::setSurveyBundlePathForTesting(std::string(ds::alm::kSurveyBundlePath));
        // The optional tells a variable that was unset from one that was set to an empty text, and
        // each is restored as it was.
        if (oldCache_)
            setenv("XDG_CACHE_HOME", oldCache_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    // A survey double at the bundle path, answering as scripted.
    SurveyDouble& survey(bool supported = true, bool written = true) {
        // The double is copied once per test and later calls only script it again. A second copy
        // into the same folder would fail, since fs::copy reports existing files as an error
        // unless told otherwise.
        if (!survey_) survey_ = std::make_unique<SurveyDouble>(folder_.path());
        EXPECT_TRUE(survey_->ready());
        survey_->script(supported, written);
        DSALMData_KV582N_180100::setSurveyBundlePathForTesting(survey_->path());
        return *survey_;
    }
    // The device name is used as the file name unchanged, so this suits only names that
    // logFileName leaves as they are.
    void install(const char* fixtureName, const std::string& device = "Quillora SIM") {
        fs::create_directories(logFolder_);
        fs::copy_file(fixture(fixtureName), logFolder_ + "/" + device + ".xml", fs::copy_options::overwrite_existing);
    }
    std::string logFile(const std::string& device = "Quillora SIM") const { return logFolder_ + "/" + device + ".xml"; }

    // A source object as it stands at close after an open and an enable.
    std::unique_ptr<QLTWAIN_KV582N_180100> openedSource(int modelYear = 2011) {
        auto source = std::make_unique<QLTWAIN_KV582N_180100>();
        source->myALMData = std::make_unique<DSALMData_KV582N_180100>();
        // The stored log must be read before the open is counted, so that the new counts are added
        // to the old ones: a stored Launch of 1 becomes 2. Without a log the record stays zeroed.
        source->myALMData->readAppLogInfo("Quillora SIM");
        source->myALMData->updateALMInfoByDS(openParameters());
        // The close takes part only for a model year above 2009 and after an enable, so the
        // default of 2011 and the flag below satisfy both conditions.
        source->mModelYear = modelYear;
        source->mCalledEnableDsCmd = 1;
        return source;
    }

    ql_testing::TempFolder folder_{"ql-alm"};
    std::string logFolder_;
    std::optional<std::string> oldCache_;
    std::unique_ptr<SurveyDouble> survey_;
};

// ---- reading ----

TEST_F(ALMDataTest, ReadsStringsDateSizesAndHexCountersWithFfffAndMoreAs65535) {
    install("counters.xml");
    DSALMData_KV582N_180100 keeper;
    EXPECT_EQ(keeper.readAppLogInfo("Quillora SIM"), 1);
    const ALMInfo r = keeper.record();
    EXPECT_STREQ(r.NAME, "TWAINScannerDriver");
    EXPECT_STREQ(r.LangID, "ja");
    EXPECT_STREQ(r.Version, "2.1.0");
    EXPECT_STREQ(r.DevID, "Quillora SIM");
    EXPECT_EQ(r.FirstTime, localMidnight(2025, 3, 7));
    // 65535 is the highest value a counter takes, so longer hexadecimal values end there as well.
    // The window sizes are plain decimal numbers: 812 and 640 are not converted from hexadecimal.
    const struct {
        Counter counter;
        std::int32_t value;
    } expected[] = {{Size_Width, 812},    {Size_Height, 640}, {IF_USB20, 3},    {App_Other, 26},
                    {Launch, 65535},      {Scan, 65535},      {SimpleScan, 12}, {ToneCurve, 255},
                    {DataSize1GBOver, 2}, {IF_USB11, 0},      {AdvancedScan, 0}};
    for (const auto& e : expected) EXPECT_EQ(r.counter[e.counter], e.value) << kCounterNames[e.counter];
}

TEST_F(ALMDataTest, MalformedFileIsReadInRecoverMode) {
    install("malformed.xml");
    DSALMData_KV582N_180100 keeper;
    // Damaged markup alone is not a failure: the answer is still 1 as long as the needed elements
    // can be recovered.
    EXPECT_EQ(keeper.readAppLogInfo("Quillora SIM"), 1);
    const ALMInfo r = keeper.record();
    EXPECT_STREQ(r.LangID, "de");
    EXPECT_STREQ(r.DevID, "Quillora SIM");
    EXPECT_EQ(r.counter[Launch], 7);
}

TEST_F(ALMDataTest, FileWithoutDevIdFailsAndKeepsWhatWasReadBeforeIt) {
    install("no_devid.xml");
    DSALMData_KV582N_180100 keeper;
    // The converter's -1 becomes 0 here, as readAppLogInfo answers 1 only for a file read as a
    // whole.
    EXPECT_EQ(keeper.readAppLogInfo("Quillora SIM"), 0);
    const ALMInfo r = keeper.record();
    EXPECT_STREQ(r.NAME, "TWAINScannerDriver");
    EXPECT_STREQ(r.LangID, "en");
    EXPECT_EQ(r.FirstTime, localMidnight(2024, 11, 30));
    EXPECT_STREQ(r.Version, "1.0");
    EXPECT_STREQ(r.DevID, "");
    // The counters follow DevID in the log, so reading stops before it reaches any of them.
    EXPECT_EQ(r.counter[Launch], 0);
}

TEST_F(ALMDataTest, MissingOrUnusableFilesGiveTheirCodes) {
    ALMInfo info;
    std::memset(&info, 0, sizeof info);
    // A marker value: if a failed read cleared or overwrote the record, the checks for 4 below
    // would show it.
    info.counter[Launch] = 4;
    EXPECT_EQ(ALM_CnvtXMLToALMInfo(&info, folder_ / "none.xml", 0), -2);
    EXPECT_EQ(info.counter[Launch], 4);  // untouched
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next line reads it. The file exists, so the code is -1 and not -2.
    std::ofstream(folder_ / "text.xml") << "not xml at all";
    EXPECT_EQ(ALM_CnvtXMLToALMInfo(&info, folder_ / "text.xml", 0), -1);
    std::ofstream(folder_ / "nameless.xml") << "<Application><LangID>en</LangID></Application>";
    EXPECT_EQ(ALM_CnvtXMLToALMInfo(&info, folder_ / "nameless.xml", 0), -1);
    // This makes 2 << 20, that is 2,097,152, spaces: a large file without any element in it.
    std::ofstream(folder_ / "huge.xml") << std::string(2 << 20, ' ');
    EXPECT_EQ(ALM_CnvtXMLToALMInfo(&info, folder_ / "huge.xml", 0), -1);
    EXPECT_EQ(info.counter[Launch], 4);
}

// ---- writing ----

TEST_F(ALMDataTest, WritesElementsInOrderWithoutZerosFormattingOrDeclaration) {
    ALMInfo info;
    // Counters left at zero are not written, so the record has to start out zeroed for the
    // expected text to hold just the elements set below.
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.NAME, "TWAINScannerDriver");
    std::strcpy(info.LangID, "en");
    std::strcpy(info.Version, "2.1.0");
    std::strcpy(info.DevID, "A&B <SIM>");
    // The extra hour shows that only the date part reaches the log.
    info.FirstTime = localMidnight(2026, 12, 16) + 3600;
    // Window sizes are written in decimal, so 700 stays "700", while the other counters are
    // written in hexadecimal without leading zeros: a Launch of 300 becomes "12c".
    info.counter[Size_Height] = 700;
    info.counter[FilmSize35mmSleeve] = 1;  // written last
    info.counter[App_ImageCapture] = 2;    // between App_Office and App_Other
    info.counter[App_Other] = 1;
    info.counter[Launch] = 300;
    info.counter[Scan] = 65535;
    // 70000 would be 11170 in hexadecimal; the writer caps it to "ffff", the same limit the reader
    // applies.
    info.counter[SimpleDocumentColor] = 70000;  // only a bad record holds this
    info.counter[SimpleNegaFilmColor] = 15;
    info.counter[MonitorGammaOther] = 16;
    // The elements follow the order of the counters and not that of the assignments above. The
    // ampersand and angle brackets of the device name have to be escaped for the text to stay
    // valid XML.
    EXPECT_EQ(ALMInfoToXMLText(info),
              "<Application NAME=\"TWAINScannerDriver\"><LangID>en</LangID><FirstTime>2026-12-16</FirstTime>"
              "<Version>2.1.0</Version><DevID>A&amp;B &lt;SIM&gt;</DevID><Size_Height>700</Size_Height>"
              "<App_ImageCapture>2</App_ImageCapture><App_Other>1</App_Other><Launch>12c</Launch>"
              "<Scan>ffff</Scan><SimpleDocumentColor>ffff</SimpleDocumentColor>"
              "<SimpleNegaFilmColor>f</SimpleNegaFilmColor><MonitorGammaOther>10</MonitorGammaOther>"
              "<FilmSize35mmSleeve>1</FilmSize35mmSleeve></Application>");
}

TEST_F(ALMDataTest, WrittenRecordReadsBackTheSame) {
    ALMInfo out;
    std::memset(&out, 0, sizeof out);
    std::strcpy(out.NAME, "TWAINScannerDriver");
    std::strcpy(out.LangID, "fr");
    std::strcpy(out.Version, "9");
    std::strcpy(out.DevID, "Quillora \xc3\xa9SIM");
    // The time must be exactly local midnight, because the file keeps only the date and any time
    // of day would be lost on the way back.
    out.FirstTime = localMidnight(2024, 2, 29);
    // Multiplying by 977 gives neighbouring counters different values, so that a swapped pair of
    // names would show, and the modulus keeps each value within the 65535 the log can hold.
    // Counter 0 gets 0, is left out of the file and reads back as the zero already there.
    for (int i = 0; i < kALMCounterCount; ++i) out.counter[i] = (i * 977) % 65536;
    ASSERT_EQ(ALM_WiteALMInfoToXMLFile(&out, folder_ / "round.xml", 0), 0);
    ALMInfo in;
    std::memset(&in, 0, sizeof in);
    ASSERT_EQ(ALM_CnvtXMLToALMInfo(&in, folder_ / "round.xml", 0), 0);
    // Comparing whole records byte by byte works because both were zeroed first, so the bytes
    // behind the strings' terminators and any padding agree as well.
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

// ---- counting ----

std::map<std::string, int> nonZero(const ALMInfo& r) {
    // Comparing this map with an expected one also proves that no other counter was touched.
    std::map<std::string, int> out;
    for (int i = 0; i < kALMCounterCount; ++i)
        if (r.counter[i] != 0) out[std::string(kCounterNames[i])] = r.counter[i];
    return out;
}

TEST_F(ALMDataTest, OpenCountsInterfaceHostAndLaunch) {
    struct Row {
        int lld, app;
        std::map<std::string, int> expected;
    };
    // Interfaces 1 to 4 each have a counter. The last two rows hold values outside the known
    // ranges: these count no interface and no host, but the launch is counted all the same.
    const Row rows[] = {{1, 1, {{"IF_USB11", 1}, {"App_DravensholmeEX", 1}, {"Launch", 1}}},
                        {2, 10, {{"IF_USB20", 1}, {"App_Other", 1}, {"Launch", 1}}},
                        {3, 11, {{"IF_LAN", 1}, {"App_ImageCapture", 1}, {"Launch", 1}}},
                        {4, 8, {{"IF_WireLessLAN", 1}, {"App_Photoshop", 1}, {"Launch", 1}}},
                        {5, 12, {{"Launch", 1}}},
                        {0, 0, {{"Launch", 1}}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "LLD_IF " << row.lld << ", host " << row.app);
        // A new keeper for each row, since counts would otherwise add up from one row to the next.
        DSALMData_KV582N_180100 keeper;
        cf::Dictionary p = openParameters();
        p.set(ds::alm::kLLD_IF, row.lld);
        p.set(ds::alm::kTwainAppName, row.app);
        // Taken before the call, so that a first use set to the current time can be equal or later
        // but never earlier.
        const std::time_t before = std::time(nullptr);
        keeper.updateALMInfoByDS(p);
        const ALMInfo r = keeper.record();
        EXPECT_STREQ(r.NAME, "TWAINScannerDriver");
        EXPECT_STREQ(r.LangID, "en");
        EXPECT_STREQ(r.Version, "2.1.0");
        EXPECT_STREQ(r.DevID, "Quillora SIM");
        EXPECT_GE(r.FirstTime, before);
        EXPECT_EQ(nonZero(r), row.expected);
    }
    // A first use already recorded stays.
    DSALMData_KV582N_180100 keeper;
    // Any value other than zero marks the first use as recorded.
    keeper.myALMInfo->FirstTime = 1000;
    keeper.updateALMInfoByDS(openParameters());
    EXPECT_EQ(keeper.record().FirstTime, 1000);
}

TEST_F(ALMDataTest, UserInterfaceSetsSizesAndCountsHelp) {
    DSALMData_KV582N_180100 keeper;
    for (int help : {1, 2, 3, 4, 5, 0}) {
        cf::Dictionary ui;
        ui.set(ds::alm::kHELP, help);
        keeper.updateALMInfoByUI(ui);
    }
    // These reports carry no HELP key and must leave the help counters as they are, just as the
    // help reports above carry no sizes.
    cf::Dictionary size;
    size.set(ds::alm::kSIZE_WIDTH, 900);
    size.set(ds::alm::kSIZE_HEIGHT, 620);
    keeper.updateALMInfoByUI(size);
    size.set(ds::alm::kSIZE_WIDTH, 1000);  // set, not added
    keeper.updateALMInfoByUI(size);
    const ALMInfo r = keeper.record();
    EXPECT_EQ(r.counter[SimpleHelp], 1);
    EXPECT_EQ(r.counter[AdvancedHelp], 1);
    EXPECT_EQ(r.counter[AutoHelp], 2);
    EXPECT_EQ(r.counter[Size_Width], 1000);
    EXPECT_EQ(r.counter[Size_Height], 620);
}

// A scan report as the scan module posts it.
cf::Dictionary scanReport(std::int32_t document, std::int32_t resolution, std::int32_t lastError = 0) {
    // The second of the two crop items carries the settings that the tests expect to be counted;
    // the first keeps its defaults. Document 1 is counted as a basic scan (SimpleScan,
    // SimplePhotoColor) and 9 as an advanced one (AdvancedScan), and the resolution is counted
    // only for the advanced one. A lastError other than 0 turns this into an error report.
    ScanInfo s;
    s.Setting.ColorMode = 2;
    s.Setting.MonitorGamma = 1.8;
    s.BitDepth = 8;
    s.Scan1st = 1;
    s.targetCrop = 1;
    s.LastError = lastError;
    s.crop_num = 2;
    s.CropItem[0] = std::make_shared<CropSetting>();
    s.CropItem[1] = std::make_shared<CropSetting>();
    s.CropItem[1]->UISettingDocument = document;
    s.CropItem[1]->Resolution = resolution;
    s.CropItem[1]->FadingCorrect = 1;
    s.CropItem[1]->ALMBasicDestination = 2;
    return CreateDictionary_ScanInfo(s);
}

TEST_F(ALMDataTest, ScanIsTheCappedSumOfTheFourScanCounters) {
    DSALMData_KV582N_180100 keeper;
    // The report below adds one SimpleScan, so the sum is 65000 + 600 + 1 = 65601, which is capped
    // at 65535.
    keeper.myALMInfo->counter[AutoScan] = 65000;
    keeper.myALMInfo->counter[UIOffScan] = 600;
    keeper.updateALMInfoBySM(scanReport(1, 300));
    EXPECT_EQ(keeper.record().counter[Scan], 65535);
    // Scan is worked out anew from the four counters with each report, so it can fall from 65535
    // to 605: 3 automatic scans, 600 with the interface off, one basic scan from the first report
    // and one advanced scan from this one.
    keeper.myALMInfo->counter[AutoScan] = 3;
    keeper.updateALMInfoBySM(scanReport(9, 300));
    EXPECT_EQ(keeper.record().counter[Scan], 3 + 600 + 2);
}

TEST_F(ALMDataTest, ErrorReportCountsOnlyWithoutALaterSuccess) {
    // Followed by a success: only the success counts.
    auto source = openedSource();
    source->smAlmNotify({"ALM_NOTIFY_FROM_SM", nullptr, scanReport(9, 600, 0x1000000)});
    source->smAlmNotify({"ALM_NOTIFY_FROM_SM", nullptr, scanReport(1, 300)});
    // The error report is only kept, not counted, when it arrives. The success after it discards
    // it, so its 600 dpi must not show up here or in the log written at close.
    EXPECT_EQ(source->myALMData->record().counter[Resolution600Dpi], 0);
    EXPECT_EQ(source->myALMData->record().counter[SimplePhotoColor], 1);
    source->smAlmNotify({"ALM_NOTIFY_FROM_SM", nullptr, cf::Dictionary::null()});  // no userInfo: nothing
    auto& double_ = survey();
    EXPECT_TRUE(dsCloseALMData(*source));
    EXPECT_EQ(readText(logFile()).find("Resolution600Dpi"), std::string::npos);
    EXPECT_EQ(double_.writeCalls(), 1);

    // Alone: counted at close.
    fs::remove(logFile());
    source = openedSource();
    source->smAlmNotify({"ALM_NOTIFY_FROM_SM", nullptr, scanReport(9, 600, 0x1000000)});
    // Still 0 before the close: dsCloseALMData adds the kept report just before it writes the log,
    // as the text checked below shows.
    EXPECT_EQ(source->myALMData->record().counter[Resolution600Dpi], 0);
    EXPECT_TRUE(dsCloseALMData(*source));
    EXPECT_NE(readText(logFile()).find("<Resolution600Dpi>1</Resolution600Dpi>"), std::string::npos);
}

// ---- closing and the survey ----

TEST_F(ALMDataTest, CloseWritesTheLogAndHandsItToTheSurvey) {
    auto& double_ = survey();
    auto source = openedSource();
    // A basic photo scan (first page, fading, destination 2) and an advanced scan at 5000 dpi.
    source->smAlmNotify({"ALM_NOTIFY_FROM_SM", nullptr, scanReport(1, 300)});
    source->smAlmNotify({"ALM_NOTIFY_FROM_SM", nullptr, scanReport(9, 5000)});
    EXPECT_TRUE(dsCloseALMData(*source));
    EXPECT_FALSE(source->myALMData);

    const std::string text = readText(logFile());
    // Scan is 2, the sum of one SimpleScan and one AdvancedScan. 5000 dpi has no counter of its
    // own and goes to ResolutionOtherDpi, while the basic scan's 300 dpi is not counted.
    // MonitorGamma18 is 2 because both reports carry a gamma of 1.8.
    EXPECT_EQ(text, "<Application NAME=\"TWAINScannerDriver\"><LangID>en</LangID><FirstTime>" + today() +
                        "</FirstTime><Version>2.1.0</Version><DevID>Quillora SIM</DevID><IF_USB20>1</IF_USB20>"
                        "<App_Other>1</App_Other><Launch>1</Launch><Scan>2</Scan><SimpleScan>1</SimpleScan>"
                        "<SimplePhotoColor>1</SimplePhotoColor><SimpleImageDisplay>1</SimpleImageDisplay>"
                        "<SimpleFadingCorrection>1</SimpleFadingCorrection><AdvancedScan>1</AdvancedScan>"
                        "<Platen>1</Platen><Color>1</Color><ResolutionOtherDpi>1</ResolutionOtherDpi>"
                        "<Recommended>2</Recommended><MonitorGamma18>2</MonitorGamma18></Application>");
    // The survey gets exactly the text that is in the file, so the two cannot differ in content or
    // format.
    EXPECT_EQ(double_.contents(), text);
    EXPECT_EQ(double_.name(), "TWAINScannerDriver_Quillora SIM");
    EXPECT_EQ(permissions(logFolder_), 0700u);
    EXPECT_EQ(permissions(logFile()), 0600u);

    // A second open the same day.
    source = openedSource();
    EXPECT_TRUE(dsCloseALMData(*source));
    const std::string second = readText(logFile());
    EXPECT_NE(second.find("<FirstTime>" + today() + "</FirstTime>"), std::string::npos);
    EXPECT_NE(second.find("<Launch>2</Launch>"), std::string::npos);
}

TEST_F(ALMDataTest, NothingIsWrittenWithoutTheSurveyOrForOldModelsOrWithoutAnEnable) {
    struct Row {
        const char* name;
        bool bundle, supported;
        int modelYear;
        bool enabled;
        // How often the survey bundle's isSupported is expected to be called. Model year and
        // enable are checked first, so an old model or a source never enabled does not reach the
        // question at all.
        int asked;
    };
    const Row rows[] = {{"no survey bundle", false, true, 2011, true, 0},
                        {"the survey answers false", true, false, 2011, true, 1},
                        {"a model of 2009", true, true, 2009, true, 0},
                        {"never enabled", true, true, 2011, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An earlier row may have left the path pointing at the double, so each row starts without
        // a bundle.
        DSALMData_KV582N_180100::setSurveyBundlePathForTesting(folder_ / "absent.bundle");
        SurveyDouble* double_ = row.bundle ? &survey(row.supported, true) : nullptr;
        auto source = openedSource(row.modelYear);
        source->mCalledEnableDsCmd = row.enabled;
        EXPECT_FALSE(dsCloseALMData(*source));
        EXPECT_FALSE(source->myALMData);
        EXPECT_FALSE(fs::exists(logFile()));
        if (double_) {
            // The same double serves the last three rows, and the third expects 0 after the second
            // expected 1, so the test relies on script() starting the counts afresh.
            EXPECT_EQ(double_->isSupportedCalls(), row.asked);
            EXPECT_EQ(double_->writeCalls(), 0);
        }
    }
}

TEST_F(ALMDataTest, WriteAnswersWhatTheSurveyAnswers) {
    survey(true, false);
    DSALMData_KV582N_180100 keeper;
    keeper.updateALMInfoByDS(openParameters());
    EXPECT_FALSE(keeper.writeAppLogInfo());
    EXPECT_TRUE(fs::exists(logFile()));  // the file is written all the same
    // This scripts the double already loaded, and the same keeper then writes again, replacing the
    // file of the first attempt.
    survey(true, true);
    EXPECT_TRUE(keeper.writeAppLogInfo());
}

// ---- safety ----

TEST_F(ALMDataTest, DeviceNamesBecomeSafeFileNamesInsideTheFolder) {
    survey();
    for (const std::string& device :
         {std::string("../x"), std::string(300, 'd'), std::string("a/b"), std::string(".hidden"), std::string()}) {
        SCOPED_TRACE(device.substr(0, 20));
        // The names cover a step out of the folder, excess length, an inner slash, a leading dot
        // and no name at all. With an empty name a bare ".xml" would itself start with a dot, so
        // something has to stand before it.
        const std::string name = DSALMData_KV582N_180100::logFileName(device);
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name.front(), '.');
        EXPECT_LE(name.size(), static_cast<std::size_t>(NAME_MAX));
        EXPECT_EQ(name.substr(name.size() - 4), ".xml");

        DSALMData_KV582N_180100 keeper;
        keeper.updateALMInfoByDS(openParameters(device));
        EXPECT_TRUE(keeper.writeAppLogInfo());
        EXPECT_TRUE(fs::is_regular_file(logFolder_ + "/" + name));
        DSALMData_KV582N_180100 again;
        // Reading has to turn the device name into the same file name as writing, or the log would
        // not be found again.
        EXPECT_EQ(again.readAppLogInfo(device), 1);
    }
    // Used unchanged, "../x" would have put the log here, one level above the log folder.
    EXPECT_FALSE(fs::exists(folder_ / "cache/Pelva/VURuvorur/x.xml"));
    // A name cut to fit keeps whole characters.
    const std::string cut = DSALMData_KV582N_180100::logFileName(std::string(248, 'a') + "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(cut, std::string(248, 'a') + "\xc3\xa9.xml");  // 248 + 2 + 2 would pass 251
}

TEST_F(ALMDataTest, LinkPlantedAtTheLogsNameIsReplacedNotFollowed) {
    survey();
    fs::create_directories(logFolder_);
    const std::string victim = folder_ / "victim";
    std::ofstream(victim) << "keep";
    // The link is in place before the source opens, so both the read at open and the write at
    // close come across it.
    fs::create_symlink(victim, logFile());
    DSALMData_KV582N_180100 reader;
    EXPECT_EQ(reader.readAppLogInfo("Quillora SIM"), 0);  // not read through the link either
    auto source = openedSource();
    EXPECT_TRUE(dsCloseALMData(*source));
    // Replacing a file by rename swaps the directory entry, so the link itself goes away and the
    // file it pointed to keeps its text.
    EXPECT_EQ(readText(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(logFile()));
    EXPECT_EQ(permissions(logFile()), 0600u);
}

TEST_F(ALMDataTest, ExistingLogFolderIsMadePrivate) {
    survey();
    fs::create_directories(logFolder_);
    // A mode given when a folder is created has no effect on one that already exists, so the close
    // has to tighten this one itself.
    chmod(logFolder_.c_str(), 0777);
    auto source = openedSource();
    EXPECT_TRUE(dsCloseALMData(*source));
    EXPECT_EQ(permissions(logFolder_), 0700u);
}

TEST_F(ALMDataTest, SurveyBundleThatOthersCanWriteIsNotLoaded) {
    auto& double_ = survey();
    // Each item is opened up alone: a single writable one, whether the executable, the folder
    // holding it or the bundle's root, must be enough to have the bundle refused.
    for (const std::string& item : {double_.executable(), double_.path() + "/Contents/Linux", double_.path()}) {
        SCOPED_TRACE(item);
        const mode_t before = permissions(item);
        chmod(item.c_str(), before | S_IWGRP);
        DSALMData_KV582N_180100 keeper;
        EXPECT_FALSE(keeper.isSupported());
        keeper.updateALMInfoByDS(openParameters());
        EXPECT_FALSE(keeper.writeAppLogInfo());
        // The mode is put back so that the next round has just one item with the wrong
        // permissions.
        chmod(item.c_str(), before);
    }
    // The count is read through the test's own handle and shows that the refused bundle was not
    // even asked.
    EXPECT_EQ(double_.isSupportedCalls(), 0);
    EXPECT_EQ(double_.writeCalls(), 0);
    // With all modes restored the same bundle is accepted, which shows that the refusals above
    // came from the permission bit alone.
    DSALMData_KV582N_180100 keeper;
    EXPECT_TRUE(keeper.isSupported());
}

}  // namespace
