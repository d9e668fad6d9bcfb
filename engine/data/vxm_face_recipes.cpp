#include "engine/data/vxm_face_recipes.h"

#include <sched.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_face.h"
#include "engine/facegen/facegen.h"

namespace vxm::data {

// ---- Skin colours ----------------------------------------------------------------------------

namespace {

struct Point {
    double x, y;
};
constexpr Point kSkinQuad[4] = {{-18, 14}, {-7, 10}, {-12, 26}, {-29, 32}};
constexpr Point kSkinCentre = {-17, 22};

bool InsideScaled(double scale, Point p) {
    int side = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a{kSkinCentre.x + scale * (kSkinQuad[i].x - kSkinCentre.x),
                      kSkinCentre.y + scale * (kSkinQuad[i].y - kSkinCentre.y)};
        const Point b{kSkinCentre.x + scale * (kSkinQuad[(i + 1) % 4].x - kSkinCentre.x),
                      kSkinCentre.y + scale * (kSkinQuad[(i + 1) % 4].y - kSkinCentre.y)};
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0 && side != 0 && s != side) return false;
        if (s != 0) side = s;
    }
    return true;
}

// The smallest scale of the quadrilateral about its centre that holds the point.
double Depth(Point p, double limit) {
    double lo = 0, hi = limit;
    if (!InsideScaled(hi, p)) return limit + 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (InsideScaled(mid, p) ? hi : lo) = mid;
    }
    return hi;
}

}  // namespace

std::vector<int32_t> BuildSkinColors(const SkinRecipe& r) {
    std::vector<double> bumps(static_cast<size_t>(kSkinTableEntries), -1.0);
    double highest = 0;
    constexpr double kPi = 3.14159265358979323846;
    for (int ri = 0; ri < 16; ++ri)
        for (int gi = 0; gi < 16; ++gi)
            for (int bi = 0; bi < 16; ++bi) {
                const double R = 16 * ri + 8, G = 16 * gi + 8, B = 16 * bi + 8;
                const double y = 0.299 * R + 0.587 * G + 0.114 * B;
                const double cb = -0.1687 * R - 0.3313 * G + 0.5 * B;
                const double cr = 0.5 * R - 0.4187 * G - 0.0813 * B;
                const double d = Depth({cb, cr}, r.widen);
                if (d >= r.widen || y <= r.yMin || y >= r.yMax || std::hypot(cb, cr) < r.minChroma) continue;
                // A smooth bump: highest inside the skin region, falling to 1 at the widened edge.
                const double radial = std::pow(1.0 - (d / r.widen) * (d / r.widen), 2.0);
                const double tonal = std::sin(kPi * (y - r.yMin) / (r.yMax - r.yMin));
                bumps[static_cast<size_t>(ri * 289 + gi * 17 + bi)] = radial * tonal;
                highest = std::max(highest, radial * tonal);
            }
    // The highest cell counts `peak`, every cell of the region at least 1.
    std::vector<int32_t> table(bumps.size(), 0);
    for (size_t i = 0; i < bumps.size(); ++i)
        if (bumps[i] >= 0)
            table[i] = static_cast<int32_t>(std::lround(1.0 + (r.peak - 1) * bumps[i] / std::max(highest, 1e-12)));
    return table;
}

// ---- Face classifier -------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kViewTilt[5] = {-28.125, -15.625, 0.0, 15.625, 28.125};

// A box of the face in its own units (size 1, centre 0, y down) and whether it is darker (-1) or
// brighter (+1) than its partners.
struct Part {
    double u, v, hu, hv;
    int sign;
};
using Template = std::vector<Part>;

// The parts facegen draws where a face's light and shade fall (eyes, brows, mouth dark; the skin
// around them bright), paired into rectangle features; each at two box sizes.
std::vector<Template> Templates() {
    const auto dark = [](double u, double v, double hu, double hv) { return Part{u, v, hu, hv, -1}; };
    const auto light = [](double u, double v, double hu, double hv) { return Part{u, v, hu, hv, 1}; };
    std::vector<Template> t;
    for (double side : {-1.0, 1.0}) {
        const double e = side * 0.19;
        const Part eye = dark(e, -0.21, 0.07, 0.04);
        t.push_back({eye, light(e, -0.04, 0.07, 0.05)});                                // eye over cheek
        t.push_back({eye, light(e, -0.115, 0.06, 0.025)});                              // eye over the skin below it
        t.push_back({eye, light(0, -0.21, 0.04, 0.04)});                                // eye beside the bridge
        t.push_back({eye, light(side * 0.35, -0.2, 0.03, 0.05)});                       // eye beside the temple
        t.push_back({eye, light(e, -0.43, 0.07, 0.04)});                                // eye under the forehead
        t.push_back({dark(e, -0.325, 0.08, 0.022), light(e, -0.41, 0.07, 0.03)});       // brow under forehead
        t.push_back({dark(0, 0.19, 0.1, 0.025), light(side * 0.2, 0.19, 0.05, 0.03)});  // mouth beside cheek
    }
    t.push_back({dark(0, 0.19, 0.1, 0.025), light(0, 0.115, 0.08, 0.025)});  // mouth under the lip
    t.push_back({dark(0, 0.19, 0.1, 0.025), light(0, 0.3, 0.09, 0.035)});    // mouth over the chin
    t.push_back({dark(0, 0.19, 0.1, 0.025), light(0, 0.115, 0.08, 0.025), light(0, 0.3, 0.09, 0.035)});
    t.push_back({dark(0, -0.21, 0.3, 0.045), light(0, -0.04, 0.3, 0.05)});  // eye band over cheek band
    t.push_back({dark(0, -0.21, 0.3, 0.045), light(0, -0.43, 0.2, 0.04)});  // eye band under forehead
    t.push_back({dark(-0.19, -0.21, 0.07, 0.04), dark(0.19, -0.21, 0.07, 0.04), light(0, -0.21, 0.04, 0.04)});
    t.push_back({dark(-0.19, -0.21, 0.07, 0.04), dark(0.19, -0.21, 0.07, 0.04), light(0, 0.0, 0.12, 0.06)});
    // Left against right: a symmetric face answers near zero either way.
    t.push_back({dark(-0.19, -0.21, 0.07, 0.04), light(0.19, -0.21, 0.07, 0.04)});
    t.push_back({light(-0.19, -0.21, 0.07, 0.04), dark(0.19, -0.21, 0.07, 0.04)});
    t.push_back({dark(-0.2, 0.0, 0.08, 0.08), light(0.2, 0.0, 0.08, 0.08)});
    t.push_back({light(-0.2, 0.0, 0.08, 0.08), dark(0.2, 0.0, 0.08, 0.08)});
    std::vector<Template> sized = t;
    for (Template tp : t) {
        for (Part& p : tp) p.hu *= 1.5, p.hv *= 1.5;
        sized.push_back(tp);
    }
    return sized;
}

