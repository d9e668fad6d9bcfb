/*
 * Answers two help notifications by choosing among a manual viewer, a help book looked up at an
 * anchor, and a help book's start page. openHelpBook tests the viewer flag first and the bundle
 * identifier second, so what the setters stored before a notification decides its route. Both
 * help-book routes register the book before naming it and turn to the installation page when no
 * book is found. Containment tests compare text, so paths pass through canonicalExisting first.
 */
#include "ui/module/views/help/help_control.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/launch/events.h"
#include "platform/launch/help.h"
#include "platform/launch/launch.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/messages/mes_functions.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOpenHelpBookPost = "OpenHelpBookPost";
constexpr const char* kOpenHelpBookFromBundleIDPost = "openHelpBookFromBundleIDPost";
constexpr const char* kHelpMode = "HelpMode";
constexpr const char* kAppPath = "AppPath";
constexpr const char* kHelpBook = "HelpBook";
constexpr const char* kAnchors = "Anchors";
constexpr const char* kHelpInfoTable = "HelpInfo";
constexpr const char* kInfoPlistTable = "InfoPlist";
constexpr const char* kBookNameKey = "CFBundleHelpBookName";
constexpr const char* kInstallPage = "Install_msg";
constexpr const char* kInstallPageType = "htm";
constexpr std::int32_t kHelpFailedMessage = 1650;

// anchorOf returns a reference, so its answer for no anchor needs an object that outlives the
// call.
const std::optional<std::string> kNone;

// An existing absolute path, canonical; nullopt otherwise.
std::optional<std::string> canonicalExisting(const std::string& path) {
    // A relative path is rejected here because fs::canonical would resolve it against the current
    // directory.
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::error_code ec;
    // Resolves links and dot segments and fails for a path that does not exist; the failure
    // arrives in ec, not as an exception.
    const fs::path p = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return p.string();
}

// Matches whole path components: with folder /a/b, the path /a/b/c is inside, while /a/bc and /a/b
// itself are not. The folder must not be empty, because its last character is read.
bool isInside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

// A path that stat cannot read counts as writable, so the caller refuses it.
bool worldWritable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWOTH) != 0;
}

// The program or document of the manual-information list: absolute, existing, inside one of the
// folders, with neither it nor a folder between it and that folder writable by anyone.
std::optional<std::string> trustedPath(const std::string& path, const std::vector<std::string>& folders) {
    const auto resolved = canonicalExisting(path);
    if (!resolved) return std::nullopt;
    // The first folder that contains the path decides; a writable component there refuses it
    // without trying the later folders.
    for (const std::string& folder : folders) {
        if (!isInside(*resolved, folder)) continue;
        // Climbs from the file up to and including the folder: for /opt/app/x/doc in /opt/app it
        // tests doc, x and app. The root is its own parent, which ends the walk there at the
        // latest.
        for (fs::path p = *resolved;; p = p.parent_path()) {
            if (worldWritable(p.string())) return std::nullopt;
            if (p.string() == folder || p == p.parent_path()) break;
        }
        return resolved;
    }
    return std::nullopt;
}

}  // namespace

ZEZ1800_UI_HelpControl::ZEZ1800_UI_HelpControl() {
    auto& center = ns::NotificationCenter::defaultCenter();
    // The handlers capture this, so the registration must not outlive the object; the destructor
    // removes it.
    center.addObserver(this, kOpenHelpBookPost, nullptr, [this](const ns::Notification& n) { openHelpBook(n); });
    center.addObserver(this, kOpenHelpBookFromBundleIDPost, nullptr,
                       [this](const ns::Notification& n) { openHelpBookFromBundleID(n); });
}

ZEZ1800_UI_HelpControl::~ZEZ1800_UI_HelpControl() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// Overwrites all three fields, so an absent argument clears the earlier value, whereas the setters
// below keep what is stored.
void ZEZ1800_UI_HelpControl::setSettingHelpFilePath(const std::optional<std::string>& path,
                                                    const std::optional<std::string>& titleKey,
                                                    const std::optional<std::string>& dsBundleID) {
    mHelpBundleFilePath = path;
    mHelpAppleTitleKey = titleKey;
    mdsBundleURL = dsBundleID;
}

