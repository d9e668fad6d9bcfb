// Stand-ins for what lies behind the Scanner tab's device requests: the data source and scan
// module (one double: it takes only requests posted with the user-interface module object and
// answers as the scan module does), the current mode's calibration hand-over, the volumes of a
// path, and a folder tree of the cases the pickers sort.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "ui/module/settings/folder_open_dialog.h"

namespace uim::settings::testing {

// The identities the prefs dialog is given as data source and module.
struct Identities {
    char dataSource = 'd';
    char module = 'm';
};

class DeviceDouble {
public:
    explicit DeviceDouble(const Identities& ids);
    ~DeviceDouble();
    DeviceDouble(const DeviceDouble&) = delete;
    DeviceDouble& operator=(const DeviceDouble&) = delete;

    // Calibration: the answer posted as "ManualCalibrationErrorPost" from the data source (none: no
    // answer at all).
    std::optional<cf::Dictionary> calibrationAnswer;
    std::vector<std::int64_t> calibrationModes;
    // Self-test: the status post's userInfo (nullopt: no status post; a null dictionary: one without
    // userInfo); what else runs inside the request.
    std::optional<cf::Dictionary> testStatus;
    std::function<void()> duringTest;
    struct TestSeen {
        bool startEnabled = true, closeEnabled = true, insideModal = false;
        double at = 0;  // the clock, seconds
    };
    std::vector<TestSeen> tests;
    // Quiet time: the answer values written into the read request, the write's status, and what
    // each request carried and saw.
    cf::Dictionary readAnswer;
    std::optional<std::int64_t> writeStatus = 0;
    std::vector<cf::Dictionary> writes;
    struct Waiting {
        bool shown = false;
        std::string text, title;
    };
    std::vector<Waiting> waits;
    int reads = 0;

private:
    void waitingWindow();
    const Identities& mIds;
};

// The mode: confirms (or declines) and posts "ExecuteCalibrationPost" with the module object.
class ModeDouble {
public:
    explicit ModeDouble(const Identities& ids);
    ~ModeDouble();
    ModeDouble(const ModeDouble&) = delete;
    ModeDouble& operator=(const ModeDouble&) = delete;
    bool confirm = true;
    int asked = 0;

private:
    const Identities& mIds;
};

// Paths by leading part: what the fake says of them; anything else: a fixed local disk with room.
class VolumeFake : public VolumeInfo {
public:
    std::map<std::string, VolumeFacts> facts_;
    std::vector<std::string> unreadable, network;
    std::map<std::string, std::uint64_t> free;
    std::optional<VolumeFacts> facts(const std::string& path) override;
    bool isRemovable(const std::string& path) override;
    bool isNetwork(const std::string& path) override;
    std::optional<std::uint64_t> freeBytes(const std::string& path) override;

private:
    template <class Map>
    static const typename Map::mapped_type* under(const Map& m, const std::string& path);
    static bool listed(const std::vector<std::string>& roots, const std::string& path);
};

// root/ with: "locked" (0500), "link" (to "plain"), "plain", "x.fpbf", "x.app", "sounds"
// holding a.wav, b.WAV, c.mid, d.mp3, e.txt, f.wav (unreadable, 0000) and a folder "more".
struct Tree {
    explicit Tree(const std::filesystem::path& root);
    ~Tree();
    std::filesystem::path root;
    std::string path(const std::string& relative) const { return (root / relative).string(); }
};

}  // namespace uim::settings::testing
