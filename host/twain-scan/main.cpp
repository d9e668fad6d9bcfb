// twain-scan: a command-line TWAIN host. It loads a data source through our source manager (or
// a libtwaindsm named with --dsm), as a TWAIN 2 application, and walks the TWAIN states. Exit status: 0 done, 1 the
// session failed, 2 a command line it cannot take.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/dsm/dsm.h"
#include "host/twain-scan/options.h"
#include "host/twain-scan/page_files.h"
#include "host/twain-scan/source_manager.h"
#include "host/twain-scan/source_message.h"
#include "host/twain-scan/tiff_page.h"
#include "host/twain-scan/twain_names.h"
#include "host/twain-scan/window_session.h"
#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"
#include "platform/ns/application.h"
#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/sys/sys.h"
#include "platform/testing/thread_count.h"
#include "platform/twain/handles.h"
#include "platform/twain/twain_memory.h"

namespace {

using namespace twain_scan;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The bundles of the build or the installed copy: <prefix>/bundles beside <prefix>/host/ or bin/.
std::string bundleFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto candidate = exe.parent_path().parent_path() / "bundles";
        if (std::filesystem::exists(candidate / "twain_source.plugin", ec)) return candidate.string();
    }
    return QL_TWAIN_SCAN_BUNDLE_DIR;
}

// Identity strings are C strings: at most 33 bytes and the NUL.
void setIdentityString(TW_STR32& field, const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), sizeof field - 1));
}

std::string identityString(const TW_STR32& field) { return std::string(field, strnlen(field, sizeof field)); }

// Makes the missing folders of `path` below `home`, each the user's alone (they hold settings).
void makePrivateFolders(const std::filesystem::path& home, const std::filesystem::path& path) {
    std::filesystem::path at = home;
    const std::filesystem::path rest = path.lexically_relative(home);
    if (rest.empty() || *rest.begin() == "..") return;
    for (const auto& part : rest) {
        at /= part;
        ::mkdir(at.c_str(), 0700);
    }
}

// The user's folders that a desktop gives every account and the source takes for granted: the
// source makes its preferences folder inside "Library/Preferences" of the home folder but not that
// folder itself. Its "Preference.xml" defaults go there when the user has none.
void prepareUserFolders(const std::string& bundle, const cf::Dictionary& root) {
    const std::string home = sys::homeFolder();
    if (home.empty()) return;
    std::error_code ec;
    makePrivateFolders(home, std::filesystem::path(home) / "Library" / "Preferences");
    const std::filesystem::path resources = std::filesystem::path(bundle) / "Contents" / "Resources";
    const std::filesystem::path defaults = resources / "Preference.xml";
    if (!root || !std::filesystem::exists(defaults, ec)) return;
    const cf::Dictionary paths = root.get("PATH").dictionary();
    const cf::Value prefPath = paths ? paths.get("PrefPath") : cf::Value();
    const std::string* format = prefPath.string();
    if (!format) return;
    std::string folder = *format;
    const auto at = folder.find("%@");
    if (at == std::string::npos) return;
    folder.replace(at, 2, home);
    makePrivateFolders(home, folder);
    if (!std::filesystem::is_directory(folder, ec)) return;
    const std::filesystem::path target = std::filesystem::path(folder) / "Preference.xml";
    if (!std::filesystem::exists(target, ec) && std::filesystem::copy_file(defaults, target, ec))
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ec);
}

TW_IDENTITY hostIdentity(const ScanOptions& options) {
    TW_IDENTITY id{};
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    setIdentityString(id.Version.Info, "1.0");
    id.ProtocolMajor = TWON_PROTOCOLMAJOR;
    id.ProtocolMinor = TWON_PROTOCOLMINOR;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    HostName name = options.hostIdentity.value_or(HostName{"Quillora", "Tools", "twain-scan"});
    setIdentityString(id.Manufacturer, name.manufacturer);
    setIdentityString(id.ProductFamily, name.productFamily);
    setIdentityString(id.ProductName, name.productName);
    return id;
}

// The host's side of a TWAIN session: its identity, its TWAIN state and the trace.
class Session {
public:
    Session(TW_IDENTITY app, bool trace) : app_(app), trace_(trace) {}

    // To the manager (no destination) or to the source.
    TW_UINT16 manager(TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return call(nullptr, DG_CONTROL, DAT, MSG, data);
    }
    TW_UINT16 source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return call(&source_, DG, DAT, MSG, data);
    }

    TW_IDENTITY& sourceIdentity() { return source_; }
    TW_IDENTITY& appIdentity() { return app_; }
    int state() const { return state_; }
    TW_UINT16 lastConditionCode() const { return cc_; }
    bool tracing() const { return trace_; }
    // The source told the host a transfer is ready (state 6) or asked to be closed (state 5).
    void callback(TW_UINT16 message) {
        if (message == MSG_XFERREADY) state_ = 6;
        if (message == MSG_CLOSEDSREQ) state_ = 5;
        if (trace_) std::printf("callback %s state=%d\n", msgName(message).c_str(), state_);
    }

