// The path checks the user interface makes before it reads, writes or offers a folder; the
// creation of a settings folder; the removal of one item of a folder; the form of a path shown to
// the user.
//
// A package is a folder whose extension (in any case) is one of kPackageExtensions; it is shown to
// the user as a single item, so it is never accepted where a folder is asked for.
#pragma once

#include <array>
#include <string>
#include <string_view>

class FileManagerExtC1400 {
public:
    static constexpr std::array<std::string_view, 5> kPackageExtensions{"app", "bundle", "plugin", "framework", "pkg"};

    // An item exists at path (links followed); with filesAllowed NO it must be a folder that is not
    // a package.
    bool isEnabledFile(const std::string& path, bool filesAllowed);
    // ... and readable and, unless readingSuffices, writable.
    bool isEnabledFile(const std::string& path, bool filesAllowed, bool readingSuffices);
    bool hasAccessRight(const std::string& path, bool readingSuffices);
    // Without the last component; "" for an empty path.
    std::string getParentFolderPath(const std::string& path);
    // Removes folder/name (a folder with its contents). name is one component: no "/", not "." or
    // "..", so that a name read from a file cannot reach outside folder; a link is removed itself.
    bool removeFile(const std::string& folder, const std::string& name);
    // The device holding path reports itself removable.
    bool isRemovableDisk(const std::string& path);
    // A burn folder: the extension is exactly "fpbf".
    bool isWritableCDPath(const std::string& path);
    // The item itself (not followed) is a symbolic link.
    bool isSymbolicLinkPath(const std::string& path);
    // The volume holding path (the parent folder's; "/" itself) lives on another machine.
    bool isNetworkPath(const std::string& path);
    // The file system holding path is mounted from something that is not a local device.
    bool isMountPath(const std::string& path);
    // Creates one folder with the permissions 0755 whatever the umask; its parent must exist. A path
    // without a trailing "/" loses the extension of its last component. YES for an existing folder.
    bool createDirectory(const std::string& path);
    // "Volume:folder:folder"; "" when isEnabledFile(path, filesAllowed) answers NO.
    std::string makeDisplayFilePath(const std::string& path, bool filesAllowed);
    // The conversion alone, for any absolute path.
    static std::string displayFilePath(const std::string& path);

    // Settings (tests): where the mount table is read, the root of the block devices' attributes,
    // and the name under which the startup volume is shown ("/" by default).
    static void setMountInfoPath(std::string path);
    static void setSysBlockRoot(std::string path);
    static void setStartupVolumeName(std::string name);
    static void resetSettings();

private:
    static bool isPackage(const std::string& path);
};
