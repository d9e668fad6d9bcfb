#include "filters/crop_geometry/vxm/vxm_frontend.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/vxm_rows.h"
#include "platform/ns/clock.h"

extern char** environ;

namespace vxm {
namespace {

constexpr std::size_t kMaxNameChars = 1022;

VXMWork* Work(void* handle) { return static_cast<VXMWork*>(handle); }

std::int32_t WithErrno(std::int32_t code, int error) { return code | (error & 0xFFFF); }

// A photo-sized buffer on huge pages where the system offers them: a fresh one would otherwise
// cost a page fault per 4 KiB on first touch, a large share of a run. Freed with std::free.
void* AllocatePhoto(std::size_t size) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (size < 4 * kHugePage || size > SIZE_MAX - kHugePage) return std::malloc(size);
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) return std::malloc(size);
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file of our own: the caller's name created exclusively (a planted file or link is
// refused), or a fresh temporary one when the record has no usable name.
int CreateImageFile(VXMWork& w, std::string& path) {
    if (w.filePath[0] != '\0') {
        path = w.filePath;
        return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    path = std::string(folder) + "/vxmtmp.XXXXXX";
    if (path.size() >= kVXMPathBytes) path = "/tmp/vxmtmp.XXXXXX";
    return mkostemp(path.data(), O_CLOEXEC);
}

// A descriptor that turns readable when the child ends, on the real clock only (a test clock's
// pauses are its own); -1 where the system has none.
int ChildEndDescriptor(pid_t pid, const ns::Clock& clock) {
#ifdef SYS_pidfd_open
    if (&clock == &ns::realClock()) return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    (void)clock;
#endif
    return -1;
}

// Pauses that grow to 20 ms between looks at the child; on the real clock a pause ends as soon as
// the child does, so the run's end is not found up to a pause late.
int WaitUntil(pid_t pid, int& status, double limitSeconds) {
    ns::Clock& clock = ns::currentClock();
    const ns::Clock::TimePoint deadline = ns::deadlineAfter(clock.now(), ns::toDuration(limitSeconds));
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) close(fd);
        }
    } ended{ChildEndDescriptor(pid, clock)};
    auto pause = std::chrono::microseconds(500);
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return 0;
        if (r < 0) {
            if (errno == EINTR) continue;
            return WithErrno(kVXMWait, errno);
        }
        if (clock.now() >= deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return kVXMWait;
        }
        if (ended.fd >= 0) {
            pollfd p{ended.fd, POLLIN, 0};
            const timespec span{0, static_cast<long>(pause.count()) * 1000};
            ppoll(&p, 1, &span, nullptr);
        } else {
            ns::sleepFor(pause);
        }
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

// Starts the program beside the module, never one found on PATH, with only the standard
// descriptors; the id text is made before.
int Spawn(const VXMWork& w, pid_t& pid) {
    char id[16];
    std::snprintf(id, sizeof id, "%d", w.segmentId);
    char program[PATH_MAX];
    std::snprintf(program, sizeof program, "%s", w.programPath);
    char* argv[] = {program, id, nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return WithErrno(kVXMWait, ENOMEM);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int error = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? 0 : WithErrno(kVXMWait, error);
}

// The image is not cleared when made; a run started before every line came (vxm_main called
// directly) finds the lines not yet set as 0.
void ClearUnsetLines(VXMWork& w) {
    if (!w.image || w.processed || w.lineCounter < 0 || w.lineCounter >= w.height) return;
    const std::size_t row = static_cast<std::size_t>(w.bytesPerLine);
    const std::size_t unset = static_cast<std::size_t>(w.height - w.lineCounter);
    // Bottom-up 24-bit files hold image line n at row height - 1 - n.
    std::uint8_t* first =
        w.depthCode == 8 || w.depthCode == 16 ? w.image + static_cast<std::size_t>(w.lineCounter) * row : w.image;
    std::memset(first, 0, unset * row);
}

std::int32_t ReadBack(VXMWork& w, const VXMSharedHeader* header, const std::string& path) {
    const std::int32_t faces = header->faceCount;
    if (faces < 0 || faces > kVXMMaxFaces) return CodeOfExitStatus(kVXMStatusEngine);
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return kVXMReadOpen;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return kVXMReadOpen;
    }
    const bool complete = ReadAll(fd, w.image, w.imageBytes);
    close(fd);
    if (!complete) return kVXMReadShort;
    w.faceCount = faces;
    return 0;
}