private:
    TW_UINT16 call(pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        TW_UINT16 rc = callManager(&app_, dest, DG, DAT, MSG, data);
        cc_ = TWCC_SUCCESS;
        if (rc == TWRC_FAILURE) {
            TW_STATUS status{};
            callManager(&app_, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
            cc_ = status.ConditionCode;
        }
        if (rc == TWRC_SUCCESS && DG == DG_CONTROL) {
            if (DAT == DAT_PARENT && MSG == MSG_OPENDSM) state_ = 3;
            if (DAT == DAT_PARENT && MSG == MSG_CLOSEDSM) state_ = 2;
            if (DAT == DAT_IDENTITY && MSG == MSG_OPENDS) state_ = 4;
            if (DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS) state_ = 3;
            if (DAT == DAT_USERINTERFACE && MSG == MSG_ENABLEDS) state_ = 5;
            if (DAT == DAT_USERINTERFACE && MSG == MSG_DISABLEDS) state_ = 4;
            if (DAT == DAT_PENDINGXFERS && (MSG == MSG_ENDXFER || MSG == MSG_RESET))
                state_ = data && static_cast<const TW_PENDINGXFERS*>(data)->Count != 0 ? 6 : 5;
        }
        if (DG == DG_IMAGE && DAT == DAT_IMAGEMEMXFER) {
            if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE)
                state_ = 7;
            else if (rc == TWRC_FAILURE || rc == TWRC_CANCEL)
                state_ = 6;
        }
        // The native and file transfers hand over the whole page at once.
        if (DG == DG_IMAGE && (DAT == DAT_IMAGENATIVEXFER || DAT == DAT_IMAGEFILEXFER) && rc == TWRC_XFERDONE)
            state_ = 7;
        if (trace_)
            std::printf("%s/%s/%s -> %s cc=%u state=%d\n", dgName(DG).c_str(), datName(DAT).c_str(),
                        msgName(MSG).c_str(), rcName(rc).c_str(), cc_, state_);
        return rc;
    }

    TW_IDENTITY app_;
    TW_IDENTITY source_{};
    bool trace_;
    int state_ = 2;  // the manager is linked into the host: loaded, not open
    TW_UINT16 cc_ = TWCC_SUCCESS;
};

// One turn of the main loop without waiting: queued work, and the input queued for the source's
// windows dispatched.
void turnMainLoop() {
    ns::Application::shared().dispatchUntil([] { return false; }, 0);
}

// The source's bundle, set before the session.
std::string gSourceBundle;

// The source's "Message" table, for the messages it shows: read when the first one is told, as
// most sessions tell none. Any thread may ask.
const cf::StringsTable* messageTexts() {
    static const std::shared_ptr<const cf::StringsTable> table = []() -> std::shared_ptr<const cf::StringsTable> {
        const auto opened = cf::Bundle::open(gSourceBundle);
        return opened ? opened->stringsTable(kMessageTable) : nullptr;
    }();
    return table.get();
}

// A line of a failure with the message the source showed for it, if any. A message that the
// source queued for the main thread (an error taken in on a scan-module thread) is shown first.
void tellFailure(const std::string& line) {
    turnMainLoop();
    const auto message = takeSourceMessage();
    const std::string why = message ? ": " + describeSourceMessage(*message, messageTexts()) : std::string();
    std::fprintf(stderr, "twain-scan: %s%s\n", line.c_str(), why.c_str());
}

// The source asked to be closed: after a device error it showed (its message is told), true.
template <class Window>
bool closedAfterError(Window& window) {
    const std::optional<std::string> error = window.takeSourceError();
    if (error) std::fprintf(stderr, "twain-scan: the source closed its window after an error: %s\n", error->c_str());
    return error.has_value();
}

int failed(const char* what, const Session& session, TW_UINT16 rc) {
    tellFailure(std::string(what) + " failed: " + rcName(rc) + " cc=" + std::to_string(session.lastConditionCode()));
    return kExitFailure;
}

// A session scans when the command line names anything of a scan; otherwise it only opens and
// closes the source.
bool scanRequested(const ScanOptions& options) {
    static const std::vector<std::string_view> kScanOptions = {
        "--no-ui", "--ui",    "--ui-script", "--transfer",    "--resolution", "--mode", "--depth",
        "--frame", "--pages", "-o",          "--orientation", "--cap",        "--film", "--multipage"};
    return std::any_of(options.given.begin(), options.given.end(), [](const std::string& o) {
        return std::find(kScanOptions.begin(), kScanOptions.end(), o) != kScanOptions.end();
    });
}

// A one-value container for a capability set, in the manager's memory.
class OneValue {
public:
    OneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
        handle_ = newOneValue(type, item);
        if (!handle_) return;
        cap_.Cap = cap;
        cap_.ConType = TWON_ONEVALUE;
        cap_.hContainer = handle_;
    }
    ~OneValue() { twain_memory::free(handle_); }
    OneValue(const OneValue&) = delete;
    OneValue& operator=(const OneValue&) = delete;
    pTW_CAPABILITY get() { return handle_ ? &cap_ : nullptr; }

private:
    TW_HANDLE handle_ = nullptr;
    TW_CAPABILITY cap_{};
};

TW_FIX32 toFix32(double value) {
    TW_UINT32 item = fix32Item(value);
    TW_FIX32 fix;
    std::memcpy(&fix, &item, sizeof fix);
    return fix;
}

double fromFix32(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// A one-value query's value as a real (fixed-point items) or integer.
std::optional<double> getOneValue(Session& session, TW_UINT16 cap) {
    TW_CAPABILITY c{};
    c.Cap = cap;
    c.ConType = TWON_DONTCARE16;
    if (session.source(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) != TWRC_SUCCESS || !c.hContainer)
        return std::nullopt;
    return readOneValue(c.ConType, c.hContainer);
}

bool setCapability(Session& session, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item, const char* what) {
    OneValue one(cap, type, item);
    if (!one.get()) {
        std::fprintf(stderr, "twain-scan: no memory for the %s set\n", what);
        return false;
    }
    TW_UINT16 rc = session.source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, one.get());
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
        failed(what, session, rc);
        return false;
    }
    return true;
}

