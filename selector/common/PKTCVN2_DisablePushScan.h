// The takeover from the older generation of the suite: the data source's entries are removed from
// the older files "ScanSelect.plist" and "ScanSelect2.plist", the older selector is quit and
// started again hidden, and a running utility is asked to reread its file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"

inline constexpr char kScanSelectPath[] = "/Library/Preferences/Pelva/Quillora/ScanSelect.plist";
inline constexpr char kScanSelect2Path[] = "/Library/Preferences/Pelva/Quillora/ScanSelect2.plist";
inline constexpr std::uint32_t kNamedInScanSelect = 1;
inline constexpr std::uint32_t kNamedInScanSelect2 = 2;
inline constexpr int kOldSelectorRelaunchTries = 60;

class PKTCVN2_DisablePushScan {
public:
    // The older files live below `homeFolder`; empty: the user's home folder.
    explicit PKTCVN2_DisablePushScan(std::string homeFolder = {});

    bool disableAtDataSourceName(const std::optional<std::string>& name);
    bool isQuitSelectorError() const { return mQuitSelectorError != 0; }
    void confirmPreviousSelectAtDataSourceName(const std::optional<std::string>& name, std::uint32_t* select) const;
    void confirmPreviousSelectMainAtDataSourceName(const std::optional<std::string>& name, const std::string& path,
                                                   int type, std::uint32_t* select) const;
    static bool removeInModelArray(const cf::Array& entries, const std::string& name);
    bool removeInScanSelectPlistAtDataSourceName(const std::string& name) const;
    bool removeInScanSelect2PlistAtDataSourceName(const std::string& name) const;
    bool disableUtilityAppAtDataSourceName(const std::string& name);
    bool disableSelector2AppAtDataSourceName(const std::string& name);

    std::string scanSelectPath() const { return mHome + kScanSelectPath; }
    std::string scanSelect2Path() const { return mHome + kScanSelect2Path; }
    // The pause before each try to start the older selector again (1 s; tests shorten it).
    static void setRelaunchPause(double seconds);

private:
    std::string mHome;
    std::uint8_t mQuitSelectorError = 0;
};