std::int32_t RunWithSegment(VXMWork& w, VXMSharedHeader* header) {
    std::string path;
    const int fd = CreateImageFile(w, path);
    if (fd < 0) return kVXMFileOpen;
    struct RemoveFile {
        const std::string& path;
        ~RemoveFile() { unlink(path.c_str()); }
    } removeFile{path};
    const bool written = WriteAll(fd, w.image, w.imageBytes);
    if (close(fd) != 0 || !written) return kVXMFileWrite;

    std::memset(header, 0, sizeof *header);
    header->width = w.width;
    header->height = w.height;
    header->bytesPerLine = w.bytesPerLine;
    header->faceCount = 0;
    header->depthCode = w.depthCode;
    std::snprintf(header->path, sizeof header->path, "%s", path.c_str());

    pid_t pid = 0;
    if (const int spawned = Spawn(w, pid); spawned != 0) return spawned;
    int status = 0;
    if (const int waited = WaitUntil(pid, status, EngineTimeLimit(w.width, w.height)); waited != 0) return waited;
    if (WIFSIGNALED(status) || !WIFEXITED(status)) return kVXMWait;
    if (WEXITSTATUS(status) != 0) return CodeOfExitStatus(WEXITSTATUS(status));
    return ReadBack(w, header, path);
}

}  // namespace

void SetProgramPath(VXMWork* w, const char* path) {
    if (w && path) std::snprintf(w->programPath, sizeof w->programPath, "%s", path);
}

std::int32_t CodeOfExitStatus(int status) {
    switch (status) {
    case 11:
    case 12:
    case 111:
    case 112:
    case 115:
    case 116:
    case 117: return kVXMEngineFailed | status;
    case 113: return 0x600C8 | status;
    case 114: return 0x700C8 | status;
    default: return kVXMWait | status;
    }
}

double EngineTimeLimit(std::int32_t width, std::int32_t height) {
    const double megapixels = static_cast<double>(width) * static_cast<double>(height) / 1e6;
    return 120.0 + 2.0 * megapixels;
}

}  // namespace vxm

using namespace vxm;

extern "C" {

std::int32_t vxm_initialize(void** handle) {
    if (!handle) return -1;
    auto* w = new (std::nothrow) VXMWork{};
    *handle = w;
    if (!w) return -1;
    // The program lies beside the module that holds this code.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&vxm_initialize), &info) && info.dli_fname) {
        std::string module = info.dli_fname;
        const std::size_t slash = module.rfind('/');
        module = slash == std::string::npos ? std::string(".") : module.substr(0, slash);
        SetProgramPath(w, (module + "/" + kVXMProgramName).c_str());
    }
    return 0;
}

void vxm_terminate(void** handle) {
    if (!handle || !*handle) return;
    VXMWork* w = Work(*handle);
    std::free(w->image);
    delete w;
    *handle = nullptr;
}

void vxm_set_width(void* handle, std::int32_t width) {
    if (handle) Work(handle)->width = width;
}

void vxm_set_height(void* handle, std::int32_t height) {
    if (handle) Work(handle)->height = height;
}

void vxm_set_depth(void* handle, std::int32_t depth) {
    if (handle) Work(handle)->depthCode = depth;
}

// An empty or over-long name leaves the record without one: the run then makes its own file.
void vxm_set_filename(void* handle, const char* path) {
    if (!handle) return;
    VXMWork* w = Work(handle);
    w->filePath[0] = '\0';
    if (path && std::strlen(path) <= kMaxNameChars) std::snprintf(w->filePath, sizeof w->filePath, "%s", path);
}

std::int32_t vxm_update(void* handle) {
    if (!handle) return -1;
    VXMWork* w = Work(handle);
    w->lineCounter = 0;
    w->processed = 0;
    w->failure = 0;
    std::free(w->image);
    w->image = nullptr;
    w->imageBytes = 0;
    if (w->width <= 0 || w->height <= 0) return -1;
    const std::int64_t bpl = static_cast<std::int64_t>(w->width) * PixelBytesOfDepth(w->depthCode);
    const std::int64_t bytes = bpl * w->height;
    if (bytes > kVXMMaxImageBytes) return -1;
    w->image = static_cast<std::uint8_t*>(AllocatePhoto(static_cast<std::size_t>(bytes)));
    if (!w->image) return -1;
    // Not cleared: processing waits for every line, and a line writes every byte of its row (the
    // fourth byte of 8-bit pixels and the padding of 24-bit rows as 0).
    w->bytesPerLine = static_cast<std::int32_t>(bpl);
    w->imageBytes = static_cast<std::size_t>(bytes);
    return 0;
}