int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// The template as a feature of the 20 x 20 window for a face of relative size `sigma` turned by
// `tilt` degrees; false when a box leaves the window or collapses.
bool MakeFeature(const Template& tp, double tilt, double sigma, HaarFeature& f) {
    std::memset(&f, 0, sizeof f);
    const double t = tilt * kPi / 180.0, c = std::cos(t), s = std::sin(t);
    f.rectCount = static_cast<int32_t>(tp.size());
    for (size_t i = 0; i < tp.size(); ++i) {
        const Part& p = tp[i];
        const double x = 10 + 20 * sigma * (p.u * c - p.v * s), y = 10 + 20 * sigma * (p.u * s + p.v * c);
        const double hu = std::max(0.5, 20 * sigma * p.hu), hv = std::max(0.5, 20 * sigma * p.hv);
        const int32_t x0 = std::max(0, Round(x - hu)), x1 = std::min(20, Round(x + hu));
        const int32_t y0 = std::max(0, Round(y - hv)), y1 = std::min(20, Round(y + hv));
        if (x1 <= x0 || y1 <= y0) return false;
        f.rects[i] = {static_cast<uint8_t>(x0), static_cast<uint8_t>(y0), static_cast<uint8_t>(x1),
                      static_cast<uint8_t>(y1)};
        const uint32_t area = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
        f.areas[i] = area;
        f.weights[i] = static_cast<float>(p.sign / static_cast<double>(area));
    }
    return true;
}

// The known first feature: the eye band's two 15 x 4 rectangles.
HaarFeature RootFeature() {
    HaarFeature f;
    std::memset(&f, 0, sizeof f);
    f.rectCount = 2;
    f.rects[0] = {2, 3, 17, 7};
    f.rects[1] = {2, 11, 17, 15};
    f.areas[0] = f.areas[1] = 60;
    f.weights[0] = -0.026f;
    f.weights[1] = 0.0059f;
    return f;
}

// One drawn window: the integral image of its half-resolution gray plane (as the detector makes
// it) and the window's place, scale and statistics.
struct Window {
    std::shared_ptr<const std::vector<float>> sum;  // shared by the windows of one picture
    int32_t stride = 0;
    int32_t x = 0, y = 0, scale = 1;
    float mean = 0, invStd = 0;
    bool flat = false;
    const float* Row(int32_t r) const { return sum->data() + static_cast<size_t>(r) * static_cast<size_t>(stride); }
};

std::shared_ptr<const std::vector<float>> CopyPlane(const VXMMatrixFloat& m) {
    auto plane = std::make_shared<std::vector<float>>(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    for (int32_t y = 0; y < m.height; ++y)
        std::memcpy(plane->data() + static_cast<size_t>(y) * static_cast<size_t>(m.width), m.Row(y),
                    static_cast<size_t>(m.width) * sizeof(float));
    return plane;
}

// The window with its own corner of the integral image, all its features read: thousands of
// samples then stay small enough to be read feature after feature from the caches.
Window OwnCorner(const Window& t) {
    const int32_t side = 20 * t.scale + 1;
    auto patch = std::make_shared<std::vector<float>>(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int32_t r = 0; r < side; ++r)
        std::memcpy(patch->data() + static_cast<size_t>(r) * static_cast<size_t>(side), t.Row(t.y + r) + t.x,
                    static_cast<size_t>(side) * sizeof(float));
    Window w = t;
    w.sum = std::move(patch), w.stride = side, w.x = 0, w.y = 0;
    return w;
}

void ToImage(const facegen::Picture& p, VXMImageRGB24& picture) {
    picture.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y) std::memcpy(picture.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
}

void Measure(const facegen::Picture& p, int32_t scale, Window& w) {
    VXMImageRGB24 picture;
    ToImage(p, picture);
    VXMMatrixFloat sum, squareSum;
    MakeIntegralImages(picture, sum, squareSum);
    w.scale = scale;
    w.x = w.y = 6 * scale;
    const int32_t bx = w.x + 2 * scale, by = w.y + 2 * scale, side = 16 * scale;
    const auto box = [&](const VXMMatrixFloat& m) {
        return m.Row(by + side)[bx + side] + m.Row(by)[bx] - m.Row(by + side)[bx] - m.Row(by)[bx + side];
    };
    const float area = static_cast<float>(side * side);
    w.mean = box(sum) / area;
    const float variance = box(squareSum) / area - w.mean * w.mean;
    w.flat = !(variance >= 0.001f);
    w.invStd = w.flat ? 0 : 1.0f / std::sqrt(variance);
    // The window's own corner of the integral image, taken from it directly.
    const int32_t corner = 20 * scale + 1;
    auto patch = std::make_shared<std::vector<float>>(static_cast<size_t>(corner) * static_cast<size_t>(corner));
    for (int32_t r = 0; r < corner; ++r)
        std::memcpy(patch->data() + static_cast<size_t>(r) * static_cast<size_t>(corner), sum.Row(w.y + r) + w.x,
                    static_cast<size_t>(corner) * sizeof(float));
    w.sum = std::move(patch), w.stride = corner, w.x = 0, w.y = 0;
}

// The response at the window's scale, brought back to the base window (divided by the area scale).
float Response(const Window& w, const HaarFeature& f) {
    const int32_t s = w.scale;
    float total = 0;
    for (int32_t r = 0; r < f.rectCount; ++r) {
        const HaarRect& q = f.rects[r];
        const float* top = w.Row(w.y + q.y0 * s);
        const float* bottom = w.Row(w.y + q.y1 * s);
        const int32_t x0 = w.x + q.x0 * s, x1 = w.x + q.x1 * s;
        const float box = bottom[x1] + top[x0] - bottom[x0] - top[x1];
        total += f.weights[r] * (box - static_cast<float>(f.areas[r] * static_cast<uint32_t>(s * s)) * w.mean);
    }
    return w.invStd * total / static_cast<float>(s * s);
}

facegen::Face DrawnFace(facegen::Rng& rng, double cx, double cy, double size, double angle) {
    facegen::Face f;
    f.cx = cx, f.cy = cy, f.size = size, f.angle = angle;
    f.skin = rng.below(facegen::kSkinTones);
    f.light = rng.uniform(0.82, 1.12);
    f.lightX = rng.uniform(-0.3, 0.3);
    f.lightY = rng.uniform(-0.2, 0.2);
    const double hair = rng.uniform(0.5, 1.0);
    f.brow = {static_cast<uint8_t>(60 * hair), static_cast<uint8_t>(42 * hair), static_cast<uint8_t>(30 * hair)};
    if (rng.below(3) == 0) f.iris = {50, 70, 90};
    return f;
}

// One training window as its draws leave it: a picture of 64 x scale pixels on a random background
// with at most one figure, painted later. The window is the picture's middle 40 x scale pixels
// (20 x scale at half resolution, from 6 x scale).
struct Sketch {
    enum class Figure { kNone, kFace, kRound };
    int32_t scale = 1;
    facegen::BackgroundPlan background;
    Figure figure = Figure::kNone;
    facegen::Face face;  // kFace; kRound: the disc at face.cx, face.cy
    double radius = 0;
    facegen::Rgb colour{};
};

Sketch SketchWindow(facegen::Rng& rng) {
    Sketch s;
    s.scale = rng.below(6) == 0 ? 2 : 1;
    s.background = facegen::PlanBackground(64 * s.scale, 64 * s.scale,
                                           static_cast<facegen::Background>(rng.below(facegen::kBackgrounds)), rng);
    return s;
}

Window MeasureSketch(const Sketch& s) {
    facegen::Picture p(64 * s.scale, 64 * s.scale);
    s.background.Draw(p);
    if (s.figure == Sketch::Figure::kFace)
        facegen::DrawFace(p, s.face);
    else if (s.figure == Sketch::Figure::kRound)
        facegen::DrawRoundObject(p, s.face.cx, s.face.cy, s.radius, s.colour);
    Window w;
    Measure(p, s.scale, w);
    return w;
}

double SizeFactor(int32_t view) { return view % 4 < 2 ? 0.915789 : 1.089474; }

// The stored value whose transformed forms (v + |t v| for t = 0.7, 0.5, 0.2, 0) never exceed
// `target`: the margins make small windows stricter, so the stored value allows for the strictest.
float Stored(double target) { return static_cast<float>(target >= 0 ? target / 1.7 : target / 0.3); }

float Quantile(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(k), v.end());
    return v[k];
}

