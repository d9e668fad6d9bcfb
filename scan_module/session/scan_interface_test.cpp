// ScanInterface_5 on the fake drivers: start-up, binding per interface version, start-up rules,
// failures, the command table's sender filter, the busy queries and tear-down.
#include "scan_module/session/scan_interface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cf/plugin.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/sm_commands.h"
#include "scan_module/testing/sm_fixture.h"
#include "scan_module/testing/sm_recorder.h"

namespace {

using namespace sm_testing;
using fake_mld::deviceStatus;

// The first two name the driver factories whose live instances are counted; the last two are the
// values NetworkInterfaceReloadsTheLowLevelDriver expects in lldInterface, without and with an
// INTERFACE of 3.
constexpr char kMLDFactory[] = "8944F9E9-36C6-424E-9354-BA96B82AF731";
constexpr char kLLDFactory[] = "90720DAC-FFD4-42BF-93E3-CC4196C7BFBE";
constexpr char kUSB[] = "196243E5-3B25-4E23-920C-D756B245C484";
constexpr char kNetwork[] = "EC0BE935-20B2-4E89-869A-9CB4151564B1";

// The parse result is dereferenced unchecked, so the argument has to be a well-formed UUID.
std::uint32_t instances(const char* factory) { return cf::PlugIn::instanceCount(*cf::Uuid::parse(factory)); }

// The error posts of one module: message and details as the receiver copies them.
std::vector<std::int64_t> takeError(const ns::Notification& n) {
    // A post without user info, or without the sm::kObject key, ends up as an empty vector rather
    // than a null access.
    const cf::Value v = n.userInfo ? n.userInfo.get(sm::kObject) : cf::Value();
    const cf::PointerRef* p = v.pointer();
    // The size is checked before the cast, so a payload of another type is not read as a
    // TwainErrorInfo. The empty vector then fails the comparison with an expected four-number
    // message.
    if (!p || p->size != sizeof(TwainErrorInfo)) return {};
    const auto* e = static_cast<const TwainErrorInfo*>(p->address);
    return {e->message, e->detail1, e->detail2, e->detail3};
}

// Each test gets a fresh fixture, but the fake drivers behind fake_mld::control() are shared by
// the whole process. SetUp therefore clears them and TearDown checks that nothing is left in them.
// Tests script the fake first, then call start(), which creates the module on demand and hands it
// a settings dictionary, and finally read the fake's call log or the module's fields. Table tests
// drop module_ between rows so that no state carries over.
class ScanInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { fake_mld::control().reset(); }
    void TearDown() override {
        // The module goes first: the counts below have to show what its destruction released,
        // which also covers tests that never call Terminate(). It also goes while folder_ still
        // exists.
        module_.reset();
        EXPECT_EQ(fake_mld::control().works(), 0) << "every work record freed";
        EXPECT_EQ(instances(kMLDFactory), 0u);
        EXPECT_EQ(instances(kLLDFactory), 0u);
    }
    fake_mld::Control& fake() { return fake_mld::control(); }

    // Creates the module at first use. After module_.reset() the next call returns a new,
    // unstarted module, so a reference kept from before the reset dangles.
    ScanInterface_5& module() {
        if (!module_) module_ = std::make_unique<ScanInterface_5>();
        return *module_;
    }
    // Builds the start dictionary for the list at this path, lets the test change it, and starts
    // the module with it. A null sender is replaced by the address of dataSource_, so a start
    // without a sender has to go through InitSetting2 instead.
    std::int32_t start(const std::string& smparam, const void* sender = nullptr,
                       const std::function<void(cf::Dictionary&)>& edit = {}) {
        cf::Dictionary d = startDictionary(smparam, folder_);
        // Runs last, so a test can override or remove keys that startDictionary has already set.
        if (edit) edit(d);
        return module().InitSetting_object(d, sender ? sender : &dataSource_);
    }
    // Writes the list into folder_ and starts from the path that write() returns; files that a
    // list names relative to itself therefore belong in folder_.
    std::int32_t start(const ParamList& list) { return start(list.write(folder_)); }

    TempFolder folder_;
    // Its address serves as the identity; the value is not used.
    int dataSource_ = 0;  // stands for the data-source object, the sender of the commands
    std::unique_ptr<ScanInterface_5> module_;
};

