// The analysis-state image: faces, red-eye candidates, the scene class, the job records, both
// colour tables, the dynamic-range flag and the metadata, in one flat record of 594,972 bytes.
#include <algorithm>
#include <cstring>

#include "engine/core/vxm_context.h"

namespace vxm {

namespace {

// Byte offsets into the image. Each list has a fixed number of rows behind its count, so later
// parts stay in place however few rows are used. Faces take 60 bytes each: 4 + 256 x 60 = 15364.
constexpr size_t kFaceCount = 0;
constexpr size_t kFaces = 4;
constexpr size_t kListACount = 15364;
constexpr size_t kListA = 15368;
constexpr size_t kListBCount = 19464;
constexpr size_t kListB = 19468;
constexpr size_t kScene = 23564;
constexpr size_t kRecordCount = 23572;
constexpr size_t kRecords = 23576;
// 35 words: job id, mode, eight corner coordinates, the value count, 23 values and the last word.
constexpr size_t kRecordBytes = 35 * 4;
constexpr size_t kLatticeSizes = 163576;
constexpr size_t kLatticeA = 163584;
// A slot has 215,622 bytes, far more than the 29,478 a table fills; a save leaves the rest of it
// untouched.
constexpr size_t kLatticeB = 379206;
constexpr size_t kDrc = 594828;
constexpr size_t kExif = 594832;

// These tie the offsets to the struct sizes. Faces, rectangles and metadata are copied as raw
// bytes, so a struct that grows must stop the build instead of shifting the parts behind it. A
// mere swap of fields of equal size is not caught.
static_assert(kFaces + 256 * sizeof(VXMFacePosition) == kListACount);
static_assert(kListA + 256 * sizeof(VXMRect) == kListBCount);
static_assert(kListB + 256 * sizeof(VXMRect) == kScene);
static_assert(kRecords + 1000 * kRecordBytes == kLatticeSizes);
static_assert(kLatticeA + kVXMStateLatticeSlot == kLatticeB);
static_assert(kLatticeB + kVXMStateLatticeSlot == kDrc);
static_assert(kExif + sizeof(VXMExifInfo) == kVXMStateBytes);

// Bits of stage word 0 whose results come out of the image, so they need not count as lost after a
// load.
constexpr uint32_t kRestoredFaces = 1;
constexpr uint32_t kRestoredListA = 64;
constexpr uint32_t kRestoredListB = 8;

// Copies bytes because the caller's buffer may have any alignment. Words are stored in the
// machine's own byte order, unlike the lattices.
void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
uint32_t Get32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
int32_t GetS32(const uint8_t* at) { return static_cast<int32_t>(Get32(at)); }

void PutRecord(uint8_t* at, const VXMParamJobInfo& r) {
    uint32_t words[35];
    words[0] = r.jobId;
    words[1] = r.mode;
    for (int c = 0; c < 4; ++c) {
        words[2 + 2 * c] = static_cast<uint32_t>(r.area.p[c].x);
        words[3 + 2 * c] = static_cast<uint32_t>(r.area.p[c].y);
    }
    // The count written is the full 23, whatever the job uses; the reader accepts fewer.
    words[10] = kVXMJobValues;
    std::memcpy(words + 11, r.values, sizeof r.values);
    words[34] = r.last;
    std::memcpy(at, words, sizeof words);
}

VXMParamJobInfo GetRecord(const uint8_t* at) {
    VXMParamJobInfo r = VXMParamJobInfo::NewRecord();
    r.jobId = Get32(at);
    r.mode = Get32(at + 4);
    for (int c = 0; c < 4; ++c) {
        r.area.p[c].x = GetS32(at + 8 + 8 * c);
        r.area.p[c].y = GetS32(at + 12 + 8 * c);
    }
    // The limit keeps the loop inside r.values. Values beyond the count stay as NewRecord set
    // them.
    const uint32_t n = std::min<uint32_t>(Get32(at + 40), kVXMJobValues);
    for (uint32_t i = 0; i < n; ++i) r.values[i] = Get32(at + 44 + 4 * i);
    r.last = Get32(at + 136);
    return r;
}

// Nodes go most significant byte first on any machine: 0x0102 is stored as 01 02.
void PutLattice(uint8_t* at, const VXM3DsRGB& table) {
    for (size_t i = 0; i < table.nodes.size(); ++i) {
        at[2 * i] = static_cast<uint8_t>(table.nodes[i] >> 8);
        at[2 * i + 1] = static_cast<uint8_t>(table.nodes[i]);
    }
}

void GetLattice(const uint8_t* at, VXM3DsRGB& table) {
    for (size_t i = 0; i < table.nodes.size(); ++i)
        table.nodes[i] = static_cast<uint16_t>(at[2 * i] << 8 | at[2 * i + 1]);
    table.filled = 1;
}

template <class T, int Grow>
int32_t PutList(uint8_t* countAt, uint8_t* recordsAt, VXMClassArray<T, Grow>& list, int32_t limit) {
    // A longer list is cut to its first rows, and the count stored is the cut one. Rows after it
    // keep the buffer's bytes.
    const int32_t n = std::min(list.count(), limit);
    Put32(countAt, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) std::memcpy(recordsAt + sizeof(T) * static_cast<size_t>(i), &list.At(i), sizeof(T));
    return n;
}

// Takes n as given, so StateImageIsSound must have passed first. Each record goes through a local
// copy, since the image may not be aligned for T.
template <class T, int Grow>
void GetList(const uint8_t* recordsAt, int32_t n, VXMClassArray<T, Grow>& list) {
    list.Reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        T record;
        std::memcpy(&record, recordsAt + sizeof(T) * static_cast<size_t>(i), sizeof(T));
        list.Set(i, record);
    }
}

bool CountWithin(const uint8_t* at, int32_t limit) {
    // Read as signed, so 0xFFFFFFFF is -1 and is refused. The limit itself is accepted.
    const int32_t n = GetS32(at);
    return n >= 0 && n <= limit;
}

// Every count, value count, job id and lattice size is checked before anything is loaded.
bool StateImageIsSound(const uint8_t* image) {
    if (!CountWithin(image + kFaceCount, kVXMStateMaxFaces) || !CountWithin(image + kListACount, kVXMStateMaxRects) ||
        !CountWithin(image + kListBCount, kVXMStateMaxRects) || !CountWithin(image + kRecordCount, kVXMStateMaxRecords))
        return false;
    // The count was bounded above, so this loop stays inside the record array.
    const int32_t records = GetS32(image + kRecordCount);
    for (int32_t i = 0; i < records; ++i) {
        const uint8_t* r = image + kRecords + kRecordBytes * static_cast<size_t>(i);
        if (!IsJobId(Get32(r)) || Get32(r + 40) > kVXMJobValues) return false;
    }
    for (size_t t = 0; t < 2; ++t) {
        const uint32_t size = Get32(image + kLatticeSizes + 4 * t);
        if (size != 0 && size != kVXMLutLatticeBytes) return false;
    }
    return true;
}

}  // namespace

