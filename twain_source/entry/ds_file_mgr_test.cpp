/*
 * Exercises the folder and permission helpers on real files in a temporary folder, with each test
 * run under umask 0, 022 and 077. The fixture sets the umask before it makes its items and puts
 * the old one back afterwards, because the umask belongs to the whole process and would leak into
 * later tests. Mode bits are read back from disk, so the checks cover what was made as well as
 * what was answered.
 */
#include "twain_source/entry/ds_file_mgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/testing/temp_folder.h"
#include "twain_source/testing/test_bundle.h"

namespace {

using ql_testing::TempFolder;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A missing
    // path gives 0.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FileMgrTest : public ::testing::TestWithParam<mode_t> {
protected:
    void SetUp() override {
        previous_ = umask(GetParam());
        mkdir((tmp_ / "Tool.app").c_str(), 0755);
        mkdir((tmp_ / "plain").c_str(), 0755);
        // The umask cuts mkdir's mode, so 0755 under 077 would come out as 0700. The chmod gives
        // the folder a known mode for the case that expects it unchanged.
        chmod((tmp_ / "plain").c_str(), 0755);
        ds_test::writeFile(tmp_ / "file.txt", "x");
    }
    void TearDown() override { umask(previous_); }

    TempFolder tmp_;
    DSFileMgr_KV582N_180100 mgr_;
    mode_t previous_ = 0;
};

TEST_P(FileMgrTest, IsEnabledFile) {
    struct Case {
        const char* name;  // nullptr: the empty path
        std::uint8_t kind;
        bool expected;
    };
    const Case cases[] = {
        {nullptr, 1, false}, {"missing", 1, false}, {"Tool.app", 0, false}, {"Tool.app", 1, true},
        {"plain", 0, true},  {"plain/", 0, true},   {"file.txt", 0, false}, {"file.txt", 1, true},
    };
    for (const auto& c : cases) {
        std::string path = c.name ? tmp_ / c.name : "";
        EXPECT_EQ(mgr_.isEnabledFile(path, c.kind), c.expected)
            << (c.name ? c.name : "(empty)") << " kind " << int(c.kind);
    }
}

TEST_P(FileMgrTest, CreateDirectory) {
    struct Case {
        const char* path;  // nullptr: the empty path
        std::uint8_t kind;
        bool expected;
        const char* made;     // the folder that exists afterwards, nullptr: none
        const char* notMade;  // a name that must not exist afterwards
        mode_t mode;
    };
    // The cases share one folder and run in order. "abc.d" loses its extension and becomes "abc",
    // while the trailing slash keeps "xyz.d" whole.
    const Case cases[] = {
        {"abc.d", 0, true, "abc", "abc.d", 0700},
        {"xyz.d/", 0, true, "xyz.d", "xyz", 0700},
        {"k1", 1, true, "k1", nullptr, 0777},
        {"k0", 0, true, "k0", nullptr, 0700},
        {"k2", 2, true, "k2", nullptr, 0700},
        {"plain", 1, true, "plain", nullptr, 0755},  // already there: kept as it is
        {"missing/child", 0, false, nullptr, "missing", 0},
        {nullptr, 0, false, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(empty)");
        EXPECT_EQ(mgr_.createDirectory(c.path ? tmp_ / c.path : "", c.kind), c.expected);
        if (c.made) {
            EXPECT_EQ(modeOf(tmp_ / c.made), c.mode);
        }
        if (c.notMade) {
            EXPECT_FALSE(std::filesystem::exists(tmp_ / c.notMade));
        }
    }
}

TEST_P(FileMgrTest, ChangeFilePermissionsMakesTheFileWritableForAllAndAnswersFalse) {
    // Starting from 0600 means that 0666 can only come from the call.
    chmod((tmp_ / "file.txt").c_str(), 0600);
    EXPECT_FALSE(mgr_.changeFilePermissions(tmp_ / "file.txt"));
    EXPECT_EQ(modeOf(tmp_ / "file.txt"), 0666u);
}

// The permissions are fixed ones, whatever the process's umask.
INSTANTIATE_TEST_SUITE_P(Umask, FileMgrTest, ::testing::Values(mode_t{0}, mode_t{022}, mode_t{077}));

}  // namespace