// How long the host waits for the source to say a transfer is ready.
constexpr double kXferReadySeconds = 120.0;

// Runs main-thread turns until the source calls back; the message, or nullopt after the limit.
std::optional<TW_UINT16> awaitCallback(Session& session) {
    std::optional<TW_UINT16> message;
    const auto done = [&] {
        if (!message) message = takeManagerMessage();
        return message.has_value();
    };
    // The source's own windows (a frame picker of a window-less film scan) take input meanwhile;
    // while one is up on a display its user may take as long as they like.
    while (!ns::Application::shared().dispatchUntil(done, kXferReadySeconds) && sourceWindowOnDisplay()) {
    }
    done();
    if (message) session.callback(*message);
    return message;
}

const char* pixelTypeName(TW_INT16 type) {
    switch (type) {
    case TWPT_BW: return "BW";
    case TWPT_GRAY: return "GRAY";
    case TWPT_RGB: return "RGB";
    default: return "OTHER";
    }
}

void traceImageInfo(const Session& session, const TW_IMAGEINFO& info) {
    if (session.tracing())
        std::printf("imageinfo %d x %d %s %d bits %g x %g dpi\n", info.ImageWidth, info.ImageLength,
                    pixelTypeName(info.PixelType), info.BitsPerSample[0], fromFix32(info.XResolution),
                    fromFix32(info.YResolution));
}

// The page's progress on one line of the terminal: rows received of the announced length, and
// the pages so far. Silent when the output is no terminal or the session is traced.
class PageProgress {
public:
    PageProgress(const Session& session, int page)
        : shown_(!session.tracing() && isatty(STDOUT_FILENO) == 1), page_(page) {}
    void rows(std::uint32_t received, std::uint32_t length, std::uint32_t strips) {
        if (!shown_ || length == 0) return;
        std::printf("\rtwain-scan: page %d: %u of %u rows, %u strips (%u%%)", page_, received, length, strips,
                    static_cast<unsigned>(std::uint64_t{received} * 100 / length));
        std::fflush(stdout);
        drawn_ = true;
    }
    // Clears the line for what follows.
    ~PageProgress() {
        if (!drawn_) return;
        std::printf("\r\033[K");
        std::fflush(stdout);
    }
    PageProgress(const PageProgress&) = delete;
    PageProgress& operator=(const PageProgress&) = delete;

private:
    bool shown_;
    int page_;
    bool drawn_ = false;
};

// One page by memory transfer, each strip written to `path` as it arrives (nothing kept when
// there is no path); 0, or the exit code. A failure of the writing goes into `written`.
int transferPage(Session& session, Page& page, const std::string* path, std::optional<std::string>& written,
                 int number) {
    TW_IMAGEINFO info{};
    TW_UINT16 rc = session.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS) return failed("the image information", session, rc);
    traceImageInfo(session, info);
    TW_SETUPMEMXFER setup{};
    rc = session.source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    if (rc != TWRC_SUCCESS) return failed("the memory transfer set-up", session, rc);
    if (session.tracing())
        std::printf("setupmemxfer min=%u max=%u preferred=%u\n", setup.MinBufSize, setup.MaxBufSize, setup.Preferred);
    if (info.ImageWidth <= 0 || info.ImageLength <= 0 || setup.Preferred == 0 || setup.Preferred == 0xFFFFFFFFu) {
        std::fprintf(stderr, "twain-scan: the source describes no transferable page (%d x %d, buffer %u)\n",
                     info.ImageWidth, info.ImageLength, setup.Preferred);
        return kExitFailure;
    }
    page = Page{};
    page.width = static_cast<std::uint32_t>(info.ImageWidth);
    page.length = static_cast<std::uint32_t>(info.ImageLength);
    page.samplesPerPixel = static_cast<std::uint16_t>(info.SamplesPerPixel);
    page.bitsPerSample = static_cast<std::uint16_t>(info.BitsPerSample[0]);
    page.xResolution = fromFix32(info.XResolution);
    page.yResolution = fromFix32(info.YResolution);

    TiffPageWriter writer;
    PageProgress progress(session, number);
    std::uint32_t received = 0, strips = 0;
    std::vector<std::uint8_t> buffer(setup.Preferred);
    for (;;) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        strip.Memory.TheMem = buffer.data();
        rc = session.source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return failed("the memory transfer", session, rc);
        if (session.tracing())
            std::printf("strip rows=%u yoffset=%u bytesperrow=%u\n", strip.Rows, strip.YOffset, strip.BytesPerRow);
        // Everything the source reports is checked against the page and the buffer before use.
        const std::uint64_t bytes = std::uint64_t{strip.Rows} * strip.BytesPerRow;
        if (page.bytesPerRow == 0) {
            page.bytesPerRow = strip.BytesPerRow;
            if (path && !written) written = writer.open(*path, page);
        }
        // Rows come top to bottom: a strip elsewhere would leave a hole in the file.
        if (strip.BytesPerRow != page.bytesPerRow || bytes > buffer.size() || strip.YOffset != received ||
            std::uint64_t{strip.YOffset} + strip.Rows > page.length) {
            std::fprintf(stderr, "twain-scan: strip of %u rows at %u (%u bytes a row) does not fit the page\n",
                         strip.Rows, strip.YOffset, strip.BytesPerRow);
            return kExitFailure;
        }
        if (path && !written) written = writer.writeRows(buffer.data(), strip.Rows);
        received += strip.Rows;
        progress.rows(received, page.length, ++strips);
        // Between strips the main loop gets its turn, as in any application, so that the source's
        // own windows (the progress bar and its Cancel) stay live during the transfer.
        if (rc == TWRC_SUCCESS) turnMainLoop();
        if (rc == TWRC_XFERDONE) {
            if (path && !written) written = writer.finish();
            return 0;
        }
    }
}

