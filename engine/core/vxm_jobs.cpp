#include "engine/core/vxm_jobs.h"

#include "engine/core/vxm_geometry.h"

namespace vxm {

namespace {

constexpr VXMStageFlags Row(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
    return VXMStageFlags{{w0, w1, w2, w3, w4}};
}

}  // namespace

const std::array<VXMStageFlags, kVXMJobSlots> VXMJobStageTable = {
    Row(0, 0, 0, 0, 0),         Row(0x47, 0x201, 0x1, 0, 0),  // 1
    Row(0x8, 0, 0x8, 0, 0),                                   // 2
    Row(0, 0, 0x10, 0, 0),                                    // 3
    Row(0x1, 0, 0x20, 0, 0),                                  // 4
    Row(0, 0, 0x40, 0, 0),                                    // 5
    Row(0, 0x100, 0, 0, 0x200),                               // 6
    Row(0, 0x80, 0, 0, 0x8),                                  // 7
    Row(0, 0, 0, 0x4, 0),                                     // 8
    Row(0, 0, 0, 0x2, 0),                                     // 9
    Row(0, 0, 0, 0, 0x40),                                    // 10
    Row(0, 0, 0x200, 0, 0),                                   // 11
    Row(0x1, 0x8, 0x80, 0, 0),                                // 12
    Row(0, 0x10, 0x100, 0, 0),                                // 13
    Row(0x11, 0x20, 0x2, 0, 0),                               // 14
    Row(0x20, 0x40, 0x4, 0, 0),                               // 15
    Row(0x1, 0, 0, 0, 0),                                     // 16
    Row(0, 0, 0, 0, 0x20),                                    // 17
    Row(0, 0, 0, 0x1, 0),                                     // 18
    Row(0, 0, 0, 0, 0x10),                                    // 19
    Row(0, 0, 0, 0x80, 0),                                    // 20
    Row(0, 0, 0, 0x100, 0),                                   // 21
};

size_t VXMJobManager::Checked(uint32_t jobId) {
    if (!IsJobId(jobId)) Raise(kVXMBadArgument);
    return jobId;
}

// The pending list starts with 30 slots and grows when a caller queues more between two runs.
void VXMJobManager::AddJob(const VXMParamJobInfo& record) {
    const size_t id = Checked(record.jobId);
    if (pendingCount < pending.count())
        pending.Set(pendingCount, record);
    else
        pending.Append(record);
    stagesToRun.Or(VXMJobStageTable[id]);
    ++pendingCount;
}

const VXMParamJobInfo* VXMJobManager::FindRecord(uint32_t jobId) {
    const size_t id = Checked(jobId);
    for (int32_t i = pendingCount - 1; i >= 0; --i) {
        const VXMParamJobInfo& r = pending.At(i);
        if (r.jobId == jobId) return &r;
    }
    const VXMJobSlot& s = histories[id];
    return s.hasCurrent() ? &s.nodes[static_cast<size_t>(s.current)] : nullptr;
}

uint32_t VXMJobManager::GetJobMode(uint32_t jobId) {
    const VXMParamJobInfo* r = FindRecord(jobId);
    return r ? r->mode : 0xFFFFFFFFu;
}

const uint32_t* VXMJobManager::GetJobValues(uint32_t jobId) {
    const VXMParamJobInfo* r = FindRecord(jobId);
    if (!r) Raise(kVXMBadArgument);
    return r->values;
}

const VXMQuadrangle& VXMJobManager::GetJobArea(uint32_t jobId) {
    const VXMParamJobInfo* r = FindRecord(jobId);
    if (!r) Raise(kVXMBadArgument);
    return r->area;
}

void VXMJobManager::RemoveApplyBits(uint32_t jobId) {
    const VXMStageFlags& row = VXMJobStageTable[jobId];
    for (size_t w = 2; w < 5; ++w) stagesInForce.word[w] &= ~row.word[w];
}

void VXMJobManager::EnableJob(uint32_t jobId) {
    const size_t id = Checked(jobId);
    if (enabled[id]) return;
    VXMJobSlot& s = histories[id];
    s.current = static_cast<int32_t>(s.nodes.size()) - 1;
    if (s.hasCurrent()) {
        stagesInForce.Or(VXMJobStageTable[id]);
        stagesToRun.Or(VXMJobStageTable[id]);
    }
    enabled[id] = 1;
}

void VXMJobManager::DisableJob(uint32_t jobId) {
    const size_t id = Checked(jobId);
    if (!enabled[id]) return;
    VXMJobSlot& s = histories[id];
    s.DropNewerThanCurrent();
    s.current = -1;
    RemoveApplyBits(jobId);
    enabled[id] = 0;
}

void VXMJobManager::UndoJob(uint32_t jobId) {
    const size_t id = Checked(jobId);
    VXMJobSlot& s = histories[id];
    if (!enabled[id] || !s.hasCurrent()) return;
    --s.current;
    if (s.hasCurrent())
        stagesToRun.Or(VXMJobStageTable[id]);
    else
        RemoveApplyBits(jobId);
}

void VXMJobManager::RedoJob(uint32_t jobId) {
    const size_t id = Checked(jobId);
    VXMJobSlot& s = histories[id];
    if (!enabled[id]) return;
    if (s.hasCurrent()) {
        if (static_cast<size_t>(s.current) + 1 < s.nodes.size()) {
            ++s.current;
            stagesToRun.Or(VXMJobStageTable[id]);
        }
    } else if (!s.nodes.empty()) {
        s.current = 0;
        stagesToRun.Or(VXMJobStageTable[id]);
        stagesInForce.Or(VXMJobStageTable[id]);
    }
}

bool VXMJobManager::CanUndo(uint32_t jobId) const {
    const size_t id = Checked(jobId);
    return enabled[id] && histories[id].hasCurrent();
}

bool VXMJobManager::CanRedo(uint32_t jobId) const {
    const size_t id = Checked(jobId);
    const VXMJobSlot& s = histories[id];
    if (!enabled[id]) return false;
    return s.hasCurrent() ? static_cast<size_t>(s.current) + 1 < s.nodes.size() : !s.nodes.empty();
}

void VXMJobManager::AddStageWords01(uint32_t jobId) {
    const VXMStageFlags& row = VXMJobStageTable[Checked(jobId)];
    stagesToRun.word[0] |= row.word[0];
    stagesToRun.word[1] |= row.word[1];
}

void VXMJobManager::Commit() {
    for (int32_t i = 0; i < pendingCount; ++i) {
        const VXMParamJobInfo record = pending.At(i);
        const size_t id = Checked(record.jobId);
        VXMJobSlot& s = histories[id];
        s.DropNewerThanCurrent();
        s.nodes.push_back(record);
        s.current = static_cast<int32_t>(s.nodes.size()) - 1;
        stagesInForce.Or(VXMJobStageTable[id]);
        enabled[id] = 1;
    }
    pendingCount = 0;
    stagesToRun.Clear();
}

void VXMJobManager::AbandonRun() {
    stagesInForce.word[0] |= stagesToRun.word[0];
    stagesInForce.word[1] |= stagesToRun.word[1];
    pendingCount = 0;
    stagesToRun.Clear();
}

void VXMJobManager::ResetJobs() {
    for (size_t w = 1; w < 5; ++w) stagesInForce.word[w] = 0;
    for (VXMJobSlot& s : histories) s.Empty();
    enabled.fill(0);
    pending.Reserve(kVXMPendingSlots);
    pendingCount = 0;
    stagesToRun.Clear();
}

void VXMJobManager::ResetAll() {
    ResetJobs();
    stagesInForce.word[0] = 0;
}

void VXMJobManager::CollectRecords(uint32_t jobId, VXMJobRecordArray& out) {
    const size_t id = Checked(jobId);
    for (int32_t i = pendingCount - 1; i >= 0; --i) {
        const VXMParamJobInfo& r = pending.At(i);
        if (r.jobId == jobId) out.Append(r);
    }
    const VXMJobSlot& s = histories[id];
    for (int32_t n = s.current; n >= 0; --n) out.Append(s.nodes[static_cast<size_t>(n)]);
}

void VXMJobManager::CollectAll(VXMJobRecordArray& out) {
    for (uint32_t id = kVXMFirstJob; id <= kVXMLastJob; ++id)
        if (enabled[id]) CollectRecords(id, out);
}

void VXMJobManager::CollectModes(uint32_t jobId, std::vector<uint32_t>& out) {
    VXMJobRecordArray records;
    CollectRecords(jobId, records);
    for (int32_t i = 0; i < records.count(); ++i) out.push_back(records.At(i).mode);
}

void VXMJobManager::CollectAreas(uint32_t jobId, VXMQuadArray& out) {
    VXMJobRecordArray records;
    CollectRecords(jobId, records);
    for (int32_t i = 0; i < records.count(); ++i) out.Append(records.At(i).area);
}

void VXMJobManager::RescaleRecords(int32_t fromW, int32_t fromH, int32_t toW, int32_t toH) {
    if (fromW == 0 || fromH == 0 || toW == 0 || toH == 0) Raise(kVXMBadArgument);
    const double fx = static_cast<double>(toW) / fromW;
    const double fy = static_cast<double>(toH) / fromH;
    auto rescale = [&](VXMParamJobInfo& r) {
        ScaleQuad(r.area, fx, fy);
        if (r.jobId == kJobSpot) r.mode = static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(r.mode) * fx));
    };
    for (int32_t i = 0; i < pendingCount; ++i) rescale(pending.At(i));
    for (uint32_t id = kVXMFirstJob; id <= kVXMLastJob; ++id)
        for (VXMParamJobInfo& r : histories[id].nodes) rescale(r);
}

}  // namespace vxm