// A random two- or three-band rectangle feature of the window, either way round.
HaarFeature RandomFeature(facegen::Rng& rng) {
    HaarFeature f;
    std::memset(&f, 0, sizeof f);
    const int32_t kind = rng.below(4);
    const int32_t bands = kind < 2 ? 2 : 3;
    const bool across = kind % 2 == 0;  // bands side by side
    const int32_t w = 1 + rng.below(across ? 20 / bands : 12), h = 1 + rng.below(across ? 12 : 20 / bands);
    const int32_t spanX = across ? w * bands : w, spanY = across ? h : h * bands;
    const int32_t x = rng.below(20 - spanX + 1), y = rng.below(20 - spanY + 1);
    const float sign = rng.below(2) ? 1.0f : -1.0f;
    f.rectCount = bands;
    for (int32_t b = 0; b < bands; ++b) {
        const int32_t x0 = across ? x + b * w : x, y0 = across ? y : y + b * h;
        f.rects[b] = {static_cast<uint8_t>(x0), static_cast<uint8_t>(y0), static_cast<uint8_t>(x0 + w),
                      static_cast<uint8_t>(y0 + h)};
        f.areas[b] = static_cast<uint32_t>(w * h);
        const float share = bands == 2 ? (b == 0 ? -1.0f : 1.0f) : (b == 1 ? -1.0f : 0.5f);
        f.weights[b] = sign * share / static_cast<float>(w * h);
    }
    return f;
}

// The cores this process may run on (a build may be held to fewer than the machine has).
size_t Cores() {
    static const size_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            return static_cast<size_t>(CPU_COUNT(&set));
        return static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return cores;
}

// Helper threads kept for the whole build (the fit asks for parts some ten thousand times, too
// often to start threads for each): a call hands out pieces of its range one at a time, so a
// thread that is done early takes the next piece instead of waiting for a slow one.
class Workers {
public:
    // Up to eight threads: the build runs beside other jobs.
    static Workers& Get() {
        static Workers workers(std::min<size_t>(8, Cores()));
        return workers;
    }
    size_t Threads() const { return helpers_.size() + 1; }
    // Runs job(piece) for every piece in [0, pieces), on the helpers and the calling thread; the
    // first exception a piece throws is thrown here once every piece has ended.
    void Run(size_t pieces, const std::function<void(size_t)>& job) {
        std::unique_lock lock(mutex_);
        job_ = &job, pieces_ = pieces, next_ = 0, done_ = 0, failure_ = nullptr;
        ++generation_;
        wake_.notify_all();
        Drain(lock);
        finished_.wait(lock, [&] { return done_ == pieces_; });
        job_ = nullptr;
        if (failure_) std::rethrow_exception(failure_);
    }
    static bool OnHelper() { return onHelper_; }
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& h : helpers_) h.join();
    }