// ---- binding ----------------------------------------------------------------------------------

TEST_F(ScanInterfaceTest, EachMiddleLevelIdentifierBindsByItsPath) {
    // After the binding: feeder, film unit, SCANNER record, ability record, geometry.
    const std::vector<int> tail = {20, 21, 29, 19, 24, 25, 26};
    // Order matters here, as slots() is compared as a whole sequence. Version 1 makes just one of
    // these calls, slot 28, directly after its binding slot 3.
    const std::vector<int> setters = {28, 40, 38, 39, 44, 36};
    const std::vector<int> buttons = {46, 49, 50, 51};
    struct Row {
        const char* list;
        std::int32_t version;
        std::vector<int> binding;
    };
    // Concatenates the parts in the order given. Version 2, for example, gives 1 + 6 + 7 = 14
    // calls, and version 6 gives 1 + 4 + 6 + 2 + 7 = 20.
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Row rows[] = {
        {"SMPARAM-v1.plist", 1, join({{3, 28}, tail})},
        {"SMPARAM-v2.plist", 2, join({{34}, setters, tail})},
        {"SMPARAM-v3.plist", 3, join({{34}, buttons, setters, tail})},
        {"SMPARAM-v5.plist", 5, join({{34}, buttons, setters, tail})},
        {"SMPARAM-v6.plist", 6, join({{34}, buttons, setters, {62, 63}, tail})},
        {"SMPARAM-v7.plist", 7, join({{34}, buttons, setters, {62, 63}, tail})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        // The exact slot comparison needs an empty log. The previous row ended with Terminate(),
        // so its module is already unbound when it is destroyed on the next line.
        fake().reset();
        module_.reset();
        ASSERT_EQ(start(fixture(row.list)), 0);
        EXPECT_EQ(module().mld_version, row.version);
        EXPECT_EQ(fake().slots(), row.binding);

        const auto log = fake().log();
        for (const auto& c : log) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot);
            switch (c.slot) {
            case 3:
            case 34:  // a plain callback below version 3 only
                // The second argument is non-zero for versions 1 and 2 and zero from version 3 on,
                // where slot 46 hands over the module's address instead.
                EXPECT_EQ(c.ints[1] != 0, row.version < 3);
                break;
            case 46: EXPECT_EQ(c.ints[0], reinterpret_cast<std::intptr_t>(&module())); break;
            case 49:
                EXPECT_EQ(c.ints, std::vector<std::int64_t>{2});  // "RMPSTYPE"
                break;
            case 50: EXPECT_EQ(c.text, "FAKE-RMPS"); break;
            case 28:
            case 39:
                EXPECT_EQ(c.ints, std::vector<std::int64_t>{0});  // "SFS", "NETMES"
                break;
            case 38: EXPECT_EQ(c.ints, std::vector<std::int64_t>{257}); break;
            case 40: EXPECT_EQ(c.ints, std::vector<std::int64_t>{3}); break;
            case 62: EXPECT_EQ(c.ints, std::vector<std::int64_t>{11}); break;
            case 63: EXPECT_EQ(c.ints, std::vector<std::int64_t>{12}); break;
            case 29: EXPECT_EQ(c.ints, (std::vector<std::int64_t>{1, 4, 8, 0, 1, 1, 2, 3})); break;
            default: break;
            }
        }
        // Terminated explicitly, while the module still exists, so that the last logged slot and
        // the work count can be read straight afterwards.
        module().Terminate();
        EXPECT_EQ(fake().slots().back(), 4) << "unbound with smif_scan_terminate";
        EXPECT_EQ(fake().works(), 0);
    }
}

// ---- start-up rules ---------------------------------------------------------------------------