// One page by native transfer, written to `path` from the rows of the source's bitmap where they
// lie, and the bitmap freed before the transfer ends; 0, or the exit code. A failure of the
// writing goes into `written`.
int transferNativePage(Session& session, const std::string& path, std::optional<std::string>& written) {
    TW_IMAGEINFO info{};
    TW_UINT16 rc = session.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS) return failed("the image information", session, rc);
    traceImageInfo(session, info);
    TW_HANDLE image = nullptr;
    rc = session.source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &image);
    if (rc != TWRC_XFERDONE) {
        twain_memory::free(image);
        if (rc == TWRC_SUCCESS) {
            std::fprintf(stderr, "twain-scan: the source had no page for the native transfer\n");
            return kExitFailure;
        }
        return failed("the native transfer", session, rc);
    }
    const NativeImage bitmap(image);
    if (!bitmap.problem().empty()) {
        std::fprintf(stderr, "twain-scan: the bitmap of the native transfer: %s\n", bitmap.problem().c_str());
        return kExitFailure;
    }
    const twain_dib::Format& f = bitmap.format();
    if (session.tracing())
        std::printf("native bitmap %d x %d, %d bits, %d x %d dpi\n", f.width, f.height, f.bitsPerPixel, f.xResolution,
                    f.yResolution);
    written = writeTiffPage(path, bitmapPageGeometry(f),
                            [&bitmap](std::uint32_t y, std::uint8_t* into) { bitmap.row(y, into); });
    return 0;
}

// One page by file transfer to `file`, which the source writes as it delivers the page; 0, or
// the exit code.
int transferFilePage(Session& session, const std::string& file) {
    std::string name = file;
    TW_SETUPFILEXFER2 setup{};
    setup.FileName = name.data();
    setup.FileNameType = TWTY_STR1024;
    setup.Format = TWFF_TIFF;
    TW_UINT16 rc = session.source(DG_CONTROL, DAT_SETUPFILEXFER2, MSG_SET, &setup);
    if (rc != TWRC_SUCCESS) return failed(("the file transfer set-up for " + file).c_str(), session, rc);
    rc = session.source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    if (rc == TWRC_SUCCESS) {
        std::fprintf(stderr,
                     "twain-scan: the source transferred no file to %s: it gives file transfers to one host "
                     "only (try --host-identity)\n",
                     file.c_str());
        return kExitFailure;
    }
    if (rc != TWRC_XFERDONE) return failed(("the file transfer to " + file).c_str(), session, rc);
    return 0;
}

// The transfer mechanism, the film unit, the pixel type and depth, the resolutions, the
// orientation, the feeder and the page count, then the command line's own capabilities; false
// (the failure told) when the source refuses one.
bool negotiateScanCapabilities(Session& session, const ScanOptions& options) {
    if (options.transfer == Transfer::Native &&
        !setCapability(session, ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE, "the transfer mechanism"))
        return false;
    // The film unit first: the resolutions and the area that follow are the film unit's. The kind
    // of film is a row of the source's film-kind table (0 negative, 1 positive).
    if (options.film &&
        (!setCapability(session, ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE, "the film unit (light path)") ||
         !setCapability(session, CCAP_FILMSCAN, TWTY_UINT16, 1, "the film scan") ||
         !setCapability(session, CCAP_FILMTYPE, TWTY_UINT16, *options.film == Film::Negative ? 0 : 1, "the film type")))
        return false;
    const TW_UINT16 pixelType = options.mode == Mode::BW ? TWPT_BW : options.mode == Mode::Gray ? TWPT_GRAY : TWPT_RGB;
    if (!setCapability(session, ICAP_PIXELTYPE, TWTY_UINT16, pixelType, "the pixel type")) return false;
    if (!setCapability(session, ICAP_BITDEPTH, TWTY_UINT16, static_cast<TW_UINT32>(options.depth), "the bit depth"))
        return false;
    if (!setCapability(session, ICAP_XRESOLUTION, TWTY_FIX32, fix32Item(options.resolution), "the X resolution") ||
        !setCapability(session, ICAP_YRESOLUTION, TWTY_FIX32, fix32Item(options.resolution), "the Y resolution"))
        return false;
    if (options.orientation != 0 && !setCapability(session, ICAP_ORIENTATION, TWTY_UINT16,
                                                   static_cast<TW_UINT32>(options.orientation / 90), "the orientation"))
        return false;
    // Several pages are sheets of the document feeder; one page is the platen's.
    if (options.pages != 1 && !setCapability(session, CAP_FEEDERENABLED, TWTY_BOOL, 1, "the document feeder"))
        return false;
    if (!setCapability(session, CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(static_cast<TW_INT16>(options.pages)),
                       "the page count"))
        return false;

    for (const CapSetting& cap : options.caps) {
        const std::string what = "the capability " + capName(cap.id);
        if (!setCapability(session, cap.id, cap.type, cap.value, what.c_str())) return false;
    }
    return true;
}

