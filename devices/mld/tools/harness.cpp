/*
 * Runs one complete scan job against a pair of loaded drivers and collects the outcome in a
 * Result. `run` ties a `HarnessRun` to the caller's options, which then loads the LLD and MLD
 * entries, creates and opens a work record, and scans page by page; the table version found while
 * loading selects the calls made at each later stage. The step that fails stores its name and
 * status, and any opened device is closed before control returns. Driver callbacks arrive
 * separately through the global recorder, which has a target only while `run` is active.
 * `parseArguments` is independent of all this and just fills the options.
 */
#include "devices/mld/tools/harness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "devices/mld/mld_interface.h"
#include "platform/cf/value.h"
#include "platform/plugin/plugin_loader.h"

namespace mld_harness {

namespace {

constexpr std::uint32_t kHarnessFailure = 0xFFFFFFFFu;

// The plain callback carries no user data: the run in progress records through this one owner.
struct Recorder {
    // Guards both pointers, which are set and cleared together, so a callback on another thread
    // sees either a whole run or none.
    std::mutex lock;
    Result* result = nullptr;
    const Options* options = nullptr;

    // Looks the answer up for any message number, but stores only 1 to 11. With answers {9: 1},
    // message 9 is stored and answered 1, message 10 is stored and answered 0, and message 12 is
    // not stored and gets 0. Outside a run the answer is 0 and `options` is not touched.
    std::int32_t record(std::uint32_t message, std::uint32_t value) {
        std::lock_guard<std::mutex> g(lock);
        if (!result) return 0;
        if (message >= 1 && message <= 11) result->messages.emplace_back(message, value);
        auto it = options->answers.find(message);
        return it == options->answers.end() ? 0 : it->second;
    }
};
Recorder gRecorder;

std::int32_t plainCallback(std::uint32_t message, std::uint32_t value) { return gRecorder.record(message, value); }
std::int32_t callbackWithId(std::uint32_t message, std::uint32_t value, void*) {
    return gRecorder.record(message, value);
}

// Points the global recorder at one run for the lifetime of this object. There is a single
// recorder, so two runs must not overlap: the second would take over the first one's messages, and
// whichever ended first would cut off the other.
struct RecorderScope {
    RecorderScope(Result* r, const Options* o) {
        std::lock_guard<std::mutex> g(gRecorder.lock);
        gRecorder.result = r;
        gRecorder.options = o;
    }
    ~RecorderScope() {
        std::lock_guard<std::mutex> g(gRecorder.lock);
        gRecorder.result = nullptr;
        gRecorder.options = nullptr;
    }
};

// An entry of the parameter list, its bundle moved into `bundles` when one is given.
PlugInInfoPtr loadEntry(const cf::Dictionary& smparam, const char* key, const std::string& folder,
                        const std::string& bundles, const std::string& interfaceID, std::string* error) {
    const cf::Dictionary original = smparam.get(key).dictionary();
    if (!original) {
        *error = std::string("no \"") + key + "\" entry";
        return nullptr;
    }
    // The edits below go into a deep copy, so the loaded parameter list keeps its own paths and
    // identifier for later lookups.
    cf::Dictionary entry = original.deepCopy();
    if (!bundles.empty()) {
        // Only the file name of the listed path survives: "../../x/mld_plugin.plugin" with bundles
        // "out" becomes "out/mld_plugin.plugin" under the current directory, made absolute.
        const std::string plugin = entry.get(kPlugInKeyPlugin).stringValue();
        entry.set(kPlugInKeyPlugin,
                  cf::Value((std::filesystem::absolute(bundles) / std::filesystem::path(plugin).filename()).string()));
    }
    if (!interfaceID.empty()) entry.set(kPlugInKeyInterface, cf::Value(interfaceID));
    PlugInInfo* info = nullptr;
    const std::int32_t r = getPluginInfo(cf::Value(entry), &info, folder);
    if (r != 0 || !info) {
        *error = std::string("the \"") + key + "\" entry did not load (" + std::to_string(r) + ")";
        return nullptr;
    }
    return PlugInInfoPtr(info);
}

// The first page keeps the path as given and later ones are numbered from 2: for "dir/page.pnm",
// page index 0 gives "dir/page.pnm" and index 1 gives "dir/page-2.pnm".
std::string pagePath(const std::string& output, int page) {
    if (page == 0) return output;
    const std::filesystem::path p(output);
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(page + 1) + p.extension().string())).string();
}

