#include "engine/core/vxm_context.h"

#include <cstring>

namespace vxm {

VXMExifInfo VXMExifInfo::Unset() {
    VXMExifInfo e;
    std::memset(&e, 0xFF, sizeof e);
    return e;
}

// Members are built in declaration order and destroyed in reverse, also when one of them fails
// part-way; the reset then brings every result to its start.
VXMContext::VXMContext() {
    for (std::vector<double>& table : channelTables) table.assign(kVXMChannelTableEntries, 0);
    Reset();
}

void VXMContext::Reset() {
    jobs.ResetAll();
    faces.Clear();
    std::memset(&sceneStats, 0, sizeof sceneStats);
    std::memset(&status, 0, sizeof status);
    status.rpxMode = -1;
    std::memset(&rpx, 0, sizeof rpx);
    rpx.valid = 1;
    resultWord = 1;
    std::memset(&maskBlocks[0], 0, sizeof maskBlocks[0]);
    std::memset(&further, 0, sizeof further);
    rpxFaceColors.clear();
    redEyeListA.Clear();
    redEyeCountA = 0;
    redEyeListB.Clear();
    redEyeCountB = 0;
    for (VXM3DsRGB& table : colourTables) table.Reset();
    toneBuffer.Release();
    for (VXMDetailRecord& record : detailRecords) record.Release();
    for (VXMBufferRecord& buffer : correctionBuffers) buffer.Release();
    imageMeanLevel = faceMeanLevel = regionMeanLevel = -1;
    for (std::vector<double>& table : channelTables) std::fill(table.begin(), table.end(), 0);
}

}  // namespace vxm
