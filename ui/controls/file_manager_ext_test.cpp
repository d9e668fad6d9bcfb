// The file helpers on a temporary tree, with the mount table and the block devices' attributes
// given by the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "ui/controls/file_manager_ext.h"
#include "ui/controls/mount_info.h"
#include "ui/controls/testing/temp_tree.h"

namespace {

using qlcommon::testing::TempTree;

bool exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::string readText(const std::string& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct qlcommon_files : ::testing::Test {
    TempTree tree;
    FileManagerExtC1400 fm;
    void SetUp() override { tree.standardTree(); }
    void TearDown() override { FileManagerExtC1400::resetSettings(); }

    // A mount table of testdata, its "@ROOT@" standing for the tree's folder.
    void useMountInfo(const std::string& name) {
        std::string text = readText(std::string(QL_TEST_DIR) + "/testdata/mountinfo/" + name);
        for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;) text.replace(at, 6, tree.root());
        tree.file("mountinfo", text);
        FileManagerExtC1400::setMountInfoPath(tree.path("mountinfo"));
    }
};

TEST_F(qlcommon_files, AnItemIsEnabledWhenItExistsAndIsAFolderWhereFilesAreNotAllowed) {
    struct Case {
        std::string path;
        bool files, expected;
    };
    const Case cases[] = {
        {"", true, false},
        {tree.path("missing"), true, false},
        {tree.path("file.txt"), true, true},
        {tree.path("file.txt"), false, false},
        {tree.path("folder"), false, true},
        {tree.path("folder"), true, true},
        {tree.path("x.app"), true, true},
        {tree.path("x.app"), false, false},  // a package is not a folder to offer
        {tree.path("A.SM"), true, true},
        {tree.path("A.SM"), false, false},
        {tree.path("a.sm"), false, true},
        {tree.path("link"), false, true},  // followed to the folder outside
    };
    for (const Case& c : cases) EXPECT_EQ(fm.isEnabledFile(c.path, c.files), c.expected) << c.path << " " << c.files;
}

TEST_F(qlcommon_files, UnreadableAndUnwritableFoldersAreRefusedWhereTheRightIsAsked) {
    struct Access {
        const char* name;
        bool readingSuffices, expected;
    };
    const Access access[] = {
        {"folder", false, true},    {"unreadable", true, false},  {"unreadable", false, false},
        {"unwritable", true, true}, {"unwritable", false, false},
    };
    // Answers the first failing row, or -1. Root ignores permissions, so the checks then run in a
    // child that has become an ordinary user owning the tree.
    auto firstWrong = [&]() {
        for (int i = 0; i < static_cast<int>(std::size(access)); ++i) {
            const Access& a = access[i];
            if (fm.isEnabledFile(tree.path(a.name), false, a.readingSuffices) != a.expected) return i;
            if (fm.hasAccessRight(tree.path(a.name), a.readingSuffices) != a.expected) return i;
        }
        if (fm.isEnabledFile(tree.path("x.app"), false, true)) return 100;
        return -1;
    };
    if (!qlcommon::testing::runsAsRoot()) {
        EXPECT_EQ(firstWrong(), -1);
        return;
    }
    const uid_t nobody = 65534;
    for (const char* name : {"", "folder", "unreadable", "unwritable", "x.app"}) {
        ASSERT_EQ(::chown(tree.path(name).c_str(), nobody, nobody), 0) << name;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(99);
        const int wrong = firstWrong();
        ::_exit(wrong < 0 ? 0 : 1 + wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "row " << WEXITSTATUS(status) - 1 << " answered wrong";
}

TEST_F(qlcommon_files, ACreatedFolderHasItsOwnPermissionsWhateverTheUmask) {
    const mode_t old = ::umask(077);
    EXPECT_TRUE(fm.createDirectory(tree.path("temp/")));
    EXPECT_TRUE(fm.createDirectory(tree.path("Settings.folder")));  // no trailing "/": the extension goes
    EXPECT_FALSE(fm.createDirectory(tree.path("missing/child/")));
    EXPECT_FALSE(fm.createDirectory(""));
    EXPECT_FALSE(fm.createDirectory(tree.path("file.txt/")));
    ::umask(old);
    for (const char* made : {"temp", "Settings"}) {
        struct stat st {};
        ASSERT_EQ(::stat(tree.path(made).c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0755u) << made;
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_gid, ::getegid());
    }
    EXPECT_FALSE(exists(tree.path("Settings.folder")));
    EXPECT_FALSE(exists(tree.path("missing")));

    // An existing folder is answered YES and left as it is.
    tree.chmod("folder", 0700);
    EXPECT_TRUE(fm.createDirectory(tree.path("folder/")));
    struct stat st {};
    ASSERT_EQ(::stat(tree.path("folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(qlcommon_files, RemovalTakesOneNameInsideTheFolderAndNeverFollowsALink) {
    tree.file("x", "beside");
    tree.file("folder/inner.txt");
    const std::string refused[] = {"", tree.path("file.txt"), "/etc/passwd", "../x", ".", "..", "sub/inner.txt"};
    for (const std::string& name : refused) EXPECT_FALSE(fm.removeFile(tree.path("folder"), name)) << name;
    EXPECT_TRUE(exists(tree.path("file.txt")));
    EXPECT_TRUE(exists(tree.path("x")));
    EXPECT_TRUE(exists(tree.path("folder/inner.txt")));
    EXPECT_TRUE(exists("/etc/passwd"));
    // The folder must be a folder and no package.
    EXPECT_FALSE(fm.removeFile(tree.path("file.txt"), "x"));
    EXPECT_FALSE(fm.removeFile(tree.path("x.app"), "x"));
    EXPECT_FALSE(fm.removeFile("", "x"));
    EXPECT_FALSE(fm.removeFile(tree.root(), "missing"));

    // A link goes, its target stays; a folder goes with its contents, links inside it as links.
    EXPECT_TRUE(fm.removeFile(tree.root(), "link"));
    EXPECT_FALSE(exists(tree.path("link")));
    EXPECT_TRUE(exists(tree.outside() + "/keep.txt"));
    tree.link("folder/out", tree.outside());
    EXPECT_TRUE(fm.removeFile(tree.root(), "folder"));
    EXPECT_FALSE(exists(tree.path("folder")));
    EXPECT_TRUE(exists(tree.outside() + "/keep.txt"));
    EXPECT_TRUE(fm.removeFile(tree.root() + "/", "file.txt"));
    EXPECT_FALSE(exists(tree.path("file.txt")));
}

TEST_F(qlcommon_files, PathChecksByNameAndByLink) {
    EXPECT_TRUE(fm.isWritableCDPath("/Users/me/Burn.fpbf"));
    EXPECT_FALSE(fm.isWritableCDPath("/Users/me/Burn.FPBF"));
    EXPECT_FALSE(fm.isWritableCDPath("/Users/me/Burn"));
    EXPECT_FALSE(fm.isWritableCDPath(""));
    EXPECT_TRUE(fm.isSymbolicLinkPath(tree.path("link")));
    EXPECT_FALSE(fm.isSymbolicLinkPath(tree.path("folder")));
    EXPECT_FALSE(fm.isSymbolicLinkPath(tree.path("missing")));

    struct Parent {
        const char* path;
        const char* parent;
    };
    const Parent parents[] = {{"", ""},      {"/a/b", "/a"}, {"/a", "/"},    {"/", "/"},
                              {"a/b/", "a"}, {"a", ""},      {"/a//b", "/a"}};
    for (const Parent& p : parents) EXPECT_EQ(fm.getParentFolderPath(p.path), p.parent) << p.path;
}

TEST_F(qlcommon_files, DisplayPathsJoinTheComponentsFromTheVolume) {
    FileManagerExtC1400::setStartupVolumeName("Macintosh HD");
    EXPECT_EQ(FileManagerExtC1400::displayFilePath("/Users/me/Pictures"), "Macintosh HD:Users:me:Pictures");
    EXPECT_EQ(FileManagerExtC1400::displayFilePath("/Volumes/Photos/2010"), "Photos:2010");
    EXPECT_EQ(FileManagerExtC1400::displayFilePath("/Volumes"), "");
    EXPECT_EQ(fm.makeDisplayFilePath(tree.path("file.txt"), false), "");
    EXPECT_EQ(fm.makeDisplayFilePath(tree.path("missing"), true), "");
    std::string expected = "Macintosh HD";
    std::stringstream parts(tree.path("folder").substr(1));
    for (std::string part; std::getline(parts, part, '/');) expected += ":" + part;
    EXPECT_EQ(fm.makeDisplayFilePath(tree.path("folder"), false), expected);
}

TEST_F(qlcommon_files, NetworkVolumesComeFromTheMountTable) {
    // "/Network" answers at once: no table is read (none exists) and the path need not exist.
    FileManagerExtC1400::setMountInfoPath(tree.path("no-such-table"));
    EXPECT_TRUE(fm.isNetworkPath("/Network"));
    EXPECT_FALSE(fm.isNetworkPath(""));

    // "/" is examined itself.
    useMountInfo("nfs.txt");
    EXPECT_TRUE(fm.isNetworkPath("/"));
    useMountInfo("local.txt");
    EXPECT_FALSE(fm.isNetworkPath("/"));

    // Other paths by their parent folder's mount.
    useMountInfo("cifs.txt");
    EXPECT_TRUE(fm.isNetworkPath(tree.path("file.txt")));
    EXPECT_FALSE(fm.isNetworkPath(tree.path("folder/inner")));   // a local disk mounted inside
    EXPECT_TRUE(fm.isNetworkPath(tree.path("a.sm/photo.jpg")));  // sshfs
    EXPECT_FALSE(fm.isNetworkPath(tree.path("missing/x")));      // the parent cannot be queried
}

TEST_F(qlcommon_files, AMountedPathIsOneNotMountedFromALocalDevice) {
    useMountInfo("local.txt");
    EXPECT_FALSE(fm.isMountPath("/"));
    useMountInfo("nfs.txt");
    EXPECT_TRUE(fm.isMountPath("/"));
    useMountInfo("autofs.txt");
    EXPECT_TRUE(fm.isMountPath(tree.path("file.txt")));  // "/etc/auto.net"
    EXPECT_FALSE(fm.isMountPath(tree.path("folder")));   // "auto" is shorter than "/dev/"
    EXPECT_FALSE(fm.isMountPath(tree.path("missing")));
    EXPECT_FALSE(fm.isMountPath(""));
}

TEST_F(qlcommon_files, RemovableDisksFromTheBlockDevicesAttributes) {
    struct stat st {};
    ASSERT_EQ(::stat(tree.path("file.txt").c_str(), &st), 0);
    const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    tree.folder("sys");
    FileManagerExtC1400::setSysBlockRoot(tree.path("sys"));
    EXPECT_FALSE(fm.isRemovableDisk(tree.path("file.txt")));  // no attributes: cannot tell

    // A partition: its attribute lies on the disk, one folder up.
    tree.folder("sys/disk");
    tree.folder("sys/disk/part");
    tree.file("sys/disk/removable", "1\n");
    tree.link("sys/" + dev, tree.path("sys/disk/part"));
    EXPECT_TRUE(fm.isRemovableDisk(tree.path("file.txt")));
    tree.file("sys/disk/part/removable", "0\n");
    EXPECT_FALSE(fm.isRemovableDisk(tree.path("file.txt")));
    EXPECT_FALSE(fm.isRemovableDisk(tree.path("missing")));
}

TEST(qlcommon_mountinfo, LinesParseWithTheirEscapesAndTheLongestMountPointHolds) {
    const auto mounts = qlcommon::parseMountInfo(
        "22 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw\n"
        "garbage\n"
        "23 22 0:5 / /mnt rw - tmpfs tmpfs rw\n"
        "24 22 0:6 / /mnt/My\\040Disk rw master:3 shared:4 - vfat /dev/sdb1 rw\n"
        "25 22 0:7 / /mnt rw - nfs srv:/x rw\n"
        "26 22 0:8 / /broken rw shared:1 -\n"
        "27 22 0:9 / relative rw - ext4 /dev/x rw");
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/My Disk");
    EXPECT_EQ(mounts[2].fsType, "vfat");
    auto source = [&](const std::string& p) {
        auto m = qlcommon::mountHolding(mounts, p);
        return m ? m->source : std::string("none");
    };
    EXPECT_EQ(source("/mnt/My Disk/a"), "/dev/sdb1");
    EXPECT_EQ(source("/mnt/other"), "srv:/x");  // the later mount on the same point hides the earlier
    EXPECT_EQ(source("/mntx"), "/dev/sda2");    // whole components only
    EXPECT_EQ(source("/"), "/dev/sda2");
    EXPECT_EQ(source("relative"), "none");
    EXPECT_TRUE(qlcommon::isNetworkFileSystemType("fuse.sshfs"));
    EXPECT_FALSE(qlcommon::isNetworkFileSystemType("fuse.gvfsd-fuse"));
    EXPECT_FALSE(qlcommon::isNetworkFileSystemType("autofs"));
}

}  // namespace
