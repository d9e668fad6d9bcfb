/*
 * Checks a drawn picture or a view dump against a stored file and answers with a gtest assertion
 * result that carries its own explanation. The picture checks obtain a cairo surface, from the
 * headless backend or from a PNG, and share one pixel comparison. Dumps are compared as exact
 * text, with no tolerance. In update mode the window and dump checks write their golden and return
 * before comparing.
 */
#include "platform/ui/testing/golden.h"

#include "platform/ui/testing/finder.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace ui::testing {

namespace {

// cairo reports a failed PNG load through an error surface, not a null pointer, so the deleter
// also suits surfaces that failed to load.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

std::uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    // The stride counts bytes and may include padding, so the row is found on the byte pointer
    // before the cast to 32-bit pixels. Both surfaces must have a 32-bit format.
    const auto* row = cairo_image_surface_get_data(s) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s);
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    // RGB24 leaves the top byte undefined; forcing it to opaque lets such a picture be compared
    // with an ARGB32 one.
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) p |= 0xff000000u;
    return p;
}

// The largest difference of the four channels, not their sum: 0xff102030 against 0xff142010 gives
// 4 and 32 in two channels, so 32. The casts to int keep the subtraction from wrapping.
int channelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        if (d > worst) worst = d;
    }
    return worst;
}

// The picture against the golden PNG at path; on a mismatch the picture is kept beside it.
::testing::AssertionResult comparePicture(cairo_surface_t* actual, const std::string& path, int channelTolerance,
                                          double pixelShare) {
    SurfacePtr golden(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(golden.get()) != CAIRO_STATUS_SUCCESS) {
        return ::testing::AssertionFailure() << "no golden " << path << " (QL_UI_UPDATE_GOLDENS=1 writes it)";
    }
    const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
    const int gw = cairo_image_surface_get_width(golden.get()), gh = cairo_image_surface_get_height(golden.get());
    auto keepActual = [&] {
        // Replaces the last four characters, taken to be .png: a/button.png gives
        // a/button.actual.png. It runs only on a mismatch, so a passing check leaves no file.
        const std::string out = path.substr(0, path.size() - (path.size() > 4 ? 4 : 0)) + ".actual.png";
        cairo_surface_write_to_png(actual, out.c_str());
        return out;
    };
    // Must come before the loop, which reads both surfaces at the same coordinates and would run
    // past a smaller golden.
    if (w != gw || h != gh) {
        return ::testing::AssertionFailure()
               << "size " << w << "x" << h << ", golden " << gw << "x" << gh << " (" << keepActual() << ")";
    }
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int d = channelDifference(pixelAt(actual, x, y), pixelAt(golden.get(), x, y));
            if (d > worst) worst = d;
            // A difference equal to the tolerance still passes.
            if (d > channelTolerance) ++differing;
        }
    }
    // Rounds down: at a share of 0.005, a 200 by 100 picture may have 100 differing pixels, a 10
    // by 10 one none.
    const long allowed = static_cast<long>(pixelShare * static_cast<double>(w) * h);
    std::ostringstream what;
    what << differing << " of " << static_cast<long>(w) * h << " pixels differ by more than " << channelTolerance
         << " (at most " << allowed << " may), worst " << worst;
    if (differing > allowed) return ::testing::AssertionFailure() << what.str() << " (" << keepActual() << ")";
    return ::testing::AssertionSuccess() << what.str();
}

}  // namespace

bool updatingGoldens() {
    const char* v = std::getenv("QL_UI_UPDATE_GOLDENS");
    return v && std::strcmp(v, "1") == 0;
}

::testing::AssertionResult matchesGolden(const HeadlessBackend& backend, const Window& window, const std::string& path,
                                         int channelTolerance, double pixelShare) {
    // The surface stays the backend's, so it is not wrapped in SurfacePtr.
    cairo_surface_t* actual = backend.surfaceOf(window.windowNumber());
    if (!actual) return ::testing::AssertionFailure() << "window " << window.windowNumber() << " was never drawn";
    // cairo requires a flush before pixels are read directly, or pending drawing could be missed.
    cairo_surface_flush(actual);
    if (updatingGoldens()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (cairo_surface_write_to_png(actual, path.c_str()) != CAIRO_STATUS_SUCCESS) {
            return ::testing::AssertionFailure() << "cannot write " << path;
        }
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    return comparePicture(actual, path, channelTolerance, pixelShare);
}

::testing::AssertionResult matchesGoldenFile(const std::string& picture, const std::string& path, int channelTolerance,
                                             double pixelShare) {
    SurfacePtr actual(cairo_image_surface_create_from_png(picture.c_str()));
    if (cairo_surface_status(actual.get()) != CAIRO_STATUS_SUCCESS) {
        return ::testing::AssertionFailure() << "cannot read the picture " << picture;
    }
    return comparePicture(actual.get(), path, channelTolerance, pixelShare);
}

::testing::AssertionResult matchesGoldenDump(View* view, const std::string& path) {
    const std::string actual = Dump::view(view) + "\n";
    if (updatingGoldens()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Binary mode here and in the reads keeps newlines untranslated, as the comparison is byte
        // for byte.
        std::ofstream(path, std::ios::binary) << actual;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden dump " << path << "; the dump is:\n" << actual;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (golden == actual) return ::testing::AssertionSuccess();
    std::ofstream(path + ".actual", std::ios::binary) << actual;
    return ::testing::AssertionFailure() << "the dump differs from " << path << ":\n" << actual;
}

}  // namespace ui::testing
