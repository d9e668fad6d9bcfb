// The launch options of the launcher and the agent: read once from the open or reopen event's
// property-data parameter, then only answered.
#pragma once

#include <optional>
#include <string>

#include "platform/launch/events.h"

// Option names of the lists, compared exactly and with case.
inline constexpr char kLaunchOptionName[] = "-f";
inline constexpr char kLaunchOptionDisableOldApp[] = "-c";
inline constexpr char kLaunchOptionSelectByBonjourName[] = "-rb";
inline constexpr char kLaunchOptionSelectByMACAddress[] = "-rm";
inline constexpr char kLaunchOptionLaunchAgent[] = "-h";
inline constexpr char kLaunchOptionQuit[] = "-q";

// Lists nested deeper than this inside the parameter are ignored: the event comes from another
// process, and the walk must stay bounded.
inline constexpr int kLaunchOptionMaxListDepth = 8;

class PKTCVN2_LaunchAppOption {
public:
    // initWithAppleEvent:OpenEvent:ReopenEvent:
    PKTCVN2_LaunchAppOption(const launch::AppleEvent* event, bool openEvent, bool reopenEvent);

    bool isLaunchedAsLogInItem() const { return mLaunchedAsLogInItem; }
    bool hasLaunchApplicationName() const { return mHasLaunchApplicationName; }
    bool isValidLaunchApplicationName() const;
    std::optional<std::string> launchApplicationName() const { return mLaunchApplicationName; }
    bool isLaunchSelectorAgent() const { return mIsLaunchSelectorAgent; }
    bool isDisableOldAppSetting() const { return mIsDisableOldAppSetting; }
    bool isValidParamDisableOldAppSetting() const;
    std::optional<std::string> disableDataSourceName() const { return mDisableDataSourceName; }
    bool isSelectDeviceAtBonjourName() const { return mIsSelectDeviceAtBonjourName; }
    bool isValidParamSelectDeviceAtBonjourName() const;
    bool isSelectDeviceAtMACAddress() const { return mIsSelectDeviceAtMACAddress; }
    bool isValidParamSelectDeviceAtMACAddress() const;
    std::optional<std::string> selectModelName() const { return mSelectModelName; }
    std::optional<std::string> selectBonjourName() const { return mSelectBonjourName; }
    std::optional<std::string> selectMACAddress() const { return mSelectMACAddress; }
    bool isQuitSelectorApplication() const { return mIsQuitSelectorApplication; }

private:
    void setLaunchOptionsAtAppleEvent(const launch::AppleEvent* event);
    void setLaunchOptionsAtListDescriptor(const launch::Descriptor& list, int depth);
    void setFOptionAtListDescriptor(const launch::Descriptor& list);
    void setCOptionAtListDescriptor(const launch::Descriptor& list);
    void setRBOptionAtListDescriptor(const launch::Descriptor& list);
    void setRMOptionAtListDescriptor(const launch::Descriptor& list);

    bool mEnableOpenEvent = false;
    bool mEnableReopenEvent = false;
    bool mLaunchedAsLogInItem = false;
    bool mHasLaunchApplicationName = false;
    std::optional<std::string> mLaunchApplicationName;
    bool mIsLaunchSelectorAgent = false;
    bool mIsDisableOldAppSetting = false;
    std::optional<std::string> mDisableDataSourceName;
    bool mIsSelectDeviceAtBonjourName = false;
    bool mIsSelectDeviceAtMACAddress = false;
    std::optional<std::string> mSelectModelName;
    std::optional<std::string> mSelectBonjourName;
    std::optional<std::string> mSelectMACAddress;
    bool mIsQuitSelectorApplication = false;
};
