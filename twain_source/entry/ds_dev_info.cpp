/*
 * Answers questions about a scanner model from a property list, fills a TWAIN identity record from
 * it, and fills the dictionaries for the scan module and the usage log. Each question goes through
 * load(), which reads the file again or, when the object holds a Kept record, answers from the
 * list kept for that path. lookup() and pathOf() pick the value, and ranged(), realOf() or
 * stringOf() turn it into a result. An unreadable list travels as an empty optional, so number
 * readers give their defaults, text readers give nullopt and the filling methods leave their
 * output alone.
 */
#include "twain_source/entry/ds_dev_info.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "twain_source/entry/ds_file_mgr.h"
#include "twain_source/entry/ds_strings.h"

namespace key = ds::devinfo;

namespace {

constexpr std::int32_t kScanProgressRange = 99;

// The list's root dictionary and the folder that holds the list.
struct DevInfoList {
    cf::Dictionary root;
    // Never empty, so resolved() can put "/" and a name after it.
    std::string folder;
};

// Only "~" alone and "~/..." are expanded; "~name/x" stays as written. With the home "/home/u",
// "~/a" becomes "/home/u/a", since substr(1) keeps the slash.
std::string expandTilde(const std::string& path) {
    if (path == "~") return sys::homeFolder();
    if (path.rfind("~/", 0) == 0) return sys::homeFolder() + path.substr(1);
    return path;
}

// An empty path, an unreadable file and a root that is no dictionary all give the same nullopt.
// The folder is cut from the expanded path, so entries of a list opened through "~/" resolve to
// full paths.
std::optional<DevInfoList> readList(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::string file = expandTilde(path);
    auto value = cf::readPlistFile(file);
    if (!value) return std::nullopt;
    cf::Dictionary root = value->dictionary();
    if (!root) return std::nullopt;
    auto slash = file.rfind('/');
    // "/a/b.QL1" gives "/a", "/b.QL1" gives "/" and a bare "b.QL1" gives ".".
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
    return DevInfoList{root, folder};
}

}  // namespace

// A single slot: keeping a list for another path replaces the one before. It is reached through a
// shared_ptr, so the const readers can fill it and copies of the object share it.
struct DSDevInfo_KV582N_180100::Kept {
    // Checked before the path: in a new record the path is empty, and without this flag a question
    // about an empty path would be answered from an empty root.
    bool held = false;
    // The path as the caller gave it, before "~" is expanded, so two spellings of one file count
    // as two paths.
    std::string path;
    cf::Dictionary root;
    std::string folder;
};

DSDevInfo_KV582N_180100::DSDevInfo_KV582N_180100(Reading reading)
    : mKept(reading == Reading::KeepFirst ? std::make_shared<Kept>() : nullptr) {}

namespace {

std::optional<DevInfoList> load(DSDevInfo_KV582N_180100::Kept* kept, const std::string& path) {
    if (!kept) return readList(path);
    if (kept->held && kept->path == path) return DevInfoList{kept->root, kept->folder};
    auto list = readList(path);
    // Only a good reading takes the slot. After a failure the earlier list still answers for its
    // own path, and the failed path is tried again at the next question.
    if (list) *kept = DSDevInfo_KV582N_180100::Kept{true, path, list->root, list->folder};
    return list;
}

// A string of digits as its number, as the system's string-to-integer reading answers: leading
// blanks and a sign, then digits up to the first other character; no digits give 0. Saturates.
std::int64_t leadingInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    // At most one sign is taken, so "--5" stops at the second one and gives 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t v = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        // Tested before multiplying, as signed overflow is undefined. The lowest 64-bit number
        // also ends here: its digits do not fit as a positive value, and the minimum returned is
        // the right answer for it.
        if (v > (kMax - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        v = v * 10 + digit;
    }
    return negative ? -v : v;
}

double leadingReal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // std::from_chars does not accept a leading plus, so "+8.25" would otherwise read as 0.
    if (i < s.size() && s[i] == '+') ++i;
    double v = 0;
    // On failure from_chars leaves v as it was, so "x" gives 0. It also accepts "inf" and "nan",
    // which getMaxScanSize() has to deal with.
    std::from_chars(s.data() + i, s.data() + s.size(), v);
    return v;
}

// Text without digits counts as the number 0, not as missing. For a key whose range starts at 1,
// "abc" is therefore handled as below the range, while a dictionary gives nullopt and so the
// default.
std::optional<std::int64_t> integerOf(const cf::Value& v) {
    if (v.isNumber()) return v.intValue();
    if (auto* s = v.string()) return leadingInteger(*s);
    return std::nullopt;
}