TEST_F(ScanInterfaceTest, ProgressRangeAndDeviceName) {
    struct Row {
        const char* what;
        // May be empty, in which case the default ParamList is used as it is.
        std::function<void(ParamList&)> list;
        bool progressKey;
        std::int32_t range;
        // The expected name is 16 bytes long, padded with blanks. In the fourth row 15 letters and
        // a two-byte character make 17 bytes; a cut at 16 would leave half a character, so the
        // whole character goes and one blank takes its place.
        const char* name;
    } rows[] = {
        {"as the data source starts", {}, true, 99, "ABCDE           "},
        {"without a progress range", {}, false, 100, "ABCDE           "},
        {"a long name is cut", [](ParamList& l) { l.set("DeviceName", "ABCDEFGHIJKLMNOPQRST"); }, true, 99,
         "ABCDEFGHIJKLMNOP"},
        {"a name is cut between characters", [](ParamList& l) { l.set("DeviceName", "ABCDEFGHIJKLMNO\xC3\xA9"); }, true,
         99, "ABCDEFGHIJKLMNO "},
        {"no name is blanks", [](ParamList& l) { l.remove("DeviceName"); }, true, 99, "                "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        module_.reset();
        ParamList list;
        if (row.list) row.list(list);
        ASSERT_EQ(start(list.write(folder_), nullptr,
                        [&](cf::Dictionary& d) {
                            // Removes the key altogether, which is a different case from a range
                            // of 0: both progress ranges then come out as 100.
                            if (!row.progressKey) d.remove("SCAN_PROGRESS_RANGE");
                        }),
                  0);
        EXPECT_EQ(module().ScanProgressRangePage, row.range);
        EXPECT_EQ(module().ScanProgressRangeLine, row.range);
        EXPECT_EQ(std::string(module().param_deviceName), row.name);
    }
}

TEST_F(ScanInterfaceTest, PreviewResolutionsFromThePlatenList) {
    struct Row {
        std::pair<double, double> current;
        std::int32_t rpreviewres;
        // The expected preview resolution. A pair with equal axes comes through unchanged, while
        // unequal axes are adjusted: 150 x 100 gives 150 x 75, and 100 x 200 gives 67 x 67.
        double x, y;
    } rows[] = {
        {{150, 100}, 0, 150, 75},   {{100, 200}, 0, 67, 67},     {{300, 300}, 0, 300, 300},
        {{100, 100}, 0, 100, 100},  {{150, 100}, 300, 300, 300},  // "RPREVIEWRES" moves the current entry first
        {{150, 100}, 999, 150, 75},                               // no entry of that resolution: unchanged
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.current.first << " x " << row.current.second << ", RPREVIEWRES "
                                        << row.rpreviewres);
        fake().reset();
        module_.reset();
        {
            // The guard lives in its own block, so the fake's lock is free again before start()
            // makes the module call the driver.
            std::lock_guard<std::mutex> guard(fake().lock);
            // The row's pair sits at index 1, the current entry. An RPREVIEWRES of 300 matches the
            // entry at index 3 and the preview becomes 300 x 300; 999 matches none of the five, so
            // index 1 stays current.
            fake().ability.resolutions = {{75, 75}, row.current, {200, 200}, {300, 300}, {600, 600}};
            fake().ability.flatbed.current = 1;
            fake().ability.flatbed.last = 4;
        }
        ASSERT_EQ(start(ParamList().set("D2011/RPREVIEWRES", row.rpreviewres)), 0);
        EXPECT_EQ(module().PreviewResolutionX, row.x);
        EXPECT_EQ(module().PreviewResolutionY, row.y);
    }
}

TEST_F(ScanInterfaceTest, MinimumScanResolutionClearsPlatenAndFeederEntries) {
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        // The feeder is switched on and given an area of its own, so that its block has entries
        // for the minimum to clear, as the platen's has.
        fake().adf = 1;
        fake().ability.adf = fake_mld::Area{true, 0, 0, 10200, 16800, 0, 6, 0, 1, 24};
    }
    // The minimum itself stays available: with 200, the entries 75, 100 and 150 are cleared while
    // 200, 300 and 600 remain.
    ASSERT_EQ(start(ParamList().set("D2011/RSCANMINRES", 200)), 0);
    ASSERT_TRUE(module().AvailableResInfo);
    // Slots 0 to 6: 75, 100, 150, 200, 300, 400 (not offered), 600.
    const std::int32_t expected[7] = {0, 0, 0, 1, 1, 0, 1};
    // Both blocks are held to the same table, so a minimum applied to the platen alone would fail
    // here.
    for (int block : {kResBlockFlatbed, kResBlockADF})
        for (int slot = 0; slot < 7; ++slot)
            EXPECT_EQ(module().AvailableResInfo->flag[block][slot], expected[slot]) << block << "/" << slot;
}

