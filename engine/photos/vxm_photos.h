// Real photographs for the face detector's tests and benchmarks: pictures that Debian packages
// install (scripts/setup), never downloaded, with their face boxes written by hand, and the same
// pictures brought to other sizes. A picture whose file is missing is left out of the set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/vxm_records.h"

namespace vxm::photos {

struct Box {
    double x0, y0, x1, y1;
};

struct Photo {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3, top row first
    std::vector<Box> faces;    // empty for a picture without people
};

// The folder of the pictures and whether it is there.
std::string PhotoDir();
bool PhotosInstalled();

// A PNG file as 8-bit RGB (gray and palette pictures expanded, alpha dropped); false on failure.
bool ReadPng(const std::string& path, Photo& photo);

// The set at its own sizes: the portraits (one face; tiles of them; a close crop) and the
// pictures without a face (textures, objects, an animal, text pages).
std::vector<Photo> PhotoSet();

// The picture resampled (bilinear) so that it holds about `megapixels`, its boxes scaled with it.
Photo Resized(const Photo& photo, double megapixels);

// Intersection over union of two boxes.
double Overlap(const Box& a, const Box& b);
// The box around a found face's corners.
Box BoxOf(const VXMQuadrangle& q);

struct Tally {
    int32_t faces = 0;       // hand-boxed faces
    int32_t found = 0;       // of them, matched by a found face overlapping at least 0.5
    int32_t falseFaces = 0;  // found faces that match none
};
Tally Judge(const Photo& photo, const VXMQuadrangle* found, int32_t count);

}  // namespace vxm::photos