// Writes grey (P5) or colour (P6) rows. `data` must hold at least `lines` × `bytesPerLine` bytes,
// since each row is copied from a multiple of that stride without a bounds check. `samples` must
// not be 0, because the width is divided by it.
bool writePNM(const std::string& path, const std::vector<std::uint8_t>& data, std::uint32_t bytesPerLine,
              std::uint32_t lines, int samples, int bits, std::string* error) {
    const std::uint32_t bytesPerSample = bits > 8 ? 2 : 1;
    const std::uint32_t width = bytesPerLine / (static_cast<std::uint32_t>(samples) * bytesPerSample);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    std::fprintf(f, "P%c\n%u %u\n%u\n", samples == 3 ? '6' : '5', width, lines, bits > 8 ? 65535u : 255u);
    // Recomputed from whole pixels, so bytes left over at the end of a line are not written: 361
    // bytes at 3 samples of 8 bits give a width of 120 and rows of 360.
    const std::uint32_t rowBytes = width * samples * bytesPerSample;
    std::vector<std::uint8_t> row(rowBytes);
    bool ok = true;
    for (std::uint32_t y = 0; y < lines && ok; ++y) {
        std::memcpy(row.data(), data.data() + std::size_t(y) * bytesPerLine, rowBytes);
        if (bytesPerSample == 2)  // PNM keeps 16-bit samples big-endian
            for (std::uint32_t i = 0; i + 1 < rowBytes; i += 2) std::swap(row[i], row[i + 1]);
        ok = std::fwrite(row.data(), 1, rowBytes, f) == rowBytes;
    }
    // `fclose` stands first so that the file is closed even after a failed write; it also reports
    // errors from data that was still buffered.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) *error = "cannot write " + path;
    return ok;
}

// One run: the drivers loaded from the parameter list, the device opened in the scan module's
// order for the table's version, the pages scanned. A failing step records itself and ends it.
class HarnessRun {
public:
    // Keeps references to both arguments, so they must outlive this object.
    HarnessRun(const Options& o, Result& result) : o_(o), result_(result) {}

    bool loadDrivers();
    bool openDevice();
    bool setFastFeeder();
    bool scanPage(int page, double width, double height, double ry);
    void close();

    // The flatbed's size in inches.
    double flatbedWidth() const { return t_->smif_scan_GetFlatbedMaxWidth(work_); }
    double flatbedHeight() const { return t_->smif_scan_GetFlatbedMaxHeight(work_); }

private:
    // Returns false so that a step can record its failure and leave in one statement. Readable
    // text, where there is some, goes into `result_.error` separately.
    bool fail(std::string step, std::uint32_t status) {
        result_.failedStep = std::move(step);
        result_.status = status;
        return false;
    }
    std::int32_t number(const char* key, std::int32_t fallback) const {
        return static_cast<std::int32_t>(smparam_.get(key).intValue(fallback));
    }
    std::uint32_t createWork();
    bool readPageLines(Page& p, std::uint32_t bytesPerLine, std::uint32_t expectedLines,
                       std::vector<std::uint8_t>& data, std::uint32_t& s);

    const Options& o_;
    Result& result_;
    cf::Dictionary smparam_ = cf::Dictionary::null();
    PlugInInfoPtr lld_, mldInfo_;
    // Taken from the interface of `mldInfo_`, which therefore has to stay loaded as long as calls
    // go through this pointer.
    const MLDFunctionTable* t_ = nullptr;
    int version_ = -1;
    MLDWork* work_ = nullptr;
};

