// DSFileMgr_KV582N_180100: the small folder and permission operations that several parts of the
// data source share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class DSFileMgr_KV582N_180100 {
public:
    // False for an empty or missing path. Kind 0: only a folder that is not a package (an
    // application or other bundle folder) counts; any other kind: anything that exists.
    bool isEnabledFile(std::string_view path, std::uint8_t kind) const;

    // Makes one folder (never its parents). A path without a trailing "/" loses its extension
    // first. True when the folder exists afterwards; permissions 0777 for kind 1, else 0755.
    bool createDirectory(std::string_view path, std::uint8_t kind) const;

    // Touches the file, gives it to the current user and makes it 0666. Always answers false.
    bool changeFilePermissions(std::string_view path) const;
};

namespace ds {

// The folder for the scan's temporary files when the user's own folders cannot hold them (a home
// the user cannot write to): `moduleFolder`, the scan module's private folder, when it is one,
// else a private folder (0700) of this process under TMPDIR. Empty when neither exists.
std::string privateTemporaryFolder(std::string_view moduleFolder);

}  // namespace ds