std::optional<double> realOf(const cf::Value& v) {
    if (v.isNumber()) return v.realValue();
    if (auto* s = v.string()) return leadingReal(*s);
    return std::nullopt;
}

std::optional<std::string> stringOf(const cf::Value& v) {
    if (auto* s = v.string()) return *s;
    return std::nullopt;
}

cf::Value lookup(DSDevInfo_KV582N_180100::Kept* kept, const std::string& path, std::string_view k) {
    auto list = load(kept, path);
    return list ? list->root.get(k) : cf::Value();
}

cf::Value lookup(DSDevInfo_KV582N_180100::Kept* kept, const std::string& path, std::string_view group,
                 std::string_view k) {
    auto list = load(kept, path);
    if (!list) return {};
    // A group that is missing or is no dictionary gives a null dictionary here, and the answer is
    // then an empty value.
    cf::Dictionary d = list->root.get(group).dictionary();
    return d ? d.get(k) : cf::Value();
}

// A path of the list: relative ones are taken from the list's own folder.
std::optional<std::string> resolved(const std::optional<std::string>& value, const std::string& folder) {
    // An empty value stays empty instead of turning into the folder itself. A "~" path is passed
    // on unexpanded; "Profiles/Paper.icc" in a list under "/a" becomes "/a/Profiles/Paper.icc".
    if (!value || value->empty() || (*value)[0] == '/' || (*value)[0] == '~') return value;
    return folder + "/" + *value;
}

std::optional<std::string> pathOf(DSDevInfo_KV582N_180100::Kept* kept, const std::string& path, std::string_view group,
                                  std::string_view k) {
    // Calls load() itself instead of lookup(), because the list's folder is needed along with the
    // value.
    auto list = load(kept, path);
    if (!list) return std::nullopt;
    cf::Dictionary d = list->root.get(group).dictionary();
    return resolved(d ? stringOf(d.get(k)) : std::nullopt, list->folder);
}

// An integer that must lie in [lo, hi]: the default when missing, and below or above the range
// as the key's rule says.
std::int32_t ranged(const cf::Value& v, std::int32_t fallback, std::int64_t lo, std::int64_t hi, std::int32_t below,
                    std::int32_t above) {
    auto n = integerOf(v);
    if (!n) return fallback;
    // Compared in 64 bits and narrowed only afterwards: 99999999999 with an upper limit of 255 is
    // seen as above the range instead of being cut to its low 32 bits first.
    if (*n < lo) return below;
    if (*n > hi) return above;
    return static_cast<std::int32_t>(*n);
}

// The largest value the 32-bit result can hold, so the cast in ranged() stays exact.
constexpr std::int64_t kUnbounded = std::numeric_limits<std::int32_t>::max();

void setIfPresent(cf::Dictionary& dic, std::string_view k, const std::optional<std::string>& v) {
    // An empty string counts as present and is stored; a missing or non-text value leaves the key
    // out.
    if (v) dic.set(k, *v);
}

}  // namespace

namespace ds {

std::string expandPrefPath(std::string_view prefPath, std::string_view home) {
    std::string out(prefPath);
    auto at = out.find(kHomePlaceholder);
    if (at != std::string::npos) out.replace(at, kHomePlaceholder.size(), home);
    return out;
}

void setIdentityString(TW_STR32& field, std::string_view text) {
    std::memset(field, 0, sizeof field);
    // Text is not cut to fit: 32 bytes are stored whole, 33 leave the field all zero. The memset
    // before it supplies the closing NUL.
    if (text.size() >= kIdentityStringBytes) return;
    std::memcpy(field, text.data(), text.size());
}

}  // namespace ds

bool DSDevInfo_KV582N_180100::getDevIdentity(pTW_IDENTITY identity, pTW_IDENTITY host, const std::string& path) const {
    auto list = load(mKept.get(), path);
    if (!list || !identity) return false;
    // Built aside and copied out at the end, so the host's Id is read before its record is
    // overwritten. Without a host the Id stays 0.
    TW_IDENTITY rec{};
    if (host) rec.Id = host->Id;
    // A list without this group still succeeds, with version numbers 0 and an empty product name.
    cf::Dictionary id = list->root.get(key::kIdentity).dictionary();
    cf::Value none;
    rec.Version.MajorNum = static_cast<TW_UINT16>(integerOf(id ? id.get(key::kMajorNum) : none).value_or(0));
    rec.Version.MinorNum = static_cast<TW_UINT16>(integerOf(id ? id.get(key::kMinorNum) : none).value_or(0));
    rec.Version.Language = TWLG_USA;
    rec.Version.Country = TWCY_USA;
    // This text is a key of the root, separate from the major and minor numbers in the identity
    // group; nothing here makes them agree.
    ds::setIdentityString(rec.Version.Info, stringOf(list->root.get(key::kVersion)).value_or(""));
    rec.ProtocolMajor = TWON_PROTOCOLMAJOR;
    rec.ProtocolMinor = TWON_PROTOCOLMINOR;
    rec.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    ds::setIdentityString(rec.Manufacturer, ds::kManufacturer);
    ds::setIdentityString(rec.ProductFamily, ds::kProductFamily);
    ds::setIdentityString(rec.ProductName, stringOf(id ? id.get(key::kDSName) : none).value_or(""));
    *identity = rec;
    if (host) std::memcpy(host, &rec, sizeof rec);
    return true;
}