private:
    explicit Workers(size_t threads) {
        for (size_t t = 1; t < threads; ++t) helpers_.emplace_back([this] { Loop(); });
    }
    void Loop() {
        onHelper_ = true;
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            Drain(lock);
        }
    }
    void Drain(std::unique_lock<std::mutex>& lock) {
        while (job_ && next_ < pieces_) {
            const size_t piece = next_++;
            const std::function<void(size_t)>* job = job_;
            lock.unlock();
            std::exception_ptr failure;
            try {
                (*job)(piece);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure && !failure_) failure_ = failure;
            if (++done_ == pieces_) finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<std::thread> helpers_;
    const std::function<void(size_t)>* job_ = nullptr;
    size_t pieces_ = 0, next_ = 0, done_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
    static thread_local bool onHelper_;
};
thread_local bool Workers::onHelper_ = false;

// Runs `part(begin, end)` over [0, n) split into contiguous pieces of at most `grain`, about four
// for each thread, on one thread for each `grain` at most. Each piece writes only its own
// results, so the outcome is the one of a single pass.
template <class Part>
void InParts(size_t n, Part&& part, size_t grain = 64) {
    Workers& workers = Workers::Get();
    const size_t threads = std::min(workers.Threads(), n / std::max<size_t>(grain, 1) + 1);
    if (threads <= 1 || Workers::OnHelper()) {
        part(size_t{0}, n);
        return;
    }
    const size_t step = std::max<size_t>(1, std::min(grain, (n + 4 * threads - 1) / (4 * threads)));
    workers.Run((n + step - 1) / step, [&](size_t piece) { part(piece * step, std::min(n, (piece + 1) * step)); });
}

struct Chosen {
    HaarFeature feature;
    float threshold;
    float alpha;
};

// Discrete boosting over a pool of features for one node: each round takes the feature and
// threshold with the least weighted error and reweighs the samples. Negative weights carry on
// to the node's children, so deeper nodes work on what their parents let through.
class Booster {
public:
    Booster(std::vector<HaarFeature> pool, const std::vector<const Window*>& positives,
            const std::vector<Window>& negatives, std::vector<double> negativeWeights)
        : pool_(std::move(pool)), positives_(positives.size()), allNegatives_(negatives.size()) {
        // Negatives the parent has all but settled weigh next to nothing: leave them out.
        const double heaviest =
            negativeWeights.empty() ? 0 : *std::max_element(negativeWeights.begin(), negativeWeights.end());
        for (size_t i = 0; i < negatives.size(); ++i)
            if (negativeWeights[i] >= 1e-3 * heaviest) kept_.push_back(i);
        const size_t n = positives.size() + kept_.size();
        weights_.assign(n, 0.5 / static_cast<double>(std::max<size_t>(1, positives.size())));
        double negTotal = 0;
        for (size_t i : kept_) negTotal += negativeWeights[i];
        for (size_t k = 0; k < kept_.size(); ++k)
            weights_[positives.size() + k] = 0.5 * negativeWeights[kept_[k]] / std::max(negTotal, 1e-300);
        responses_.resize(pool_.size());
        order_.resize(pool_.size());
        std::vector<const Window*> samples(positives);
        for (size_t i : kept_) samples.push_back(&negatives[i]);
        for (std::vector<float>& r : responses_) r.resize(n);
        // The samples split between the threads, a few at a time through all the features: each
        // window's corner is read from memory once and then stays in the cache.
        InParts(
            n,
            [&](size_t from, size_t to) {
                constexpr size_t kBlock = 16;
                for (size_t b = from; b < to; b += kBlock)
                    for (size_t f = 0; f < pool_.size(); ++f)
                        for (size_t i = b; i < std::min(to, b + kBlock); ++i)
                            responses_[f][i] = Response(*samples[i], pool_[f]);
            },
            256);
        InParts(
            pool_.size(),
            [&](size_t from, size_t to) {
                std::vector<uint32_t> keys;
                for (size_t f = from; f < to; ++f) order_[f] = Sorted(responses_[f], keys);
            },
            8);
    }

    // One round; `only` limits it to one feature of the pool.
    Chosen Round(int32_t only = -1) {
        double bestError = 2;
        size_t bestFeature = 0;
        float bestThreshold = 0;
        double totalNeg = 0;
        for (size_t i = positives_; i < weights_.size(); ++i) totalNeg += weights_[i];
        // Each feature's least error and its threshold, then the first feature with the least.
        std::vector<double> errors(pool_.size(), 2);
        std::vector<float> thresholds(pool_.size(), 0);
        std::vector<size_t> wanted;
        for (size_t f = 0; f < pool_.size(); ++f)
            if (only < 0 || f == static_cast<size_t>(only)) wanted.push_back(f);
        InParts((wanted.size() + kGroup - 1) / kGroup,
                [&](size_t from, size_t to) {
                    for (size_t g = from; g < to; ++g) {
                        const size_t first = g * kGroup, count = std::min(kGroup, wanted.size() - first);
                        if (count == kGroup)
                            Scan<kGroup>(&wanted[first], totalNeg, errors, thresholds);
                        else
                            for (size_t j = 0; j < count; ++j)
                                Scan<1>(&wanted[first + j], totalNeg, errors, thresholds);
                    }
                },
                16);
        for (size_t f = 0; f < pool_.size(); ++f)
            if (errors[f] < bestError) {
                bestError = errors[f];
                bestFeature = f;
                bestThreshold = thresholds[f];
            }
        const double e = std::clamp(bestError, 1e-6, 0.499);
        const double alpha = 0.5 * std::log((1 - e) / e);
        const std::vector<float>& r = responses_[bestFeature];
        double total = 0;
        const double right = std::exp(-alpha), wrong = std::exp(alpha);
        for (size_t i = 0; i < weights_.size(); ++i) {
            const bool face = r[i] > bestThreshold;
            const bool isFace = i < positives_;
            weights_[i] *= face == isFace ? right : wrong;
            total += weights_[i];
        }
        for (double& w : weights_) w /= total;
        used_.push_back(bestFeature);
        return {pool_[bestFeature], bestThreshold, static_cast<float>(alpha)};
    }

    // The least weighted error of each of `G` features over every threshold between distinct
    // responses, and the threshold. The features go side by side through their orders, so that
    // their sums, each still added up in its own order, overlap in the processor.
    static constexpr size_t kGroup = 4;
    template <size_t G>
    void Scan(const size_t* features, double totalNeg, std::vector<double>& errors,
              std::vector<float>& thresholds) const {
        const uint32_t* o[G];
        double pos[G], neg[G], error[G];
        size_t bestK[G];
        for (size_t g = 0; g < G; ++g) {
            o[g] = order_[features[g]].data();
            pos[g] = neg[g] = 0;
            error[g] = totalNeg;  // threshold below everything: all called faces
            bestK[g] = 0;
        }
        const size_t n = weights_.size();
        const uint32_t positives = static_cast<uint32_t>(positives_);
        const double* w = weights_.data();
        for (size_t k = 0; k < n; ++k)
            for (size_t g = 0; g < G; ++g) {
                const uint32_t code = o[g][k], i = code & kSample;
                (i < positives ? pos[g] : neg[g]) += w[i];
                if (code & kLastOfResponse) {
                    const double e = pos[g] + (totalNeg - neg[g]);
                    if (e < error[g]) {
                        error[g] = e;
                        bestK[g] = k + 1;
                    }
                }
            }
        for (size_t g = 0; g < G; ++g) {
            const std::vector<float>& r = responses_[features[g]];
            errors[features[g]] = error[g];
            const float below = bestK[g] == 0 ? r[o[g][0] & kSample] - 1.0f : r[o[g][bestK[g] - 1] & kSample];
            const float above = bestK[g] >= n ? below + 1.0f : r[o[g][bestK[g]] & kSample];
            thresholds[features[g]] = 0.5f * (below + above);
        }
    }

    // Every negative's weight, 0 for those left out.
    std::vector<double> NegativeWeights() const {
        std::vector<double> w(allNegatives_, 0.0);
        for (size_t k = 0; k < kept_.size(); ++k) w[kept_[k]] = weights_[positives_ + k];
        return w;
    }

private:
    std::vector<HaarFeature> pool_;
    size_t positives_;
    size_t allNegatives_;
    std::vector<size_t> kept_;
    std::vector<double> weights_;
    // The samples by response, ties by sample (the same order on every machine), each marked
    // when the next one's response differs: thresholds lie only between distinct responses.
    static constexpr uint32_t kLastOfResponse = 1u << 31, kSample = kLastOfResponse - 1;
    static std::vector<uint32_t> Sorted(const std::vector<float>& r, std::vector<uint32_t>& keys) {
        // A float's bits as an unsigned key in the float's order (-0 as +0, which compare equal),
        // then a stable radix sort of the sample numbers by key, 11 bits a pass.
        const size_t n = r.size();
        keys.resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t bits;
            const float v = r[i] == 0 ? 0.0f : r[i];
            std::memcpy(&bits, &v, sizeof bits);
            keys[i] = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
        }
        // The three passes' counts in one read of the keys.
        std::array<std::array<uint32_t, 2049>, 3> start{};
        for (size_t i = 0; i < n; ++i)
            for (int pass = 0; pass < 3; ++pass)
                ++start[static_cast<size_t>(pass)][((keys[i] >> (11 * pass)) & 0x7FF) + 1];
        for (std::array<uint32_t, 2049>& counts : start)
            for (size_t b = 1; b < counts.size(); ++b) counts[b] += counts[b - 1];
        std::vector<uint32_t> order(n), spare(n);
        for (size_t i = 0; i < n; ++i) spare[start[0][keys[i] & 0x7FF]++] = static_cast<uint32_t>(i);
        for (uint32_t i : spare) order[start[1][(keys[i] >> 11) & 0x7FF]++] = i;
        for (uint32_t i : order) spare[start[2][(keys[i] >> 22) & 0x7FF]++] = i;
        order.swap(spare);
        for (size_t k = 0; k < n; ++k)
            if (k + 1 == n || r[order[k + 1]] != r[order[k]]) order[k] |= kLastOfResponse;
        return order;
    }

    std::vector<std::vector<float>> responses_;
    std::vector<std::vector<uint32_t>> order_;
    std::vector<size_t> used_;
};