void SaveAnalysisState(VXMContext& context, uint8_t* buffer, size_t capacity) {
    // Checked before the first write, so a refused call leaves the buffer as it was.
    if (!buffer || capacity < kVXMStateBytes) Raise(kVXMBadArgument);
    // The face list is kept best first, so the first 256 are the ones worth keeping.
    PutList(buffer + kFaceCount, buffer + kFaces, context.faces, kVXMStateMaxFaces);
    PutList(buffer + kListACount, buffer + kListA, context.redEyeListA, kVXMStateMaxRects);
    PutList(buffer + kListBCount, buffer + kListB, context.redEyeListB, kVXMStateMaxRects);
    Put32(buffer + kScene, static_cast<uint32_t>(context.status.rpxClass));
    Put32(buffer + kScene + 4, static_cast<uint32_t>(context.status.rpxClassConfidence));

    VXMJobRecordArray records;
    // The records come newest first, so the cut to 1,000 drops the oldest.
    context.jobs.CollectAll(records);
    const int32_t n = std::min(records.count(), kVXMStateMaxRecords);
    Put32(buffer + kRecordCount, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) PutRecord(buffer + kRecords + kRecordBytes * static_cast<size_t>(i), records.At(i));

    const size_t latticeAt[2] = {kLatticeA, kLatticeB};
    for (size_t t = 0; t < 2; ++t) {
        const VXM3DsRGB& table = context.colourTables[t];
        const bool made = table.filled != 0;
        // A size of 0 marks a table that was not made: its slot is not written, and a load skips
        // it.
        Put32(buffer + kLatticeSizes + 4 * t, made ? kVXMLutLatticeBytes : 0);
        if (made) PutLattice(buffer + latticeAt[t], table);
    }
    // Only on or off is kept: a level of 55 is saved, and later loaded, as 1.
    buffer[kDrc] = context.status.drcLevel() != 0 ? 1 : 0;
    std::memcpy(buffer + kExif, &context.exif, sizeof context.exif);
}