bool capabilitySetNonZero(const ScanOptions& options, TW_UINT16 id) {
    return std::any_of(options.caps.begin(), options.caps.end(),
                       [id](const CapSetting& c) { return c.id == id && c.value != 0; });
}

// The scan area: the command line's frame, else the whole platen; 0, or the exit code.
int setScanFrame(Session& session, const ScanOptions& options) {
    // The gutter-shadow analysis takes the whole image for the book: on the whole platen the lid
    // around the book hides the gutter from it, and the page comes out uncorrected.
    if (capabilitySetNonZero(options, CCAP_RUZE) && !options.frame)
        std::fprintf(stderr,
                     "twain-scan: the gutter-shadow correction finds the gutter only in a frame around the book: "
                     "give the book's --frame, or the page is scanned uncorrected\n");
    Frame frame;
    if (options.frame) {
        frame = *options.frame;
    } else {
        const auto width = getOneValue(session, ICAP_PHYSICALWIDTH);
        const auto height = getOneValue(session, ICAP_PHYSICALHEIGHT);
        if (!width || !height) {
            std::fprintf(stderr, "twain-scan: the source tells no platen size\n");
            return kExitFailure;
        }
        frame = Frame{0, 0, *width, *height};
    }
    TW_IMAGELAYOUT layout{};
    layout.Frame.Left = toFix32(frame.left);
    layout.Frame.Top = toFix32(frame.top);
    layout.Frame.Right = toFix32(frame.right);
    layout.Frame.Bottom = toFix32(frame.bottom);
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    const TW_UINT16 rc = session.source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    if (rc != TWRC_SUCCESS) {
        if (rc == TWRC_FAILURE && session.lastConditionCode() == TWCC_BADVALUE)
            std::fprintf(stderr,
                         "twain-scan: the source takes no frame under 0.16 inch a side or beyond its scan area\n");
        return failed("the image layout", session, rc);
    }
    return 0;
}

// An enabled source's job: its window (when it has one), its messages, and the pages so far.
struct ScanJob {
    ScanJob(Session& s, const ScanOptions& o) : session(s), options(o) {}
    Session& session;
    const ScanOptions& options;
    std::unique_ptr<WindowSession> window;
    TW_USERINTERFACE ui{};
    std::optional<TW_UINT16> message;
    int exitCode = 0;
    int scanned = 0;

    // The source's next message, waited for while its window takes the user's input.
    bool awaitWindow(std::string* why) {
        message.reset();
        const bool arrived = window->runUntil(
            [&] {
                if (!message) message = takeManagerMessage();
                return message.has_value();
            },
            why);
        if (arrived) session.callback(*message);
        return arrived;
    }
};

enum class AfterPage { Next, Stop };

// The source's first message after the enable. Answers the exit code when the session ends here:
// the window closed before any page.
std::optional<int> awaitFirstMessage(ScanJob& job) {
    if (job.window) {
        std::string why;
        const bool arrived = job.awaitWindow(&why);
        if (!arrived) {
            std::fprintf(stderr, "twain-scan: %s\n", why.c_str());
            job.exitCode = kExitFailure;
        }
        // The window was closed: the source is disabled and closed, no page is owed. After the
        // user's Close that is the end of a session; after a device error it is a failure.
        if (job.message == MSG_CLOSEDSREQ) {
            const TW_UINT16 rc = job.session.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &job.ui);
            if (rc != TWRC_SUCCESS) return failed("disabling the data source", job.session, rc);
            return closedAfterError(*job.window) ? kExitFailure : 0;
        }
    } else {
        job.message = awaitCallback(job.session);
    }
    if (job.exitCode == 0 && (!job.message || *job.message != MSG_XFERREADY)) {
        tellFailure("the source did not get a page ready");
        job.exitCode = kExitFailure;
    }
    return std::nullopt;
}

// The page's file kept (or discarded when its writing failed), and its line told.
void keepScannedPage(ScanJob& job, PageFiles& files, const std::optional<std::string>& written, bool more, int number) {
    std::string why;
    std::optional<PageFiles::Kept> kept;
    if (written) {
        files.discard();
        std::fprintf(stderr, "twain-scan: %s\n", written->c_str());
        job.exitCode = kExitFailure;
    } else if (!(kept = files.keep(more, &why))) {
        std::fprintf(stderr, "twain-scan: %s\n", why.c_str());
        job.exitCode = kExitFailure;
    } else {
        ++job.scanned;
        if (!kept->notice.empty()) std::printf("twain-scan: %s\n", kept->notice.c_str());
        if (!job.session.tracing()) {
            if (job.options.multipage)
                std::printf("twain-scan: page %d: %s (page %d of the file)\n", number, kept->name.c_str(), number);
            else
                std::printf("twain-scan: page %d: %s\n", number, kept->name.c_str());
        }
    }
}