void FillTrailer(NodeTrailer& t, float finalThreshold) {
    t.finalThreshold = finalThreshold;
    t.earlyRejectEnd = 3;
    t.scoreRejectStart = 4;
    t.minVariance = 0.001f;
    t.windowWidth = 20;
    t.windowHeight = 20;
    t.unread6 = 2;
    t.varBoxWidth = 16;
    t.varBoxHeight = 16;
    const float unread[5] = {42, 83, 55, 78, 17};
    std::copy(unread, unread + 5, t.unread);
}

// An always-true vote: one empty-weighted pixel whose response 0 is above -1.
HaarFeature WeakVote() {
    HaarFeature f;
    std::memset(&f, 0, sizeof f);
    f.rectCount = 1;
    f.rects[0] = {0, 0, 1, 1};
    f.areas[0] = 1;
    f.threshold = -1;
    f.alpha = 0.001f;
    f.rejectResponse = -10000;
    f.rejectScore = -10000;
    return f;
}

// A window of view `v` with a face where the window wants one.
Sketch PositiveSketch(const ClassifierRecipe& recipe, facegen::Rng& rng, int32_t v) {
    Sketch s = SketchWindow(rng);
    const double side = 40.0 * s.scale;
    // The views of a size and tilt split the window's placements: the face high or low.
    const double dy = v % 2 == 0 ? rng.uniform(-0.05, 0.0) : rng.uniform(0.0, 0.05);
    const double dx = rng.uniform(-0.05, 0.05);
    const double ratio = v % 4 < 2 ? rng.uniform(0.84, 1.0) : rng.uniform(1.0, 1.19);
    const double tilt = kViewTilt[v / 4] + rng.uniform(-8, 8);
    s.face = DrawnFace(rng, 32.0 * s.scale + dx * side, 32.0 * s.scale + dy * side, ratio * side, tilt);
    if (recipe.dark > 0 && rng.uniform(0, 1) < recipe.dark) s.face.skin = facegen::kSkinTones - 1;
    s.figure = Sketch::Figure::kFace;
    return s;
}

// A window that must not hold a face.
Sketch NegativeSketch(facegen::Rng& rng) {
    Sketch s = SketchWindow(rng);
    const double side = 40.0 * s.scale, centre = 32.0 * s.scale;
    const int32_t kind = rng.below(20);
    if (kind < 8) {
        // A face where the window sits wrongly: too small, too large, off centre or turned.
        double ratio = rng.uniform(0.84, 1.19), dx = rng.uniform(-0.05, 0.05), dy = rng.uniform(-0.05, 0.05);
        double angle = rng.uniform(-36, 36);
        switch (rng.below(4)) {
        case 0: ratio = rng.below(2) ? rng.uniform(0.35, 0.62) : rng.uniform(1.6, 2.6); break;
        case 1: {
            const double a = rng.uniform(0, 2 * kPi), d = rng.uniform(0.22, 0.5);
            dx = d * std::cos(a), dy = d * std::sin(a);
            break;
        }
        case 2: angle = 90.0 * (1 + rng.below(3)) + rng.uniform(-25, 25); break;
        default: angle = (rng.below(2) ? 1 : -1) * rng.uniform(55, 80); break;
        }
        s.face = DrawnFace(rng, centre + dx * side, centre + dy * side, ratio * side, angle);
        s.figure = Sketch::Figure::kFace;
    } else if (kind < 15) {
        // Skin without a face: faceless ovals, faces without eyes, round objects.
        const double ratio = rng.uniform(0.6, 1.5);
        const double dx = rng.uniform(-0.2, 0.2), dy = rng.uniform(-0.2, 0.2);
        s.face = DrawnFace(rng, centre + dx * side, centre + dy * side, ratio * side, rng.uniform(-40, 40));
        s.figure = Sketch::Figure::kFace;
        switch (rng.below(3)) {
        case 0: s.face.features = false; break;
        case 1: s.face.eyes = false; break;
        default:
            s.figure = Sketch::Figure::kRound;
            s.radius = 0.45 * s.face.size;
            s.colour = rng.below(2)
                           ? facegen::SkinTone(rng.below(facegen::kSkinTones))
                           : facegen::Rgb{static_cast<uint8_t>(rng.below(256)), static_cast<uint8_t>(rng.below(256)),
                                          static_cast<uint8_t>(rng.below(256))};
        }
    }
    // The rest: the background alone.
    return s;
}

// Adds windows of `sketch` to `windows` until it holds `wanted`, flat ones left out. The draws are
// taken in their order for as many windows as are still wanted (every one of them is drawn
// whatever the others give), then those are painted and measured side by side; the flat ones
// among them are made up by the next batch.
template <class MakeSketch>
void AddWindows(std::vector<Window>& windows, int32_t wanted, MakeSketch&& sketch) {
    while (static_cast<int32_t>(windows.size()) < wanted) {
        std::vector<Sketch> sketches;
        for (size_t k = windows.size(); k < static_cast<size_t>(wanted); ++k) sketches.push_back(sketch());
        std::vector<Window> measured(sketches.size());
        InParts(
            sketches.size(),
            [&](size_t from, size_t to) {
                for (size_t i = from; i < to; ++i) measured[i] = MeasureSketch(sketches[i]);
            },
            8);
        for (Window& w : measured)
            if (!w.flat) windows.push_back(std::move(w));
    }
}

