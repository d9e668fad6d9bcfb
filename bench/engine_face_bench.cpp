// Face detection on one core: a 853 x 640 working picture of drawn faces and one of dense texture
// (the 40 MB of candidate lists allocated per call, not cleared), the level-1 rejection of a
// window, and the clustering of a full merged list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/vxm_classifier.h"
#include "engine/core/vxm_face.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"
#include "engine/photos/vxm_photos.h"
#include "sim/scene/scene.h"

namespace {

using namespace vxm;

// The data file is opened by whichever call comes first and then stays open until the program
// ends, so all benchmarks here share one copy of the classifier data.
data::VXMDataFile& Data() {
    static std::unique_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return *file;
}

// Rows are copied one at a time through Row(), so nothing here depends on how the image pads its
// lines. A picture 853 wide has lines of 2,559 bytes, which is not a multiple of four.
void ToImage(const facegen::Picture& p, VXMImage_RGB24& image) {
    image.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y) std::memcpy(image.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
}

// The picture is converted once, ahead of the timed loop, so an iteration holds the detection
// alone.
void Detect(benchmark::State& state, const facegen::Picture& picture) {
    VXMImageRGB24 image;
    ToImage(picture, image);
    // FaceDetect is handed a bare pointer and no capacity, so this list must have room for as many
    // faces as it may write.
    std::vector<VXMQuadrangle> faces(1000);
    int32_t count = 0;
    for (auto _ : state) {
        count = 0;
        FaceDetect(image, faces.data(), &count, &Data());
        benchmark::DoNotOptimize(count);
    }
    state.counters["faces"] = count;
    // The value is the work of one iteration, here 853 x 640 / 1e6 = 0.546 Mpixel. The flag has
    // the library multiply it by the iteration count and divide by the time.
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(image.width) * image.height / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FaceDetect_Portrait(benchmark::State& state) {
    facegen::Picture p(853, 640);
    facegen::Rng rng(7);
    facegen::DrawBackground(p, facegen::Background::kGradient, rng);
    for (int i = 0; i < 3; ++i) {
        facegen::Face f;
        // The three faces have their centres at x = 170, 430 and 690, with sizes 120, 180 and 240
        // and skins 0, 2 and 4, so one picture asks for several scales and tones.
        f.cx = 170 + 260 * i, f.cy = 320, f.size = 120 + 60 * i, f.skin = 2 * i;
        facegen::DrawFace(p, f);
    }
    Detect(state, p);
}
BENCHMARK(BM_FaceDetect_Portrait)->Name("BM_FaceDetect/853x640/portrait")->Unit(benchmark::kMillisecond);

void BM_FaceDetect_Texture(benchmark::State& state) {
    // Skin-toned noise over the whole picture: every window is tried.
    facegen::Picture p(853, 640);
    facegen::Rng rng(8);
    facegen::DrawBackground(p, facegen::Background::kSkinWall, rng);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            uint8_t* px = p.at(x, y);
            // One offset is drawn per pixel and added to all three channels, so the noise changes
            // brightness and keeps the differences between channels, except where the clamp cuts.
            // With d = -20, the pixel 200, 150, 120 becomes 180, 130, 100.
            const int d = static_cast<int>(rng.below(61)) - 30;
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::clamp(px[c] + d, 0, 255));
        }
    Detect(state, p);
}
BENCHMARK(BM_FaceDetect_Texture)->Name("BM_FaceDetect/853x640/texture")->Unit(benchmark::kMillisecond);

