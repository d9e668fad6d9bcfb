/*
 * Takes one photo from a shared-memory header through the engine to a rewritten image file and
 * answers with an exit status. RunEngineProgram copies the header out of the segment, checks it,
 * reads the file into a single buffer, has CorrectImage work on that buffer in place, replaces the
 * file and only then attaches the segment again to store the face count. Sizes and path come from
 * that private copy throughout, so later changes in the segment cannot alter a run. The data
 * file's path is process-wide state and has to be set before the run that needs it.
 */
#include "engine/program/vxm_program.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_host.h"
#include "engine/data/vxm_data.h"

namespace vxm {
namespace {

// The id must be the whole argument, a decimal number in range.
bool ParseSegmentId(const char* text, int& id) {
    // An empty text must be refused here: strtol would return 0 with `end` at the terminator, and
    // it would pass as id 0.
    if (!text || !*text) return false;
    // strtol sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > INT_MAX) return false;
    id = static_cast<int>(value);
    return true;
}

// Only a private segment of our own user, of the header's size, is used: an id alone would let
// any segment be read and written.
void* AttachOwnSegment(int id) {
    struct shmid_ds info {};
    if (shmctl(id, IPC_STAT, &info) != 0) return nullptr;
    // Owner and creator are both compared, since IPC_SET can change the owner but not the creator.
    // The mask leaves out the flag bits above the permissions, so a segment marked for removal but
    // still attached somewhere is accepted.
    const uid_t me = geteuid();
    if (info.shm_segsz != kVXMSharedBytes || info.shm_perm.uid != me || info.shm_perm.cuid != me ||
        (info.shm_perm.mode & 0777) != 0600)
        return nullptr;
    void* at = shmat(id, nullptr, 0);
    // shmat reports failure as -1, not null; it is turned into null so that callers have one value
    // to test. A non-null result must be given back with shmdt.
    return at == reinterpret_cast<void*>(-1) ? nullptr : at;
}

// A read may deliver less than asked, so it goes on until `size` bytes are in. A file that ends
// early gives false; bytes beyond `size` are not looked at.
bool ReadAll(int fd, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure too, otherwise the loop could turn forever without
        // progress.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file is opened without following a link and must be a regular file.
int ReadImageFile(const char* path, uint8_t* pixels, size_t size) {
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return kVXMStatusRead;
    struct stat st {};
    // The type is asked of the open descriptor, not of the path, so the file checked is the file
    // read even if the name is moved meanwhile.
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAll(fd, pixels, size);
    close(fd);
    return ok ? kVXMStatusOk : kVXMStatusRead;
}

// A new file beside the old one, renamed over it: a failure leaves the uncorrected file.
int ReplaceImageFile(const char* path, const uint8_t* pixels, size_t size) {
    std::string temp = std::string(path) + ".XXXXXX";
    // mkostemp puts the real name into `temp`, which rename and unlink use later. Lying in the
    // same folder, the new file can take the old one's place in one step.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return kVXMStatusWrite;
    const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, pixels, size);
    // Closed even after a failed write, and its result counts, because some file systems report a
    // write error only at close.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return kVXMStatusWrite;
    }
    return kVXMStatusOk;
}

template <class Image>
void LendFile(Image& image, uint8_t* buffer, const VXMSharedHeader& h) {
    image.Lend(buffer, h.width, h.height);
    // Set after Lend so that the file's own line length, padding included, is the one that stands.
    // Images that run the other way get it negative.
    image.bytesPerLine = Image::kDirection == 1 ? h.bytesPerLine : -h.bytesPerLine;
}

// Called on failures only: codes 2 and 102 become the memory status, and the rest, 0 included, the
// engine status.
int FoldEngineError(uint32_t code) { return code == 2 || code == 102 ? kVXMStatusMemory : kVXMStatusEngine; }

// Source and destination share the file's buffer: the host reads the whole photo into its working
// image before the pipeline runs and writes only the samples back, so the bytes the engine does not
// write (the fourth byte, the padding) keep their values without a second buffer.
int RunEngine(const VXMSharedHeader& h, uint8_t* buffer, int32_t& faceCount, std::vector<VXMDebugTime>* timeLog) {
    VXM host;
    VXMHandle handle{nullptr, 0};
    handle.context = VXMCreate(&handle);
    // Cleans up on every way out of the function. It refers to the handle and not to a context, so
    // it destroys the second context created below; the time log lives in the context and is
    // copied out first.
    struct Destroy {
        VXMHandle& h;
        std::vector<VXMDebugTime>* log;
        ~Destroy() {
            if (log && h.context)
                for (int32_t i = 0; i < h.context->debug.timeLog.count(); ++i)
                    log->push_back(h.context->debug.timeLog.At(i));
            VXMDestroy(h.context);
        }
    } destroy{handle, timeLog};

    if (!host.Reset()) return FoldEngineError(host.errorCode);
    VXMDestroy(handle.context);
    handle.context = VXMCreate(&handle);
    if (!handle.context) return FoldEngineError(handle.error);

    handle.context->dataFile = data::VXMDataFile::Open(EngineDataPath());

    VXMResetExif(&handle);
    VXMSetExifVersion(&handle, 221);
    VXMSetFlash(&handle, 0);
    VXMSetExposureMode(&handle, 0);
    VXMEnableFaceDetection(&handle);
    VXMSetAutoCorrectionEx(&handle, 0, 0, 1, 0);

    bool ok = false;
    try {
        if (h.depthCode == 8) {
            VXMImagesRGBA8_0 in, out;
            LendFile(in, buffer, h);
            LendFile(out, buffer, h);
            ok = host.Process8(&handle, &in, &out);
        } else if (h.depthCode == 16) {
            VXMImagesRAW8_8 in, out;
            LendFile(in, buffer, h);
            LendFile(out, buffer, h);
            ok = host.Process16(&handle, &in, &out);
        } else {
            VXMImagesDIB8_0 in, out;
            LendFile(in, buffer, h);
            LendFile(out, buffer, h);
            ok = host.Process24(&handle, &in, &out);
        }
    } catch (const VXMException& e) {
        // `ok` is still false here, so a thrown engine error leaves through the same return as a
        // reported one.
        host.errorCode = Classify(e.code());
    }
    if (!ok) return FoldEngineError(host.errorCode);

    VXMFaceArray faces;
    VXMGetFaces(&handle, &faces);
    // Reached on success only: after a failure the caller's count keeps its old value.
    faceCount = faces.count();
    return kVXMStatusOk;
}

}  // namespace