void ZEZ1800_UI_HelpControl::setHelpBundleID(const std::optional<std::string>& helpBundleID,
                                             const std::optional<std::string>&) {
    // An absent identifier leaves the stored one, so this setter cannot lead back to the route by
    // the HelpInfo table.
    if (helpBundleID) mHelpBundleID = helpBundleID;
}

void ZEZ1800_UI_HelpControl::setHelpAnchorName(const std::optional<std::string>& set,
                                               const std::optional<std::string>& autoMode,
                                               const std::optional<std::string>& basic,
                                               const std::optional<std::string>& advanced) {
    if (set) mAn_set = set;
    if (autoMode) mAn_Auto = autoMode;
    if (basic) mAn_Basic = basic;
    if (advanced) mAn_Advanced = advanced;
}

void ZEZ1800_UI_HelpControl::setManualInfoFilePath(const std::optional<std::string>& path, bool ver1500L) {
    // A flag stored without a path would send requests to the viewer route, which fails without a
    // list.
    if (!path) return;
    mManualInfoFilePath = path;
    mVer1500L = ver1500L;
}

const std::optional<std::string>& ZEZ1800_UI_HelpControl::anchorOf(const ns::Notification& n) const {
    if (!n.userInfo) return kNone;
    // A HelpMode that yields no number reads as 0, which matches no case.
    switch (uim::int32Value(n.userInfo, kHelpMode).value_or(0)) {
    case 1: return mAn_Basic;
    case 2: return mAn_Advanced;
    case 3: return mAn_Auto;
    case 4: return mAn_set;
    default: return kNone;
    }
}

void ZEZ1800_UI_HelpControl::showFailure() { MES_ShowMessageMainThreadMode(kHelpFailedMessage); }

// ---- routes 2 and 3 ----

void ZEZ1800_UI_HelpControl::openHelpBook(const ns::Notification& n) {
    // 1. and 2.
    if (mVer1500L) {
        // The flag outranks the identifier: with both set the viewer route runs, and its failure
        // shows a message without trying a help book.
        openWayfoldViewer(n);
        return;
    }
    if (mHelpBundleID) {
        openHelpBookFromBundleID(n);
        return;
    }
    // 3. and 4.
    const auto book = helpBookPath();
    if (!book) {
        openInstallPage();
        return;
    }
    // Registration comes first because the page call below identifies the book by name alone.
    if (launch::registerHelpBook(*book) != launch::kAHNoErr) return;
    // 5. to 7.
    const auto identifier = uim::askModuleBundleIdentifier(this);
    const ZEZ1800_QLLocalizedString strings(identifier.value_or(""));
    // A title without a translation still opens a page, under the name kMissingText.
    const std::string name =
        strings.ls_localizedStringForKey(mHelpAppleTitleKey.value_or(""), kHelpInfoTable).value_or(uim::kMissingText);
    launch::gotoHelpPage(name, std::nullopt, std::nullopt);
}

// A relative book path names a book in the data source's Resources folder, where our models keep
// theirs (the same rule as the data source's own relative paths); it must stay inside that folder.
std::optional<std::string> ZEZ1800_UI_HelpControl::helpBookPath() const {
    const std::string path = mHelpBundleFilePath.value_or("");
    // Both cases share the call: an absolute path is resolved, an empty one becomes nullopt.
    if (path.empty() || path[0] == '/') return canonicalExisting(path);
    const auto bundle = mdsBundleURL ? cf::Bundle::bundleWithIdentifier(*mdsBundleURL) : nullptr;
    const auto resources = bundle ? canonicalExisting(bundle->resourcesPath()) : std::nullopt;
    if (!resources) return std::nullopt;
    const auto book = canonicalExisting(*resources + "/" + path);
    // The canonical form shows where the path really leads, so "../models" is seen outside the
    // folder, and "." equals the folder and fails the length test.
    if (!book || !isInside(*book, *resources)) return std::nullopt;
    return book;
}