TEST_F(ScanInterfaceTest, NetworkInterfaceReloadsTheLowLevelDriver) {
    struct Row {
        // 0 means that the INTERFACE key is left out of the start dictionary, not that it is set
        // to 0.
        std::int32_t interface;
        const char* lld;
        std::int64_t netmes;
    } rows[] = {{0, kUSB, 0}, {3, kNetwork, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.interface);
        fake().reset();
        module_.reset();
        ASSERT_EQ(start(fixture("SMPARAM-net.plist"), nullptr,
                        [&](cf::Dictionary& d) {
                            if (row.interface) d.set("INTERFACE", row.interface);
                        }),
                  0);
        EXPECT_EQ(fake().lldInterface, row.lld);
        EXPECT_TRUE(fake().lldInterfaceObject) << "the driver was handed a loaded entry";
        for (const auto& c : fake().log())
            if (c.slot == 39) {
                EXPECT_EQ(c.ints[0], row.netmes) << "NETMES";
            }
        // Expected in both rows, so also after the network driver has been loaded.
        EXPECT_TRUE(module().spam->NETINTERFACEID.empty());
        // The two parameter files named relative to the list.
        ASSERT_EQ(module().param_size, 6);
        // Compared as bytes with an explicit length because the content holds a zero byte, at
        // which a string comparison would stop. The size is asserted first so that memcmp does not
        // read past the buffer.
        EXPECT_EQ(std::memcmp(module().param_buffer.get(), "CNC\0\1\2", 6), 0);
        EXPECT_EQ(module().param_cg_size, 11);
    }
}

TEST_F(ScanInterfaceTest, OlderAbilityRecordIsBroughtUpToDateAndFreed) {
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().ability.olderForm = true;
    }
    ASSERT_EQ(start(fixture("SMPARAM-v7.plist")), 0);
    // The driver delivered the older form, so the module now holds a record of its own. The
    // queries below have to answer from it as usual: 1200 for the optical resolution and 2 for the
    // interface, the value PortTypes expects for "USB2.0".
    EXPECT_TRUE(module().ownsAbilityXp);
    ASSERT_TRUE(module().ScannerAbilityXp);
    const cf::Dictionary info = module().smGetDeviceInformation();
    ASSERT_TRUE(info);
    EXPECT_EQ(info.get("OpticalResolution").intValue(), 1200);
    EXPECT_EQ(module().GetLLDInterface(), 2);
}

// ---- failures ---------------------------------------------------------------------------------

TEST_F(ScanInterfaceTest, DeviceFailureAtStartUp) {
    struct Row {
        std::int32_t year, sfs;
        std::uint32_t cls;
        // The result depends on all three inputs. Class 141 means locked in both years tested.
        // Class 249 is "not found" for 2008 but a plain failure for 2007. For 2007, SFS 1 swaps
        // the meaning of two classes: 150 becomes "not found" and 1 becomes a plain failure.
        std::int32_t result;
    } rows[] = {
        {2008, 0, 249, sm::kStartScannerNotFound}, {2011, 0, 141, sm::kStartScannerLocked},
        {2008, 0, 150, sm::kStartFailed},          {2007, 1, 150, sm::kStartScannerNotFound},
        {2007, 0, 150, sm::kStartFailed},          {2007, 0, 1, sm::kStartScannerNotFound},
        {2007, 2, 1, sm::kStartScannerNotFound},   {2007, 1, 1, sm::kStartFailed},
        {2007, 0, 141, sm::kStartScannerLocked},   {2007, 0, 249, sm::kStartFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "year " << row.year << " SFS " << row.sfs << " class " << row.cls);
        fake().reset();
        module_.reset();
        // Armed after the reset, which clears the fake, and before the start. Slot 36 closes the
        // group of setters, so the driver is already bound when the start fails.
        fake().fail(36, {deviceStatus(row.cls)});
        // Has to exist before start(), or a post made during the start would be missed.
        Recorder errors(sm::kTWAIN_ERROR_INFORMATION_OBJECT, nullptr, takeError);
        EXPECT_EQ(start(ParamList().set("D2008/LLDYEAR", row.year).set("SFS", row.sfs)), row.result);
        EXPECT_EQ(module().Initialized_flag.load(), 0);
        // Waits, since the post may arrive after start() has returned, and asserts, since the next
        // line reads the first post.
        ASSERT_TRUE(errors.waitFor(1)) << "every failed start is reported";
        EXPECT_EQ(errors.posts()[0].object, &module());
    }
    // The message of a scanner that is switched off.
    fake().reset();
    module_.reset();
    fake().fail(36, {deviceStatus(249)});
    Recorder errors(sm::kTWAIN_ERROR_INFORMATION_OBJECT, nullptr, takeError);
    start(ParamList().set("D2008/LLDYEAR", 2008));
    ASSERT_TRUE(errors.waitFor(1));
    // The order is that of takeError: the message, then three details. The first detail is the
    // device class, the 249 that the fake was told to fail with.
    EXPECT_EQ(errors.posts()[0].values, (std::vector<std::int64_t>{1610, 249, 0, 0}));
}