// The dictionary is passed by value, yet what is set here shows in the caller's. The values are
// gathered first, then set in a fixed order, and the folders are made last.
void DSDevInfo_KV582N_180100::createSMStartDic(cf::Dictionary dic, const std::string& path,
                                               std::string_view appOverride) const {
    if (!dic) return;
    auto list = load(mKept.get(), path);
    if (!list) return;
    const cf::Dictionary& root = list->root;
    cf::Dictionary paths = root.get(key::kPath).dictionary();
    cf::Value none;
    auto deviceName = stringOf(root.get(key::kDeviceName));
    auto version = stringOf(root.get(key::kVersion));
    std::optional<std::string> prefFolder;
    // Only the placeholder is filled in; unlike the two paths below, this one is not resolved
    // against the list's folder.
    if (auto pref = stringOf(paths ? paths.get(key::kPrefPath) : none))
        prefFolder = ds::expandPrefPath(*pref, sys::homeFolder());
    auto initPath = resolved(stringOf(paths ? paths.get(key::kInitPath) : none), list->folder);
    auto smPath = resolved(stringOf(paths ? paths.get(key::kSMPath) : none), list->folder);

    namespace sm = ds::smstart;
    // Passed on unchecked: a list with 2 here gives the scan module 2, while getNetworkFunction()
    // answers 0 for it.
    if (root.contains(key::kNetwork)) dic.set(sm::kInterface, root.get(key::kNetwork));
    // A value the list lacks leaves its key out; the scan module then takes its own default.
    setIfPresent(dic, sm::kDeviceName, deviceName);
    setIfPresent(dic, sm::kVersion, version);
    setIfPresent(dic, sm::kPreference, prefFolder);
    setIfPresent(dic, sm::kInitXml2, initPath);
    setIfPresent(dic, sm::kSMParam, smPath);
    dic.set(sm::kAppOverride, std::string(appOverride));
    dic.set(sm::kScanProgressRange, kScanProgressRange);

    // The dictionary is complete at this point, and a folder that cannot be made is not reported
    // to the caller. mkdir makes one level at a time, so the parent comes first; a folder already
    // there keeps its mode.
    std::string home = sys::homeFolder();
    if (home.empty()) return;  // never make the folders at the root of the file system
    // The desktop the source was made for always has the user's preferences folder; a fresh home
    // here may not, and without it no preference or temporary folder could be made and every scan
    // would fail. It is private to the user, as there.
    for (const char* sub : {"/Library", "/Library/Preferences"}) ::mkdir((home + sub).c_str(), 0700);
    DSFileMgr_KV582N_180100 mgr;
    // Parents before children: the chain stops at the first folder that fails.
    if (mgr.createDirectory(home + std::string(ds::kPrefFolderMaker), 0) &&
        mgr.createDirectory(home + std::string(ds::kPrefFolderProduct), 0) && prefFolder)
        mgr.createDirectory(*prefFolder, 0);
}

void DSDevInfo_KV582N_180100::createALMTwainParam(cf::Dictionary dic, const std::string& path) const {
    if (!dic) return;
    auto list = load(mKept.get(), path);
    if (!list) return;
    setIfPresent(dic, ds::alm::kQLVersion, stringOf(list->root.get(key::kVersion)));
    // Taken from a key of its own, not from the device name the scan module is given.
    setIfPresent(dic, ds::alm::kDeviceName, stringOf(list->root.get(key::kDeviceNameForALM)));
}

std::optional<std::string> DSDevInfo_KV582N_180100::getDSNameString(const std::string& path) const {
    return stringOf(lookup(mKept.get(), path, key::kIdentity, key::kDSName));
}

std::optional<std::string> DSDevInfo_KV582N_180100::getUIMInitPath(const std::string& path) const {
    return pathOf(mKept.get(), path, key::kPath, key::kInitPath);
}

