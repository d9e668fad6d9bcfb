// Face detection on the VGA working picture: a skin mask per window size says where windows are
// tried, a variance test skips flat ones and the tree cascade (vxm_classifier.h) judges the rest,
// on the picture and on a copy reduced by the square root of 2, each upright and turned by 45
// degrees; the four candidate lists are clustered and thinned to the faces.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/vxm_class_array.h"
#include "engine/core/vxm_classifier.h"
#include "engine/core/vxm_image.h"
#include "engine/core/vxm_records.h"

namespace vxm {

namespace data {
class VXMDataFile;
}

struct FaceCandidate {
    int32_t corners[8];  // P0..P3 as x, y
    int32_t unused[6];
    float score;
    int32_t scaleIndex;
    int32_t angle;
    int32_t view;
    int32_t x, y;
    int32_t cx, cy;
    int32_t w, h;
    int32_t cluster;
    int32_t members;
    int32_t valid;
    int32_t unused2;
};
static_assert(sizeof(FaceCandidate) == 112);

using FaceCandidateList = VXMRecordBuffer<FaceCandidate>;

inline constexpr int32_t kScanListRecords = 30000;
inline constexpr int32_t kMergedListRecords = 120000;
inline constexpr int32_t kMaxReportedFaces = 300;
inline constexpr int32_t kSkinTableEntries = 17 * 17 * 17;

// The two tables detection reads from the engine data file.
struct FaceTables {
    const FaceClassifierTable* classifier = nullptr;
    std::span<const int32_t> skin;
};

// The in-plane angle offset of each view, in degrees.
double ViewAngleOffset(int32_t view);

// Both raise 10 when the file or its section is missing or bad.
FaceTables LoadFaceTables(data::VXMDataFile* file);

// Up to 300 faces (at least 300 records in `faces`), best first. `count` set to 0 by the caller;
// null raises 3. Pictures with a short side below 160 are not scanned; a soft failure inside
// detection (a bad table among them) ends with no face and no error.
void FaceDetect(const VXMImage_RGB24& picture, VXMQuadrangle* faces, int32_t* count, data::VXMDataFile* file);
// The detector proper, on a picture whose short side is at most 640.
void DetectFaces(const VXMImage_RGB24& picture, VXMQuadrangle* faces, int32_t* count, const FaceTables& tables);

// Pieces, open to the tests.
struct VXMTurnedSize {
    int32_t width, height;
};
VXMTurnedSize TurnedSize(int32_t width, int32_t height, int32_t degrees);
void RotatePicture(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t degrees);
void RotatePicture(const VXMImageY8& source, VXMImageY8& destination, int32_t degrees);
void ResizeBilinear(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t width, int32_t height);
void HalvePicture(const VXMImage_RGB24& source, VXMImage_RGB24& destination);
void MakeSkinMasks(const VXMImage_RGB24& pass, std::span<const int32_t> skin, VXMImageY8& mask, VXMImageY8& turned);
void MakeIntegralImages(const VXMImage_RGB24& picture, VXMMatrixFloat& sum, VXMMatrixFloat& squareSum);
// The working copies a detection scans with, one for each quarter turn and scale: each written the
// first time a window of its scan passes the mask and variance tests, then kept for the other
// planes. The same copies as a transform before every scan, without the transforms no window needs.
class ClassifierViews {
public:
    explicit ClassifierViews(const FaceClassifierTable& table) : table_(table) {}
    ~ClassifierViews();
    ClassifierViews(const ClassifierViews&) = delete;
    ClassifierViews& operator=(const ClassifierViews&) = delete;
    const FaceClassifierTable& table() const { return table_; }
    // The copy for quarter turn `turn` (0..3) and scale index `k` (0..3) under transform `t`.
    const FaceClassifierWork& Get(int32_t turn, int32_t k, const ScanTransform& t);
    // Its leaves laid out for an integral image of row stride `stride` (PlanLeaves), kept until a
    // plane of another stride asks.
    const LeafPlan& Plan(int32_t turn, int32_t k, const ScanTransform& t, int32_t stride);

private:
    const FaceClassifierTable& table_;
    FaceClassifierWork* copies_[4][4] = {};
    LeafPlan plans_[4][4];
};

void ScanPlane(const VXMImageY8& mask, const VXMMatrixFloat& sum, const VXMMatrixFloat& squareSum, FaceCandidate* list,
               int32_t& count, const FaceClassifierTable& table);
void ScanPlane(const VXMImageY8& mask, const VXMMatrixFloat& sum, const VXMMatrixFloat& squareSum, FaceCandidate* list,
               int32_t& count, ClassifierViews& views);
void PostProcessCandidates(int32_t workWidth, int32_t workHeight, const VXMImage_RGB24& scanned, FaceCandidate* list,
                           int32_t count, int32_t pass, bool turned);
// Clusters, weighs and thins the list in place; an empty list raises 10. `clusters` holds at
// least `count` records.
void MergeCandidates(FaceCandidate* list, int32_t& count, FaceCandidate* clusters);
// The clustering alone: each candidate's `cluster`, through an index over the centres, and the
// pairwise form it must equal (the tests compare the two). Returns the cluster count.
int32_t ClusterCandidates(FaceCandidate* list, int32_t count);
int32_t ClusterCandidatesPairwise(FaceCandidate* list, int32_t count);
void OutputFaces(const FaceCandidate* list, int32_t count, VXMQuadrangle* faces, int32_t* faceCount);

}  // namespace vxm
