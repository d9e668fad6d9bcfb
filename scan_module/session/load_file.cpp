#include "scan_module/session/load_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// A block this large is fresh memory of its own: its pages are made in one call rather than one
// fault each while the file is copied in (a parameter container is most of a megabyte). A kernel
// without the request faults them as before.
constexpr std::size_t kPrefaultFrom = 256 * 1024;
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

void prefaultBlock(unsigned char* bytes, std::size_t length) {
    if (length < kPrefaultFrom) return;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    const auto mask = static_cast<std::uintptr_t>(page) - 1;
    const auto first = (reinterpret_cast<std::uintptr_t>(bytes) + mask) & ~mask;
    const auto last = (reinterpret_cast<std::uintptr_t>(bytes) + length) & ~mask;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
}

}  // namespace

std::int32_t LoadFileToMemory(const char* path, void** block, std::int32_t* size) {
    if (!block || !size) return -1;
    *block = nullptr;
    *size = 0;
    if (!path) return -1;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        st.st_size > std::numeric_limits<std::int32_t>::max()) {
        ::close(fd);
        return -1;
    }
    const auto length = static_cast<std::size_t>(st.st_size);
    // One spare byte so that an empty file still answers a block.
    auto* bytes = static_cast<unsigned char*>(std::malloc(length + 1));
    if (!bytes) {
        ::close(fd);
        return -1;
    }
    prefaultBlock(bytes, length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done < length) {
        std::free(bytes);
        return -1;
    }
    *block = bytes;
    *size = static_cast<std::int32_t>(length);
    return 0;
}