// Drawn windows: faces of every view, then windows that must not hold one.
void DrawSamples(const ClassifierRecipe& recipe, facegen::Rng& rng, std::vector<Window> (&positives)[kViews],
                 std::vector<Window>& negatives) {
    for (int32_t v = 0; v < kViews; ++v)
        AddWindows(positives[v], recipe.positives, [&] { return PositiveSketch(recipe, rng, v); });
    AddWindows(negatives, recipe.negatives, [&] { return NegativeSketch(rng); });
}

// A node of the classifier's tree: its place, the tilt and size its features are made for, the
// views whose faces it sees, and what its boosting chose.
struct ClassifierNode {
    int32_t level, index, parent;
    double tilt, sigma;
    std::vector<int32_t> views;
    std::vector<Chosen> chosen;
    std::vector<double> negativeWeights;
};

// The tree: level 1; level 2 (negative tilts, upright, positive tilts); level 3 per tilt;
// level 4 per tilt and size; level 5 the views. Each node's faces are its views' windows.
std::vector<ClassifierNode> ClassifierTree() {
    std::vector<ClassifierNode> nodes;
    nodes.push_back({1, 0, -1, 0, 1, {}, {}, {}});
    for (int32_t i = 0; i < 3; ++i) nodes.push_back({2, i, 0, i == 0 ? -21.875 : i == 1 ? 0 : 21.875, 1, {}, {}, {}});
    for (int32_t i = 0; i < 5; ++i)
        nodes.push_back({3, i, 1 + (i < 2 ? 0 : i == 2 ? 1 : 2), kViewTilt[i], 1, {}, {}, {}});
    for (int32_t i = 0; i < 10; ++i)
        nodes.push_back({4, i, 4 + i / 2, kViewTilt[i / 2], i % 2 ? 1.089474 : 0.915789, {}, {}, {}});
    for (int32_t v = 0; v < kViews; ++v)
        nodes.push_back({5, v, 9 + v / 2, kViewTilt[v / 4], SizeFactor(v), {}, {}, {}});
    for (int32_t v = 0; v < kViews; ++v)
        for (int32_t n = 19 + v; n >= 0; n = nodes[static_cast<size_t>(n)].parent)
            nodes[static_cast<size_t>(n)].views.push_back(v);
    return nodes;
}

// Boosts every node, top down: each starts from its parent's negative weights.
void BoostClassifierNodes(const ClassifierRecipe& recipe, facegen::Rng& rng,
                          const std::vector<Window> (&positives)[kViews], const std::vector<Window>& negatives,
                          std::vector<ClassifierNode>& nodes) {
    const std::vector<Template> templates = Templates();
    static constexpr int32_t kLevelFeatures[5] = {2, 4, 3, 4, 4};
    for (ClassifierNode& n : nodes) {
        std::vector<HaarFeature> pool;
        if (n.level == 1) pool.push_back(RootFeature());
        for (const Template& tp : templates) {
            HaarFeature f;
            if (MakeFeature(tp, n.tilt, n.sigma, f)) pool.push_back(f);
        }
        for (int32_t i = 0; i < recipe.pool; ++i) pool.push_back(RandomFeature(rng));
        std::vector<const Window*> faces;
        for (int32_t v : n.views)
            for (const Window& w : positives[v]) faces.push_back(&w);
        std::vector<double> inherited = n.parent < 0 ? std::vector<double>(negatives.size(), 1.0)
                                                     : nodes[static_cast<size_t>(n.parent)].negativeWeights;
        Booster booster(std::move(pool), faces, negatives, std::move(inherited));
        const int32_t count = kLevelFeatures[n.level - 1] + (n.level == 5 ? recipe.leafFeatures : 0);
        for (int32_t k = 0; k < count; ++k) n.chosen.push_back(booster.Round(n.level == 1 && k == 0 ? 0 : -1));
        n.negativeWeights = booster.NegativeWeights();
    }
}

HaarFeature& NodeFeature(FaceClassifierTable& table, const ClassifierNode& n, size_t slot) {
    switch (n.level) {
    case 1: return table.level1[n.index].features[slot];
    case 2: return table.level2[n.index].features[slot];
    case 3: return table.level3[n.index].features[slot];
    case 4: return table.level4[n.index].features[slot];
    default: return table.level5[n.index].features[slot];
    }
}

void StoreChosenFeatures(FaceClassifierTable& table, const std::vector<ClassifierNode>& nodes,
                         const ClassifierRecipe& recipe) {
    for (const ClassifierNode& n : nodes)
        for (size_t k = 0; k < n.chosen.size(); ++k) {
            HaarFeature& f = NodeFeature(table, n, k);
            f = n.chosen[k].feature;
            f.threshold = n.chosen[k].threshold;
            f.alpha = static_cast<float>(n.chosen[k].alpha * recipe.alpha);
            f.rejectResponse = -10000;
            f.rejectScore = -10000;
        }
}

// Per view and face window: the partial score after each feature of the view's path, and whether
// the window is still one the thresholds keep.
struct PathScores {
    std::vector<std::vector<float>> partial[kViews];
    std::vector<uint8_t> kept[kViews];
};

// The partial scores along each view's path, and the view's gate (its last fitted feature),
// which lets through all but `gate` of its faces: the faces every earlier rejection must keep.
void ScoreViewPaths(FaceClassifierTable& table, const std::vector<ClassifierNode>& nodes,
                    const std::vector<Window> (&positives)[kViews], const ClassifierRecipe& recipe, PathScores& ps) {
    // The nodes of each view's path, root first.
    std::vector<int32_t> path[kViews];
    for (int32_t v = 0; v < kViews; ++v) {
        for (int32_t i = 19 + v; i >= 0; i = nodes[static_cast<size_t>(i)].parent) path[v].insert(path[v].begin(), i);
    }
    for (int32_t v = 0; v < kViews; ++v) {
        std::vector<std::vector<float>>& partial = ps.partial[v];
        partial.resize(positives[v].size());
        for (size_t j = 0; j < positives[v].size(); ++j) {
            float s = 0;
            for (int32_t i : path[v]) {
                const ClassifierNode& n = nodes[static_cast<size_t>(i)];
                for (size_t k = 0; k < n.chosen.size(); ++k) {
                    const HaarFeature& f = NodeFeature(table, n, k);
                    s += Response(positives[v][j], f) > f.threshold ? f.alpha : -f.alpha;
                    partial[j].push_back(s);
                }
            }
        }
        std::vector<float> last;
        for (size_t j = 0; j < positives[v].size(); ++j) last.push_back(partial[j].back());
        const float gate = Quantile(last, recipe.gate);
        Level5Node& leaf = table.level5[v];
        leaf.features[nodes[static_cast<size_t>(19 + v)].chosen.size() - 1].rejectScore = Stored(gate - 0.05);
        ps.kept[v].assign(positives[v].size(), 0);
        for (size_t j = 0; j < positives[v].size(); ++j) ps.kept[v][j] = partial[j].back() >= gate - 0.05;
    }
}

