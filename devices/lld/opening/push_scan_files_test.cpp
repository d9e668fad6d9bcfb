#include "devices/lld/opening/push_scan_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/transport/os_depend.h"
#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::time_t kNow = 1700000000;

std::string stampName(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, kRMPSNameFormat, &local);
    return name;
}

struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};
using ContextPtr = std::unique_ptr<LLDContext, ContextDeleter>;

// A private hand-over folder and a wall clock standing at kNow.
class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        folder_ = temp_.path() + "/";
        setRMPSFolder(folder_);
        setRMPSClock([this] { return now_; });
    }
    void TearDown() override {
        setRMPSFolder({});
        setRMPSClock({});
    }

    // Writes a file under the stamp of `t`; an empty connection or port leaves the key out.
    std::string write(std::time_t t, const char* device, const char* connection = "USB", const char* port = "7",
                      const char* bonjour = nullptr, const std::string& name = {}) {
        cf::Dictionary d;
        d.set(kRMPSFileIDKey, kRMPSFileID);
        d.set(kRMPSDeviceNameKey, device);
        if (*connection) d.set(kRMPSConnectionKey, connection);
        if (*port) d.set(kRMPSPortNameKey, port);
        std::uint8_t event[32] = {0x80, 0, 0, 1};
        d.set(kRMPSEventDataKey, cf::Value::data(event, sizeof event));
        if (bonjour) d.set(kRMPSBonjourNameKey, bonjour);
        const std::string path = folder_ + (name.empty() ? stampName(t) : name);
        EXPECT_TRUE(cf::writePlistFile(path, d));
        return path;
    }

    std::int32_t find(const char* name, std::int32_t connection, RMPSInfo* info, std::uint8_t* flag = nullptr) {
        cf::Array names;
        names.push_back(name);
        return FindRMPS(names, info, flag, connection);
    }

    ContextPtr context(const char* name, bool network) {
        ContextPtr c(newLLDContext());
        if (!c || !allocMemoryLLDC(c.get())) return nullptr;
        std::snprintf(c->abilities->name, sizeof c->abilities->name, "%s", name);
        c->modeFlags->network = network ? 1 : 0;
        return c;
    }

    ql_testing::TempFolder temp_{"ql-rmps"};
    std::string folder_;
    std::time_t now_ = kNow;
};

TEST_F(HandOver, OnlyFilesOfTheLastMinuteAreTaken) {
    struct Case {
        std::time_t offset;
        bool taken;
    } cases[] = {{0, true}, {-59, true}, {-60, false}, {-3600, false}, {3, false}};
    for (const Case& k : cases) {
        const std::string path = write(kNow + k.offset, "SIM-CCD2");
        RMPSInfo info;
        EXPECT_EQ(find("SIM-CCD2", 0, &info), k.taken ? 0 : -1) << k.offset;
        if (k.taken) {
            EXPECT_EQ(std::string(info.path), path);
            EXPECT_EQ(info.port, 7u);
            EXPECT_EQ(info.eventData[0], 0x80);
            EXPECT_STREQ(info.deviceName, "SIM-CCD2");
        }
        fs::remove(path);
    }
}