TEST_F(ScanInterfaceTest, StartUpFailuresAreReported) {
    struct Row {
        const char* what;
        // A function rather than a path, because the lists and their side files have to be written
        // into the folder of the running test.
        std::function<std::string(TempFolder&)> list;
        std::vector<std::int64_t> message;  // empty: decodes to nothing and is not posted
    } rows[] = {
        {"no parameter list", [](TempFolder& f) { return f / "absent.plist"; }, {1208, 0, 0, 0}},
        {"a matrix filter whose kernel list is refused",
         [](TempFolder& f) {
             cf::Dictionary kernel;  // larger than the 7 x 7 table the filter runs over
             kernel.set("CountX", 8);
             kernel.set("CountY", 8);
             cf::Array kernels;
             kernels.push_back(kernel);
             cf::writePlistFile(f / "filter.plist", kernels);
             cf::Dictionary entry = ParamList().root().get("LLD").dictionary().deepCopy();  // any entry that loads
             // The name is relative to the parameter list, so filter.plist is written to the same
             // folder. If it could not be found there, the row would still see message 1208, but
             // for a missing file instead of a refused kernel.
             entry.set("Parameter", "filter.plist");
             return ParamList().set("FILTER", entry).write(f);
         },
         {1208, 0, 0, 0}},
        {"a missing parameter file",
         [](TempFolder& f) { return ParamList().set("CNC", "absent.dat").write(f); },
         {1208, 0, 0, 0}},
        {"no middle-level driver", [](TempFolder& f) { return ParamList().remove("MLD").write(f); }, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        module_.reset();
        Recorder errors(sm::kTWAIN_ERROR_INFORMATION_OBJECT, nullptr, takeError);
        EXPECT_EQ(start(row.list(folder_)), sm::kStartFailed);
        // The posts come from the module's own threads. Joining them makes the count final, which
        // waitFor() could not do for the row that expects no post at all.
        module().threads.joinAll();
        if (row.message.empty()) {
            EXPECT_EQ(errors.count(), 0u);
        } else {
            ASSERT_EQ(errors.count(), 1u);
            EXPECT_EQ(errors.posts()[0].values, row.message);
        }
        // last_error is shared with the error thread and read under its lock. It has to be back at
        // 0 whether or not the error was posted. The guard ends with the loop body, before the
        // next row destroys the module that owns the mutex.
        std::lock_guard<std::mutex> guard(*module().ERROR_THREAD_LOCK);
        EXPECT_EQ(module().last_error, 0);
    }
}

// ---- commands, user interface, busy queries --------------------------------------------------

TEST_F(ScanInterfaceTest, CommandsAreObservedFromTheSenderOnly) {
    // Only its address matters: a poster that differs from dataSource_.
    int other = 0;
    struct Row {
        bool withSender;
        const void* poster;
        bool observed;
    };
    // With a sender given at the start, a command counts just from that poster; another object or
    // a null poster is ignored. Without a sender, both are accepted.
    const Row rows[] = {{true, &dataSource_, true},
                        {true, &other, false},
                        {true, nullptr, false},
                        {false, &other, true},
                        {false, nullptr, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "sender " << row.withSender << " poster " << row.poster);
        fake().reset();
        module_.reset();
        // InitSetting2 takes no sender, which is how the module comes to listen to any poster.
        ASSERT_EQ(row.withSender ? start(fixture("SMPARAM-v7.plist"))
                                 : module().InitSetting2(startDictionary(fixture("SMPARAM-v7.plist"), folder_)),
                  0);
        const std::size_t before = fake().log().size();
        ns::NotificationCenter::defaultCenter().post(sm::kCancel_ScannerConnect, row.poster);
        const auto log = fake().log();
        // The start has already filled the log, so the size check proves that the slot 33 at its
        // end was added by this post.
        const bool cancelled = log.size() > before && log.back().slot == 33;
        EXPECT_EQ(cancelled, row.observed);
    }
}

TEST_F(ScanInterfaceTest, OpenUserInterfacePostsTheStartSettings) {
    Recorder settings(sm::kSetInitSettingPost, nullptr);
    // Creates the module but does not start it, so there are no settings to post yet.
    module().OpenUserInterface(0);
    EXPECT_EQ(settings.count(), 0u) << "nothing before the start-up";
    ASSERT_EQ(start(fixture("SMPARAM-v7.plist")), 0);
    module().OpenUserInterface(1);
    ASSERT_EQ(settings.count(), 1u);
    const auto post = settings.posts()[0];
    EXPECT_EQ(post.object, &module());
    const cf::Dictionary d = post.userInfo;
    EXPECT_EQ(d.get("Model").stringValue(), "ABCDE");
    EXPECT_EQ(d.get("UILessMode").intValue(), 1);
    EXPECT_EQ(d.get("InitFile").stringValue(), folder_ / "QLFAKE.xml");
    EXPECT_FALSE(d.contains("InitPath")) << "strings only when set";
    // Compared exactly, which 11.7 would not survive if it passed through a float on the way; the
    // values have to stay doubles.
    EXPECT_EQ(d.get("MaxWidth").realValue(), 8.5);
    EXPECT_EQ(d.get("MaxHeight").realValue(), 11.7);
    EXPECT_EQ(d.get("OpticalResolution").intValue(), 1200) << "on the device information";
}

TEST_F(ScanInterfaceTest, NowScanningAndCloseUserInterfaceFollowTheScanLock) {
    EXPECT_EQ(module().NowScanning(), 0) << "no lock before the start-up";
    // Must return at once: before the start there is no lock to wait for.
    module().CloseUserInterface();
    ASSERT_EQ(start(fixture("SMPARAM-v7.plist")), 0);
    EXPECT_EQ(module().NowScanning(), 0);

    std::mutex eventsLock;
    std::vector<std::string> events;
    auto note = [&](const char* e) {
        std::lock_guard<std::mutex> guard(eventsLock);
        events.push_back(e);
    };
    // These flags order the threads without sleeping: locked says that the job holds the scan
    // lock, release lets it finish, and closing says that the second thread is about to call
    // CloseUserInterface().
    std::atomic<bool> locked{false}, release{false}, closing{false};
    std::thread job([&] {
        // Holds the module's own scan lock, as a running scan would, until the end of the thread
        // function.
        std::lock_guard<std::mutex> scan(*module().SCAN_THREAD_LOCK);
        locked = true;
        while (!release) std::this_thread::yield();
        // Noted while the lock is still held. A CloseUserInterface() that waits for the lock can
        // therefore not return, and note "closed", before this entry.
        note("job ends");
    });
    while (!locked) std::this_thread::yield();
    // EXPECT rather than ASSERT while the threads run: an early return would destroy a joinable
    // std::thread, which ends the process.
    EXPECT_EQ(module().NowScanning(), 1);
    std::thread closer([&] {
        closing = true;
        module().CloseUserInterface();
        note("closed");
    });
    while (!closing) std::this_thread::yield();
    // The closer may or may not have reached the lock by now; the expected order of events is the
    // same in both cases.
    release = true;
    job.join();
    closer.join();
    // Read without eventsLock, as both writing threads have been joined.
    EXPECT_EQ(events, (std::vector<std::string>{"job ends", "closed"}));
    EXPECT_EQ(module().NowScanning(), 0);
}

TEST_F(ScanInterfaceTest, PortTypes) {
    const std::pair<const char*, std::int32_t> rows[] = {{"USB2.0", 2},       {"LAN", 3}, {"USB1.1", 1},
                                                         {"Wireless LAN", 4}, {"USB", 0}, {"", 0}};
    for (const auto& [port, value] : rows) {
        SCOPED_TRACE(port);
        fake().reset();
        module_.reset();
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().ability.portType = port;
        }
        ASSERT_EQ(start(fixture("SMPARAM-v7.plist")), 0);
        EXPECT_EQ(module().GetLLDInterface(), value);
        // PortType tells just USB 2.0 apart; the values 1, 3 and 4 of GetLLDInterface() all leave
        // it at 0.
        EXPECT_EQ(module().PortType, value == 2 ? 2 : 0);
    }
    module_.reset();
    // module() builds a new module here, one that was never started.
    EXPECT_EQ(module().GetLLDInterface(), 0) << "no ability record";
}

