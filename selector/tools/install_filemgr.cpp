/*
 * Keeps one setting file and one removal note in the install folder, and uses their recorded paths
 * to print, remove or open the suite's applications. run() picks the action from the first
 * argument. "-copyFile" compares the installed launcher's version with the package's, decides
 * which setting stays installed, and when the two name different launchers files the other one as
 * the note. A later "-removePath" consumes that note: it checks the named bundle, removes its tree
 * and deletes the note. The two commands share nothing but these files on disk, so the note must
 * outlive the first run.
 */
#include "selector/tools/install_filemgr.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/launch/launch.h"
#include "platform/sys/sys.h"
#include "selector/common/suite_ids.h"

namespace install_filemgr {

namespace {

// No setting file is this large.
constexpr off_t kMaxSettingBytes = 1024 * 1024;

// Uses lstat, so a link whose target is gone still counts as existing. isEnabledFile() follows
// links and would answer false there.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A folder the system shows as one item: a bundle.
bool isPackage(const std::string& path) {
    for (const char* extension : {".app", ".bundle", ".plugin", ".framework", ".ds", ".pkg"})
        if (endsWith(path, extension)) return true;
    return exists(path + "/Contents/Info.plist");
}

std::optional<std::string> readSmallFile(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the last component is a link. Type and size are then
    // read from the open descriptor, so they describe the very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSettingBytes) {
        bytes.emplace();
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // The limit is tested again here because a file can grow after fstat. Exactly 1048576
            // bytes pass; one more drops the whole result instead of returning a cut file.
            if (n < 0 || bytes->size() > static_cast<std::size_t>(kMaxSettingBytes)) bytes.reset();
            if (n <= 0 || !bytes) break;
            bytes->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

std::optional<cf::Dictionary> readSetting(const std::string& path) {
    const auto bytes = readSmallFile(path);
    const auto root = bytes ? cf::readPlist(*bytes) : std::nullopt;
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    // An unreadable file, bytes that are no property list and a root that is no dictionary all end
    // here as "none".
    if (!d) return std::nullopt;
    return d;
}

// Walks AppInfo, the role, then AppPath. An AppPath that is an empty string is returned as such,
// so callers must tell "empty" from "none".
std::optional<std::string> appPathOf(const cf::Dictionary& setting, const char* role) {
    const cf::Dictionary info = setting.get(kAppInfoKey).dictionary();
    const cf::Dictionary app = info ? info.get(role).dictionary() : cf::Dictionary::null();
    if (!app) return std::nullopt;
    const cf::Value path = app.get(kAppPathKey);
    if (const std::string* s = path.string()) return *s;
    return std::nullopt;
}

// Copies `from` to `to` through a synced temporary file beside it; with `replace` false an
// existing file at `to` stays and the copy fails.
bool copyFile(const std::string& from, const std::string& to, bool replace) {
    const auto bytes = readSmallFile(from);
    if (!bytes) return false;
    const auto slash = to.rfind('/');
    if (slash == std::string::npos) return false;
    // The temporary file lies in the target's own folder because rename and link work only within
    // one file system.
    std::string temp = to.substr(0, slash) + "/.install_filemgr.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes->size();) {
        const ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure; otherwise the loop would never advance.
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // The system call stands before "&& ok", so fsync and close run even after a failed write and
    // the descriptor is released.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // rename swaps the new content in at once, so a reader sees the old file or the new one, never
    // a part. link fails when the target name exists, which is how an existing file stays.
    if (ok) ok = replace ? ::rename(temp.c_str(), to.c_str()) == 0 : ::link(temp.c_str(), to.c_str()) == 0;
    // After a successful link the temporary name is a second name of the same file and has to go;
    // after a successful rename it no longer exists.
    if (!ok || !replace) ::unlink(temp.c_str());
    return ok;
}

// nftw passes no user pointer to its callback, so removeEntry() reports failures to removeTree()
// through this flag, one per thread.
thread_local bool tRemoveFailed = false;

int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    // FTW_DP is a folder whose content was already visited, FTW_DNR one that cannot be read. Links
    // and files are unlinked.
    const int result = type == FTW_DP || type == FTW_DNR ? ::rmdir(path) : ::unlink(path);
    if (result != 0) tRemoveFailed = true;
    // Returning 0 keeps the walk going, so one entry that cannot be removed does not keep the
    // rest.
    return 0;
}

void printPath(std::ostream& out, const std::optional<std::string>& path) {
    if (path) out << *path << "\n";
}

// Returns early without a shipped file, before any folder is made. Otherwise the installed setting
// is replaced, kept, or left untouched when no launcher path can be read from it.
void copyFileCommand(const std::vector<std::string>& args, const std::string& shipped) {
    const PKTInstFileMgr fm;
    struct stat st {};
    if (shipped.empty() || ::stat(shipped.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // A Linux system has no "/Library" of its own: it comes first.
    for (const char* folder : {kLibraryFolder, kApplicationSupport, kPelvaSupport, kInstallFolder})
        if (!fm.createDirectory(sys::systemPath(folder))) return;
    const std::string installed = sys::systemPath(installedSettingPath());
    const auto install = [&] {
        if (copyFile(shipped, installed, true)) fm.changeFilePermissions(installed);
    };
    if (!exists(installed)) return install();
    const auto installedSelector = GetSelectorPath(installed);
    if (!installedSelector) return;
    // A path that is empty, relative or leads to nothing means no launcher is left to compare or
    // remove, so the setting is replaced without a note.
    const bool bundleThere = !installedSelector->empty() && installedSelector->front() == '/' &&
                             fm.isEnabledFile(sys::systemPath(*installedSelector), true);
    if (!bundleThere) return install();
    std::string installedVersion;
    if (const auto bundle = cf::Bundle::open(sys::systemPath(*installedSelector)))
        installedVersion = bundle->infoDictionary().get("CFBundleVersion").stringValue();
    // Without an option the package counts as 0.0.0, so an installed launcher with a well-formed
    // higher version is kept.
    const std::string packageVersion = packageVersionOf(args.size() > 1 ? args[1] : std::string());
    const bool samePath = GetSelectorPath(shipped) == installedSelector;
    // -1 means the installed launcher is newer. Installed "5.2.0" against "-v540" gives 1 and is
    // replaced; "5.4.0" against "-v500" gives -1 and stays. Equal or malformed versions give 0 and
    // are replaced too.
    if (CompareVersionStr(installedVersion, packageVersion) != -1) {
        // The old setting must be noted before install() overwrites it, or the path of the
        // superseded launcher would be lost.
        if (!samePath) CopySettingToTempFolder(installed, fm);
        install();
    } else if (!samePath) {
        CopySettingToTempFolder(shipped, fm);
    }
}

void removePathCommand(std::ostream& out) {
    const std::string note = sys::systemPath(removalNotePath());
    if (!exists(note)) return;
    // The path is printed even when the check refuses removal, and the note is deleted in either
    // case, so a second call does nothing.
    if (const auto path = GetSelectorPath(note)) {
        if (isRemovableSuiteApplication(*path)) removeTree(sys::systemPath(*path));
        out << *path << "\n";
    }
    ::unlink(note.c_str());
}

void openLauncher(const char* option) {
    const auto selector = GetSelectorPath(sys::systemPath(installedSettingPath()));
    if (!selector || selector->empty() || selector->front() != '/') return;
    using launch::Descriptor;
    // Each inner list is one option with its arguments: "-f" with "INST", then the command's own
    // option alone.
    const auto options = Descriptor::list({Descriptor::list({Descriptor::utxt("-f"), Descriptor::utxt("INST")}),
                                           Descriptor::list({Descriptor::utxt(option)})});
    launch::open(sys::systemPath(*selector), 0, options);
}

}  // namespace

std::string installedSettingPath() { return std::string(kInstallFolder) + "/" + kSettingName + "." + kPlistType; }
// The note lives in the root-owned install folder that only this tool writes: in a world-writable
// folder anyone could plant one and have the installer remove what it names.
std::string removalNotePath() { return std::string(kInstallFolder) + "/" + kRemoveSettingName + "." + kPlistType; }

// Builds the same nesting that appPathOf() walks, one AppPath dictionary for each role.
cf::Dictionary shippedSetting() {
    const auto app = [](const char* path) {
        cf::Dictionary d;
        d.set(kAppPathKey, path);
        return d;
    };
    cf::Dictionary info;
    info.set(kSelectorKey, app(kInstalledSelectorEXAppPath));
    info.set(kAgentKey, app(kInstalledSelectorAgentAppPath));
    info.set(kMainKey, app(kInstalledSelectorMainAppPath));
    cf::Dictionary root;
    root.set(kAppInfoKey, info);
    return root;
}

// The sign is the reverse of strcmp: "5.4.0" against "5.2.0" gives -1.
int CompareVersionStr(const std::string& first, const std::string& second) {
    const auto parse = [](const std::string& text) -> std::optional<std::vector<int>> {
        std::vector<int> parts;
        std::size_t i = 0;
        for (;;) {
            std::size_t digits = 0;
            int value = 0;
            // Three digits at most keep the value below 1000, so it cannot overflow. A fourth
            // digit is then refused as a wrong separator.
            while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
                value = value * 10 + (text[i] - '0');
                ++digits;
                ++i;
            }
            // No digits covers an empty text, a leading sign and the gap in "5..0".
            if (digits == 0 || value > 99) return std::nullopt;
            parts.push_back(value);
            if (i == text.size()) break;
            if (text[i] != '.' || parts.size() == 3) return std::nullopt;
            ++i;
        }
        if (parts.size() != 3) return std::nullopt;
        return parts;
    };
    const auto a = parse(first), b = parse(second);
    if (!a || !b) return 0;
    // Parts compare as numbers, so 5.10.0 is newer than 5.9.0.
    for (std::size_t k = 0; k < 3; ++k) {
        if ((*a)[k] > (*b)[k]) return -1;
        if ((*a)[k] < (*b)[k]) return 1;
    }
    return 0;
}

std::string packageVersionOf(const std::string& option) {
    if (option == "-v500") return "5.0.0";
    if (option == "-v510") return "5.1.0";
    if (option == "-v520") return "5.2.0";
    if (option == "-v530") return "5.3.0";
    if (option == "-v540") return "5.4.0";
    return "0.0.0";
}

// The tool runs with the installer's rights; the files it makes belong to root then, so that no
// other account may change what the installer later trusts.
uid_t PKTInstFileMgr::ownerUid() { return ::geteuid() == 0 ? 0 : ::getuid(); }
// The effective user id decides here as well, so owner and group become root's together.
gid_t PKTInstFileMgr::ownerGid() { return ::geteuid() == 0 ? 0 : ::getgid(); }

// Follows links, so a link to a folder counts as that folder. With kind true anything that exists
// is enough.
bool PKTInstFileMgr::isEnabledFile(const std::string& path, bool kind) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return kind || (S_ISDIR(st.st_mode) && !isPackage(path));
}

bool PKTInstFileMgr::createDirectory(const std::string& path) const {
    // An existing plain folder is accepted with its owner and mode unchanged. A file or a bundle
    // at the path falls through to mkdir, which fails.
    if (isEnabledFile(path, false)) return true;
    // mkdir makes one level only, so callers go from the outermost folder inwards. The umask may
    // cut its mode, hence the chmod that follows.
    if (::mkdir(path.c_str(), kFolderMode) != 0) return false;
    ::chmod(path.c_str(), kFolderMode);
    if (::chown(path.c_str(), ownerUid(), ownerGid()) != 0) return false;
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    return true;
}

// A file from copyFile() starts with mkostemp's mode 0600; this step opens it for reading by other
// accounts.
int PKTInstFileMgr::changeFilePermissions(const std::string& path) const {
    ::chmod(path.c_str(), kFileMode);
    if (::chown(path.c_str(), ownerUid(), ownerGid()) != 0) {
    }
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    return 0;
}

std::optional<std::string> GetSelectorPath(const std::string& settingPath) {
    const auto setting = readSetting(settingPath);
    return setting ? appPathOf(*setting, kSelectorKey) : std::nullopt;
}

int CopySettingToTempFolder(const std::string& filePath, const PKTInstFileMgr& fileManager) {
    const std::string note = sys::systemPath(removalNotePath());
    if (!fileManager.isEnabledFile(sys::systemPath(kInstallFolder), false)) return -1;
    // The copy is made without replacing, so a note that appears after the exists() test also
    // stays; the result is then -1.
    if (!exists(note) && !copyFile(filePath, note, false)) return -1;
    fileManager.changeFilePermissions(note);
    return 0;
}

bool isRemovableSuiteApplication(const std::string& path) {
    if (path.empty() || path.front() != '/' || !endsWith(path, ".app") || path.size() > 4096) return false;
    std::size_t components = 0;
    // Splits at each slash: "/Old/Place/X.app" yields "Old", "Place" and "X.app", three
    // components. A doubled slash yields an empty part and is refused.
    for (std::size_t at = 1; at <= path.size();) {
        const std::size_t next = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, next - at);
        if (part.empty() || part == "." || part == "..") return false;
        ++components;
        at = next + 1;
    }
    if (components < 2 || path.substr(path.rfind('/') + 1) == ".app") return false;
    const std::string real = sys::systemPath(path);
    struct stat st {};
    // lstat refuses a link to a bundle. Contents is tested likewise, and readSmallFile() refuses a
    // link at Info.plist.
    if (::lstat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const std::string info = real + "/Contents/Info.plist";
    if (::lstat((real + "/Contents").c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const auto bytes = readSmallFile(info);
    const auto root = bytes ? cf::readPlist(*bytes) : std::nullopt;
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d) return false;
    const std::string id = d.get("CFBundleIdentifier").stringValue();
    return id == kDefaultSelectorEXBundleID || id == kDefaultSelectorMainBundleID ||
           id == kDefaultSelectorAgentBundleID;
}

bool removeTree(const std::string& path) {
    // Clears what an earlier call on this thread may have left.
    tRemoveFailed = false;
    // Depth first, and links are removed as links: nothing outside the tree is ever reached.
    if (::nftw(path.c_str(), removeEntry, 16, FTW_PHYS | FTW_DEPTH) != 0) return false;
    return !tRemoveFailed;
}

int run(const std::vector<std::string>& args, const std::string& shippedSettingFile, std::ostream& out) {
    if (args.empty()) return 0;
    const std::string& command = args[0];
    const std::string installed = sys::systemPath(installedSettingPath());
    if (command == "-copyFile") {
        copyFileCommand(args, shippedSettingFile);
    } else if (command == "-addPath") {
        printPath(out, GetSelectorPath(installed));
    } else if (command == "-removePath") {
        removePathCommand(out);
    } else if (command == "-appList") {
        // Prints launcher, agent and main application in this order. A missing path leaves no
        // blank line, so a line's position does not tell its role.
        if (const auto setting = readSetting(installed)) {
            printPath(out, appPathOf(*setting, kSelectorKey));
            printPath(out, appPathOf(*setting, kAgentKey));
            printPath(out, appPathOf(*setting, kMainKey));
        }
    } else if (command == "-launch") {
        openLauncher("-h");
    } else if (command == "-quit") {
        openLauncher("-q");
    }
    out.flush();
    return 0;
}

}  // namespace install_filemgr
