#include "selector/launcher/PKTCVN2_LaunchAppOption.h"

#include <initializer_list>

using launch::Descriptor;

namespace {

bool isText(const Descriptor& d, const char* text) {
    return d.descriptorType == launch::typeUnicodeText && d.text == text;
}

bool present(const std::optional<std::string>& s) { return s && !s->empty(); }

// An option's reader: position 1 names the option, positions 2.. are its arguments. Only text
// items count; another type keeps its position and leaves that argument as it was.
bool readArguments(const Descriptor& list, const char* name, std::initializer_list<std::optional<std::string>*> args) {
    if (list.items.empty() || !isText(list.items[0], name)) return false;
    std::size_t position = 1;
    for (auto* arg : args) {
        if (position >= list.items.size()) break;
        const Descriptor& item = list.items[position++];
        if (item.descriptorType == launch::typeUnicodeText) *arg = item.text;
    }
    return true;
}

}  // namespace

PKTCVN2_LaunchAppOption::PKTCVN2_LaunchAppOption(const launch::AppleEvent* event, bool openEvent, bool reopenEvent)
    : mEnableOpenEvent(openEvent), mEnableReopenEvent(reopenEvent) {
    setLaunchOptionsAtAppleEvent(event);
}

void PKTCVN2_LaunchAppOption::setLaunchOptionsAtAppleEvent(const launch::AppleEvent* event) {
    if (event == nullptr || event->returnID == 0) return;
    const bool open = event->eventID == launch::kAEOpenApplication && mEnableOpenEvent;
    const bool reopen = event->eventID == launch::kAEReopenApplication && mEnableReopenEvent;
    if (event->eventClass != launch::kCoreEventClass || !(open || reopen)) return;
    if (!event->propData) return;
    const Descriptor& param = *event->propData;
    if (param.descriptorType == launch::typeType) {
        if (param.typeCode == launch::keyAELaunchedAsLogInItem) mLaunchedAsLogInItem = true;
    } else if (param.descriptorType == launch::typeAEList) {
        setLaunchOptionsAtListDescriptor(param, 1);
    }
}

void PKTCVN2_LaunchAppOption::setLaunchOptionsAtListDescriptor(const Descriptor& list, int depth) {
    if (depth > kLaunchOptionMaxListDepth) return;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const Descriptor& item = list.items[i];
        if (item.descriptorType == launch::typeAEList) {
            setLaunchOptionsAtListDescriptor(item, depth + 1);
        } else if (i == 0 && item.descriptorType == launch::typeUnicodeText) {
            if (item.text == kLaunchOptionName)
                setFOptionAtListDescriptor(list);
            else if (item.text == kLaunchOptionSelectByBonjourName)
                setRBOptionAtListDescriptor(list);
            else if (item.text == kLaunchOptionSelectByMACAddress)
                setRMOptionAtListDescriptor(list);
            else if (item.text == kLaunchOptionDisableOldApp)
                setCOptionAtListDescriptor(list);
            else if (item.text == kLaunchOptionLaunchAgent)
                mIsLaunchSelectorAgent = true;
            else if (item.text == kLaunchOptionQuit)
                mIsQuitSelectorApplication = true;
        }
    }
}

void PKTCVN2_LaunchAppOption::setFOptionAtListDescriptor(const Descriptor& list) {
    if (readArguments(list, kLaunchOptionName, {&mLaunchApplicationName})) mHasLaunchApplicationName = true;
}

void PKTCVN2_LaunchAppOption::setCOptionAtListDescriptor(const Descriptor& list) {
    if (readArguments(list, kLaunchOptionDisableOldApp, {&mDisableDataSourceName})) mIsDisableOldAppSetting = true;
}

void PKTCVN2_LaunchAppOption::setRBOptionAtListDescriptor(const Descriptor& list) {
    if (readArguments(list, kLaunchOptionSelectByBonjourName,
                      {&mSelectModelName, &mSelectMACAddress, &mSelectBonjourName}))
        mIsSelectDeviceAtBonjourName = true;
}

void PKTCVN2_LaunchAppOption::setRMOptionAtListDescriptor(const Descriptor& list) {
    if (readArguments(list, kLaunchOptionSelectByMACAddress, {&mSelectModelName, &mSelectMACAddress}))
        mIsSelectDeviceAtMACAddress = true;
}

bool PKTCVN2_LaunchAppOption::isValidLaunchApplicationName() const {
    return mHasLaunchApplicationName && present(mLaunchApplicationName);
}
bool PKTCVN2_LaunchAppOption::isValidParamDisableOldAppSetting() const {
    return mIsDisableOldAppSetting && present(mDisableDataSourceName);
}
bool PKTCVN2_LaunchAppOption::isValidParamSelectDeviceAtBonjourName() const {
    return mIsSelectDeviceAtBonjourName && present(mSelectModelName) && present(mSelectMACAddress) &&
           present(mSelectBonjourName);
}
bool PKTCVN2_LaunchAppOption::isValidParamSelectDeviceAtMACAddress() const {
    return mIsSelectDeviceAtMACAddress && present(mSelectModelName) && present(mSelectMACAddress);
}