void vxm_set_line(void* handle, const std::uint8_t* line) {
    if (!handle || !line) return;
    VXMWork* w = Work(handle);
    if (w->processed || w->failure || !w->image || w->lineCounter < 0 || w->lineCounter >= w->height) return;
    const std::int32_t n = w->lineCounter++;
    if (w->depthCode == 16) {
        std::memcpy(w->image + static_cast<std::size_t>(n) * w->bytesPerLine, line, w->bytesPerLine);
        return;
    }
    if (w->depthCode == 8) {
        std::uint8_t* out = w->image + static_cast<std::size_t>(n) * w->bytesPerLine;
        const std::int32_t done = rows::RGB8ToRGBX8(line, out, w->width);
        out += 4 * done;
        line += 3 * done;
        for (std::int32_t x = done; x < w->width; ++x, out += 4, line += 3) {
            out[0] = line[0];
            out[1] = line[1];
            out[2] = line[2];
            out[3] = 0;
        }
        return;
    }
    std::uint8_t* out = w->image + static_cast<std::size_t>(w->height - 1 - n) * w->bytesPerLine;
    // The row's padding past the pixels is 0.
    const std::size_t pixelBytes = static_cast<std::size_t>(w->width) * 3;
    std::memset(out + pixelBytes, 0, static_cast<std::size_t>(w->bytesPerLine) - pixelBytes);
    const std::int32_t done = rows::SwapRB8(line, out, w->width);
    out += 3 * done;
    line += 3 * done;
    for (std::int32_t x = done; x < w->width; ++x, out += 3, line += 3) {
        out[0] = line[2];
        out[1] = line[1];
        out[2] = line[0];
    }
}

std::int32_t vxm_get_line(void* handle, std::uint8_t* out) {
    if (!handle || !out) return 0;
    VXMWork* w = Work(handle);
    if (w->failure) return w->failure;
    if (!w->image) return 0;
    if (!w->processed) {
        if (w->lineCounter != w->height) return 0;
        if (const std::int32_t r = vxm_main(w); r != 0) {
            w->failure = r | 0xC8;
            return w->failure;
        }
        w->processed = 1;
        w->lineCounter = 0;
    }
    if (w->lineCounter < 0 || w->lineCounter >= w->height) return 0;
    const std::int32_t n = w->lineCounter++;
    if (w->depthCode == 16) {
        std::memcpy(out, w->image + static_cast<std::size_t>(n) * w->bytesPerLine, w->bytesPerLine);
        return 1;
    }
    if (w->depthCode == 8) {
        const std::uint8_t* in = w->image + static_cast<std::size_t>(n) * w->bytesPerLine;
        const std::int32_t done = rows::RGBX8ToRGB8(in, out, w->width);
        in += 4 * done;
        out += 3 * done;
        for (std::int32_t x = done; x < w->width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        return 1;
    }
    const std::uint8_t* in = w->image + static_cast<std::size_t>(w->height - 1 - n) * w->bytesPerLine;
    const std::int32_t done = rows::SwapRB8(in, out, w->width);
    in += 3 * done;
    out += 3 * done;
    for (std::int32_t x = done; x < w->width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
    return 1;
}

std::int32_t vxm_get_faces(void* handle) {
    if (!handle) return -1;
    const VXMWork* w = Work(handle);
    return w->processed ? w->faceCount : -1;
}

// The segment is marked for removal as soon as it is attached: whatever happens next, nothing of
// it outlives the run. Linux lets the program still attach it by id.
std::int32_t vxm_main(void* handle) {
    if (!handle) return kVXMSegment;
    VXMWork* w = Work(handle);
    ClearUnsetLines(*w);
    const int id = shmget(IPC_PRIVATE, kVXMSharedBytes, IPC_CREAT | IPC_EXCL | 0600);
    if (id < 0) return WithErrno(kVXMSegment, errno);
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        const int error = errno;
        shmctl(id, IPC_RMID, nullptr);
        return WithErrno(kVXMSegment, error);
    }
    shmctl(id, IPC_RMID, nullptr);
    w->segmentId = id;
    const std::int32_t result = RunWithSegment(*w, static_cast<VXMSharedHeader*>(at));
    shmdt(at);
    return result;
}

}  // extern "C"
