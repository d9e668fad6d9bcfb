// The controller's table, its hooks, the installed-driver list and the supported models.
#include "selector/main/PKTCVN2_SelectorMain.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/sys/sys.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/PKTCVN2_DecodeData.h"
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"
#include "twain_source/capabilities/twain_handler.h"

namespace {

// Both parts are bare words: keepProductLine compares them with the ends of a name, and
// getDSNameInInstalledDriverAtModelName adds the spaces when it joins them with a model.
constexpr char kProductLinePrefix[] = "Pelva";
constexpr char kProductLineSuffix[] = "Network";

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}
// The length test has to come first, because the unsigned difference would wrap for a string
// shorter than the suffix.
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Checks strictly for well-formed UTF-8. An empty string passes, so productNameOf tests for that
// case itself.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or a lead
        // byte above 0xF7.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Refusing a sequence that runs past the end keeps the inner loop's reads inside the
        // string.
        if (n == 0 || i + n > s.size()) return false;
        // The shift leaves the lead byte's payload bits. For E2 82 AC, n is 3 and the mask 0x0F,
        // so code goes 0x2, 0x82, 0x20AC.
        std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the sequence length: C0 80 decodes to 0, which is below the 0x80
        // required of two bytes, and is refused.
        if (code < kMin[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += n;
    }
    return true;
}

}  // namespace

OptionalText PKTCVN2_IsInstalledDriver::productNameOf(const TW_IDENTITY& identity) {
    const char* name = identity.ProductName;
    // The search is bounded by the field's size, so a field without a terminator is never read
    // beyond its end.
    const void* end = std::memchr(name, '\0', sizeof identity.ProductName);
    if (!end) return std::nullopt;
    const std::string text(name, static_cast<const char*>(end));
    if (text.empty() || !validUtf8(text)) return std::nullopt;
    return text;
}

// The old list goes first, so a missing or failing lister leaves it empty instead of stale. An
// identity without a usable name is skipped and the others still count.
void PKTCVN2_IsInstalledDriver::getDSNameList(const SourceLister& listSources) {
    mDataSourceNameList.clear();
    std::vector<TW_IDENTITY> identities;
    if (!listSources || !listSources(identities)) return;
    std::vector<std::string> names;
    for (const TW_IDENTITY& identity : identities)
        if (const OptionalText name = productNameOf(identity)) names.push_back(*name);
    mDataSourceNameList = keepProductLine(names);
}

bool PKTCVN2_IsInstalledDriver::listSourcesThroughManager(std::vector<TW_IDENTITY>& identities) {
    identities.clear();
    // Each string starts with its length byte, such as 5 for "Apple". The literals are split there
    // because a hex escape takes in every hex digit that follows, and the "A" of "Apple" would be
    // one.
    TWAINHandler manager(reinterpret_cast<const unsigned char*>("\x05"
                                                                "Apple"),
                         reinterpret_cast<const unsigned char*>("\x0E"
                                                                "Direct-Connect"),
                         reinterpret_cast<const unsigned char*>("\x10"
                                                                "TWAINClientCocoa"),
                         reinterpret_cast<const unsigned char*>("\x04"
                                                                "1.00"));
    // A refusal leaves the client's flag set; the manager refuses its close as well.
    if (manager.openDSM() != TWRC_SUCCESS) return false;
    const int count = manager.getDSCount();
    for (int i = 0; i < count; ++i) {
        // The argument is 0 for the first request and 1 for the later ones, so the requests must
        // stay in this order. A refused entry is left out without ending the loop.
        if (manager.getDSIdentity(i == 0 ? 0 : 1) != TWRC_SUCCESS) continue;
        identities.push_back(manager.dsIdentity);
    }
    return true;  // the client's release closes the manager
}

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

// The whole name must match exactly: model "A1" is looked up as "Pelva A1 Network". A kept name
// with other spacing is therefore in the list but found for no model.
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
    // The hook captures this object, which is sound only because the class can't be copied.
    // Whoever sets another function through hooks() replaces it.
    mHooks.refreshPollingThreadAndBonjour = [this] { return refreshPollingThreadAndBonjour(); };
}

// Defined here, where PKTCVN2_NetworkDeviceListManager is a complete type; the header only
// declares it, and the unique_ptr member needs the full type to delete it.
PKTCVN2_SelectorMain::~PKTCVN2_SelectorMain() {
    stopGetNetworkDeviceList();
    releaseConnectionToAgent();
}

std::string PKTCVN2_SelectorMain::selectionFolder() const { return mHome + "/" + kPCVSelectorFolder; }
std::string PKTCVN2_SelectorMain::selectionFilePath() const { return selectionFolder() + "/" + kPCVSelectorFileName; }

PKTCVN2_SelectorMain::Group PKTCVN2_SelectorMain::deviceInfoListAtDeviceName(const OptionalText& model) const {
    for (const Group& group : mDeviceList)
        if (group->isEqualDeviceName(model)) return group;
    return nullptr;
}

// The data source name and the dummy's PC count only when the group is made; an existing group
// comes back unchanged. The installed flag is also taken at that moment, so mDataSourceNameList
// must be filled before the first group.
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

// When the file can't be decoded the list stays empty, and isTargetDeviceName then answers false
// for every model.
void PKTCVN2_SelectorMain::loadSupportedModelName(const std::string& scanDataPath) {
    mSupportedModelNames.clear();
    if (auto names = PKTCVN2_DecodeData().decode_data(scanDataPath))
        mSupportedModelNames.insert(mSupportedModelNames.end(), names->begin(), names->end());
}

bool PKTCVN2_SelectorMain::isTargetDeviceName(const OptionalText& model) const {
    return model &&
           std::find(mSupportedModelNames.begin(), mSupportedModelNames.end(), *model) != mSupportedModelNames.end();
}

void PKTCVN2_SelectorMain::setNetworkDeviceSource(std::function<std::vector<PKTCVN2_DeviceInfo>()> source) {
    mNetworkSource = std::move(source);
}

// The current manager is stopped before the assignment destroys it.
void PKTCVN2_SelectorMain::setNetworkDeviceManager(std::unique_ptr<PKTCVN2_NetworkDeviceListManager> manager) {
    stopGetNetworkDeviceList();
    mNWDeviceManager = std::move(manager);
}