// ---- tear-down ----------------------------------------------------------------------------------

TEST_F(ScanInterfaceTest, TerminateReleasesEverythingAndAModuleStartsAgain) {
    // The second round repeats everything with a new module, so anything the first left behind in
    // the process, such as a driver instance or an observer, would show up in the counts.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fake().reset();
        ASSERT_EQ(start(fixture("SMPARAM-v7.plist")), 0);
        EXPECT_EQ(fake().works(), 1);
        EXPECT_EQ(instances(kMLDFactory), 1u);
        EXPECT_EQ(instances(kLLDFactory), 1u);
        module().Terminate();
        EXPECT_EQ(fake().works(), 0);
        EXPECT_EQ(instances(kMLDFactory), 0u);
        EXPECT_EQ(instances(kLLDFactory), 0u);
        EXPECT_FALSE(module().SCAN_THREAD_LOCK);
        // No command reaches the terminated module: a left observer would answer (or crash).
        const std::size_t before = fake().log().size();
        // Posted as dataSource_, the sender given at the start. Any other poster would be filtered
        // out even by a live observer and would prove nothing.
        for (const char* name : sm::kCommandTable) ns::NotificationCenter::defaultCenter().post(name, &dataSource_);
        EXPECT_EQ(fake().log().size(), before);
        module().Terminate();  // a second time does nothing
        module_.reset();
    }
}