namespace {
std::string dataPath;
}

void SetEngineDataPath(const std::string& path) { dataPath = path; }

std::string EngineDataPath() {
    if (!dataPath.empty()) return dataPath;
    char self[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string exe(self, static_cast<size_t>(n));
    // <Contents>/Linux/<program> -> <Contents>/Resources/vxm_engine.dat
    for (int up = 0; up < 2; ++up) {
        // Drops the program's name, then its folder; a path with fewer than two slashes gives an
        // empty result.
        const size_t slash = exe.rfind('/');
        if (slash == std::string::npos) return {};
        exe.erase(slash);
    }
    return exe + "/Resources/vxm_engine.dat";
}

int CheckSharedHeader(const VXMSharedHeader& h) {
    if (h.width <= 0 || h.height <= 0) return kVXMStatusEngine;
    // The products are taken in 64 bits, since 32 would overflow: 160 bytes per line times a
    // height of 2,147,483,647 is about 343 billion. The sizes are known to be positive by now, so
    // a negative product cannot slip under the limits.
    const int64_t least = static_cast<int64_t>(h.width) * PixelBytesOfDepth(h.depthCode);
    if (h.bytesPerLine < least) return kVXMStatusEngine;
    if (static_cast<int64_t>(h.bytesPerLine) * h.height > kVXMMaxImageBytes) return kVXMStatusEngine;
    if (!std::memchr(h.path, '\0', sizeof h.path)) return kVXMStatusEngine;
    return kVXMStatusOk;
}

int CorrectImage(const VXMSharedHeader& h, uint8_t* pixels, size_t size, int32_t& faceCount,
                 std::vector<VXMDebugTime>* timeLog) {
    // Checks again although RunEngineProgram already has, because tests and the fuzz target call
    // this directly. The size must match exactly: the engine is told only the header's measures.
    if (!pixels || CheckSharedHeader(h) != kVXMStatusOk ||
        size != static_cast<size_t>(h.bytesPerLine) * static_cast<size_t>(h.height))
        return kVXMStatusEngine;
    return RunEngine(h, pixels, faceCount, timeLog);
}

int RunEngineProgram(int argc, const char* const* argv) {
    if (argc != 2) return kVXMStatusArguments;
    int id = 0;
    if (!ParseSegmentId(argv[1], id)) return kVXMStatusSegment;
    void* segment = AttachOwnSegment(id);
    if (!segment) return kVXMStatusSegment;
    VXMSharedHeader header;
    std::memcpy(&header, segment, sizeof header);  // read once: the segment is shared
    shmdt(segment);

    if (const int bad = CheckSharedHeader(header); bad != kVXMStatusOk) return bad;
    // Not cleared: the file fills it, or the run ends.
    const size_t size = static_cast<size_t>(header.bytesPerLine) * static_cast<size_t>(header.height);
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> pixels(static_cast<uint8_t*>(AllocatePixelBuffer(size)));
    if (!pixels) return kVXMStatusMemory;
    // Up to ReplaceImageFile nothing is written, so an early return leaves the photo as it was.
    if (const int read = ReadImageFile(header.path, pixels.get(), size); read != kVXMStatusOk) return read;
    int32_t faceCount = 0;
    if (const int status = CorrectImage(header, pixels.get(), size, faceCount); status != kVXMStatusOk) return status;
    if (const int written = ReplaceImageFile(header.path, pixels.get(), size); written != kVXMStatusOk) return written;

    // The segment was detached during the run and may have gone or changed, so all checks are made
    // again. The photo is already replaced at this point: a failure here reports the segment, with
    // the corrected file in place.
    segment = AttachOwnSegment(id);
    if (!segment) return kVXMStatusSegment;
    // Only the count's four bytes are written; the other fields stay as the caller left them.
    std::memcpy(static_cast<uint8_t*>(segment) + offsetof(VXMSharedHeader, faceCount), &faceCount, sizeof faceCount);
    shmdt(segment);
    return kVXMStatusOk;
}

}  // namespace vxm
