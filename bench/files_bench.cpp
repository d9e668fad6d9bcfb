// The bitmap store's file mode and the TIFF writer and reader: a page passes through each at least
// once per scan, so each must run far above the scanner's ~40 MB/s.
// Measured in wall time: the work is mostly in the kernel.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "scan_module/files/sm_bitmap.h"
#include "scan_module/files/temporary_folder.h"
#include "scan_module/files/tiff.h"

#if QL_HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace {

constexpr std::int64_t kStoreBytes = 64 << 20;  // per pass of the line benchmarks
constexpr std::int64_t kPageBytes = 100 << 20;  // per TIFF save or load

// The process id keeps names apart between concurrent runs, and the counter between calls within
// one run. The folder is joined without a separator, so it has to end in one. The counter is a
// plain int: call this from one thread at a time.
std::string scratchName(const char* what) {
    static int n = 0;
    return DefaultTemporaryFolder() + "bench_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++);
}

// A file store of 8-bit gray lines of `lineBytes` bytes, kStoreBytes in all.
bool makeFileStore(smBITMAP_5& b, std::int64_t lineBytes, benchmark::State& state) {
    // The division rounds down: 2 KiB lines give 32,768 lines, while 256,000-byte lines give 262,
    // slightly under kStoreBytes. The benchmarks therefore report GetBitmapSize() rather than the
    // constant.
    const auto lines = static_cast<std::int32_t>(kStoreBytes / lineBytes);
    if (b.CreateSMBitmap(1, 1, static_cast<std::int32_t>(lineBytes), lines, 1, 8, 300, 300, scratchName("store")) !=
        0) {
        state.SkipWithError("cannot create the file store");
        return false;
    }
    return true;
}

// Only the first byte of each line is touched, so a pass times the store and not the filling of
// lines. The closing Reset is part of the timed pass as well.
void writeAll(smBITMAP_5& b) {
    b.Reset();
    for (std::int32_t y = 0; y < b.height; ++y) {
        std::uint8_t* line = b.WriteNext();
        line[0] = static_cast<std::uint8_t>(y);
    }
    b.Reset();
}

void BM_BitmapFileWrite(benchmark::State& state) {
    smBITMAP_5 b;
    if (!makeFileStore(b, state.range(0), state)) return;
    // Filled once, outside the timing, so that the lines written carry data beyond their first
    // byte. The write buffer must hold at least two lines.
    std::memset(b.buffer_write.get(), 0x5A, 2 * b.lineBytes);
    for (auto _ : state) writeAll(b);
    if (b.error != 0) state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * b.GetBitmapSize());
    state.SetItemsProcessed(state.iterations() * b.height);
}

void BM_BitmapFileRead(benchmark::State& state) {
    smBITMAP_5 b;
    if (!makeFileStore(b, state.range(0), state)) return;
    writeAll(b);
    // Adding up one byte per line, and handing the sum to DoNotOptimize, keeps the compiler from
    // dropping the reads.
    std::uint64_t sum = 0;
    for (auto _ : state) {
        b.Reset();
        for (std::int32_t y = 0; y < b.height; ++y) sum += b.ReadNext()[0];
    }
    benchmark::DoNotOptimize(sum);
    if (b.error != 0) state.SkipWithError("read failed");
    state.SetBytesProcessed(state.iterations() * b.GetBitmapSize());
    state.SetItemsProcessed(state.iterations() * b.height);
}

// The argument is the line length in bytes. A pass moves about the same amount of data at each
// length, so the results show the cost per line call: 32,768 calls at 2 KiB against 262 at 250
// KiB.
BENCHMARK(BM_BitmapFileWrite)->Arg(2 << 10)->Arg(16 << 10)->Arg(64 << 10)->Arg(250 << 10)->UseRealTime();
BENCHMARK(BM_BitmapFileRead)->Arg(2 << 10)->Arg(16 << 10)->Arg(64 << 10)->Arg(250 << 10)->UseRealTime();

