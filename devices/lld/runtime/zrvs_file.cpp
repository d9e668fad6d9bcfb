// Stdio files and temporary files.
#include "devices/lld/runtime/zrvs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Both path limits count the terminator, so the longest path accepted here is 287 characters.
constexpr size_t kPathLimit = 288;      // open and delete
constexpr size_t kTempPathLimit = 280;  // temporary files
constexpr size_t kTempPrefixMax = 23;
constexpr size_t kTempSuffix = 8;         // "XXXXXXXX"
constexpr size_t kTempPrefixBuffer = 32;  // what the exported form assumes of the caller

// folder + "/" (unless folder already ends in one) + name, shorter than limit.
bool makePath(const char* folder, const char* name, size_t limit, char* out) {
    if (!name || name[0] == '\0') return false;
    size_t folderLen = 0;
    // A null folder means the name alone, but an empty folder string is refused.
    if (folder) {
        folderLen = strnlen(folder, limit);
        if (folderLen == 0 || folderLen >= limit) return false;
    }
    const bool slash = folderLen > 0 && folder[folderLen - 1] != '/';
    const size_t nameLen = strnlen(name, limit);
    // "/tmp" and "a.bin" give 4 + 1 + 5 = 10; "/tmp/" also gives 10, because no slash is added. A
    // total equal to limit fails, since the terminator needs a byte.
    const size_t total = folderLen + (slash ? 1 : 0) + nameLen;
    if (total >= limit) return false;
    if (folderLen > 0) std::memcpy(out, folder, folderLen);
    if (slash) out[folderLen] = '/';
    std::memcpy(out + folderLen + (slash ? 1 : 0), name, nameLen);
    out[total] = '\0';
    return true;
}

// A file opened for reading is read whole at once and served from memory: the table reader
// seeks before nearly every word, and each seek of a kernel-backed stream costs a seek and a
// refill. Larger files keep the plain stream.
constexpr off_t kWholeReadLimit = 16 << 20;

// The cookie behind a read-only stream. Once fopencookie succeeds the stream owns it, and
// memoryClose frees both the data and the record. A seek may leave at beyond size.
struct MemoryFile {
    char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

ssize_t memoryRead(void* cookie, char* out, size_t n) {
    auto* m = static_cast<MemoryFile*>(cookie);
    // Must come before the subtraction below, which would wrap when at lies beyond size.
    if (m->at >= m->size) return 0;
    const size_t k = std::min(n, m->size - m->at);
    std::memcpy(out, m->data + m->at, k);
    m->at += k;
    return static_cast<ssize_t>(k);
}

int memorySeek(void* cookie, off64_t* offset, int whence) {
    auto* m = static_cast<MemoryFile*>(cookie);
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(m->at)
                         : whence == SEEK_END ? static_cast<off64_t>(m->size)
                                              : -1;
    // Refuses a target before the start and leaves the position alone. With at = 40, a relative
    // seek of -50 fails because 50 > 40; from the end of a 100-byte file, -10 gives 90.
    if (base < 0 || (*offset < 0 && -*offset > base)) return -1;
    // Beyond the end reads nothing, as a file's stream does.
    *offset = base + *offset;
    m->at = static_cast<size_t>(*offset);
    return 0;
}

int memoryClose(void* cookie) {
    auto* m = static_cast<MemoryFile*>(cookie);
    std::free(m->data);
    delete m;
    return 0;
}

FILE* openForReading(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Pipes, devices and files above the limit keep an ordinary stream, which takes over the
    // descriptor. If fdopen fails, the descriptor still belongs to this function and has to be
    // closed.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kWholeReadLimit) {
        FILE* f = fdopen(fd, "rb");
        if (!f) close(fd);
        return f;
    }
    auto* m = new (std::nothrow) MemoryFile;
    if (m) {
        // The extra byte keeps the request above zero for an empty file, so a null result can only
        // mean that allocation failed.
        m->data = static_cast<char*>(std::malloc(static_cast<size_t>(st.st_size) + 1));
        size_t got = 0;
        // read may deliver less than was asked for, so the loop continues until st_size bytes have
        // arrived or a call brings none.
        while (m->data && got < static_cast<size_t>(st.st_size)) {
            const ssize_t r = ::read(fd, m->data + got, static_cast<size_t>(st.st_size) - got);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        // Records the bytes that arrived, not st_size, so a file that shrank after fstat is not
        // padded with uninitialised memory.
        m->size = got;
    }
    close(fd);
    if (!m || !m->data) {
        if (m) std::free(m->data);
        delete m;
        return nullptr;
    }
    FILE* f = fopencookie(m, "rb", cookie_io_functions_t{memoryRead, nullptr, memorySeek, memoryClose});
    // The stream never took ownership of m here, so it is released by hand.
    if (!f) {
        memoryClose(m);
        return nullptr;
    }
    // A small buffer: after each seek the stream refills it from the copy in memory.
    setvbuf(f, nullptr, _IOFBF, 256);
    return f;
}

}  // namespace