// No page pending: with its window the source stays enabled after the job, and the user may scan
// again (its "Ask after each scan", a new job) until the window is closed or the script ends.
AfterPage awaitAnotherJob(ScanJob& job) {
    if (!job.window || job.exitCode != 0 || !job.window->wantsMore()) return AfterPage::Stop;
    std::string why;
    if (!job.awaitWindow(&why)) {
        if (!job.window->scriptEnded()) {
            std::fprintf(stderr, "twain-scan: %s\n", why.c_str());
            job.exitCode = kExitFailure;
        }
        return AfterPage::Stop;
    }
    if (*job.message != MSG_XFERREADY) {
        if (closedAfterError(*job.window)) job.exitCode = kExitFailure;
        return AfterPage::Stop;
    }
    return AfterPage::Next;
}

// One page: its transfer, the end of the transfer, and its file.
AfterPage scanOnePage(ScanJob& job, PageFiles& files, int number) {
    Session& session = job.session;
    const ScanOptions& options = job.options;
    Page page;
    // A memory transfer writes its page while it comes, a native one as soon as it has it.
    std::optional<std::string> written;
    const std::string file = files.begin(number);
    if (options.transfer == Transfer::File) {
        job.exitCode = transferFilePage(session, file);
    } else if (options.transfer == Transfer::Native) {
        job.exitCode = transferNativePage(session, file, written);
    } else {
        job.exitCode = transferPage(session, page, &file, written, number);
    }
    if (job.exitCode != 0) {
        files.discard();
        TW_PENDINGXFERS reset{};
        session.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
        return AfterPage::Stop;
    }
    TW_PENDINGXFERS pending{};
    const TW_UINT16 rc = session.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (session.tracing())
        std::printf("pendingxfers count=%d state=%d\n", static_cast<TW_INT16>(pending.Count), session.state());
    // What the source made of the page (photo fix, faces) under an automatic image process.
    if (session.tracing() && capabilitySetNonZero(options, CCAP_AUTOIMAGEPROCESS)) {
        if (const auto type = getOneValue(session, CCAP_SOURCETYPE))
            std::printf("sourcetype 0x%X\n", static_cast<unsigned>(*type));
    }
    keepScannedPage(job, files, written, rc == TWRC_SUCCESS && pending.Count != 0, number);
    if (rc != TWRC_SUCCESS) {
        if (job.exitCode == 0) job.exitCode = failed("ending the transfer", session, rc);
        return AfterPage::Stop;
    }
    if (pending.Count == 0) return awaitAnotherJob(job);
    if (job.exitCode != 0) {
        TW_PENDINGXFERS reset{};
        session.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
    }
    return AfterPage::Next;
}

int scan(Session& session, const ScanOptions& options) {
    if (!negotiateScanCapabilities(session, options)) return kExitFailure;
    if (const int code = setScanFrame(session, options); code != 0) return code;

    ScanJob job(session, options);
    // With --ui the source's window opens on the session's backend, made before enabling.
    if (!options.noUI) {
        std::string why;
        job.window = openWindowSession(false, options.uiScript, &why);
        if (!job.window) {
            std::fprintf(stderr, "twain-scan: %s\n", why.c_str());
            return kExitFailure;
        }
    }
    job.ui.ShowUI = job.window ? 1 : 0;
    TW_UINT16 rc = session.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &job.ui);
    if (rc != TWRC_SUCCESS) return failed("enabling the data source", session, rc);
    if (const std::optional<int> ended = awaitFirstMessage(job)) return *ended;

    PageFiles files(options.output, options.multipage, options.pages != 1);
    for (int number = 1; job.exitCode == 0; ++number) {
        if (scanOnePage(job, files, number) == AfterPage::Stop) break;
    }
    // The source ends the document when the feeder runs out: not a failure, but the user asked for more.
    if (job.exitCode == 0 && options.pages > 1 && job.scanned < options.pages)
        std::printf("twain-scan: %d pages asked, %d scanned: the feeder is empty\n", options.pages, job.scanned);
    rc = session.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &job.ui);
    if (rc != TWRC_SUCCESS && job.exitCode == 0) job.exitCode = failed("disabling the data source", session, rc);
    return job.exitCode;
}

// The sim's command log for --trace: a file of its own, printed when the session ends.
class SimLog {
public:
    explicit SimLog(bool trace) {
        const char* setting = std::getenv("QL_SIM");
        if (!trace || !setting || std::string_view(setting).find("log=") != std::string_view::npos) return;
        char name[] = "/tmp/twain-scan-sim-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return;
        close(fd);
        path_ = name;
        setenv("QL_SIM", (std::string(setting) + ";log=" + path_).c_str(), 1);
    }
    ~SimLog() {
        if (path_.empty()) return;
        if (std::FILE* f = std::fopen(path_.c_str(), "r")) {
            std::printf("sim log:\n");
            char line[512];
            while (std::fgets(line, sizeof line, f)) std::fputs(line, stdout);
            std::fclose(f);
        }
        std::remove(path_.c_str());
    }
    SimLog(const SimLog&) = delete;
    SimLog& operator=(const SimLog&) = delete;

private:
    std::string path_;
};

// The process's threads other than the calling one.
std::size_t threadsOfTheProcess() { return ql_testing::threadCount(); }

// The threads before the session: this one, and a sanitizer runtime's helper, which starts with
// the first thread the process makes (one is made, joined and waited out for it).
std::size_t threadsBeforeTheSession() {
    static const std::size_t before = ql_testing::threadCountAtRest();
    return before;
}

std::size_t threadsBesideThisOne() {
    const std::size_t n = threadsOfTheProcess(), before = threadsBeforeTheSession();
    return n > before ? n - before : 0;
}