bool HarnessRun::loadDrivers() {
    const auto list = LoadSMParam(o_.smparam.c_str());
    if (!list || list->kind() != cf::Kind::Dictionary) {
        result_.error = "cannot read " + o_.smparam;
        return fail("SMPARAM", kHarnessFailure);
    }
    smparam_ = list->dictionary();
    const std::string folder = std::filesystem::path(o_.smparam).parent_path().string();
    lld_ = loadEntry(smparam_, "LLD", folder, o_.bundles, {}, &result_.error);
    if (!lld_) return fail("LLD", kHarnessFailure);
    mldInfo_ = loadEntry(smparam_, "MLD", folder, o_.bundles, o_.interfaceID, &result_.error);
    if (!mldInfo_) return fail("MLD", kHarnessFailure);
    t_ = MLDTableOf(mldInfo_->interface);
    // The version is looked up from the identifier and not read from the table. A missing
    // identifier is looked up as an empty string, and a negative version ends the run below.
    result_.tableVersion = MLDTableVersionForInterface(mldInfo_->Interface ? mldInfo_->Interface : "");
    version_ = result_.tableVersion;
    if (!t_ || version_ < 0) {
        result_.error = "the MLD interface gave no table";
        return fail("MLD", kHarnessFailure);
    }
    return true;
}

// The work record with the settings of the parameter list; the device's status, or the failed
// creation's (its step recorded).
std::uint32_t HarnessRun::createWork() {
    const MLDFunctionTable* t = t_;
    std::uint32_t s = 0;
    // Version 0 creates and opens with this one call, which is why `openDevice` skips
    // `device_initialize` for it.
    if (version_ == 0) {
        s = t->smif_scan_initialize(&work_, lld_.get(), plainCallback);
        if (s) {
            fail("smif_scan_initialize", s);
            return s;
        }
        t->smif_set_SFS(work_, number("SFS", 0));
        return 0;
    }
    // Version 1 takes its callback here. Later versions pass null and register the variant with an
    // id just below, before the device is opened, so messages sent while opening are recorded too.
    s = t->Initialize(&work_, lld_.get(), version_ == 1 ? plainCallback : nullptr);
    if (s) {
        fail("Initialize", s);
        return s;
    }
    if (version_ >= 2) {
        t->set_callback_with_id(work_, nullptr, callbackWithId);
        t->set_Button_DeviceType(work_, number("RMPSTYPE", 0));
        t->set_Button_DeviceName(work_, smparam_.get("DeviceName").stringValue().c_str());
        t->set_Button_PortName(work_, nullptr);
    }
    t->smif_set_SFS(work_, number("SFS", 0));
    t->set_FindRetry(work_, number("FINDRETRY", 0));
    t->set_PID(work_, number("PID", 0));
    t->set_Network(work_, 0);
    t->create_gamma_22_table(work_);
    if (version_ >= 6) {
        t->v6_set_cali_mes_on(work_, number("CALIMESON", 0));
        t->v6_set_cali_mes_off(work_, number("CALIMESOFF", 0));
    }
    return 0;
}

// Create and open in the order the scan module follows for this version.
bool HarnessRun::openDevice() {
    // The failed creation has already recorded its step, and there is no opened device to close.
    if (createWork() != 0) return false;
    if (version_ == 0) return true;
    const std::uint32_t s = t_->device_initialize(work_);
    if (s) {
        close();
        return fail("device_initialize", s);
    }
    return true;
}

// Only version 1 ends with the separate pair of calls; version 0 and versions from 2 on use the
// single one. It leaves the result alone, so callers may close before or after recording a
// failure.
void HarnessRun::close() {
    if (version_ == 1) {
        t_->device_terminate(work_);
        t_->Terminate(&work_);
    } else {
        t_->smif_scan_terminate(&work_);
    }
}

bool HarnessRun::setFastFeeder() {
    // Mode 0 makes no call at all, so the default works with every table version.
    if (o_.fastFeeder == 0) return true;
    if (version_ < 6) {
        close();
        result_.error = "the fast feeder needs table version 6 or later";
        return fail("v6_set_AheadScan_ADF", kHarnessFailure);
    }
    t_->v6_set_AheadScan_ADF(work_, o_.fastFeeder);
    return true;
}