// The losses along a path do not add up: each early response rejection (where most windows of a
// picture end) may turn away `early` of the faces the gate keeps, each score rejection `loss`.
void SetRejectThresholds(FaceClassifierTable& table, const std::vector<ClassifierNode>& nodes,
                         const std::vector<Window> (&positives)[kViews], const ClassifierRecipe& recipe,
                         PathScores& ps) {
    // Where each node's features start along a path.
    std::vector<size_t> offset(nodes.size(), 0);
    for (size_t i = 1; i < nodes.size(); ++i) {
        const ClassifierNode& n = nodes[i];
        offset[i] = offset[static_cast<size_t>(n.parent)] + nodes[static_cast<size_t>(n.parent)].chosen.size();
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ClassifierNode& n = nodes[i];
        for (size_t k = 0; k < n.chosen.size(); ++k) {
            HaarFeature& f = NodeFeature(table, n, k);
            const bool responseReject = n.level == 1 || (n.level == 2 && k <= 1);
            const bool gate = n.level == 5 && k + 1 == n.chosen.size();
            if (gate) continue;
            const auto value = [&](int32_t v, size_t j) {
                return responseReject ? Response(positives[v][j], f) : ps.partial[v][j][offset[i] + k];
            };
            std::vector<float> standing;
            for (int32_t v : n.views)
                for (size_t j = 0; j < positives[v].size(); ++j)
                    if (ps.kept[v][j]) standing.push_back(value(v, j));
            if (responseReject)
                f.rejectResponse = Stored(Quantile(standing, recipe.early) - 0.02);
            else
                f.rejectScore = Stored(Quantile(standing, recipe.loss) - 0.05);
            // Scores are compared with the working value at the smallest scale, the strictest.
            const double margin = 0.7;
            const float limit =
                static_cast<float>(responseReject ? f.rejectResponse + std::fabs(margin * f.rejectResponse)
                                                  : f.rejectScore + std::fabs(margin * f.rejectScore));
            for (int32_t v : n.views)
                for (size_t j = 0; j < positives[v].size(); ++j)
                    if (ps.kept[v][j] && value(v, j) < limit) ps.kept[v][j] = 0;
        }
    }
}

// Every node filled up with weak votes and given its trailer; a leaf's final threshold lets
// through all but 2 % of the faces still standing.
void FinishClassifierNodes(FaceClassifierTable& table, const std::vector<ClassifierNode>& nodes, const PathScores& ps) {
    const HaarFeature weak = WeakVote();
    const auto finish = [&](auto& node, float finalThreshold, size_t used) {
        using NodeType = std::remove_reference_t<decltype(node)>;
        // The leaves of the tree's own fit hold the tree's 387 features.
        constexpr int32_t kUsed = NodeType::kCapacity == kLeafCapacity ? kTreeLeafFeatures : NodeType::kCapacity;
        node.featureCount = kUsed;
        for (size_t k = used; k < static_cast<size_t>(kUsed); ++k) node.features[k] = weak;
        node.window = {0, 0, 20, 20};
        FillTrailer(node.trailer, finalThreshold);
    };
    for (const ClassifierNode& n : nodes) {
        switch (n.level) {
        case 1: finish(table.level1[n.index], 0, n.chosen.size()); break;
        case 2: finish(table.level2[n.index], 0, n.chosen.size()); break;
        case 3: finish(table.level3[n.index], 0, n.chosen.size()); break;
        case 4: finish(table.level4[n.index], 0, n.chosen.size()); break;
        default: {
            const auto v = static_cast<size_t>(n.index);
            std::vector<float> standing;
            for (size_t j = 0; j < ps.partial[v].size(); ++j)
                if (ps.kept[v][j]) standing.push_back(ps.partial[v][j].back());
            const double weakVotes = (kTreeLeafFeatures - static_cast<double>(n.chosen.size())) * weak.alpha;
            const float f = Stored(Quantile(standing, 0.02) + weakVotes - 0.05);
            finish(table.level5[n.index], std::clamp(f, -0.3f, 4.3f), n.chosen.size());
        }
        }
    }
}

// Boosts every node of the tree, top down, and sets the reject thresholds along each view's path.
std::unique_ptr<FaceClassifierTable> Fit(const ClassifierRecipe& recipe, facegen::Rng& rng,
                                         const std::vector<Window> (&positives)[kViews],
                                         const std::vector<Window>& negatives) {
    std::vector<ClassifierNode> nodes = ClassifierTree();
    BoostClassifierNodes(recipe, rng, positives, negatives, nodes);
    auto table = MakeOwned<FaceClassifierTable>();
    StoreChosenFeatures(*table, nodes, recipe);
    PathScores ps;
    ScoreViewPaths(*table, nodes, positives, recipe, ps);
    SetRejectThresholds(*table, nodes, positives, recipe, ps);
    FinishClassifierNodes(*table, nodes, ps);
    return table;
}

// The picture turned by a quarter turn `q` times (pixels moved, nothing resampled): output pixel
// (x, y) comes from (y, h - 1 - x), (w - 1 - x, h - 1 - y) or (w - 1 - y, x) for q = 1, 2, 3,
// walked as a fixed step through the input along each output row.
void TurnQuarter(const VXMImage_RGB24& in, VXMImageRGB24& out, int32_t q) {
    const int32_t w = in.width, h = in.height;
    const bool swap = q % 2 == 1;
    out.Create(swap ? h : w, swap ? w : h);
    const ptrdiff_t stride = in.Row(h > 1 ? 1 : 0) - in.Row(0);
    for (int32_t y = 0; y < out.height; ++y) {
        const uint8_t* from;
        ptrdiff_t step;
        switch (q) {
        case 1: from = in.Row(h - 1) + 3 * y, step = -stride; break;
        case 2: from = in.Row(h - 1 - y) + 3 * (w - 1), step = -3; break;
        case 3: from = in.Row(0) + 3 * (w - 1 - y), step = stride; break;
        default: from = in.Row(y), step = 3; break;
        }
        uint8_t* to = out.Row(y);
        for (int32_t x = 0; x < out.width; ++x) {
            const uint8_t* p = from + static_cast<ptrdiff_t>(x) * step;
            to[3 * x] = p[0], to[3 * x + 1] = p[1], to[3 * x + 2] = p[2];
        }
    }
}