std::optional<std::string> DSDevInfo_KV582N_180100::getDSPrefPath(const std::string& path) const {
    // Not pathOf(): a relative "PrefPath" stays relative.
    auto pref = stringOf(lookup(mKept.get(), path, key::kPath, key::kPrefPath));
    if (!pref) return std::nullopt;
    return ds::expandPrefPath(*pref, sys::homeFolder());
}

std::optional<std::string> DSDevInfo_KV582N_180100::getPaperProfilePath(const std::string& path) const {
    return pathOf(mKept.get(), path, key::kProfile, key::kPaper);
}

std::optional<std::string> DSDevInfo_KV582N_180100::getNegaProfilePath(const std::string& path) const {
    return pathOf(mKept.get(), path, key::kProfile, key::kNega);
}

std::optional<std::string> DSDevInfo_KV582N_180100::getPosiProfilePath(const std::string& path) const {
    return pathOf(mKept.get(), path, key::kProfile, key::kPosi);
}

std::int32_t DSDevInfo_KV582N_180100::getDSLangNum(const std::string& path) const {
    // The arguments are default, lowest, highest, then the answers for below and above: 0 and -4
    // give 7, 12 stays 12.
    return ranged(lookup(mKept.get(), path, key::kLanguage), 7, 1, kUnbounded, 7, 7);
}

std::int32_t DSDevInfo_KV582N_180100::getDeviceFunction(const std::string& path) const {
    return ranged(lookup(mKept.get(), path, key::kFunction), 1, 0, 1, 1, 1);
}

std::int32_t DSDevInfo_KV582N_180100::getADFFunction(const std::string& path) const {
    // Out of range means the default, not the nearest limit: 3 gives 0, not 2.
    return ranged(lookup(mKept.get(), path, key::kADF), 0, 0, 2, 0, 0);
}

std::int32_t DSDevInfo_KV582N_180100::getNetworkFunction(const std::string& path) const {
    return ranged(lookup(mKept.get(), path, key::kNetwork), 0, 0, 1, 0, 0);
}

std::int32_t DSDevInfo_KV582N_180100::getLUNEFunction(const std::string& path) const {
    return ranged(lookup(mKept.get(), path, key::kLUNE), 0, 0, 2, 0, 0);
}

std::int32_t DSDevInfo_KV582N_180100::get16bitFunction(const std::string& path) const {
    return ranged(lookup(mKept.get(), path, key::kBitDepth), 0, 0, 3, 0, 0);
}

std::int32_t DSDevInfo_KV582N_180100::getModelYear(const std::string& path) const {
    return ranged(lookup(mKept.get(), path, key::kModelYear), 0, 0, kUnbounded, 0, 0);
}

std::int32_t DSDevInfo_KV582N_180100::getCancelInterval(const std::string& path) const {
    // The two ends differ: -1 gives the default 15, 70000 is cut to 60000, and 0 is a valid value
    // that is kept.
    return ranged(lookup(mKept.get(), path, key::kInterval), 15, 0, 60000, 15, 60000);
}

std::int32_t DSDevInfo_KV582N_180100::getThreshold(const std::string& path) const {
    // Here 0 is out of range and gives 72, while 300 is cut to 255.
    return ranged(lookup(mKept.get(), path, key::kThreshold), 72, 1, 255, 72, 255);
}

std::int32_t DSDevInfo_KV582N_180100::getMaxDriverHeight(const std::string& path) const {
    return ranged(lookup(mKept.get(), path, key::kMaxHeight), 30000, 1, 100000, 30000, 100000);
}

std::int32_t DSDevInfo_KV582N_180100::getMaxDriverWidth(const std::string& path) const {
    return ranged(lookup(mKept.get(), path, key::kMaxWidth8), 21000, 1, 100000, 21000, 100000);
}

std::int32_t DSDevInfo_KV582N_180100::getMaxDriverWidth16(const std::string& path) const {
    // Has its own key and default; the 8-bit width is not consulted when it is missing.
    return ranged(lookup(mKept.get(), path, key::kMaxWidth16), 10000, 1, 100000, 10000, 100000);
}

double DSDevInfo_KV582N_180100::getMaxScanSize(const std::string& path) const {
    auto v = realOf(lookup(mKept.get(), path, key::kMaxScanSize));
    // NaN is caught first, because both comparisons below are false for it and it would be
    // returned as it is.
    if (!v || std::isnan(*v)) return 0.0;
    if (*v < 0.0) return 0.0;
    if (*v > 100.0) return 100.0;
    return *v;
}
