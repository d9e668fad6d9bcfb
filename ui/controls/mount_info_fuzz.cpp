// The mount-table reader on arbitrary text, and the lookup on what it made of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/controls/mount_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto mounts = qlcommon::parseMountInfo(text);
    for (const char* path : {"/", "/mnt/share/x", "/home/me"}) (void)qlcommon::mountHolding(mounts, path);
    for (const auto& m : mounts) (void)qlcommon::isNetworkFileSystemType(m.fsType);
    return 0;
}
