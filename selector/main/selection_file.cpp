// The selection file "PCVSelector.plist" and the rules that keep the choices consistent: one PC
// device per model, at most MaxButton panel devices, the least recently used giving way.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/cf/plist.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/selection_file_lock.h"
#include "selector/common/writable_text.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

namespace {

// The selection file as read, its texts cleaned of what the writer refuses (a control character
// another program or a device name put there), so that every later save succeeds; none when it
// cannot be read as a dictionary.
cf::Dictionary readSelection(const std::string& path) {
    // A missing file, an unparsable one and one whose root is no dictionary all give the null
    // dictionary; callers that must tell them apart look at the file themselves.
    const auto root = cf::readPlistFile(path);
    if (!root || !root->dictionary()) return cf::Dictionary::null();
    return selector_text::writableCopy(*root).dictionary();
}

// A null dictionary, a missing key and a value that is no string all give none, so callers can
// pass the result of a failed lookup straight in.
OptionalText textAt(const cf::Dictionary& d, const char* key) {
    if (!d) return std::nullopt;
    const cf::Value value = d.get(key);  // string() points into it
    if (const std::string* s = value.string()) return *s;
    return std::nullopt;
}

// The integer value of a text, as the readers take "1" and "0".
long long intOfText(const OptionalText& text) {
    // A missing text counts as 0, and so does one that does not start with a number, since strtoll
    // then converts nothing.
    if (!text) return 0;
    return std::strtoll(text->c_str(), nullptr, 10);
}

// A model entry's "Device" when it passes the check, else none (the entry is dropped).
OptionalText checkedDevice(const cf::Dictionary& entry) {
    OptionalText device = textAt(entry, kSelDeviceKey);
    if (!device || !selection_fields::validDevice(*device)) return std::nullopt;
    return device;
}

// A model entry with a non-empty "LIST" and a "Device" that passes the check.
bool usableModelEntry(const cf::Value& value, cf::Dictionary& entry, cf::Array& list, OptionalText& device) {
    // The out parameters are overwritten even when the result is false, so callers use them only
    // after true.
    entry = value.dictionary();
    if (!entry) return false;
    list = entry.get(kSelListKey).array();
    if (!list || list.empty()) return false;
    device = checkedDevice(entry);
    return device.has_value();
}

// The fields of one device entry after the load-time checks; none when the MAC is invalid.
struct DeviceFields {
    OptionalText bonjourName, ip, mac, latest;
};
std::optional<DeviceFields> checkedFields(const cf::Dictionary& entry) {
    DeviceFields f;
    f.mac = textAt(entry, kSelMACKey);
    if (!f.mac || !selection_fields::validMAC(*f.mac)) return std::nullopt;
    f.bonjourName = textAt(entry, kSelBonjourNameKey);
    f.ip = textAt(entry, kSelIPKey);
    if (f.ip && !selection_fields::validIP(*f.ip)) f.ip.reset();
    f.latest = textAt(entry, kSelLatestAccessKey);
    if (f.latest && !selection_fields::validLatestAccess(*f.latest)) f.latest.reset();
    return f;
}

// The group's record with the entry's identity (the Bonjour flag is whether it names a service),
// made and added when there is none.
PKTCVN2_DeviceInfoList::Device recordFor(PKTCVN2_DeviceInfoList& group, const OptionalText& model,
                                         const DeviceFields& fields) {
    const std::uint8_t bonjour = fields.bonjourName ? 1 : 0;
    // A panel entry with the MAC and name of a PC entry finds the record made for that one, so a
    // single record carries both flags. The found record keeps its IP; the one in fields is used
    // only for a new record.
    if (auto record = group.deviceAtMACAdress(fields.mac, bonjour, fields.bonjourName)) return record;
    auto record = std::make_shared<PKTCVN2_DeviceInfo>();
    record->initWithDeviceName(model, fields.bonjourName, fields.mac, fields.ip, bonjour, std::nullopt);
    group.addDevice(record);
    return record;
}

}  // namespace

namespace selection_fields {

// Six pairs of hex digits with five dots make 17 characters, and the dots stand at 2, 5, 8, 11 and
// 14, where i % 3 is 2. Both letter cases pass.
bool validMAC(const std::string& mac) {
    if (mac.size() != 17) return false;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const char c = mac[i];
        if (i % 3 == 2) {
            if (c != '.') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            // The cast above is needed because isxdigit is undefined for the negative values a
            // plain char can have.
            return false;
        }
    }
    return true;
}