TEST_F(ScanInterfaceTest, BackupGoesIntoAPreferenceFolderNamedWithoutItsSeparator) {
    // The data source names the folder bare; the files belong inside it, where the window's start
    // sweeps the ".sm" files, and a start removes the ones an earlier build left beside it.
    const std::string folder = folder_ / "MODEL";
    std::filesystem::create_directory(folder);
    // These names are what the folder path gives when a file name is appended without a separator:
    // "MODEL" and "smp.sm" become "MODELsmp.sm", beside the folder instead of inside it.
    for (const char* stray : {"MODELbk1.sm", "MODELsmp.sm", "MODELstad07.sm"}) std::ofstream(folder_ / stray) << "old";
    std::ofstream(folder_ / "MODELnotes.txt") << "keep";
    // Names of the list that are no regular files, and a listed name of another folder, stay.
    std::ofstream(folder_ / "notes.txt") << "kept";
    // Both this link and the directory below match the pattern of the stale names, so the name
    // alone must not be enough for a removal.
    std::filesystem::create_symlink(folder_ / "notes.txt", folder_ / "MODELstad08.sm");
    std::filesystem::create_directory(folder_ / "MODELstad09.sm");
    std::ofstream(folder_ / "OTHERbk1.sm") << "kept";
    ASSERT_EQ(start(fixture("SMPARAM-v7.plist"), nullptr, [&](cf::Dictionary& d) { d.set("PREFERENCE", folder); }), 0);
    for (const char* stray : {"MODELbk1.sm", "MODELsmp.sm", "MODELstad07.sm"})
        EXPECT_FALSE(std::filesystem::exists(folder_ / stray)) << stray;
    EXPECT_TRUE(std::filesystem::exists(folder_ / "MODELnotes.txt"));
    // is_symlink looks at the link itself, whereas exists() would follow it to notes.txt. The next
    // line checks that the target was not removed through the link.
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "MODELstad08.sm"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "notes.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "MODELstad09.sm"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "OTHERbk1.sm"));

    // A starting value other than 0, so that the 0 expected below proves that the handler wrote a
    // result.
    std::int32_t result = 12345;
    cf::Dictionary info;
    // The handler writes through this pointer, so result has to outlive the call. That holds
    // because the handler is called directly and not through the notification center.
    info.set(sm::kSMResult, cf::Value::pointer(&result, sizeof result));
    module().ScanModuleBackup2(ns::Notification{sm::kScanModule_Backup2, &dataSource_, info});
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/smp.sm"));
    EXPECT_FALSE(std::filesystem::exists(folder + "smp.sm"));
}