// The page's lines, read ahead or one by one, until the geometry's count or a failed read (its
// status in `s`); false when the read-ahead cannot start.
bool HarnessRun::readPageLines(Page& p, std::uint32_t bytesPerLine, std::uint32_t expectedLines,
                               std::vector<std::uint8_t>& data, std::uint32_t& s) {
    const MLDFunctionTable* t = t_;
    // A budget given for version 0 or 1 is ignored and the lines are read directly.
    const bool readAhead = o_.readAhead >= 0 && version_ >= 2;
    if (readAhead &&
        t->wb_initialize(work_, 0, o_.readAheadFile.empty() ? nullptr : o_.readAheadFile.c_str(), o_.readAhead) != 0) {
        t->smif_scan_StopScan(work_, 0);
        close();
        return fail("wb_initialize", kHarnessFailure);
    }
    // The driver writes straight into this buffer, so it has room beyond the computed line; only
    // the first `bytesPerLine` bytes of each line are kept.
    std::vector<std::uint8_t> line(bytesPerLine + 65536);
    // `p.lines` goes up only after a line was stored, so when a read fails it still equals the
    // number of lines in `data`.
    for (p.lines = 0; p.lines < expectedLines; ++p.lines) {
        s = readAhead ? t->wb_read_line(work_, 0, line.data()) : t->smif_scan_ReadScan(work_, line.data());
        if (s) break;
        data.insert(data.end(), line.begin(), line.begin() + bytesPerLine);
    }
    // Runs after a failed read as well, and before the caller stops the scan.
    if (readAhead) t->wb_terminate(work_, 0);
    if (version_ >= 2) p.measuredLines = t->get_line_count(work_);
    return true;
}

bool HarnessRun::scanPage(int page, double width, double height, double ry) {
    const MLDFunctionTable* t = t_;
    t->smif_scan_SetScanParameter(work_, o_.inputSource, 0, o_.samplesPerPixel, o_.bitsPerSample, 0, o_.left, o_.top,
                                  width, height, o_.resolution, ry, 0, 0, 0, 0);
    t->smif_scan_SetScanSetting(work_, nullptr, 1, 1);
    t->smif_scan_SetScanGamma(work_, o_.gamma);
    // Counts the pages after this one: with 3 pages it is 2, 1 and 0.
    const std::int32_t pagesLeft = o_.pages - page - 1;
    std::uint32_t s = t->smif_scan_StartScan(work_, 0);
    if (s) {
        t->smif_scan_StopScan(work_, 0);
        close();
        return fail("smif_scan_StartScan", s);
    }
    // The work record is opaque: like the scan module, the harness sizes lines from the
    // geometry it asked for (the buffer keeps room for a driver that rounds up).
    Page p;
    std::vector<std::uint8_t> data;
    const std::uint32_t sampleBytes = o_.bitsPerSample > 8 ? 2 : 1;
    // 120 pixels of 3 samples make 360 bytes at 8 bits and 720 at 16. A fractional width is cut to
    // whole pixels first.
    const std::uint32_t bytesPerLine =
        static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(o_.samplesPerPixel) * sampleBytes;
    if (!readPageLines(p, bytesPerLine, static_cast<std::uint32_t>(height), data, s)) return false;
    // The scan is stopped even after a failed read, then with 0 pages left, as on the last page.
    // If both calls fail, the read's status is the one reported.
    const std::uint32_t stop = t->smif_scan_StopScan(work_, s ? 0 : pagesLeft);
    if (s || stop) {
        close();
        return fail(s ? "smif_scan_ReadScan" : "smif_scan_StopScan", s ? s : stop);
    }
    p.bytesPerLine = bytesPerLine;
    p.path = o_.output.empty() ? std::string() : pagePath(o_.output, page);
    if (!p.path.empty() &&
        !writePNM(p.path, data, bytesPerLine, p.lines, o_.samplesPerPixel, o_.bitsPerSample, &result_.error)) {
        close();
        return fail("PNM", kHarnessFailure);
    }
    // Reached only once the file, if one was asked for, is complete. Pages finished before a later
    // failure stay in the result: a feeder with three sheets asked for four pages returns three
    // pages and a failed `smif_scan_StartScan`.
    result_.pages.push_back(p);
    return true;
}

}  // namespace