// Windows of a flat-ish plane that level 1 turns away at once.
void BM_EvaluateWindow_Level1Reject(benchmark::State& state) {
    auto work = std::make_unique<FaceClassifierWork>();
    ScanTransform t;
    SetScanTransform(&t, 1, 1);
    // The work area must be filled from the classifier before the first EvaluateWindow, which
    // reaches it through s.work.
    TransformClassifier(work.get(), &Data().FaceClassifier(), &t);
    // The integral image of a plane whose bright top rows answer the eye band far below its
    // rejection.
    const int32_t side = 256;
    // Row 0 and column 0 stay zero, which is why both loops start at 1: the sum below can then
    // read the row above and the column to the left without a border test.
    std::vector<float> sum(static_cast<size_t>(side * side));
    for (int32_t v = 1; v < side; ++v)
        for (int32_t u = 1; u < side; ++u) {
            // Rows repeat every 20: eight of ones, then twelve of zeros.
            const float value = (v - 1) % 20 < 8 ? 1.0f : 0.0f;
            // Above plus left counts the area above-left twice, so it is taken off once. The sums
            // are whole numbers up to 104 x 255 = 26,520, which a float holds exactly.
            sum[static_cast<size_t>(v * side + u)] = sum[static_cast<size_t>((v - 1) * side + u)] +
                                                     sum[static_cast<size_t>(v * side + u - 1)] -
                                                     sum[static_cast<size_t>((v - 1) * side + u - 1)] + value;
        }
    CascadeState s;
    s.integral = sum.data();
    s.width = s.height = s.stride = side;
    s.work = work.get();
    // These two follow from the plane and must change with its pattern: 8 bright rows in 20 give a
    // mean of 0.4, and the deviation sqrt(0.4 x 0.6) = 0.49 has an inverse of about 2.
    s.mean = 0.4f;
    s.invStd = 2.0f;
    CascadeResult r;
    int64_t rejected = 0;
    for (auto _ : state) {
        // The vertical step equals the pattern's period, so every window starts on the same phase
        // of the stripes. Ten rows of 100 positions make the 1000 windows that both counters below
        // are based on.
        for (int32_t y = 0; y < 200; y += 20)
            for (int32_t x = 0; x < 200; x += 2) {
                s.x = x, s.y = y;
                // The && runs EvaluateWindow before s.level is read. The comparison adds 1 for a
                // window turned away at level 1 and 0 for any other outcome.
                rejected += EvaluateWindow(&s, &r) == kCascadeNoFace && s.level == 1;
            }
    }
    // A value of 1 means that every window left at level 1; anything less means the benchmark no
    // longer measures that path alone.
    state.counters["level1 rejected"] = static_cast<double>(rejected) / static_cast<double>(state.iterations() * 1000);
    state.counters["windows/s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EvaluateWindow_Level1Reject)->Name("BM_EvaluateWindow/level1_reject");

void BM_MergeCandidates(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    facegen::Rng rng(120);
    std::vector<FaceCandidate> source(static_cast<size_t>(n));
    // Neighbouring sizes differ by a factor of about 1.41, so two steps double the side: 40, 56,
    // 80.
    const int32_t sizes[] = {40, 56, 80, 113, 160, 226, 320, 452};
    for (FaceCandidate& c : source) {
        c = FaceCandidate{};
        c.w = c.h = sizes[rng.below(8)];
        c.cx = rng.below(853), c.cy = rng.below(640);
        // The half is a whole-number division: a side of 113 around cx = 100 runs from 44 to 157.
        // Centres near the border give squares that reach outside the picture, such as x = -20 for
        // cx = 0 and a side of 40.
        c.x = c.cx - c.w / 2, c.y = c.cy - c.w / 2;
        // Corners are x, y pairs in the order top left, top right, bottom left, bottom right, so
        // they go row by row and not around the outline.
        const int32_t q[8] = {c.x, c.y, c.x + c.w, c.y, c.x, c.y + c.w, c.x + c.w, c.y + c.w};
        std::copy(q, q + 8, c.corners);
        c.score = static_cast<float>(rng.uniform(0, 20));
        c.angle = 45 * rng.below(8);
    }
    std::vector<FaceCandidate> list(source.size()), clusters(source.size());
    int32_t kept = 0;
    for (auto _ : state) {
        // Each iteration starts again from the full unmerged list. The sizes already match, so
        // this copy allocates nothing, but it does count in the measured time.
        list = source;
        kept = n;
        MergeCandidates(list.data(), kept, clusters.data());
    }
    state.counters["faces"] = kept;
}
BENCHMARK(BM_MergeCandidates)->Arg(120000)->Unit(benchmark::kMillisecond);

// The real-photograph set (engine/photos) brought to one size, 0.3 to 12 megapixels (the argument
// in tenths): each picture's faces found (overlap at least 0.5) and false faces are printed once,
// the totals are counters. A time per iteration covers the whole set: resampling is outside it.
void BM_FacePhotos(benchmark::State& state) {
    const double mp = static_cast<double>(state.range(0)) / 10;
    if (!photos::PhotosInstalled()) {
        state.SkipWithError("the test pictures are missing: run scripts/setup");
        return;
    }
    // The resized photo is kept beside its image because Judge needs the photo that matches the
    // size the detector saw.
    struct Item {
        photos::Photo photo;
        VXMImageRGB24 image;
    };
    std::deque<Item> items;  // pictures are not moved
    for (const photos::Photo& original : photos::PhotoSet()) {
        Item& it = items.emplace_back();
        it.photo = photos::Resized(original, mp);
        it.image.Create(it.photo.width, it.photo.height);
        for (int32_t y = 0; y < it.photo.height; ++y)
            std::memcpy(it.image.Row(y), &it.photo.rgb[static_cast<size_t>(y) * it.photo.width * 3],
                        static_cast<size_t>(it.photo.width) * 3);
    }
    std::vector<VXMQuadrangle> faces(1000);
    int32_t found = 0, total = 0, falsePortraits = 0, falseOthers = 0;
    // Set only after a whole pass, so the first pass prints a line for every picture.
    bool printed = false;
    for (auto _ : state) {
        // The totals restart with each pass, so the counters describe the set once, however many
        // iterations run.
        found = total = falsePortraits = falseOthers = 0;
        for (Item& it : items) {
            int32_t count = 0;
            FaceDetect(it.image, faces.data(), &count, &Data());
            const photos::Tally t = photos::Judge(it.photo, faces.data(), count);
            // False faces are split by whether the photo has any marked faces: two on a picture
            // with one marked face go to the portraits, two on a picture with none go to the
            // others.
            found += t.found, total += t.faces;
            (it.photo.faces.empty() ? falseOthers : falsePortraits) += t.falseFaces;
            if (!printed)
                std::printf("%5.1f MP %-18s %5d x %-5d faces %d found %d false %d\n", mp, it.photo.name.c_str(),
                            it.photo.width, it.photo.height, t.faces, t.found, t.falseFaces);
        }
        printed = true;
    }
    state.counters["faces"] = total;
    state.counters["found"] = found;
    state.counters["false_on_portraits"] = falsePortraits;
    state.counters["false_on_others"] = falseOthers;
    state.counters["pictures"] = static_cast<double>(items.size());
}
BENCHMARK(BM_FacePhotos)->Arg(3)->Arg(10)->Arg(30)->Arg(60)->Arg(100)->Arg(120)->Unit(benchmark::kMillisecond);

// The platen's own scenes without a person, rendered at 100 dpi (850 x 1100): the false faces of
// each are printed once and added up in a counter.
void BM_FaceScenes(benchmark::State& state) {
    struct Page {
        // Points at a string literal from the loop below, so it stays valid for the whole run.
        const char* name;
        VXMImageRGB24 image;
    };
    std::deque<Page> pages;
    for (const char* name : {"chart", "text-page", "document", "halftone", "book", "dot-screen"}) {
        const auto scene = sim::scene::makeScene(name, 8.5, 11.0);
        Page& p = pages.emplace_back();
        p.name = name;
        p.image.Create(850, 1100);
        std::vector<uint8_t> rgb(static_cast<size_t>(850) * 1100 * 3);
        // The null test must come first, since the second operand dereferences the scene. Rows are
        // rendered into a packed buffer with lines of 2,550 bytes and then copied into the image.
        if (!scene || !sim::scene::renderRows(*scene, {0, 0, 850, 1100, 100, 100}, 0, 1100, sim::scene::Planes::Rgb,
                                              rgb.data(), static_cast<size_t>(850) * 3)) {
            state.SkipWithError("a scene did not render");
            return;
        }
        for (int32_t y = 0; y < 1100; ++y)
            std::memcpy(p.image.Row(y), &rgb[static_cast<size_t>(y) * 850 * 3], static_cast<size_t>(850) * 3);
    }
    std::vector<VXMQuadrangle> faces(1000);
    int32_t falseFaces = 0;
    bool printed = false;
    for (auto _ : state) {
        falseFaces = 0;
        for (Page& p : pages) {
            int32_t count = 0;
            FaceDetect(p.image, faces.data(), &count, &Data());
            // The scenes hold no person, so every face reported is a false one and no judging is
            // needed.
            falseFaces += count;
            if (!printed) std::printf("scene %-10s false %d\n", p.name, count);
        }
        printed = true;
    }
    state.counters["false_faces"] = falseFaces;
    state.counters["scenes"] = static_cast<double>(pages.size());
}
BENCHMARK(BM_FaceScenes)->Unit(benchmark::kMillisecond);

// Detection alone on two real photographs at 10 MP (FaceDetect reduces them to the 640 picture
// first): the portrait and the cat, whose fur the skin mask takes for skin nearly everywhere, so
// that most windows reach the leaf cascades.
void BM_FaceDetectPhoto(benchmark::State& state, const char* name) {
    if (!photos::PhotosInstalled()) {
        state.SkipWithError("the test pictures are missing: run scripts/setup");
        return;
    }
    photos::Photo p;
    // The name has to be one from the set, since p is filled only on a match.
    for (const photos::Photo& original : photos::PhotoSet())
        if (original.name == name) p = photos::Resized(original, 10.0);
    VXMImageRGB24 image;
    image.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(image.Row(y), &p.rgb[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
    std::vector<VXMQuadrangle> faces(1000);
    int32_t count = 0;
    for (auto _ : state) {
        count = 0;
        FaceDetect(image, faces.data(), &count, &Data());
    }
    state.counters["faces"] = count;
}
BENCHMARK_CAPTURE(BM_FaceDetectPhoto, portrait, "astronaut")
    ->Name("BM_FaceDetect/10Mpx_portrait")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FaceDetectPhoto, cat, "chelsea")->Name("BM_FaceDetect/10Mpx_cat")->Unit(benchmark::kMillisecond);

}  // namespace
