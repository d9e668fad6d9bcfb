// The multi-crop plug-in's inner steps: the parameter sets read from the tag-record file, the
// working image and foreground mask, the labelling with its clean-up, the crop selection and the
// cut-out. The slot functions (mc_plugin.cpp) hold the lock and call these in order; the tests
// call them one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filters/crop_geometry/multicrop/multicrop_filter.h"

namespace mc {

inline constexpr std::uint32_t kMCOk = 0;
inline constexpr std::uint32_t kMCBadResolution = 2;
inline constexpr std::uint32_t kMCBadFormat = 3;
inline constexpr std::uint32_t kMCNoMemory = 224;

// One parameter set, one field per tag, in the file's storage order.
struct MC_PARAMETER {
    std::int32_t t65535, t1, t2, t257, t258, t259, t260, t263, t264, t265, t266, t262, t514, t515, t516, t513, t769,
        t770;
    double t771, t772;
    std::int32_t t773, t774, t775, t776, t777, t778, t779, t780;
    std::int32_t t1025, t1026, t1027, t1028, t1029, t1030, t1031, t1032, t1033;
    double t1040;
};

// The four stored sets (75, 150, 300, 600 dpi) and the active one. Callers hold mutex().
struct ParameterStore {
    MC_PARAMETER sets[4];
    MC_PARAMETER active;
};
ParameterStore& store();

// One record of a set, found and converted by its type (integer and real forms).
bool LoadTag(const std::uint8_t* records, std::uint32_t count, std::int32_t* target, std::uint16_t tag, std::int32_t r);
bool LoadTag(const std::uint8_t* records, std::uint32_t count, double* target, std::uint16_t tag, std::int32_t r);
// Fills the four stored sets; a file whose records reach past its size field changes nothing.
bool LoadBinaryParm(const std::uint8_t* file);
// Clears the active set, then LoadBinaryParm; always 0.
std::uint32_t initialize(const void* file);
// Copies the set of this X resolution into the active set; false for any resolution but the four.
bool selectSet(std::int32_t resolutionX);

// ---- working image and mask ----
struct Pixel48 {
    std::uint16_t c[3];
};
struct WorkImage {
    int width = 0, height = 0;
    std::vector<Pixel48> px;
    Pixel48& at(int x, int y) { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    const Pixel48& at(int x, int y) const { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
// Bytes per pixel of a supported depth (8, 16, 24, 48), else 0.
int pixelBytes(std::int32_t bitsPerPixel);
// The reduced luminance/chroma image; false (224) for input the step cannot read safely.
bool makeWorkImage(const MC_PARAMETER& p, const MC_IMAGE_INFO& info, const void* pixels, WorkImage* out);
bool makeMask(const MC_PARAMETER& p, const WorkImage& work, WorkImage* mask);

// ---- labels ----
struct Labels {
    int width = 0, height = 0;
    std::vector<std::uint16_t> label;
    std::uint16_t count = 0;
    std::uint16_t& at(int x, int y) { return label[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    std::uint16_t at(int x, int y) const { return label[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
struct MC_RECT {
    std::int32_t minx, miny, maxx, maxy;
};
// Labels the foreground (non-zero bytes) of a w x h mask.
void Labeling(const std::vector<std::uint8_t>& fg, int w, int h, Labels* out);
void NomalizeIndex(Labels* labels, std::vector<std::uint16_t>& parent);
void NoiseReduce(Labels* labels, std::int32_t minimum);
void MaxFilter(Labels* labels, std::int32_t reach);
void LabelInclusion(Labels* labels, std::int32_t tolerance);
void LabelFill(Labels* labels);
void AfterLabelingProcess(const MC_PARAMETER& p, Labels* labels);
std::vector<MC_RECT> GetAllRectangle(const Labels& labels);

// ---- selection ----
void Selection(const MC_PARAMETER& p, const WorkImage& work, const Labels& labels, MC_SEARCH_RESULT* result);
std::int64_t CalcArea(const MC_POINT p[4]);
bool collision(const MC_PICTURE_INFO& a, const MC_PICTURE_INFO& b);

// The whole search and the cut-out on the active set (the caller has selected it).
std::uint32_t search(const MC_IMAGE_INFO& info, const void* pixels, MC_SEARCH_RESULT* result);
std::uint32_t adjust(const MC_IMAGE_INFO& info, const void* pixels, const MC_PICTURE_INFO& crop, MC_IMAGE_INFO* cut,
                     void** cutPixels, std::uint32_t options);

}  // namespace mc