TEST_F(HandOver, TheNewestFileIsTakenAndOnlyItRemoved) {
    const std::string older = write(kNow - 10, "SIM-CCD2", "USB", "1");
    const std::string newer = write(kNow - 2, "SIM-CCD2 series", "USB", "0x10");
    const std::string foreign = write(kNow - 1, "SIM-CIS", "USB", "3");
    const ContextPtr c = context("SIM-CCD2", false);
    ASSERT_TRUE(c);
    std::uint32_t port = 99;
    char mac[16] = "untouched";
    LLDContext* handle = c.get();
    GetPushScanInfoFromRMPS(&handle, &port, mac);
    EXPECT_EQ(port, 16u);
    EXPECT_STREQ(reinterpret_cast<const char*>(c->systemRecord->pushData), "SIM-CCD2 series");
    EXPECT_EQ(c->systemRecord->pushFlag, 0);
    EXPECT_STREQ(mac, "untouched");  // USB: the MAC text is not the reader's
    EXPECT_FALSE(fs::exists(newer));
    EXPECT_TRUE(fs::exists(older));
    EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(HandOver, ConnectionsAndPortNames) {
    struct Case {
        const char* connection;
        const char* port;
        std::int32_t caller;
        std::int32_t result;
        std::uint32_t portValue;
        const char* mac;
    } cases[] = {
        {"USB", "42", 0, 0, 42, ""},
        {"USB", "052", 0, 0, 42, ""},
        {"USB", "4294967295", 0, 0, 4294967295u, ""},
        {"USB", "12abc", 0, -1, 0, ""},
        {"USB", "4294967296", 0, -1, 0, ""},
        {"USB", "-1", 0, -1, 0, ""},
        {"USB", "", 0, -1, 0, ""},  // "PortName" must be there
        {"USB", "42", 1, -1, 0, ""},
        {"Network", "00112233AABB", 1, 0, 0, "00112233AABB"},
        {"Network", "00112233AABB", 0, -1, 0, ""},
        {"Network", "0123456789ABCDEF", 1, -1, 0, ""},  // longer than 15
        {"", "whatever", 0, 0, 0, ""},
        {"", "whatever", 1, 0, 0, ""},
    };
    for (const Case& k : cases) {
        const std::string path = write(kNow, "SIM-CCD2", k.connection, k.port);
        RMPSInfo info;
        EXPECT_EQ(find("SIM-CCD2", k.caller, &info), k.result) << k.connection << " " << k.port << " " << k.caller;
        if (k.result == 0) {
            EXPECT_EQ(info.port, k.portValue) << k.port;
            EXPECT_STREQ(info.mac, k.mac);
        }
        fs::remove(path);
    }
}

TEST_F(HandOver, NetworkFileFillsThePushDataOfTheContext) {
    const std::string path = write(kNow - 1, "SIM-CCD2", "Network", "00112233AABB", "Pelva SIM-CCD2");
    const ContextPtr c = context("SIM-CCD2", true);
    ASSERT_TRUE(c);
    LLDContext* handle = c.get();
    std::uint32_t port = 5;
    char mac[16] = "x";
    GetPushScanInfoFromRMPS(&handle, &port, mac);
    EXPECT_EQ(port, 0u);
    EXPECT_STREQ(mac, "00112233AABB");
    EXPECT_EQ(c->systemRecord->pushFlag, 1);
    EXPECT_EQ(c->systemRecord->addressTextFlag, 1);
    EXPECT_STREQ(c->systemRecord->addressText, "Pelva SIM-CCD2");
    EXPECT_FALSE(fs::exists(path));

    // No file: the MAC text is emptied and nothing is set.
    const ContextPtr d = context("SIM-CCD2", true);
    handle = d.get();
    GetPushScanInfoFromRMPS(&handle, &port, mac);
    EXPECT_STREQ(mac, "");
    EXPECT_EQ(d->systemRecord->pushFlag, 0);
    EXPECT_EQ(d->systemRecord->addressTextFlag, 0);
}

TEST_F(HandOver, UnsafeOrMisnamedFilesAreSkipped) {
    const std::string stamp = stampName(kNow);
    const std::string good = write(kNow - 30, "SIM-CCD2", "USB", "1", nullptr, "source.plist");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"13 digits",
         [&](const std::string&) {
             write(kNow, "SIM-CCD2", "USB", "2", nullptr, "RMPS." + stamp.substr(5, 13) + ".plist");
         }},
        {"symbolic link", [&](const std::string& p) { fs::create_symlink(good, p); }},
        {"FIFO", [&](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"65 KiB",
         [&](const std::string& p) {
             fs::copy_file(good, p);
             std::ofstream(p, std::ios::app) << std::string(65 * 1024, ' ');
         }},
        {"foreign FileID",
         [&](const std::string& p) {
             fs::copy_file(good, p);
             auto v = cf::readPlistFile(p);
             v->dictionary().set(kRMPSFileIDKey, "Other");
             cf::writePlistFile(p, *v);
         }},
    };
    for (const Case& k : cases) {
        const std::string path = folder_ + stamp;
        k.make(path);
        RMPSInfo info;
        EXPECT_EQ(find("SIM-CCD2", 0, &info), -1) << k.what;
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.path().filename() != "source.plist") fs::remove(e.path());
    }
    if (::geteuid() == 0) {  // only root can give a file away
        const std::string path = folder_ + stamp;
        fs::copy_file(good, path);
        ASSERT_EQ(::chown(path.c_str(), 54321, 54321), 0);
        RMPSInfo info;
        EXPECT_EQ(find("SIM-CCD2", 0, &info), -1) << "another user's file";
    }
}