// ---- the request -------------------------------------------------------------------------------

TEST_F(ScanInterfaceTest, GetScanInfoDerivesTheUsageClasses) {
    // Builds a request from plain keys plus, for a compression of 0 or more, a single crop
    // carrying it. A negative compression leaves CropItem out entirely, which is not the same as
    // 0: RawJpeg then becomes 0 instead of 1.
    auto request = [](std::initializer_list<std::pair<const char*, cf::Value>> keys, std::int32_t compression) {
        cf::Dictionary d;
        for (const auto& [k, v] : keys) d.set(k, v);
        if (compression >= 0) {
            cf::Dictionary crop;
            crop.set("COMPRESSION", compression);
            cf::Array crops;
            crops.push_back(crop);
            d.set("CropItem", crops);
        }
        return d;
    };
    struct Row {
        const char* what;
        cf::Dictionary request;
        std::int32_t sfs, interface, multiPage;
        // Expected classes. RawJpeg is 1 for compression 0 and 2 for 1. MultiPDF, UsbNetwork and
        // MfpSfs are 1 when the module's field is 0 and 2 when it is set. BAF is 1 without a
        // source, 2 for the feeder sources 2 and 8, 3 for film source 5, and 0 for an unknown
        // source; OnePass 6 gives 0 even with film.
        std::int32_t rawJpeg, multiPDF, usbNetwork, mfpSfs, baf;
    } rows[] = {
        {"an empty request", request({}, -1), 0, 0, 0, 0, 1, 1, 1, 1},
        {"everything set", request({{"InputSource", 2}}, 1), 1, 3, 1, 2, 2, 2, 2, 2},
        {"raw crop, feeder 8", request({{"InputSource", 8}}, 0), 0, 0, 0, 1, 1, 1, 1, 2},
        {"film", request({{"InputSource", 5}}, 0), 0, 0, 0, 1, 1, 1, 1, 3},
        {"one-pass 6", request({{"InputSource", 5}, {"OnePass", 6}}, 0), 0, 0, 0, 1, 1, 1, 1, 0},
        {"an unknown source", request({{"InputSource", 9}}, 0), 0, 0, 0, 1, 1, 1, 1, 0},
        {"values given stay",
         request({{"RawJpeg", 7}, {"MultiPDF", 7}, {"UsbNetwork", 7}, {"MfpSfs", 7}, {"BAF", 7}}, 1), 1, 1, 1, 7, 7, 7,
         7, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A module that is never started; the fields the derivation reads are set by hand. spam
        // has to be created first because SFS lives in it.
        ScanInterface_5 m;
        m.spam = std::make_unique<SPAM>();
        m.spam->SFS = row.sfs;
        m.LLD_Interface = row.interface;
        m.MultiPagePDFMode = row.multiPage;
        std::unique_ptr<ScanInfo> info;
        ASSERT_EQ(m.GetScanInfo(info, row.request), 0);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->RawJpeg, row.rawJpeg);
        EXPECT_EQ(info->MultiPDF, row.multiPDF);
        EXPECT_EQ(info->UsbNetwork, row.usbNetwork);
        EXPECT_EQ(info->MfpSfs, row.mfpSfs);
        EXPECT_EQ(info->BAF, row.baf);
        EXPECT_EQ(m.sif.BAF, row.baf) << "the current request";
        // The same pointer, not an equal copy: a crop changed through one record is seen through
        // the other.
        EXPECT_EQ(m.sif.CropItem[0].get(), info->CropItem[0].get()) << "sharing its crops";
        Free_ScanInfo(info);
    }
}

}  // namespace