// The source to open. Ours is offered the bundle and selects it; the standard manager has no
// dialog on Linux, so the first listed source whose product name is the bundle's is taken (or the
// first of ours, or the manager's default).
TW_UINT16 selectSource(Session& session, const cf::Dictionary& deviceList, bool standardManager) {
    if (!standardManager) return session.manager(DAT_IDENTITY, MSG_USERSELECT, &session.sourceIdentity());
    std::string wanted;
    if (deviceList) {
        const cf::Dictionary identity = deviceList.get("IDENTITY").dictionary();
        if (identity) wanted = identity.get("DSName").stringValue();
    }
    std::optional<TW_IDENTITY> ours;
    TW_IDENTITY listed{};
    for (TW_UINT16 MSG = MSG_GETFIRST; session.manager(DAT_IDENTITY, MSG, &listed) == TWRC_SUCCESS; MSG = MSG_GETNEXT) {
        if (!wanted.empty() && identityString(listed.ProductName) == wanted) {
            session.sourceIdentity() = listed;
            return TWRC_SUCCESS;
        }
        if (!ours && identityString(listed.Manufacturer) == "PELVA") ours = listed;
    }
    if (ours) {
        session.sourceIdentity() = *ours;
        return TWRC_SUCCESS;
    }
    return session.manager(DAT_IDENTITY, MSG_GETDEFAULT, &session.sourceIdentity());
}

// --trace: the window-less scan requests of the user interface as the data source receives and
// relays them (each appears twice), with their crop records after the template.
class RequestTrace {
public:
    explicit RequestTrace(bool on) {
        if (!on) return;
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "UILessMode_Scan", nullptr, [](const ns::Notification& n) {
                const cf::Array crops = n.userInfo ? n.userInfo.get("CropItem").array() : cf::Array::null();
                std::printf("post UILessMode_Scan crops=%zu\n", crops && crops.size() > 0 ? crops.size() - 1 : 0);
            });
        // The advanced tab's request: each crop's resolution and corrections.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "AdvancedMode_Scan", nullptr, [](const ns::Notification& n) {
                const cf::Array crops = n.userInfo ? n.userInfo.get("CropItem").array() : cf::Array::null();
                for (std::size_t i = 0; crops && i < crops.size(); ++i) {
                    const cf::Dictionary c = crops.at(i).dictionary();
                    if (!c) continue;
                    std::printf(
                        "post AdvancedMode_Scan crop %zu Resolution=%lld UnsharpMask=%lld Descreen=%lld "
                        "BacklightCorrect=%lld\n",
                        i, static_cast<long long>(c.get("Resolution").intValue()),
                        static_cast<long long>(c.get("UnsharpMask").intValue()),
                        static_cast<long long>(c.get("Descreen").intValue()),
                        static_cast<long long>(c.get("BacklightCorrect").intValue()));
                }
            });
        // A change of the scanner part, by the tab and as the data source relays it.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "changeInputSourcePost", nullptr, [](const ns::Notification& n) {
                std::printf("post changeInputSourcePost InputSource=%lld\n",
                            static_cast<long long>(n.userInfo ? n.userInfo.get("InputSource").intValue(-1) : -1));
            });
    }
    ~RequestTrace() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    RequestTrace(const RequestTrace&) = delete;
    RequestTrace& operator=(const RequestTrace&) = delete;
};

// The data source's bundle found, the user's folders made, and the source (or the standard
// manager that finds it) loaded; 0, or the exit code.
int loadDataSource(const ScanOptions& options, std::string& bundle, cf::Dictionary& deviceList) {
    // The simulated model's own source unless one is named: a source opens only its own model.
    const char* simulated = std::getenv("QL_SIM");
    const SourceChoice choice = chooseSource(options, simulated ? simulated : "", bundleFolder());
    if (!choice.error.empty()) {
        std::fprintf(stderr, "twain-scan: %s\n", choice.error.c_str());
        return kExitFailure;
    }
    bundle = choice.bundle;
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle, ec)) {
        std::fprintf(stderr, "twain-scan: no data source bundle at %s\n", bundle.c_str());
        return kExitFailure;
    }
    deviceList = choice.deviceList ? choice.deviceList : deviceListOf(bundle);
    prepareUserFolders(bundle, deviceList);
    gSourceBundle = std::filesystem::absolute(bundle, ec).string();
    std::string why;
    if (!options.dsm.empty()) {
        // The standard manager finds the sources installed in its folder; ours is offered the bundle.
        if (!useManagerLibrary(options.dsm, &why)) {
            std::fprintf(stderr, "twain-scan: cannot load the source manager %s: %s\n", options.dsm.c_str(),
                         why.c_str());
            return kExitFailure;
        }
    } else if (!twain_dsm::registerSource(bundle, &why)) {
        std::fprintf(stderr, "twain-scan: cannot load the data source %s: %s\n", bundle.c_str(), why.c_str());
        return kExitFailure;
    }
    return 0;
}