bool validIP(const std::string& ip) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        // Stopping after four digits keeps value at 9999 or less, so a long run of digits cannot
        // overflow it; the fourth digit is read only so that the next line can refuse it.
        while (i < ip.size() && ip[i] >= '0' && ip[i] <= '9' && digits < 4) {
            value = value * 10 + (ip[i] - '0');
            ++digits;
            ++i;
        }
        // No digits covers an empty text, "10..0.2" and a trailing dot, where the loop comes round
        // once more at the end of the text.
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == ip.size()) return parts == 4;
        // After four parts even a dot is refused: "10.0.0.2.5" fails here, while "10.0.0" reaches
        // the end with three parts and fails above.
        if (ip[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool validDevice(const std::string& device) {
    if (device.empty() || device.size() > 255) return false;
    // The bytes are taken as unsigned so that those of a UTF-8 name, 0x80 and up, are not negative
    // and do not fall under the control character test.
    for (unsigned char c : device)
        if (c == ';' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// The fixed length of 17 digits lets getLRUDevice compare these as texts and get the numeric
// order. The digits are not checked to form a real date.
bool validLatestAccess(const std::string& latest) {
    if (latest.size() != 17) return false;
    for (char c : latest)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace selection_fields

void PKTCVN2_SelectorMain::loadSelectionAtStart() {
    mkQuilloraDir();
    // Only a file that does not exist is written here. An unreadable one makes the load return
    // true and stays as it is until the next save.
    if (!loadPCVSelectorPlist()) savePCVSelectorPlist();
}

// mkdir makes one level at a time, so the parents come first. Its results are ignored: usually the
// folders exist already, and a real failure shows when the save cannot take its lock or write.
void PKTCVN2_SelectorMain::mkQuilloraDir() {
    // A Linux home has no Library/Preferences of its own: those two come first.
    for (const std::string& folder : {mHome + "/Library", mHome + "/Library/Preferences",
                                      mHome + "/" + kPCVSelectorFolderParent, selectionFolder()})
        ::mkdir(folder.c_str(), 0755);
}

void PKTCVN2_SelectorMain::loadScanInfo(const std::string& scanInfoPath) {
    const auto root = cf::readPlistFile(scanInfoPath);
    if (!root) return;
    const cf::Dictionary d = root->dictionary();
    if (!d || !d.get("MaxButton").isNumber()) return;
    const auto value = d.get("MaxButton").intValue();
    // The range is checked on the wide value before the cast to int. Anything outside 0 to 1000
    // leaves the earlier limit in place, as a missing file does.
    if (value >= 0 && value <= 1000) mMaxButton = static_cast<int>(value);
}

// The result tells whether the file exists, not whether anything was loaded.
bool PKTCVN2_SelectorMain::loadPCVSelectorPlist() {
    struct stat st {};
    const bool exists = ::stat(selectionFilePath().c_str(), &st) == 0;
    const cf::Dictionary d = readSelection(selectionFilePath());
    if (!d) return exists;
    if (const OptionalText enable = textAt(d, kSelNSUEnableKey)) mPanelScanEnable = intOfText(enable) != 0;
    const cf::Array pc = d.get(kSelPCScanKey).array();
    // Without a PCScan array the panel entries are not read either. That is why renderFile writes
    // both arrays even when they are empty.
    if (!pc) return exists;
    // The PC entries go first: the panel pass looks for a PC choice in each group and gives it to
    // the dummy when there is none.
    loadPCSettingFromArray(pc);
    if (const cf::Array panel = d.get(kSelPanelScanKey).array()) loadPanelSettingFromArray(panel);
    return exists;
}

void PKTCVN2_SelectorMain::loadPCSettingFromArray(const cf::Array& entries) {
    for (const cf::Value& value : entries) {
        cf::Dictionary entry = cf::Dictionary::null();
        cf::Array list = cf::Array::null();
        OptionalText device;
        if (!usableModelEntry(value, entry, list, device)) continue;
        // Only the first device entry counts.
        const cf::Dictionary first = list.at(0).dictionary();
        const auto fields = checkedFields(first);
        if (!fields) continue;
        const Group group = groupForModel(device, textAt(entry, kSelDataSourceKey), 0);
        const Device record = recordFor(*group, device, *fields);
        if (intOfText(textAt(first, kSelNoPushScanKey)) == 1) record->setNoPushScan(1);
        record->setPC(1);
        // The file says nothing about whether the device is reachable now, so a loaded record
        // starts as not connected.
        record->setConnect(0);
        // The entry at index 0 stands for no device. It must give up the PC flag, or the model
        // would have two choices.
        if (Device dummy = group->deviceAtIndex(0)) dummy->setPC(0);
    }
}

void PKTCVN2_SelectorMain::loadPanelSettingFromArray(const cf::Array& entries) {
    for (const cf::Value& value : entries) {
        cf::Dictionary entry = cf::Dictionary::null();
        cf::Array list = cf::Array::null();
        OptionalText device;
        if (!usableModelEntry(value, entry, list, device)) continue;
        const Group group = groupForModel(device, textAt(entry, kSelDataSourceKey), 0);
        for (const cf::Value& item : list) {
            const auto fields = checkedFields(item.dictionary());
            if (!fields) continue;
            const Device record = recordFor(*group, device, *fields);
            record->setPanel(intOfText(textAt(item.dictionary(), kSelEnableKey)) != 0 ? 1 : 0);
            record->setLatest(fields->latest);
            record->setConnect(0);
        }
        // A model known only from PanelScan has no PC choice yet, so its first entry takes it.
        if (group->count() > 0 && !group->isExistSelectedPC())
            if (Device dummy = group->deviceAtIndex(0)) dummy->setPC(1);
    }
}

cf::Dictionary PKTCVN2_SelectorMain::renderFile() const {
    cf::Array pc, panel;
    for (const Group& group : mDeviceList) {
        // A group with nothing to store for a list gives a null dictionary, which is left out. The
        // last argument picks the list: 0 for PCScan, 1 for PanelScan.
        if (cf::Dictionary e = group->dictionaryForScanSelectPlist(2, 0)) pc.push_back(e);
        if (cf::Dictionary e = group->dictionaryForScanSelectPlist(2, 1)) panel.push_back(e);
    }
    cf::Dictionary root;
    root.set(kSelNSUEnableKey, mPanelScanEnable ? "1" : "0");
    root.set(kSelPCScanKey, pc);
    root.set(kSelPanelScanKey, panel);
    return root;
}

void PKTCVN2_SelectorMain::reportSaveFailure() {
    // The message appears once in the life of this object; later failures are still told through
    // the save's result.
    if (mSaveFailureShown) return;
    mSaveFailureShown = true;
    if (mHooks.showMessage) mHooks.showMessage(kMsgSaveFailed);
}

bool PKTCVN2_SelectorMain::writeFile(const cf::Dictionary& root) {
    const std::string path = selectionFilePath();
    // A file that is there but unreadable holds choices we cannot see: keep it aside first.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !cf::readPlistFile(path)) {
        const std::string bad = selectionFolder() + "/" + kPCVSelectorBadName;
        // When the old file cannot be moved, the save gives up instead of writing over it. A
        // successful rename replaces a file set aside earlier.
        if (std::rename(path.c_str(), bad.c_str()) != 0) {
            reportSaveFailure();
            return false;
        }
    }
    if (!cf::writePlistFile(path, root)) {
        reportSaveFailure();
        return false;
    }
    return true;
}

bool PKTCVN2_SelectorMain::savePCVSelectorPlist() {
    mkQuilloraDir();
    // The lock is held until the function returns, so no other process that takes it can write
    // between the read below and the write.
    SelectionFileLock lock(selectionFolder());
    if (!lock.held()) {
        reportSaveFailure();
        return false;
    }
    cf::Dictionary root = renderFile();
    // Models this table does not hold keep the entries another process wrote meanwhile.
    if (const cf::Dictionary read = readSelection(selectionFilePath())) {
        // For a model in this table its own entries win, even when it has none: a choice removed
        // here is not brought back from the file.
        std::set<std::string> ours;
        for (const Group& group : mDeviceList) ours.insert(group->deviceName().value_or(""));
        for (const char* key : {kSelPCScanKey, kSelPanelScanKey}) {
            const cf::Array theirs = read.get(key).array();
            if (!theirs) continue;
            // out refers to the array inside root, so adding to it changes what is written
            // although it is const.
            const cf::Array out = root.get(key).array();
            for (const cf::Value& v : theirs) {
                const OptionalText model = textAt(v.dictionary(), kSelDeviceKey);
                // Elements that are no dictionaries are dropped. An entry without a "Device"
                // counts as the model "".
                if (v.dictionary() && !ours.count(model.value_or(""))) out.push_back(v);
            }
        }
    }
    return writeFile(root);
}

bool PKTCVN2_SelectorMain::savePCVSelectorPlist_OnlyPollingState() {
    mkQuilloraDir();
    cf::Dictionary root;
    {
        SelectionFileLock lock(selectionFolder());
        if (!lock.held()) {
            reportSaveFailure();
            return false;
        }
        const cf::Dictionary read = readSelection(selectionFilePath());
        if (read) {
            // Starting from the file's own dictionary keeps its choices and unknown keys; choices
            // changed in this table but not saved are not written.
            root = read;
            root.set(kSelNSUEnableKey, mPanelScanEnable ? "1" : "0");
            return writeFile(root);
        }
    }
    // There is no usable file to change, so a full one is written. The block above has ended by
    // now, and the full save takes the lock itself.
    return savePCVSelectorPlist();
}

// With flag 1 the record becomes its model's only PC choice and, if it may scan from the panel, a
// panel device too. With another flag the choice falls back to the dummy when no other is left.
void PKTCVN2_SelectorMain::setPCCheck(std::uint8_t flag, const Device& record) {
    if (!record) return;
    const Group group = deviceInfoListAtDeviceName(record->deviceName());
    if (!group) return;
    record->setPC(flag);
    if (flag == 1) {
        record->setNewLatest();
        for (std::size_t i = 0; i < group->count(); ++i) {
            const Device other = group->deviceAtIndex(i);
            if (other == record) continue;
            other->setPC(0);
            // The same device can be listed twice, as a ZRNP and as a Bonjour record. Clearing the
            // other one's panel flag before the count below frees its place, so no third device
            // has to give way.
            if (!record->isDummy() && other->isEqualMACAdress(record->MACAdress())) other->setPanel(0);
        }
        // A dummy or a record marked NoPushScan can be the PC choice but takes no panel place.
        if (record->isDummy() || record->NoPushScan() == 1) return;
        // A record that already is a panel device needs no new place. With a limit of 3 and three
        // others set, the one used longest ago loses its flag first.
        if (record->Panel() == 0 && !checkMaxPanelCount())
            if (const Device lru = getLRUDevice()) lru->setPanel(0);
        record->setPanel(1);
    } else if (!group->isExistSelectedPC()) {
        if (const Device dummy = group->deviceAtIndex(0)) dummy->setPC(1);
    }
}

bool PKTCVN2_SelectorMain::checkMaxPanelCount() const {
    int panels = 0;
    for (const Group& group : mDeviceList)
        for (std::size_t i = 0; i < group->count(); ++i)
            if (group->deviceAtIndex(i)->Panel() == 1) ++panels;
    // True means there is room for one more, so the limit itself already counts as full.
    return panels < mMaxButton;
}

PKTCVN2_SelectorMain::Device PKTCVN2_SelectorMain::getLRUDevice() const {
    // This start value is above any other text of 17 digits, so the first panel record with such a
    // time replaces it.
    std::string best = "99999999999999999";
    Device candidate;
    for (auto g = mDeviceList.rbegin(); g != mDeviceList.rend(); ++g)
        for (std::size_t i = (*g)->count(); i-- > 0;) {
            const Device d = (*g)->deviceAtIndex(i);
            const OptionalText latest = d->isLatest();
            // The comparison is strict and the table is walked backwards, so among equal times the
            // record nearest the end is taken. Records without a time are passed over.
            if (d->Panel() == 1 && latest && best > *latest) {
                best = *latest;
                candidate = d;
            }
        }
    return candidate && candidate->Panel() == 1 ? candidate : nullptr;
}

// Works from the dummies: one without the PC flag means its model has a device chosen. An empty
// table also counts as true.
bool PKTCVN2_SelectorMain::isExistPCCheck() const {
    if (mDeviceList.empty()) return true;
    for (const Group& group : mDeviceList)
        for (std::size_t i = 0; i < group->count(); ++i) {
            const Device d = group->deviceAtIndex(i);
            if (!d->isDummy()) continue;
            if (d->PC() != 1) return true;
            break;  // only the first dummy entry of a group counts
        }
    return false;
}
