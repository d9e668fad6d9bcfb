// The controller's table, its hooks, the installed-driver list and the supported models.
#include "selector/main/PKTCVN2_SelectorMain.h"

#include <algorithm>

#include "platform/sys/sys.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/PKTCVN2_DecodeData.h"
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"

namespace {

constexpr char kProductLinePrefix[] = "Pelva";
constexpr char kProductLineSuffix[] = "Network";

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

PKTCVN2_IsInstalledDriver::PKTCVN2_IsInstalledDriver(std::vector<std::string> names) { setNames(std::move(names)); }

void PKTCVN2_IsInstalledDriver::setNames(std::vector<std::string> names) {
    mDataSourceNameList = keepProductLine(names);
}

std::vector<std::string> PKTCVN2_IsInstalledDriver::keepProductLine(const std::vector<std::string>& productNames) {
    std::vector<std::string> kept;
    for (const std::string& name : productNames)
        if (startsWith(name, kProductLinePrefix) && endsWith(name, kProductLineSuffix)) kept.push_back(name);
    return kept;
}

OptionalText PKTCVN2_IsInstalledDriver::getDSNameInInstalledDriverAtModelName(const OptionalText& model) const {
    if (!model) return std::nullopt;
    const std::string name = std::string(kProductLinePrefix) + " " + *model + " " + kProductLineSuffix;
    if (std::find(mDataSourceNameList.begin(), mDataSourceNameList.end(), name) == mDataSourceNameList.end())
        return std::nullopt;
    return name;
}

bool PKTCVN2_IsInstalledDriver::isInstalledDriverAtModelName(const OptionalText& model) const {
    return getDSNameInInstalledDriverAtModelName(model).has_value();
}

PKTCVN2_SelectorMain::PKTCVN2_SelectorMain(std::string homeFolder)
    : mHome(homeFolder.empty() ? sys::homeFolder() : std::move(homeFolder)) {
    mHooks.refreshPollingThreadAndBonjour = [] { return true; };
}

PKTCVN2_SelectorMain::~PKTCVN2_SelectorMain() { stopGetNetworkDeviceList(); }

std::string PKTCVN2_SelectorMain::selectionFolder() const { return mHome + "/" + kPCVSelectorFolder; }
std::string PKTCVN2_SelectorMain::selectionFilePath() const {
    return selectionFolder() + "/" + kPCVSelectorFileName;
}

PKTCVN2_SelectorMain::Group PKTCVN2_SelectorMain::deviceInfoListAtDeviceName(const OptionalText& model) const {
    for (const Group& group : mDeviceList)
        if (group->isEqualDeviceName(model)) return group;
    return nullptr;
}

PKTCVN2_SelectorMain::Group PKTCVN2_SelectorMain::groupForModel(const OptionalText& model,
                                                                const OptionalText& dataSourceName,
                                                                std::uint8_t dummyPC) {
    if (Group group = deviceInfoListAtDeviceName(model)) return group;
    auto group = std::make_shared<PKTCVN2_DeviceInfoList>();
    group->initWithDeviceName(model, mDataSourceNameList.isInstalledDriverAtModelName(model) ? 1 : 0, dataSourceName);
    auto dummy = std::make_shared<PKTCVN2_DeviceInfo>();
    dummy->initDummyWithDeviceName(model);
    dummy->setPC(dummyPC);
    group->addDevice(dummy);
    mDeviceList.push_back(group);
    return group;
}

void PKTCVN2_SelectorMain::loadSupportedModelName(const std::string& scanDataPath) {
    mSupportedModelNames.clear();
    if (auto names = PKTCVN2_DecodeData().decode_data(scanDataPath))
        mSupportedModelNames.insert(mSupportedModelNames.end(), names->begin(), names->end());
}

bool PKTCVN2_SelectorMain::isTargetDeviceName(const OptionalText& model) const {
    return model && std::find(mSupportedModelNames.begin(), mSupportedModelNames.end(), *model) !=
                        mSupportedModelNames.end();
}

void PKTCVN2_SelectorMain::setNetworkDeviceSource(std::function<std::vector<PKTCVN2_DeviceInfo>()> source) {
    mNetworkSource = std::move(source);
}

void PKTCVN2_SelectorMain::setNetworkDeviceManager(std::unique_ptr<PKTCVN2_NetworkDeviceListManager> manager) {
    stopGetNetworkDeviceList();
    mNWDeviceManager = std::move(manager);
}