TEST_F(HandOver, AFileHoldingANulIsRemovedAndAHalfWrittenOneKept) {
    const std::string good = write(kNow - 30, "SIM-CCD2", "USB", "1");
    const std::string text = [&] {
        std::ifstream in(good);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const std::size_t name = text.find("SIM-CCD2");
    ASSERT_NE(name, std::string::npos);
    struct Case {
        const char* what;
        std::string text;
        bool removed;
    } cases[] = {
        {"NUL byte in a string", text.substr(0, name) + std::string("SIM\0CCD2", 8) + text.substr(name + 8), true},
        {"NUL reference in a string", text.substr(0, name) + "SIM&#0;CCD2" + text.substr(name + 8), true},
        {"half written", text.substr(0, text.size() / 2), false},
    };
    for (const Case& k : cases) {
        const std::string path = folder_ + stampName(kNow);
        std::ofstream(path, std::ios::binary) << k.text;
        RMPSInfo info;
        // The newer file is passed over, so the older good one is taken.
        EXPECT_EQ(find("SIM-CCD2", 0, &info), 0) << k.what;
        EXPECT_EQ(std::string(info.path), good) << k.what;
        EXPECT_EQ(fs::exists(path), !k.removed) << k.what;
        fs::remove(path);
    }
}

TEST_F(HandOver, WriterMakesOneFilePerSecond) {
    const std::uint8_t event[32] = {0x80, 0, 0, 4};
    EXPECT_EQ(SaveRMPS_USB("SIM-CCD2", 7, event, sizeof event), 0);
    const std::string path = folder_ + stampName(kNow);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    const auto first = cf::readPlistFile(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dictionary().get(kRMPSVersionKey).stringValue(), "1.0.0");
    EXPECT_EQ(first->dictionary().get(kRMPSConnectionKey).stringValue(), "USB");
    EXPECT_EQ(first->dictionary().get(kRMPSPortNameKey).stringValue(), "7");

    EXPECT_EQ(SaveRMPS_USB("SIM-CIS", 9, event, sizeof event), -1);
    const auto after = cf::readPlistFile(path);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *first);

    // The reader takes what the writer wrote.
    RMPSInfo info;
    ASSERT_EQ(find("SIM-CCD2", 0, &info), 0);
    EXPECT_EQ(info.port, 7u);
    EXPECT_EQ(info.eventData[3], 4);

    // A link planted under the next second's name is not followed.
    now_ = kNow + 1;
    const std::string target = folder_ + "target";
    const std::string next = folder_ + stampName(now_);
    fs::create_symlink(target, next);
    EXPECT_EQ(SaveRMPS_USB("SIM-CCD2", 7, event, sizeof event), -1);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(next));
}

}  // namespace

namespace {

TEST(HandOverFolder, TheEnvironmentNamesTheDefaultFolder) {
    // An absolute QL_RMPS_FOLDER is the default; anything else leaves /tmp/. A folder set in the
    // process wins over both.
    struct Case {
        const char* environment;  // null: unset
        const char* folder;
    } cases[] = {{nullptr, "/tmp/"},
                 {"relative/folder", "/tmp/"},
                 {"/var/handover", "/var/handover/"},
                 {"/var/handover/", "/var/handover/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "unset");
        if (c.environment)
            ::setenv("QL_RMPS_FOLDER", c.environment, 1);
        else
            ::unsetenv("QL_RMPS_FOLDER");
        EXPECT_EQ(rmpsFolder(), c.folder);
        setRMPSFolder("/srv/own");
        EXPECT_EQ(rmpsFolder(), "/srv/own/");
        setRMPSFolder({});
    }
    ::unsetenv("QL_RMPS_FOLDER");
}

}  // namespace