// With the manager open: the source selected, asked for its identity, opened, scanned with (when
// the command line asks for a scan) and closed; 0, or the exit code.
int openAndScan(Session& session, const ScanOptions& options, const cf::Dictionary& deviceList) {
    TW_UINT16 rc = selectSource(session, deviceList, !options.dsm.empty());
    if (rc != TWRC_SUCCESS) return failed("selecting the data source", session, rc);
    TW_IDENTITY identity{};
    identity.Id = session.sourceIdentity().Id;
    rc = session.source(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
    if (rc != TWRC_SUCCESS) return failed("the identity query", session, rc);
    if ((rc = session.manager(DAT_IDENTITY, MSG_OPENDS, &session.sourceIdentity())) != TWRC_SUCCESS)
        return failed("opening the data source", session, rc);
    // A TWAIN 2 manager passes the source's messages to this procedure.
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&onManagerCallback);
    session.source(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
    const std::string name = identityString(session.sourceIdentity().ProductName);
    int exitCode = 0;
    if (scanRequested(options)) exitCode = scan(session, options);
    rc = session.manager(DAT_IDENTITY, MSG_CLOSEDS, &session.sourceIdentity());
    if (rc != TWRC_SUCCESS) {
        if (exitCode == 0) exitCode = failed("closing the data source", session, rc);
    } else if (!options.trace && !scanRequested(options)) {
        std::printf("twain-scan: opened and closed \"%s\"\n", name.c_str());
    }
    return exitCode;
}

// What the session leaves: its threads and plug-in instances under --trace, a message no failure
// took, and a window-less script that did not run to its end.
int reportSessionEnd(const ScanOptions& options, const WindowSession* windowLess, int exitCode) {
    // A source that left a thread behind (one still waiting for a silent device, say) shows here.
    if (options.trace) std::printf("threads left: %zu\n", threadsBesideThisOne());
    if (options.trace)
        std::printf("plug-in instances left: %llu\n",
                    static_cast<unsigned long long>(cf::PlugIn::totalInstanceCount()));
    // A message that no failure took is still the user's to read.
    if (const auto message = takeSourceMessage())
        std::fprintf(stderr, "twain-scan: %s\n", describeSourceMessage(*message, messageTexts()).c_str());
    if (windowLess) {
        if (const std::string left = windowLess->unfinished(); !left.empty()) {
            std::fprintf(stderr, "twain-scan: %s\n", left.c_str());
            if (exitCode == 0) exitCode = kExitFailure;
        }
    }
    return exitCode;
}

int run(const ScanOptions& options) {
    std::string bundle;
    cf::Dictionary deviceList = cf::Dictionary::null();
    if (const int code = loadDataSource(options, bundle, deviceList); code != 0) return code;

    // The host's thread is the one that turns the run loop the source posts its callbacks to.
    ns::MainThread::markMainThread();
    // Window-less with a script: the source's messages come up as windows that the script answers.
    std::unique_ptr<WindowSession> windowLess;
    if (options.noUI && !options.uiScript.empty()) {
        std::string why;
        windowLess = openWindowSession(true, options.uiScript, &why);
        if (!windowLess) {
            std::fprintf(stderr, "twain-scan: %s\n", why.c_str());
            return kExitFailure;
        }
    }
    Session session(hostIdentity(options), options.trace);
    const RequestTrace requestTrace(options.trace);
    TW_UINT16 rc = session.manager(DAT_PARENT, MSG_OPENDSM, nullptr);
    if (rc != TWRC_SUCCESS) return failed("opening the source manager", session, rc);

    takeManagerMemory(session.appIdentity());
    int exitCode = openAndScan(session, options, deviceList);
    rc = session.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr);
    if (rc != TWRC_SUCCESS && exitCode == 0) exitCode = failed("closing the source manager", session, rc);
    return reportSessionEnd(options, windowLess.get(), exitCode);
}

}  // namespace

// The message functions of the user-interface framework, which the data source finds in the host
// process when no framework is loaded. Nobody is there to press a button: the answer is 0, so the
// source neither retries nor asks again.
extern "C" {

std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                    std::int32_t n3) noexcept {
    // A notice (the scanner does not answer, say) is the user's to read now, while the work goes on.
    if (twain_scan::isSourceNotice(id)) {
        const std::string line = twain_scan::describeSourceNotice({id, {n1, n2, n3}}, messageTexts());
        std::fprintf(stderr, "twain-scan: %s\n", line.c_str());
        return 0;
    }
    twain_scan::keepSourceMessage({id, {n1, n2, n3}});
    return 0;
}

std::int32_t MES_ShowMessageAndTextMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                                                  const char* text) noexcept {
    try {
        twain_scan::keepSourceMessage({id, {n1, n2, n3}, text ? text : ""});
    } catch (...) {
        // A message that cannot be kept is not told; the failure's own line still is.
    }
    return 0;
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                            std::int32_t n3) noexcept {
    twain_scan::keepSourceMessage({id, {n1, n2, n3}});
    return 0;
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3) noexcept {
    twain_scan::keepSourceMessage({id, {n1, n2, n3}});
    return 0;
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args);
    if (parsed.help) {
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "twain-scan: %s\n", parsed.error.c_str());
        return kExitUsage;
    }
    if (auto reason = unavailableOption(*parsed.options)) {
        std::fprintf(stderr, "twain-scan: %s\n", reason->c_str());
        return kExitUsage;
    }
    // The simulated scanner reads its setting when the source loads the USB layer.
    const char* inherited = std::getenv("QL_SIM");
    if (auto sim = simSetting(*parsed.options, inherited ? inherited : "")) setenv("QL_SIM", sim->c_str(), 1);
    // Only --trace tells the threads left, and counting them at rest makes and waits out a thread.
    if (parsed.options->trace) threadsBeforeTheSession();
    try {
        SimLog simLog(parsed.options->trace);
        return run(*parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twain-scan: %s\n", e.what());
        return kExitFailure;
    }
}