Result run(const Options& o) {
    Result result;
    // Declared before `h`, so it is destroyed after it and callbacks made while the drivers are
    // being released still find their run.
    RecorderScope scope(&result, &o);
    HarnessRun h(o, result);
    if (!h.loadDrivers() || !h.openDevice() || !h.setFastFeeder()) return result;
    const double ry = o.yResolution > 0 ? o.yResolution : o.resolution;
    // Inches times dpi, rounded down to whole pixels: 8.5 inches at 300 dpi give 2550. The height
    // uses the vertical resolution, which may differ. The device must be open by now, as the size
    // is asked of the driver.
    const double width = o.width > 0 ? o.width : std::floor(h.flatbedWidth() * o.resolution);
    const double height = o.height > 0 ? o.height : std::floor(h.flatbedHeight() * ry);
    // `scanPage` closes the device itself when it fails, so `close` below runs only after the last
    // page succeeded.
    for (int page = 0; page < o.pages; ++page)
        if (!h.scanPage(page, width, height, ry)) return result;
    h.close();
    return result;
}

// Reads strict option and value pairs, starting after the program name. Options are stored as they
// are met, so `o` may be partly changed when this returns false; a repeated option keeps its last
// value.
bool parseArguments(int argc, const char* const* argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            *error = "missing value after " + arg;
            return false;
        }
        const std::string v = argv[++i];
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        // The whole value has to be consumed: "600" passes, "600x" and "high" do not, and an empty
        // value is ruled out separately because parsing it also stops at its end.
        const bool isNumber = end && *end == '\0' && !v.empty();
        auto needNumber = [&]() {
            if (!isNumber) *error = arg + " needs a number, not \"" + v + "\"";
            return isNumber;
        };
        if (arg == "--smparam")
            o->smparam = v;
        else if (arg == "--bundles")
            o->bundles = v;
        else if (arg == "--iid")
            o->interfaceID = v;
        else if (arg == "--out")
            o->output = v;
        else if (arg == "--read-ahead-file")
            o->readAheadFile = v;
        else if (arg == "--answer") {
            const auto eq = v.find('=');
            if (eq == std::string::npos) {
                *error = "--answer needs MESSAGE=VALUE";
                return false;
            }
            o->answers[static_cast<std::uint32_t>(std::strtoul(v.substr(0, eq).c_str(), nullptr, 10))] =
                static_cast<std::int32_t>(std::strtol(v.substr(eq + 1).c_str(), nullptr, 10));
        } else if (!needNumber()) {
            return false;
        } else if (arg == "--dpi")
            o->resolution = d;
        else if (arg == "--ydpi")
            o->yResolution = d;
        else if (arg == "--gamma")
            o->gamma = d;
        else if (arg == "--left")
            o->left = d;
        else if (arg == "--top")
            o->top = d;
        else if (arg == "--width")
            o->width = d;
        else if (arg == "--height")
            o->height = d;
        else if (arg == "--source")
            o->inputSource = static_cast<std::int32_t>(d);
        else if (arg == "--samples")
            o->samplesPerPixel = static_cast<std::int32_t>(d);
        else if (arg == "--bits")
            o->bitsPerSample = static_cast<std::int32_t>(d);
        else if (arg == "--pages")
            o->pages = static_cast<int>(d);
        else if (arg == "--fast-feeder")
            o->fastFeeder = static_cast<std::int32_t>(d);
        else if (arg == "--read-ahead")
            o->readAhead = static_cast<std::int64_t>(d);
        else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    if (o->smparam.empty()) {
        *error = "--smparam is required";
        return false;
    }
    // The PNM writer has just these two layouts, grey for 1 and colour for 3.
    if (o->samplesPerPixel != 1 && o->samplesPerPixel != 3) {
        *error = "--samples is 1 or 3";
        return false;
    }
    return true;
}

}  // namespace mld_harness