void LoadAnalysisState(VXMContext& context, const uint8_t* image) {
    // The reset comes before the check, so a refused image also leaves an emptied context, not the
    // previous analysis.
    context.Reset();
    if (!image || !StateImageIsSound(image)) Raise(kVXMBadArgument);

    uint32_t restored = 0;
    GetList(image + kFaces, GetS32(image + kFaceCount), context.faces);
    restored |= kRestoredFaces;
    context.redEyeCountA = GetS32(image + kListACount);
    GetList(image + kListA, context.redEyeCountA, context.redEyeListA);
    InitRedEyeParamForAuto(context.redEyeParamA);
    restored |= kRestoredListA;
    context.redEyeCountB = GetS32(image + kListBCount);
    GetList(image + kListB, context.redEyeCountB, context.redEyeListB);
    InitRedEyeParam(context.redEyeParamB);
    restored |= kRestoredListB;
    context.status.rpxClass = GetS32(image + kScene);
    context.status.rpxClassConfidence = GetS32(image + kScene + 4);

    VXMJobManager& jobs = context.jobs;
    jobs.ResetAll();
    // Walks from the oldest record to the newest, the reverse of the stored order. Each is
    // committed at once, so the newest ends up current and nothing stays pending: stored 22, 21
    // becomes the history 21, 22.
    for (int32_t i = GetS32(image + kRecordCount) - 1; i >= 0; --i) {
        jobs.AddJob(GetRecord(image + kRecords + kRecordBytes * static_cast<size_t>(i)));
        jobs.Commit();
    }

    const size_t latticeAt[2] = {kLatticeA, kLatticeB};
    for (size_t t = 0; t < 2; ++t)
        if (Get32(image + kLatticeSizes + 4 * t) > 0) GetLattice(image + latticeAt[t], context.colourTables[t]);
    context.status.drcLevel() = image[kDrc];
    std::memcpy(&context.exif, image + kExif, sizeof context.exif);

    VXMStageFlags& toRun = jobs.stagesToRun;
    VXMStageFlags& inForce = jobs.stagesInForce;
    // The job loop above has set the stages in force. The full word must be copied before the next
    // line masks it: from 0x4F, toRun gets 0x4F and inForce keeps 0x49.
    toRun.word[0] = inForce.word[0];
    inForce.word[0] &= restored;
    // Bit 0 is the making of the colour table, which is left out here; the other bits of the word
    // run again.
    toRun.word[1] = inForce.word[1] & ~1u;
    for (size_t w = 2; w < 5; ++w) toRun.word[w] = inForce.word[w];
}

}  // namespace vxm