// One faceless picture scanned as the detector scans it: at most `perPicture` of the windows the
// working copies take for faces, a seeded choice, each with its own corner of the integral image.
std::vector<Window> MinePicture(FaceClassifierWork* const (&copies)[4], const std::vector<int32_t>& skin, uint64_t seed,
                                int32_t perPicture) {
    std::vector<Window> found;
    const facegen::Scene scene = facegen::NegativePicture(seed, 480, 360);
    facegen::Rng rng(seed + 1);
    VXMImageRGB24 drawn;
    ToImage(scene.picture, drawn);
    std::vector<Window> taken;
    for (int32_t pass = 0; pass < 2; ++pass) {
        VXMImageRGB24 reduced;
        if (pass == 1)
            ResizeBilinear(drawn, reduced, static_cast<int32_t>(drawn.width / std::sqrt(2.0)),
                           static_cast<int32_t>(drawn.height / std::sqrt(2.0)));
        const VXMImage_RGB24& passPicture = pass == 0 ? static_cast<const VXMImage_RGB24&>(drawn) : reduced;
        for (int32_t turn = 0; turn < 2; ++turn) {
            VXMImageRGB24 rotated;
            if (turn == 1) RotatePicture(passPicture, rotated, 45);
            const VXMImage_RGB24& scanned = turn == 0 ? passPicture : rotated;
            for (int32_t q = 0; q < 4; ++q) {
                VXMImageRGB24 picture;
                TurnQuarter(scanned, picture, q);
                VXMMatrixFloat sum, squareSum;
                MakeIntegralImages(picture, sum, squareSum);
                VXMImageY8 mask, unused;
                MakeSkinMasks(picture, skin, mask, unused);
                const auto plane = CopyPlane(sum);
                for (int32_t k = 0; k < 4; ++k) {
                    const int32_t s = 1 << k, side = 20 * s;
                    CascadeState state;
                    state.integral = plane->data();
                    state.width = sum.width, state.height = sum.height, state.stride = sum.width;
                    state.work = copies[k];
                    for (int32_t y = 0, row = 0; y < sum.height - side; y += 2 * s, ++row)
                        for (int32_t x = row % 2 ? s : 0; x < sum.width - side; x += 2 * s) {
                            const int32_t cx = x + side / 2, cy = y + side / 2;
                            if (cx >= mask.width || cy >= mask.height || !(mask.Row(cy)[cx] & (1 << k))) continue;
                            const int32_t bx = x + 2 * s, by = y + 2 * s, box = 16 * s;
                            const auto boxSum = [&](const VXMMatrixFloat& m) {
                                return m.Row(by + box)[bx + box] + m.Row(by)[bx] - m.Row(by + box)[bx] -
                                       m.Row(by)[bx + box];
                            };
                            const float area = static_cast<float>(box * box);
                            const float mean = boxSum(sum) / area, variance = boxSum(squareSum) / area - mean * mean;
                            if (!(variance >= 0.001f)) continue;
                            state.x = x, state.y = y, state.mean = mean, state.invStd = 1.0f / std::sqrt(variance);
                            CascadeResult result;
                            if (EvaluateWindow(&state, &result) != kCascadeFace) continue;
                            Window w;
                            w.sum = plane, w.stride = sum.width, w.x = x, w.y = y, w.scale = s;
                            w.mean = mean, w.invStd = state.invStd;
                            taken.push_back(std::move(w));
                        }
                }
            }
        }
    }
    // A seeded choice of at most perPicture: the first ones of a shuffle.
    for (size_t i = 0; i < taken.size() && static_cast<int32_t>(i) < perPicture; ++i) {
        const size_t j = i + static_cast<size_t>(rng.below(static_cast<int32_t>(taken.size() - i)));
        std::swap(taken[i], taken[j]);
        // The planes are let go.
        found.push_back(OwnCorner(taken[i]));
    }
    return found;
}

// Windows of drawn pictures without faces that `table` takes for faces, scanned as the detector
// scans (both passes, upright and turned by 45 degrees, at every scale where the skin mask
// allows), each orientation as a quarter turn of the picture: the negatives the next fit learns
// from, at most `perPicture` of each picture, a seeded choice.
std::vector<Window> Mine(const FaceClassifierTable& table, const std::vector<int32_t>& skin, facegen::Rng& rng,
                         int32_t pictures, int32_t perPicture) {
    std::vector<Window> found;
    FaceClassifierWork* copies[4];
    std::vector<std::unique_ptr<FaceClassifierWork>> owned;
    for (int32_t k = 0; k < 4; ++k) {
        owned.push_back(std::make_unique<FaceClassifierWork>());
        ScanTransform t;
        const float s = static_cast<float>(1 << k);
        SetScanTransform(&t, s, s);
        TransformClassifier(owned.back().get(), &table, &t);
        copies[k] = owned.back().get();
    }
    // Each picture on its own seed, so the pictures may be scanned on several threads.
    std::vector<uint64_t> seeds;
    for (int32_t n = 0; n < pictures; ++n) seeds.push_back(rng.next());
    std::vector<std::vector<Window>> perSeed(seeds.size());
    InParts(
        seeds.size(),
        [&](size_t from, size_t to) {
            for (size_t n = from; n < to; ++n) perSeed[n] = MinePicture(copies, skin, seeds[n], perPicture);
        },
        1);
    for (std::vector<Window>& windows : perSeed)
        for (Window& w : windows) found.push_back(std::move(w));
    return found;
}

}  // namespace

std::unique_ptr<FaceClassifierTable> BuildFaceClassifier(const ClassifierRecipe& recipe) {
    facegen::Rng rng(recipe.seed);
    std::vector<Window> positives[kViews];
    std::vector<Window> negatives;
    DrawSamples(recipe, rng, positives, negatives);
    std::unique_ptr<FaceClassifierTable> table = Fit(recipe, rng, positives, negatives);
    // Rounds of hard negatives: what the last fit still takes for faces in faceless pictures.
    const std::vector<int32_t> skin = BuildSkinColors(SkinRecipe{});
    for (int32_t round = 0; round < recipe.miningRounds; ++round) {
        std::vector<Window> hard = Mine(*table, skin, rng, recipe.miningPictures, 60);
        for (Window& w : hard) negatives.push_back(std::move(w));
        table = Fit(recipe, rng, positives, negatives);
    }
    return table;
}

}  // namespace vxm::data
