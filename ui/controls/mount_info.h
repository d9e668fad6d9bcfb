// The mount table of /proc/self/mountinfo: which file system holds a path, its type and the
// device or source it is mounted from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlcommon {

struct MountEntry {
    std::string mountPoint;  // octal escapes (\040 ...) decoded
    std::string fsType;      // "ext4", "nfs4", "fuse.sshfs" ...
    std::string source;      // "/dev/sda1", "server:/export", "//host/share" ...
};

// The lines that parse; a malformed line is skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The mount whose mount point is the longest leading part of path (whole components); of two on
// the same point the later, which hides the earlier. path is absolute.
std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& mounts, const std::string& path);

// Types of file systems that live on another machine.
bool isNetworkFileSystemType(std::string_view fsType);

}  // namespace qlcommon
