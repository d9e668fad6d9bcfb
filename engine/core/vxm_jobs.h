// The job manager: pending parameter records, per-job histories, enabled flags and the two sets
// of stage words (to run, in force) that tell the pipeline what to do.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/vxm_class_array.h"
#include "engine/core/vxm_records.h"

namespace vxm {

inline constexpr uint32_t kVXMFirstJob = 1;
inline constexpr uint32_t kVXMLastJob = 21;
inline constexpr int kVXMJobSlots = 22;
inline constexpr int kVXMJobValues = 23;
inline constexpr int32_t kVXMPendingSlots = 30;

constexpr bool IsJobId(uint32_t id) { return id >= kVXMFirstJob && id <= kVXMLastJob; }

// The jobs with role names.
enum VXMJobId : uint32_t {
    kJobAutoCorrection = 1,
    kJobContrast = 6,
    kJobBrightness = 7,
    kJobSpot = 11,
    kJobFaceDetection = 16
};

struct VXMParamJobInfo {
    uint32_t jobId;
    uint32_t mode;
    VXMQuadrangle area;
    uint32_t values[kVXMJobValues];
    uint32_t last;

    static VXMParamJobInfo NewRecord() { return {0, 0, VXMQuadrangle::NewRecord(), {}, 0}; }
    bool operator==(const VXMParamJobInfo&) const = default;
};

// Stage words: 0 analysis, 1 make, 2 apply, 3 second apply, 4 third apply.
struct VXMStageFlags {
    std::array<uint32_t, 5> word{};

    void Or(const VXMStageFlags& other) {
        for (size_t i = 0; i < word.size(); ++i) word[i] |= other.word[i];
    }
    void Clear() { word.fill(0); }
    bool operator==(const VXMStageFlags&) const = default;
};

// The stage bits of each job, indexed by job id (row 0 is empty).
extern const std::array<VXMStageFlags, kVXMJobSlots> VXMJobStageTable;

using VXMJobRecordArray = VXMClassArray<VXMParamJobInfo, 256>;

// One job's committed records, oldest first, and the current one (or none).
struct VXMJobSlot {
    std::vector<VXMParamJobInfo> nodes;
    int32_t current = -1;

    bool hasCurrent() const { return current >= 0; }
    void DropNewerThanCurrent() { nodes.resize(static_cast<size_t>(current + 1)); }
    void Empty() {
        nodes.clear();
        current = -1;
    }
};

class VXMJobManager {
public:
    VXMJobManager() { ResetAll(); }

    void AddJob(const VXMParamJobInfo& record);
    const VXMParamJobInfo* FindRecord(uint32_t jobId);
    uint32_t GetJobMode(uint32_t jobId);
    bool HasJob(uint32_t jobId) { return FindRecord(jobId) != nullptr; }
    const uint32_t* GetJobValues(uint32_t jobId);
    const VXMQuadrangle& GetJobArea(uint32_t jobId);

    void EnableJob(uint32_t jobId);
    void DisableJob(uint32_t jobId);
    void UndoJob(uint32_t jobId);
    void RedoJob(uint32_t jobId);
    bool CanUndo(uint32_t jobId) const;
    bool CanRedo(uint32_t jobId) const;
    bool IsEnabled(uint32_t jobId) const { return enabled[Checked(jobId)] != 0; }
    void AddStageWords01(uint32_t jobId);

    void Commit();
    void AbandonRun();
    void ResetJobs();
    void ResetAll();

    void CollectRecords(uint32_t jobId, VXMJobRecordArray& out);
    void CollectAll(VXMJobRecordArray& out);
    void CollectModes(uint32_t jobId, std::vector<uint32_t>& out);
    void CollectAreas(uint32_t jobId, VXMQuadArray& out);
    // Areas from an image of fromW x fromH to one of toW x toH (the job-11 radius by the widths).
    void RescaleRecords(int32_t fromW, int32_t fromH, int32_t toW, int32_t toH);

    const VXMJobSlot& slot(uint32_t jobId) const { return histories[Checked(jobId)]; }

    VXMJobRecordArray pending;
    int32_t pendingCount = 0;
    VXMStageFlags stagesToRun;
    std::array<VXMJobSlot, kVXMJobSlots> histories;
    VXMStageFlags stagesInForce;
    std::array<uint8_t, kVXMJobSlots> enabled{};

private:
    static size_t Checked(uint32_t jobId);
    void RemoveApplyBits(uint32_t jobId);
};

}  // namespace vxm
