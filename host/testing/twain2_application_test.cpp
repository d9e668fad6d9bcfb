// A TWAIN 2 application as a Linux one is written: it loads the source manager library itself
// (our host/dsm, never linked in), finds the data source by the manager's folder walk, and speaks
// nothing but DSM_Entry and the manager's memory calls. The source is the fixture bundle on the
// fake drivers, installed into a folder of the test's own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/dib.h"
#include "platform/twain/twain.h"
#include "scan_module/testing/mld_fake/fake_mld_access.h"
#include "twain_source/testing/fixture_access.h"

namespace {

namespace fs = std::filesystem;

// The manager's DAT_NULL messages, as the registered callback received them.
std::mutex gMessagesLock;
std::vector<TW_UINT16> gMessages;

TW_UINT16 onMessage(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    if (DG != DG_CONTROL || DAT != DAT_NULL || data) return TWRC_FAILURE;
    std::lock_guard<std::mutex> guard(gMessagesLock);
    gMessages.push_back(MSG);
    return TWRC_SUCCESS;
}

std::vector<TW_UINT16> messages() {
    std::lock_guard<std::mutex> guard(gMessagesLock);
    return gMessages;
}

// The application: its identity, the manager's entry and memory, and the source it talks to.
class Application {
public:
    Application() {
        library_ = dlopen(QL_TWAIN_DSM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library_) entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(library_, "DSM_Entry"));
        app_.Version.MajorNum = 1;
        app_.Version.Language = TWLG_USA;
        app_.Version.Country = TWCY_USA;
        std::strcpy(app_.Version.Info, "1.0");
        app_.ProtocolMajor = 2;
        app_.ProtocolMinor = 4;
        app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app_.Manufacturer, "Test Works");
        std::strcpy(app_.ProductFamily, "TWAIN 2 Tests");
        std::strcpy(app_.ProductName, "Linux Application");
    }
    bool loaded() const { return entry_ != nullptr; }

    TW_UINT16 manager(TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return entry_(&app_, nullptr, DG_CONTROL, DAT, MSG, data);
    }
    TW_UINT16 source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return entry_(&app_, &source_, DG, DAT, MSG, data);
    }
    TW_UINT16 managerCode() {
        TW_STATUS status{};
        entry_(&app_, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    TW_UINT16 sourceCode() {
        TW_STATUS status{};
        entry_(&app_, &source_, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    // Opens the manager and takes its memory calls, as TWAIN 2 asks of an application.
    void openManager() {
        ASSERT_EQ(manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
        EXPECT_NE(app_.SupportedGroups & DF_DSM2, 0u) << "a TWAIN 2 manager says so";
        mem_.Size = sizeof mem_;
        ASSERT_EQ(manager(DAT_ENTRYPOINT, MSG_GET, &mem_), TWRC_SUCCESS);
        ASSERT_TRUE(mem_.DSM_MemAllocate && mem_.DSM_MemFree && mem_.DSM_MemLock && mem_.DSM_MemUnlock);
    }

    // The listed sources, GETFIRST then GETNEXT to the end of the list.
    std::vector<TW_IDENTITY> list() {
        std::vector<TW_IDENTITY> out;
        TW_IDENTITY id{};
        TW_UINT16 rc = manager(DAT_IDENTITY, MSG_GETFIRST, &id);
        while (rc == TWRC_SUCCESS && out.size() < 20) {
            out.push_back(id);
            rc = manager(DAT_IDENTITY, MSG_GETNEXT, &id);
        }
        EXPECT_EQ(rc, TWRC_ENDOFLIST);
        return out;
    }

    void openSource(const TW_IDENTITY& which) {
        source_ = which;
        ASSERT_EQ(manager(DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS) << managerCode();
        TW_CALLBACK callback{};
        callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&onMessage);
        ASSERT_EQ(source(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback), TWRC_SUCCESS);
    }

    // A one value set in the manager's memory, which the application frees afterwards.
    TW_UINT16 setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
        TW_CAPABILITY c{cap, TWON_ONEVALUE, mem_.DSM_MemAllocate(sizeof(TW_ONEVALUE))};
        auto* one = static_cast<TW_ONEVALUE*>(mem_.DSM_MemLock(c.hContainer));
        one->ItemType = type;
        one->Item = item;
        mem_.DSM_MemUnlock(c.hContainer);
        const TW_UINT16 rc = source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        mem_.DSM_MemFree(c.hContainer);
        return rc;
    }

    // A query's container as bytes (the application knows their layout), freed with the manager.
    struct Container {
        TW_UINT16 rc = 0, kind = 0;
        std::vector<unsigned char> bytes;
        template <class T>
        T at(std::size_t offset) const {
            T v{};
            if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
            return v;
        }
    };
    Container query(TW_UINT16 cap, TW_UINT16 MSG, std::size_t bytes) {
        TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
        Container out;
        out.rc = source(DG_CONTROL, DAT_CAPABILITY, MSG, &c);
        out.kind = c.ConType;
        if (c.hContainer) {
            const auto* p = static_cast<const unsigned char*>(mem_.DSM_MemLock(c.hContainer));
            out.bytes.assign(p, p + bytes);
            mem_.DSM_MemUnlock(c.hContainer);
            mem_.DSM_MemFree(c.hContainer);
        }
        return out;
    }

    // Waits for the manager to pass a message on (the source sends it from a thread of its own or
    // from inside a triplet); the application's own loop does nothing but look.
    bool awaitMessage(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (messages().size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The page by memory transfer into buffers of the manager's memory (TWMF_HANDLE), row by row.
    std::vector<unsigned char> memoryPage(const TW_IMAGEINFO& info, TW_UINT16& rc) {
        TW_SETUPMEMXFER setup{};
        EXPECT_EQ(source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
        std::vector<unsigned char> page;
        TW_HANDLE buffer = mem_.DSM_MemAllocate(setup.Preferred);
        do {
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
            strip.Memory.Length = setup.Preferred;
            strip.Memory.TheMem = buffer;
            rc = source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            EXPECT_EQ(strip.YOffset * strip.BytesPerRow, page.size());
            const auto* p = static_cast<const unsigned char*>(mem_.DSM_MemLock(buffer));
            page.insert(page.end(), p, p + strip.BytesWritten);
            mem_.DSM_MemUnlock(buffer);
        } while (rc == TWRC_SUCCESS);
        mem_.DSM_MemFree(buffer);
        EXPECT_EQ(page.size(), twain_dib::pageRowBytes({info.ImageWidth, 1, info.BitsPerPixel, 0, 0}) *
                                   static_cast<std::size_t>(info.ImageLength));
        return page;
    }

    TW_UINT16 endTransfer(TW_PENDINGXFERS& pending) {
        return source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    }

    TW_ENTRYPOINT& memory() { return mem_; }
    TW_IDENTITY& identity() { return app_; }

private:
    void* library_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    TW_ENTRYPOINT mem_{};
};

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
        ::setenv("QL_TWAIN_SOURCES", sources.c_str(), 1);
        // The page files go below the fixture's preferences folder.
        fs::create_directories(fs::path(ds_fixture::bundlePath()).parent_path().parent_path() / "preferences");
    }
    static void TearDownTestSuite() {
        ::unsetenv("QL_TWAIN_SOURCES");
        fs::remove_all(root_);
    }
    void SetUp() override {
        {
            std::lock_guard<std::mutex> guard(gMessagesLock);
            gMessages.clear();
        }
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
    static fs::path root_;
    Application app_;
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
    Application other;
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
        ASSERT_TRUE(app_.awaitMessage(seen + 1));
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
    ASSERT_TRUE(app_.awaitMessage(1));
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
    ASSERT_TRUE(app_.awaitMessage(seen + 1));
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(app_.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS) << app_.sourceCode();
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(app_.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    closeAll();
}

}  // namespace