extern "C" {

FILE* ZRVSOpenFile(const char* folder, const char* name, int32_t mode) {
    char path[kPathLimit];
    if (!makePath(folder, name, kPathLimit, path)) return nullptr;
    switch (mode) {
    case 0: return openForReading(path);
    case 1: return std::fopen(path, "r+b");
    case 2: return std::fopen(path, "w+b");
    case 3: {
        // Opened with "r+b" because "ab" would force writes to the end even after a seek. Only
        // ENOENT leads to "w+b", which would otherwise empty an existing file that failed to open
        // for another reason.
        FILE* f = std::fopen(path, "r+b");
        if (!f && errno == ENOENT) f = std::fopen(path, "w+b");
        if (f && std::fseek(f, 0, SEEK_END) != 0) {
            std::fclose(f);
            f = nullptr;
        }
        return f;
    }
    default: return nullptr;
    }
}

// There is no capacity argument to pass on, so the caller's buffer is taken to hold 32 bytes: 23
// of prefix, 8 of suffix and the terminator.
FILE* ZRVSOpenTempFile(const char* folder, char* prefix, int32_t mode) {
    return zrvs::openTempFile(folder, prefix, kTempPrefixBuffer, mode);
}

int32_t ZRVSDeleteFile(const char* folder, const char* name) {
    char path[kPathLimit];
    if (!makePath(folder, name, kPathLimit, path)) return kZRVSErrParam;
    // errno is consulted only after remove has failed. On POSIX systems remove also deletes an
    // empty directory.
    if (std::remove(path) == 0 || errno == ENOENT) return kZRVSNoErr;
    return kZRVSErrFile;
}

int32_t ZRVSSeekFile(FILE* file, int64_t offset, int32_t origin) {
    if (!file) return kZRVSErrFile;
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return kZRVSErrFile;
    }
    return fseeko(file, static_cast<off_t>(offset), whence) == 0 ? kZRVSNoErr : kZRVSErrFile;
}

int64_t ZRVSGetPosOfFile(FILE* file) {
    if (!file) return kZRVSErrFile;
    const off_t pos = ftello(file);
    return pos < 0 ? kZRVSErrFile : static_cast<int64_t>(pos);
}

// Measures by seeking to the end and then restores the caller's position.
int64_t ZRVSGetSizeOfFile(FILE* file) {
    const int64_t pos = ZRVSGetPosOfFile(file);
    if (pos < 0) return kZRVSErrFile;
    if (fseeko(file, 0, SEEK_END) != 0) return kZRVSErrFile;
    const off_t size = ftello(file);
    // The seek comes first in the condition, so the position is restored even when ftello failed.
    if (fseeko(file, static_cast<off_t>(pos), SEEK_SET) != 0 || size < 0) return kZRVSErrFile;
    return static_cast<int64_t>(size);
}

int32_t ZRVSReadFile(FILE* file, void* buf, int32_t length) {
    if (!file || length < 0) return kZRVSErrFile;
    // A length of 0 succeeds before the buffer is looked at, so a null buffer is accepted with it.
    if (length == 0) return 0;
    if (!buf) return kZRVSErrParam;
    return static_cast<int32_t>(std::fread(buf, 1, static_cast<size_t>(length), file));
}

int32_t ZRVSWriteFile(FILE* file, const void* data, int32_t length) {
    if (!file || length < 0) return kZRVSErrFile;
    if (length == 0) return 0;
    if (!data) return kZRVSErrParam;
    return static_cast<int32_t>(std::fwrite(data, 1, static_cast<size_t>(length), file));
}

int32_t ZRVSCloseFile(FILE* file) {
    if (!file) return kZRVSErrFile;
    // fclose flushes the stream, so an error here can mean that data already accepted by
    // ZRVSWriteFile was not stored.
    return std::fclose(file) == 0 ? kZRVSNoErr : kZRVSErrFile;
}

int32_t ZRVSWriteFileAsString(FILE* file, const char* format, ...) {
    if (!file || !format) return kZRVSErrFile;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(file, format, args);
    va_end(args);
    return n < 0 ? kZRVSErrFile : n;
}

int32_t ZRVSGetPathDescSize(const char* path) {
    if (!path) return kZRVSErrParam;
    return static_cast<int32_t>(std::strlen(path) + 1);
}

}  // extern "C"

FILE* zrvs::openTempFile(const char* folder, char* prefix, size_t prefixCapacity, int32_t mode) {
    if (!prefix || mode != 2 || (folder && folder[0] == '\0')) return nullptr;
    const size_t prefixLen = strnlen(prefix, kTempPrefixMax + 1);
    // The sum must stay below the capacity to leave room for the terminator. With a capacity of
    // 20, a prefix of 11 passes (19) and one of 12 is refused (20).
    if (prefixLen == 0 || prefixLen > kTempPrefixMax || prefixLen + kTempSuffix >= prefixCapacity) return nullptr;
    char name[kTempPrefixMax + kTempSuffix + 1];
    std::memcpy(name, prefix, prefixLen);
    std::memset(name + prefixLen, 'X', kTempSuffix);
    name[prefixLen + kTempSuffix] = '\0';
    char path[kTempPathLimit];
    if (!makePath(folder, name, kTempPathLimit, path)) return nullptr;
    // Creates and opens the file in one step and writes the chosen name back into path.
    const int fd = mkstemp(path);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "w+b");
    // The file already exists on disk by now, so it is removed as well as closed.
    if (!f) {
        close(fd);
        unlink(path);
        return nullptr;
    }
    const size_t pathLen = std::strlen(path);
    // The name ends the path, so its last eight characters are the suffix whatever the folder. The
    // caller's prefix changes only here, after all the steps that can fail.
    std::memcpy(prefix + prefixLen, path + pathLen - kTempSuffix, kTempSuffix);
    prefix[prefixLen + kTempSuffix] = '\0';
    return f;
}
