// twain-scan: a command-line TWAIN host. It loads a data source through the source manager
// stand-in and walks the TWAIN states. Exit status: 0 done, 1 the session failed, 2 a command
// line it cannot take.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/dsm/dsm.h"
#include "host/twain-scan/options.h"
#include "host/twain-scan/twain_names.h"

namespace {

using namespace twain_scan;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The data source of the build: <build>/bundles/twain_source.plugin beside <build>/host/.
std::string defaultSource() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto candidate = exe.parent_path().parent_path() / "bundles" / "twain_source.plugin";
        if (std::filesystem::exists(candidate, ec)) return candidate.string();
    }
    return std::string(QL_TWAIN_SCAN_BUNDLE_DIR) + "/twain_source.plugin";
}

void setPascal(TW_STR32& field, const std::string& text) {
    std::memset(field, 0, sizeof field);
    const std::size_t n = std::min<std::size_t>(text.size(), 32);
    field[0] = static_cast<char>(n);
    std::memcpy(field + 1, text.data(), n);
}

std::string pascalText(const TW_STR32& field) {
    const auto n = std::min<std::size_t>(static_cast<unsigned char>(field[0]), 32);
    return std::string(field + 1, n);
}

TW_IDENTITY hostIdentity(const ScanOptions& options) {
    TW_IDENTITY id{};
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    setPascal(id.Version.Info, "1.0");
    id.ProtocolMajor = TWON_PROTOCOLMAJOR;
    id.ProtocolMinor = TWON_PROTOCOLMINOR;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    HostName name = options.hostIdentity.value_or(HostName{"Quillora", "Tools", "twain-scan"});
    setPascal(id.Manufacturer, name.manufacturer);
    setPascal(id.ProductFamily, name.productFamily);
    setPascal(id.ProductName, name.productName);
    return id;
}

// The host's side of a TWAIN session: its identity, its TWAIN state and the trace.
class Session {
public:
    Session(TW_IDENTITY app, bool trace) : app_(app), trace_(trace) {}

    // To the manager (no destination) or to the source.
    TW_UINT16 manager(TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) { return call(nullptr, DG_CONTROL, DAT, MSG, data); }
    TW_UINT16 source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return call(&source_, DG, DAT, MSG, data);
    }

    TW_IDENTITY& sourceIdentity() { return source_; }
    int state() const { return state_; }
    TW_UINT16 lastConditionCode() const { return cc_; }

private:
    TW_UINT16 call(pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        TW_UINT16 rc = DSM_Entry(&app_, dest, DG, DAT, MSG, data);
        cc_ = TWCC_SUCCESS;
        if (rc == TWRC_FAILURE) {
            TW_STATUS status{};
            DSM_Entry(&app_, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
            cc_ = status.ConditionCode;
        }
        if (rc == TWRC_SUCCESS && DG == DG_CONTROL) {
            if (DAT == DAT_PARENT && MSG == MSG_OPENDSM) state_ = 3;
            if (DAT == DAT_PARENT && MSG == MSG_CLOSEDSM) state_ = 2;
            if (DAT == DAT_IDENTITY && MSG == MSG_OPENDS) state_ = 4;
            if (DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS) state_ = 3;
        }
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

int failed(const char* what, const Session& session, TW_UINT16 rc) {
    std::fprintf(stderr, "twain-scan: %s failed: %s cc=%u\n", what, rcName(rc).c_str(), session.lastConditionCode());
    return kExitFailure;
}

int run(const ScanOptions& options) {
    const std::string bundle = options.source.empty() ? defaultSource() : options.source;
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle, ec)) {
        std::fprintf(stderr, "twain-scan: no data source bundle at %s\n", bundle.c_str());
        return kExitFailure;
    }
    std::string why;
    if (!twain_dsm::registerSource(bundle, &why)) {
        std::fprintf(stderr, "twain-scan: cannot load the data source %s: %s\n", bundle.c_str(), why.c_str());
        return kExitFailure;
    }

    Session session(hostIdentity(options), options.trace);
    TW_UINT16 rc = session.manager(DAT_PARENT, MSG_OPENDSM, nullptr);
    if (rc != TWRC_SUCCESS) return failed("opening the source manager", session, rc);

    int exitCode = 0;
    rc = session.manager(DAT_IDENTITY, MSG_USERSELECT, &session.sourceIdentity());
    if (rc != TWRC_SUCCESS) {
        exitCode = failed("selecting the data source", session, rc);
    } else {
        TW_IDENTITY identity{};
        identity.Id = session.sourceIdentity().Id;
        rc = session.source(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
        if (rc != TWRC_SUCCESS) {
            exitCode = failed("the identity query", session, rc);
        } else if ((rc = session.manager(DAT_IDENTITY, MSG_OPENDS, &session.sourceIdentity())) != TWRC_SUCCESS) {
            exitCode = failed("opening the data source", session, rc);
        } else {
            const std::string name = pascalText(session.sourceIdentity().ProductName);
            rc = session.manager(DAT_IDENTITY, MSG_CLOSEDS, &session.sourceIdentity());
            if (rc != TWRC_SUCCESS) exitCode = failed("closing the data source", session, rc);
            else if (!options.trace) std::printf("twain-scan: opened and closed \"%s\"\n", name.c_str());
        }
    }
    rc = session.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr);
    if (rc != TWRC_SUCCESS && exitCode == 0) exitCode = failed("closing the source manager", session, rc);
    return exitCode;
}

}  // namespace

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
    try {
        return run(*parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twain-scan: %s\n", e.what());
        return kExitFailure;
    }
}