// A 100 MB page: RGB, 8 or 16 bits, 10,000 pixels a line at 8 bits.
struct Page {
    // depth is in bits per sample; order 0 is little-endian ("II") and 1 is big-endian ("MM").
    std::int32_t depth, order;
};
// Indexed by the benchmark argument, so the DenseRange(0, 3) registrations must change with the
// number of entries.
const Page kPages[] = {{8, 0}, {8, 1}, {16, 0}, {16, 1}};

bool makePage(smBITMAP_5& b, const Page& p, benchmark::State& state) {
    // Halving the width at 16 bits keeps every line at 30,000 bytes, so both depths get 3,495
    // lines and the same 104,850,000 bytes.
    const std::int32_t width = p.depth == 8 ? 10000 : 5000;
    const auto height = static_cast<std::int32_t>(kPageBytes / (width * 3 * (p.depth / 8)));
    if (b.CreateSMBitmap(0, 1, width, height, 3, p.depth, 300, 300, {}) != 0) {
        state.SkipWithError("cannot create the page");
        return false;
    }
    // 31 is odd, so the bytes run through all 256 values before repeating.
    for (std::int64_t i = 0; i < b.GetBitmapSize(); ++i) b.GetBitmapPointer()[i] = static_cast<std::uint8_t>(i * 31);
    return true;
}

void BM_SaveTiff(benchmark::State& state) {
    const Page& p = kPages[state.range(0)];
    state.SetLabel(std::string(p.order ? "MM " : "II ") + std::to_string(p.depth) + "-bit");
    smBITMAP_5 b;
    if (!makePage(b, p, state)) return;
    const std::string path = scratchName("save");
    for (auto _ : state)
        if (SaveTiff(path, b, p.order, 0) != 0) state.SkipWithError("save failed");
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * b.GetBitmapSize());
}

void BM_LoadTiff(benchmark::State& state) {
    const Page& p = kPages[state.range(0)];
    state.SetLabel(std::string(p.order ? "MM " : "II ") + std::to_string(p.depth) + "-bit");
    smBITMAP_5 b;
    if (!makePage(b, p, state)) return;
    const std::string path = scratchName("load");
    // The file is written once, before timing starts; the loop below measures loading alone.
    if (SaveTiff(path, b, p.order, 0) != 0) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        // Declared inside the loop, so each pass also pays for releasing the page it loaded.
        std::unique_ptr<smBITMAP_5> back;
        if (LoadTiff(path, back, {}) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.get());
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * b.GetBitmapSize());
}

#if QL_HAVE_LIBTIFF
// The anchor: libtiff writing the same page as one uncompressed strip in the same byte order.
void BM_SaveTiff_Libtiff(benchmark::State& state) {
    const Page& p = kPages[state.range(0)];
    state.SetLabel(std::string(p.order ? "MM " : "II ") + std::to_string(p.depth) + "-bit");
    smBITMAP_5 b;
    if (!makePage(b, p, state)) return;
    const std::string path = scratchName("libtiff");
    for (auto _ : state) {
        // In libtiff's mode string "b" forces big-endian and "l" little-endian output, matching
        // the order passed to SaveTiff.
        TIFF* t = TIFFOpen(path.c_str(), p.order ? "wb" : "wl");
        if (!t) {
            state.SkipWithError("TIFFOpen failed");
            break;
        }
        // TIFFSetField is variadic and converts nothing, so the casts must give each value the
        // type its tag expects.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(b.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(b.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(b.depth));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(3));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // As many rows per strip as the image has makes the whole page strip 0, which a single
        // call can then write.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(b.height));
        if (TIFFWriteEncodedStrip(t, 0, b.GetBitmapPointer(), b.GetBitmapSize()) < 0)
            state.SkipWithError("write failed");
        // Closing also writes the TIFF directory, so it belongs in the timed part.
        TIFFClose(t);
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * b.GetBitmapSize());
}
BENCHMARK(BM_SaveTiff_Libtiff)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_SaveTiff)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTiff)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