void ZEZ1800_UI_HelpControl::openHelpBookFromBundleID(const ns::Notification& n) {
    // 1. and 2. The book is found by its path; the identifier only chooses this route.
    const auto book = helpBookPath();
    if (!book) {
        openInstallPage();
        return;
    }
    if (launch::registerHelpBook(*book) != launch::kAHNoErr) return;
    // 3.
    std::string name = uim::kMissingText;
    if (const auto bundle = cf::Bundle::open(*book)) {
        // A result equal to the key is taken as no translation, and name keeps kMissingText.
        const std::string localized = bundle->localizedString(kBookNameKey, kInfoPlistTable);
        if (localized != kBookNameKey) name = localized;
    }
    // 4.
    const std::optional<std::string>& anchor = anchorOf(n);
    // HelpMode 1 looks up the text of mAn_Basic; an unset anchor field opens the start page.
    if (anchor)
        launch::lookupHelpAnchor(name, *anchor);
    else
        launch::gotoHelpPage(name, std::nullopt, std::nullopt);
}

// The page must lie in the data source's bundle: a link out of it is not followed.
void ZEZ1800_UI_HelpControl::openInstallPage() {
    const auto bundle = mdsBundleURL ? cf::Bundle::bundleWithIdentifier(*mdsBundleURL) : nullptr;
    if (!bundle) return;
    const auto page = bundle->resourcePath(kInstallPage, kInstallPageType);
    const auto resolved = page ? canonicalExisting(*page) : std::nullopt;
    // The bundle's folder is made canonical too; otherwise a link in its path would make a page
    // inside it look foreign.
    const auto folder = canonicalExisting(bundle->path());
    if (!resolved || !folder || !isInside(*resolved, *folder)) return;
    launch::gotoHelpPage(std::nullopt, launch::fileURLOfPath(*resolved), std::nullopt);
}

// ---- route 1 ----

std::vector<std::string> ZEZ1800_UI_HelpControl::allowedFolders() const {
    std::vector<std::string> folders;
    if (const auto bundle = mdsBundleURL ? cf::Bundle::bundleWithIdentifier(*mdsBundleURL) : nullptr) {
        // Takes the folder around the bundle, so /x/QL/a.plugin allows /x/QL and a viewer
        // installed beside the data source qualifies.
        if (const auto path = canonicalExisting(bundle->path()))
            folders.push_back(fs::path(*path).parent_path().string());
    }
    if (const auto list = canonicalExisting(mManualInfoFilePath.value_or("")))
        folders.push_back(fs::path(*list).parent_path().string());
    // With neither folder found the list is empty, and trustedPath then refuses whatever it is
    // given.
    return folders;
}

void ZEZ1800_UI_HelpControl::openWayfoldViewer(const ns::Notification& n) {
    // 1.
    const auto list = canonicalExisting(mManualInfoFilePath.value_or(""));
    // A path that does not resolve and a file that cannot be read as a property list both end as
    // the null dictionary, so one test covers them.
    const auto root = list ? cf::readPlistFile(*list) : std::nullopt;
    const cf::Dictionary info = root ? root->dictionary() : cf::Dictionary::null();
    if (!info) {
        showFailure();
        return;
    }
    // 2.
    std::optional<std::string> anchorText;
    // The anchor field holds a key into Anchors, not the text itself: "SET" may give
    // "placing-originals". A missing field, table or entry leaves anchorText unset, and the viewer
    // opens without a parameter.
    const std::optional<std::string>& anchorName = anchorOf(n);
    const cf::Dictionary anchors = info.get(kAnchors).dictionary();
    if (anchorName && anchors) {
        const cf::Value v = anchors.get(*anchorName);
        if (v.string()) anchorText = *v.string();
    }
    // 3.
    const std::vector<std::string> folders = allowedFolders();
    const cf::Value app = info.get(kAppPath), book = info.get(kHelpBook);
    // Program and document are tested separately and may lie in different allowed folders; a value
    // that is not a string counts as refused.
    const auto viewer = app.string() ? trustedPath(*app.string(), folders) : std::nullopt;
    const auto document = book.string() ? trustedPath(*book.string(), folders) : std::nullopt;
    if (!viewer || !document) {
        std::fprintf(stderr, "QLUIM_10: the manual viewer or its document is refused: not a trusted installed file\n");
        showFailure();
        return;
    }
    // 4. and 5. Our launch layer's default flags are none (its bit 1 would hide the viewer).
    std::optional<launch::Descriptor> parameter;
    if (anchorText) parameter = launch::Descriptor::utxt(*anchorText);
    if (launch::openFile(*document, *viewer, 0, parameter) != 0) showFailure();
}
