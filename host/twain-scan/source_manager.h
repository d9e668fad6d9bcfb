// The source manager twain-scan runs through, as a TWAIN 2 application on Linux meets it: ours
// (linked in) or a libtwaindsm named with --dsm; the manager's memory for every handle; the
// application's callback, which the manager calls with the source's DAT_NULL messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/twain/dib.h"
#include "platform/twain/twain.h"

namespace twain_scan {

// Runs the session through the DSM_Entry of the library at `path` from now on; false with the
// reason when it cannot be loaded.
bool useManagerLibrary(const std::string& path, std::string* why);
bool usingManagerLibrary();
TW_UINT16 callManager(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                      TW_MEMREF data);

// After the manager opened: takes its memory calls (DAT_ENTRYPOINT), where it offers them.
void takeManagerMemory(TW_IDENTITY& app);

// The callback to register (DAT_CALLBACK MSG_REGISTER_CALLBACK); it keeps the messages in order
// and wakes the main run loop. The oldest message not yet taken.
TW_UINT16 onManagerCallback(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                            TW_MEMREF data);
std::optional<TW_UINT16> takeManagerMessage();

// A one-value container in the manager's memory; nullptr without memory.
TW_HANDLE newOneValue(TW_UINT16 type, TW_UINT32 item);
// The one value of a container the source made, as a real for fixed-point items; the container is
// freed either way.
std::optional<double> readOneValue(TW_UINT16 conType, TW_HANDLE container);
// The native transfer's bitmap, read in place: the handle stays locked while this lives and is
// freed (it is the application's) when it goes, so that the page is never held twice.
class NativeImage {
public:
    explicit NativeImage(TW_HANDLE image);
    ~NativeImage();
    NativeImage(const NativeImage&) = delete;
    NativeImage& operator=(const NativeImage&) = delete;

    // "" when the handle holds a bitmap to read, else what is wrong with it.
    const std::string& problem() const { return problem_; }
    const twain_dib::Format& format() const { return format_; }
    // Page row `y` (0 the top) in the page order, pageRowBytes(format()) bytes; only without a problem.
    void row(std::uint32_t y, std::uint8_t* into) const;

private:
    TW_HANDLE image_;
    const std::uint8_t* bytes_ = nullptr;
    twain_dib::Format format_;
    std::string problem_;
};

}  // namespace twain_scan
