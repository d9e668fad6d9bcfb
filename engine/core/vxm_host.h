// The host image object: the engine program's handle on one photo. It brings the photo into the
// 8.8 working form, runs the pipeline and writes the result back in the photo's own format.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_image.h"
#include "engine/core/vxm_work_images.h"

namespace vxm {

// Called with a percentage; false asks the module to stop.
using VXMProgressCallback = bool (*)(int32_t percent, void* userData);

class VXM : public VXMImagesRAW8_8 {
public:
    VXM();

    bool Reset();
    // Reset at the start of every pipeline run; the progress callback stays.
    bool RunReset();

    bool Process8(VXMHandle* handle, const VXMImagesRGBA8_0* source, VXMImagesRGBA8_0* destination);
    bool Process16(VXMHandle* handle, const VXMImagesRAW8_8* source, VXMImagesRAW8_8* destination);
    bool Process24(VXMHandle* handle, const VXMImagesDIB8_0* source, VXMImagesDIB8_0* destination);

    std::unique_ptr<VXMWorkImages> workImages;
    int32_t outputShortSide = 0;
    VXMProgressCallback progress = nullptr;
    void* progressUserData = nullptr;
    uint32_t errorCode = 0;

private:
    bool MakeWorkImages() noexcept;
    void ClearView() noexcept;
    template <class Op>
    bool Run(VXMHandle* handle, const void* source, const void* destination, Op&& op) noexcept;
};

// The depth conversions into and out of the 8.8 working form; `adobe` passes each pixel
// through the Adobe RGB to sRGB conversion on the way in.
void HostFromRGBA8(const VXMImage_sRGBA8_0& source, VXMImage_sRAW8_8& host, bool adobe);
void HostFromDIB8(const VXMImage_sDIB8_0& source, VXMImage_sRAW8_8& host, bool adobe);
void HostFromRAW16(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& host, bool adobe);
void HostToRAW16(const VXMImage_sRAW8_8& host, VXMImage_sRAW8_8& destination);

}  // namespace vxm
