/*
 * Turns the text of the kernel's mount table into MountEntry records and finds the one that holds
 * a path. parseMountInfo() cuts the text into lines and drops those parseLine() cannot use;
 * mountHolding() then chooses among the records by their mount points. isNetworkFileSystemType()
 * works apart from them on a type name. Nothing is kept between calls.
 */
#include "ui/controls/mount_info.h"

#include <array>

namespace qlcommon {

namespace {

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The kernel writes space, tab, newline and backslash as \ooo.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Three more characters must follow the backslash, else it is copied as it stands. "\040"
        // gives 0 * 64 + 4 * 8 + 0 = 32, a space; a first digit of at most 3 keeps the result
        // within 255.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::optional<MountEntry> parseLine(std::string_view line) {
    const auto f = fields(line);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    if (f.size() < 7) return std::nullopt;
    // The search starts after the six fixed fields, so a "-" among them is not taken for the
    // separator.
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) return std::nullopt;
    MountEntry e;
    // Decoded only after the split, since a decoded space would cut the field in two.
    e.mountPoint = unescape(f[4]);
    e.fsType = unescape(f[dash + 1]);
    e.source = unescape(f[dash + 2]);
    if (e.mountPoint.empty() || e.mountPoint[0] != '/') return std::nullopt;
    return e;
}

bool holds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
    // "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not "/mnt/ab".
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (auto e = parseLine(text.substr(start, end - start))) out.push_back(std::move(*e));
        start = end + 1;
    }
    return out;
}

std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const auto& m : mounts) {
        // The longest mount point wins; at equal length the later entry does, as it was mounted
        // over the earlier one.
        if (holds(m.mountPoint, path) && (!best || m.mountPoint.size() >= best->mountPoint.size())) best = &m;
    }
    if (!best) return std::nullopt;
    return *best;
}

bool isNetworkFileSystemType(std::string_view t) {
    static constexpr std::array<std::string_view, 10> kTypes{"nfs", "nfs4", "cifs",       "smb3",  "smbfs",
                                                             "afs", "9p",   "fuse.sshfs", "sshfs", "ncpfs"};
    for (auto k : kTypes) {
        if (t == k) return true;
    }
    return false;
}

}  // namespace qlcommon
