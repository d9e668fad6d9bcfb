// A TWAIN 2 application as a Linux one is written (twain2_application.h) drives our source manager
// (host/dsm, loaded as a library) and finds the data source by the manager's folder walk. The
// source is the fixture bundle on the fake drivers, installed into a folder of the test's own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/testing/twain2_application.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/twain/dib.h"
#include "platform/twain/twain.h"
#include "scan_module/testing/mld_fake/fake_mld_access.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/testing/fixture_access.h"

namespace {

namespace fs = std::filesystem;

using twain2::Application;

std::vector<TW_UINT16> messages() {
    std::vector<TW_UINT16> out;
    for (const twain2::Message& m : twain2::messages()) out.push_back(m.message);
    return out;
}

template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

double fix(TW_UINT32 item) {
    TW_FIX32 f;
    std::memcpy(&f, &item, sizeof f);
    return f.Whole + f.Frac / 65536.0;
}

TW_UINT32 fixItem(int whole) { return static_cast<TW_UINT32>(static_cast<TW_UINT16>(whole)); }

// The source folder: the fixture bundle installed as a copy, beside what a walk must pass over.
class Twain2Application : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("ql-twain2-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        const fs::path sources = root_ / "twain";
        fs::create_directories(sources / "Lone");
        fs::copy(ds_fixture::bundlePath(), sources / "FixtureDS.plugin", fs::copy_options::recursive);
        const fs::path executable = sources / "FixtureDS.plugin/Contents/Linux/twain_source.ds";
        // A link to the source is no source of its own, nor is a folder link followed.
        fs::create_symlink(executable, sources / "alias.ds");
        fs::create_directory_symlink(sources / "FixtureDS.plugin", sources / "Linked.plugin");
        // A file named like a source that is none, and the executable without its bundle.
        std::ofstream(sources / "notes.ds") << "not a library\n";
        fs::copy_file(executable, sources / "Lone/twain_source.ds");
        // A second source folder that is a link to the first is not walked either.
        fs::create_directory_symlink(sources, root_ / "linked-twain");
        ::setenv("QL_TWAIN_SOURCES", (sources.string() + ":" + (root_ / "linked-twain").string()).c_str(), 1);
        // The page files go below the fixture's preferences folder.
        fs::create_directories(fs::path(ds_fixture::bundlePath()).parent_path().parent_path() / "preferences");
    }
    static void TearDownTestSuite() {
        ::unsetenv("QL_TWAIN_SOURCES");
        fs::remove_all(root_);
    }
    void SetUp() override {
        twain2::clearMessages();
        fake_mld::control().reset();
        ASSERT_TRUE(app_.loaded()) << dlerror();
    }
    void useFeeder(int sheets) {
        fake_mld::Control& fake = fake_mld::control();
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.sheets.assign(static_cast<std::size_t>(sheets), 60);
        fake.adf = 1;
        fake.ability.adf = fake.ability.flatbed;
        fake.ability.supportMethod = 3;
    }
    // Lists, checks the one source and opens it.
    TW_IDENTITY openTheSource() {
        app_.openManager();
        const std::vector<TW_IDENTITY> listed = app_.list();
        EXPECT_EQ(listed.size(), 1u) << "links, a file that is no library and an executable alone are no sources";
        if (listed.empty()) return {};
        app_.openSource(listed[0]);
        return listed[0];
    }
    void closeAll() {
        EXPECT_EQ(app_.manager(DAT_IDENTITY, MSG_CLOSEDS, &lastOpen_), TWRC_SUCCESS);
        EXPECT_EQ(app_.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
    }
    // A test export of the installed copy that the manager loaded.
    template <class F>
    static F* copyExport(const char* name) {
        const fs::path executable = root_ / "twain/FixtureDS.plugin/Contents/Linux/twain_source.ds";
        void* image = dlopen(executable.c_str(), RTLD_NOW | RTLD_NOLOAD);
        F* f = image ? reinterpret_cast<F*>(dlsym(image, name)) : nullptr;
        if (image) dlclose(image);  // the manager's own reference keeps it
        if (!f) ADD_FAILURE() << name << " not in " << executable;
        return f ? f : +[]() -> std::invoke_result_t<F> { return nullptr; };
    }
    static fs::path root_;
    Application app_{QL_TWAIN_DSM_LIBRARY};
    TW_IDENTITY lastOpen_{};
};
fs::path Twain2Application::root_;

TEST_F(Twain2Application, ListsTheSourceWithCStringsAndProtocolTwo) {
    app_.openManager();
    const std::vector<TW_IDENTITY> listed = app_.list();
    ASSERT_EQ(listed.size(), 1u) << "links, a file that is no library and an executable alone are no sources";
    const TW_IDENTITY& id = listed[0];
    EXPECT_NE(id.Id, 0u);
    EXPECT_EQ(text(id.Manufacturer), "PELVA");
    EXPECT_EQ(text(id.ProductFamily), "Quillora");
    EXPECT_EQ(text(id.ProductName), "Quillora FAKE");
    EXPECT_EQ(text(id.Version.Info), "1.2.0");
    EXPECT_EQ(id.ProtocolMajor, 2);
    EXPECT_EQ(id.SupportedGroups & (DG_CONTROL | DG_IMAGE | DF_DS2), DG_CONTROL | DG_IMAGE | DF_DS2);

    // The default source is the same one; a second application is refused while this one holds
    // the manager.
    TW_IDENTITY def{};
    EXPECT_EQ(app_.manager(DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
    EXPECT_EQ(def.Id, id.Id);
    Application other{QL_TWAIN_DSM_LIBRARY};
    EXPECT_EQ(other.manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app_.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

TEST_F(Twain2Application, CapabilitiesOfEveryKindInTheManagersMemory) {
    lastOpen_ = openTheSource();
    TW_IDENTITY again = lastOpen_;
    EXPECT_EQ(app_.manager(DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    EXPECT_EQ(app_.sourceCode(), TWCC_SEQERROR) << "the source is open already";

    // Array: the supported capabilities (item type, count, then 16-bit ids).
    Application::Container a = app_.query(CAP_SUPPORTEDCAPS, MSG_GET, 6 + 65 * 2);
    ASSERT_EQ(a.rc, TWRC_SUCCESS);
    EXPECT_EQ(a.kind, TWON_ARRAY);
    EXPECT_EQ(a.at<TW_UINT16>(0), TWTY_UINT16);
    EXPECT_EQ(a.at<TW_UINT32>(2), 65u);
    std::vector<TW_UINT16> ids;
    for (std::size_t i = 0; i < 65; ++i) ids.push_back(a.at<TW_UINT16>(6 + 2 * i));
    for (TW_UINT16 id : {CAP_XFERCOUNT, ICAP_XRESOLUTION, ICAP_PIXELTYPE, ICAP_FRAMES})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << std::hex << id;

    // Range: the resolution, fixed-point items from offset 2.
    Application::Container r = app_.query(ICAP_XRESOLUTION, MSG_GET, sizeof(TW_RANGE));
    ASSERT_EQ(r.rc, TWRC_SUCCESS);
    EXPECT_EQ(r.kind, TWON_RANGE);
    EXPECT_EQ(r.at<TW_UINT16>(0), TWTY_FIX32);
    EXPECT_EQ(fix(r.at<TW_UINT32>(offsetof(TW_RANGE, MaxValue))), 9600.0);
    EXPECT_EQ(fix(r.at<TW_UINT32>(offsetof(TW_RANGE, CurrentValue))), 75.0);

    // Enumeration: the pixel types, and a set of gray through a one value the application made.
    Application::Container e = app_.query(ICAP_PIXELTYPE, MSG_GET, sizeof(TW_ENUMERATION) + 4);
    ASSERT_EQ(e.rc, TWRC_SUCCESS);
    EXPECT_EQ(e.kind, TWON_ENUMERATION);
    EXPECT_EQ(e.at<TW_UINT32>(offsetof(TW_ENUMERATION, NumItems)), 3u);
    EXPECT_EQ(e.at<TW_UINT16>(offsetof(TW_ENUMERATION, ItemList) + 2), TWPT_GRAY);
    ASSERT_EQ(app_.setOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << app_.sourceCode();
    Application::Container o = app_.query(ICAP_PIXELTYPE, MSG_GETCURRENT, sizeof(TW_ONEVALUE));
    EXPECT_EQ(o.kind, TWON_ONEVALUE);
    EXPECT_EQ(o.at<TW_UINT32>(offsetof(TW_ONEVALUE, Item)), static_cast<TW_UINT32>(TWPT_GRAY));

    // One value: the resolution set and read back; a bad one refused with its code.
    ASSERT_EQ(app_.setOneValue(ICAP_XRESOLUTION, TWTY_FIX32, fixItem(150)), TWRC_SUCCESS);
    o = app_.query(ICAP_XRESOLUTION, MSG_GETCURRENT, sizeof(TW_ONEVALUE));
    EXPECT_EQ(fix(o.at<TW_UINT32>(offsetof(TW_ONEVALUE, Item))), 150.0);
    EXPECT_EQ(app_.setOneValue(ICAP_XRESOLUTION, TWTY_FIX32, fixItem(0)), TWRC_FAILURE);
    EXPECT_EQ(app_.sourceCode(), TWCC_BADVALUE);
    EXPECT_EQ(app_.sourceCode(), TWCC_SUCCESS) << "the status query cleared it";
    EXPECT_EQ(app_.query(CAP_AUTHOR, MSG_GET, 0).rc, TWRC_FAILURE);
    EXPECT_EQ(app_.sourceCode(), TWCC_BADCAP);
    closeAll();
}

// With no frame set, a page is the platen; by memory (TWMF_HANDLE buffers) and by native bitmap
// it is the same page, and MSG_XFERREADY comes through the manager's callback.
TEST_F(Twain2Application, APlatenPageByMemoryAndByNativeBitmap) {
    lastOpen_ = openTheSource();
    ASSERT_EQ(app_.setOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(app_.setOneValue(ICAP_BITDEPTH, TWTY_UINT16, 8), TWRC_SUCCESS);
    Application::Container width = app_.query(ICAP_PHYSICALWIDTH, MSG_GETCURRENT, sizeof(TW_ONEVALUE));
    Application::Container height = app_.query(ICAP_PHYSICALHEIGHT, MSG_GETCURRENT, sizeof(TW_ONEVALUE));
    const double inchesWide = fix(width.at<TW_UINT32>(offsetof(TW_ONEVALUE, Item)));
    const double inchesHigh = fix(height.at<TW_UINT32>(offsetof(TW_ONEVALUE, Item)));

    std::vector<unsigned char> pages[2];
    for (int native = 0; native < 2; ++native) {
        SCOPED_TRACE(native ? "native" : "memory");
        ASSERT_EQ(app_.setOneValue(ICAP_XFERMECH, TWTY_UINT16, native ? TWSX_NATIVE : TWSX_MEMORY), TWRC_SUCCESS);
        TW_USERINTERFACE ui{};
        const std::size_t seen = messages().size();
        ASSERT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << app_.sourceCode();
        ASSERT_TRUE(twain2::awaitMessages(seen + 1));
        EXPECT_EQ(messages().back(), MSG_XFERREADY);
        TW_IMAGEINFO info{};
        ASSERT_EQ(app_.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(info.PixelType, TWPT_GRAY);
        EXPECT_EQ(info.BitsPerPixel, 8);
        EXPECT_NEAR(info.ImageWidth, inchesWide * 75, 1.0) << "the platen's width";
        EXPECT_NEAR(info.ImageLength, inchesHigh * 75, 1.0) << "the platen's height";
        if (native) {
            TW_HANDLE image = nullptr;
            ASSERT_EQ(app_.source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &image), TWRC_XFERDONE) << app_.sourceCode();
            const auto* bytes = static_cast<const std::uint8_t*>(app_.memory().DSM_MemLock(image));
            twain_dib::Page dib;
            EXPECT_EQ(twain_dib::decode(bytes, SIZE_MAX, dib), "");
            app_.memory().DSM_MemUnlock(image);
            app_.memory().DSM_MemFree(image);
            EXPECT_EQ(dib.format.width, info.ImageWidth);
            EXPECT_EQ(dib.format.height, info.ImageLength);
            EXPECT_EQ(dib.format.bitsPerPixel, 8);
            EXPECT_EQ(dib.format.xResolution, 75);
            pages[native] = dib.rows;
        } else {
            TW_UINT16 rc = 0;
            pages[native] = app_.memoryPage(info, rc);
            EXPECT_EQ(rc, TWRC_XFERDONE) << app_.sourceCode();
        }
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app_.endTransfer(pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
        EXPECT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
    EXPECT_FALSE(pages[0].empty());
    EXPECT_TRUE(pages[0] == pages[1]) << "the native bitmap holds the memory page";
    closeAll();
}

// Three sheets in the feeder: a page each and the pending count; a reset of the pending
// transfers cancels the rest.
TEST_F(Twain2Application, AFeederOfThreeSheetsAndACancel) {
    useFeeder(3);
    lastOpen_ = openTheSource();
    ASSERT_EQ(app_.setOneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << app_.sourceCode();
    ASSERT_EQ(app_.setOneValue(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF), TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};
    layout.Frame.Right = TW_FIX32{1, 0};
    layout.Frame.Bottom = TW_FIX32{0, 32768};
    ASSERT_EQ(app_.source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(twain2::awaitMessages(1));
    std::vector<TW_UINT16> counts;
    for (int sheet = 0; sheet < 4; ++sheet) {
        TW_IMAGEINFO info{};
        ASSERT_EQ(app_.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << sheet;
        TW_UINT16 rc = 0;
        app_.memoryPage(info, rc);
        ASSERT_EQ(rc, TWRC_XFERDONE) << sheet << " cc " << app_.sourceCode();
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app_.endTransfer(pending), TWRC_SUCCESS);
        counts.push_back(pending.Count);
        if (pending.Count == 0) break;
    }
    EXPECT_EQ(counts, (std::vector<TW_UINT16>{0xFFFF, 0xFFFF, 0}));
    EXPECT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);

    // A second document: the first sheet announced, then the application cancels the rest.
    useFeeder(3);
    const std::size_t seen = messages().size();
    ASSERT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(twain2::awaitMessages(seen + 1));
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(app_.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS) << app_.sourceCode();
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    closeAll();
}

// With its window, under an application that turns no loop of ours, the source's window runs on a
// thread of the source's own, the main thread while the source is enabled: the window is made and
// shown there, its Close reaches the application from there as MSG_CLOSEDSREQ through the
// manager, and the disable ends the thread, giving the main-thread mark back as it was. A second
// enable makes the thread again; the close leaves no window object behind.
TEST_F(Twain2Application, TheWindowRunsOnAThreadOfTheSourcesOwnWhileEnabled) {
    lastOpen_ = openTheSource();
    ui_doubles::Doubles* doubles = copyExport<ui_doubles::Doubles*()>("ds_testing_ui_doubles")();
    ASSERT_TRUE(doubles);  // the source's windows from now on
    const ns::MainThread::Mark before = ns::MainThread::currentMark();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        doubles->clear();
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        ASSERT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << app_.sourceCode();
        const std::vector<ui_doubles::Call> shown = doubles->calls("module.showMainWindowMainThreadMode");
        ASSERT_EQ(shown.size(), 1u);
        const std::thread::id window = shown[0].thread;
        EXPECT_TRUE(shown[0].onMainThread);
        EXPECT_NE(window, std::this_thread::get_id());
        EXPECT_EQ(ns::MainThread::mainThreadId(), window);

        // The user closes the window: its module posts the close on the window's thread.
        const void* module = copyExport<QLTWAIN_KV582N_180100*()>("ds_testing_data_source")()->myUIM.get();
        ASSERT_TRUE(module);
        const std::size_t seen = twain2::messages().size();
        ns::MainThread::performOnMainThread(
            [module] { ns::NotificationCenter::defaultCenter().post(std::string(ds::ntf::kClickCloseButton), module); },
            false);
        ASSERT_TRUE(twain2::awaitMessages(seen + 1));
        EXPECT_EQ(twain2::messages().back().message, MSG_CLOSEDSREQ);
        EXPECT_EQ(twain2::messages().back().thread, window);

        ASSERT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << app_.sourceCode();
        const std::vector<ui_doubles::Call> closed = doubles->calls("module.terminateMainWindowMainThreadMode");
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].thread, window);
        EXPECT_EQ(ns::MainThread::mainThreadId(), before.thread) << "the window's thread gave the mark back";
        EXPECT_EQ(ns::MainThread::currentMark().byProgram, before.byProgram);
    }
    closeAll();
    EXPECT_EQ(doubles->liveObjects(), 0);
}

// An application that calls from a thread other than its first, with the indicators on: while the
// source is enabled its main thread is the source's own window thread (the progress window's
// requests run there in the middle of a page), and the end of each page, the disable and the close
// come back, with nothing left queued for a main loop that nobody turns.
TEST_F(Twain2Application, AnApplicationOnAThreadOfItsOwnScansAndClosesWithIndicatorsOn) {
    // The process's first thread calls nothing here, so the source adopts no main thread: none is
    // marked until the window thread takes the mark (an earlier case's stand-in is given back).
    ns::MainThread::handBackMainThread({});
    fake_mld::Control& fake = fake_mld::control();
    {
        std::lock_guard<std::mutex> guard(fake.lock);
        fake.holdLine = 2;
    }
    std::thread::id applicationThread;
    std::mutex lock;
    {
        std::lock_guard<std::mutex> guard(lock);  // the session's thread names itself first
    }
    ui_doubles::Doubles* doubles = nullptr;
    auto session = std::async(std::launch::async, [&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            applicationThread = std::this_thread::get_id();
        }
        lastOpen_ = openTheSource();
        doubles = copyExport<ui_doubles::Doubles*()>("ds_testing_ui_doubles")();
        EXPECT_EQ(app_.setOneValue(CAP_INDICATORS, TWTY_BOOL, 1), TWRC_SUCCESS) << app_.sourceCode();
        EXPECT_EQ(app_.setOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            TW_USERINTERFACE ui{};
            const std::size_t seen = messages().size();
            ASSERT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << app_.sourceCode();
            ASSERT_TRUE(twain2::awaitMessages(seen + 1));
            EXPECT_EQ(messages().back(), MSG_XFERREADY);
            TW_IMAGEINFO info{};
            ASSERT_EQ(app_.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << app_.sourceCode();
            TW_UINT16 rc = 0;
            EXPECT_FALSE(app_.memoryPage(info, rc).empty());
            EXPECT_EQ(rc, TWRC_XFERDONE) << app_.sourceCode();
            TW_PENDINGXFERS pending{};
            EXPECT_EQ(app_.endTransfer(pending), TWRC_SUCCESS);
            EXPECT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        }
        closeAll();
    });
    // In the middle of the first page: the main thread is neither the application's nor none.
    std::thread::id mainDuringPage;
    {
        std::unique_lock<std::mutex> guard(fake.lock);
        const bool held = fake.held.wait_for(guard, std::chrono::seconds(60), [&] { return fake.lineHeld; });
        mainDuringPage = ns::MainThread::mainThreadId();
        fake.holdLine = -1;
        guard.unlock();
        fake.held.notify_all();
        EXPECT_TRUE(held) << "the page was never read";
    }
    if (session.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        // A hung close must not hang the suite: the failure is the process's end.
        std::fprintf(stderr, "the application's session never came back\n");
        std::abort();
    }
    session.get();
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_NE(mainDuringPage, std::thread::id{});
    EXPECT_NE(mainDuringPage, applicationThread);
    EXPECT_NE(mainDuringPage, std::this_thread::get_id());
    EXPECT_FALSE(ns::MainThread::hasMainThread()) << "the window thread gave the mark back to none";
    ASSERT_TRUE(doubles);
    EXPECT_EQ(doubles->liveObjects(), 0);
}

}  // namespace
