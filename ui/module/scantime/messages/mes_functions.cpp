/*
 * Shows messages by id and starts the selector when the answer calls for it. The plain and
 * numbered messages go through showWithLocks, which asks by notification for the main window and
 * its locks, looks up the text, lets the caller's function finish it, and runs the window while
 * the locks are held. Network errors take a separate path through networkError, with their own
 * runner and without these locks. The public functions mostly choose the thread mode and the
 * launch type; MES_LaunchSelectorEX does the settings-based launch for both paths.
 */
#include "ui/module/scantime/messages/mes_functions.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/launch/launch.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/sys/sys.h"
#include "platform/ui/application.h"
#include "platform/ui/backend.h"
#include "platform/ui/window.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/scantime/messages/mes_carriers.h"
#include "ui/module/scantime/messages/mes_info.h"
#include "ui/module/scantime/messages/zez1800_kmodal.h"

namespace mes {

namespace {

constexpr const char* kMessageTable = "Message";
// Limits how many pieces of one text are examined for a lookup, so a long text cannot cause an
// unbounded number of them.
constexpr std::size_t kMaxParts = 64;
constexpr std::int32_t kSelectorMessagesFirst = 9000;
constexpr std::int32_t kSelectorMessagesLast = 9100;
constexpr std::int32_t kSelectorNameMessage = 1715;

// The main window's locks for the time a message is up: end-scan, then message, released in the
// same order. A lock the calling thread holds already is logged and skipped by the lock itself.
class MessageLocks {
public:
    explicit MessageLocks(const ZEZ1800_getMainWindowObj& carrier) {
        // Without a main window neither lock is taken, even if the carrier holds them.
        if (!carrier.getMainWindowObject()) return;
        take(carrier.getEndScanLockObject());
        take(carrier.getMessageLockObject());
    }
    ~MessageLocks() {
        for (UIM_Lock* lock : mTaken) lock->unlock();
    }
    MessageLocks(const MessageLocks&) = delete;
    MessageLocks& operator=(const MessageLocks&) = delete;

private:
    void take(UIM_Lock* lock) {
        // Only a lock whose lock() succeeded is remembered, so the destructor never unlocks one
        // that this object did not take.
        if (!lock || !lock->lock()) return;
        mTaken.push_back(lock);
    }
    std::vector<UIM_Lock*> mTaken;
};

// NSString's intValue is not 0: blanks, a sign, then a digit other than 0 among the digits.
bool hasNonZeroValue(std::string_view part) {
    // "007" and " -3 items" count as non-zero; "000", "abc" and "0x5" do not, because reading
    // stops at the first character that is not a digit.
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t' || part[i] == '\n' || part[i] == '\r')) ++i;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) ++i;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        if (part[i] != '0') return true;
    return false;
}

// The parts are views into text, so the string behind it must outlive them. "12%%34" gives "12"
// and "34"; a text without "%%" gives one part, and one ending in "%%" gives an empty last part.
std::vector<std::string_view> splitAtPercents(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find("%%"); at != std::string_view::npos; at = text.find("%%", start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    parts.push_back(text.substr(start));
    return parts;
}

void replaceAll(std::string& text, std::string_view what, const std::string& by) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // searched word is not replaced again and the loop ends.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

// "MessageType" 1 texts hold "%s" for string arguments; "%@" arguments are fitted to them.
std::string fitArguments(std::string text, std::int32_t messageType, const std::optional<Args>& args) {
    if (!args) return text;
    if (messageType == 1) {
        const int objects = args->objectCount();
        // After the rewrite a former "%s" also accepts an integer argument, which format would
        // otherwise refuse and leave the placeholder visible. With no "%@" in the type string, or
        // with more than three, the text keeps its "%s".
        if (objects >= 1 && objects <= 3) text = stringPlaceholdersToObjects(text);
    }
    return format(text, *args);
}

// The bundle identifier is kept beside the answer so that a launch after the window uses the same
// data source as the text did.
struct Shown {
    std::int32_t result = 0;
    std::optional<std::string> dsBundle;
};

// Steps shared by the showing functions: the carrier and its locks, the texts, the run, the
// main window brought to the front.
template <class MakeText>
Shown showWithLocks(std::int32_t messageId, bool anyThread, MakeText makeText) {
    auto runner = std::make_shared<ZEZ1800_KModal>();
    std::int32_t version = 0;
    // A failed Gestalt call counts as class 0, which leaves the main window where it is after the
    // message.
    const int sysClass = Gestalt(gestaltSystemVersion, &version) == noErr ? systemClass(version) : 0;
    const auto carrier = askMainWindowObject();
    Shown shown;
    {
        // The inner block sets how long the locks are held: text lookup, makeText and the modal
        // run all happen under them, and they are released before the main window is brought
        // forward or a caller launches the selector.
        const MessageLocks locks(*carrier);
        shown.dsBundle = uim::askDataSourceBundleIdentifier();
        const MessageSettings s = messageSettings(readMessageInfo(), messageId);
        // The settings read for this id decide the Cancel button, the alert style and the message
        // type, and makeText receives the same settings, so text and window agree.
        runner->makeshowmessage(makeText(lookupMessageText(messageId, shown.dsBundle), s), s.cancelButton, s.alertStyle,
                                s.messageType);
        shown.result = anyThread ? runner->DoInMainThread() : runner->onMainThread();
    }
    // Only class 4 systems bring the window forward. From another thread the call is handed to the
    // main thread with a raw pointer, so the window must still exist when it runs there.
    if (ui::Window* main = carrier->getMainWindowObject(); main && sysClass == 4) {
        if (ns::MainThread::isMainThread())
            main->orderFront();
        else
            ns::MainThread::performOnMainThread([main] { main->orderFront(); }, false);
    }
    return shown;
}

// The selector's name for 1715, from a trusted settings file only.
std::optional<std::string> selectorName() {
    const auto path = selectorSettingPath(readMessageInfo());
    return path ? selectorValue(readSelectorSettings(*path), kAppName) : std::nullopt;
}

bool launchByPath(const std::string& path) {
    // The path comes from settings or a built-in default, so it has to pass the bundle check
    // before anything is opened. This launch passes no parameters, unlike the one in
    // MES_LaunchSelectorEX.
    if (!isStartableBundle(path)) {
        std::fprintf(stderr, "QLUIM_10: the selector path %s is not a program bundle; not started\n", path.c_str());
        return false;
    }
    return launch::open(path, 0, std::nullopt) == 0;
}

std::int32_t networkError(std::int32_t messageId, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                          std::int32_t launchType, bool anyThread, bool olderSelector) {
    auto runner = std::make_shared<ZEZ1800_KModal2>();
    // One reading of the settings supplies both the message type and the "launchApp" path, so the
    // two cannot come from different states of the file.
    const cf::Dictionary info = readMessageInfo();
    const std::int32_t messageType = messageSettings(info, messageId).messageType;
    const auto launchApp = launchAppPath(info);
    runner->makeshowmessage(withDetailNumbers(MES_getMessageStringMainThreadMode(messageId), n1, n2, n3), 0, 0,
                            messageType);
    std::int32_t result = anyThread ? runner->DoInMainThread() : runner->onMainThread();
    // Any answer other than 1 ends here, before a launch is considered. From here on, the launch
    // types 1 and 2 replace the answer with the launch result.
    if (result != 1) return result;
    if (launchType == 1) {
        const std::string path = olderSelector ? sys::systemPath(kOlderBuiltInSelectorPath)
                                               : launchApp.value_or(sys::systemPath(kBuiltInSelectorPath));
        return launchByPath(path) ? 1 : 2;
    }
    if (launchType == 2) return MES_LaunchSelectorEX(1, std::nullopt);
    return result;
}

}  // namespace

bool someoneCanAnswer() {
    ui::Application& app = ui::App();
    // Window showing on other backends is not counted as answerable unless test hooks are
    // attached.
    return app.testHooks() != nullptr || std::strcmp(app.backend().name(), "x11") == 0;
}

int systemClass(std::int32_t v) {
    // The ranges leave gaps: 0x1039 is class 3, 0x103A to 0x103F fall through to 0, and 0x1040 is
    // class 4.
    if (v > 0x103F) return 4;
    if (v >= 0x1030 && v <= 0x1039) return 3;
    if (v >= 0x1020 && v <= 0x1029) return 2;
    return 0;
}

std::string lookupMessageText(std::int32_t messageId, const std::optional<std::string>& bundleIdentifier) {
    const ZEZ1800_QLLocalizedString ls(bundleIdentifier.value_or(""));
    const auto text = [&](std::string_view key) {
        // A key without a text yields kMissingText instead of nothing, which is how the end of
        // this function recognises an unknown id.
        return ls.ls_localizedStringForKey(key, kMessageTable).value_or(uim::kMissingText);
    };
    const std::string whole = text(std::to_string(messageId));
    const auto parts = splitAtPercents(whole);
    // A text may be composed of other messages: "1501%% / %%1502" becomes the text of 1501, then "
    // / ", then the text of 1502. The separators are dropped, and a text fetched this way is not
    // split again.
    if (parts.size() > 1) {
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Parts past the limit are kept as written, not looked up.
            if (i >= kMaxParts) {
                out += "%%";
                out += parts[i];
            } else {
                out += hasNonZeroValue(parts[i]) ? text(parts[i]) : std::string(parts[i]);
            }
        }
        return out;
    }
    // Reached only by texts without "%%". A missing part inside a composed text shows kMissingText
    // in its place instead of this fallback.
    if (whole == uim::kMissingText) return "MessageID = " + std::to_string(messageId);
    return whole;
}

std::string withDetailNumbers(const std::string& text, std::int32_t n1, std::int32_t n2, std::int32_t n3) {
    // One number that is not 0 brings in all three: 0, 3, 0 adds "0.3.0" after two carriage
    // returns.
    if (n1 == 0 && n2 == 0 && n3 == 0) return text;
    return text + "\r\r" + std::to_string(n1) + "." + std::to_string(n2) + "." + std::to_string(n3);
}

std::shared_ptr<ZEZ1800_getMainWindowObj> askMainWindowObject() {
    auto carrier = std::make_shared<ZEZ1800_getMainWindowObj>();
    cf::Dictionary info;
    // The notification carries the same carrier object that is returned, so whoever answers fills
    // it in place.
    info.set(kSetToMN, cf::Value::object(carrier));
    // The user-interface module answers it; without a module the carrier stays empty.
    ns::NotificationCenter::defaultCenter().post(kSetMainWindowObjectMesPost, nullptr, info);
    return carrier;
}

std::optional<std::string> askDSBundleURL(const void* sender) {
    auto carrier = std::make_shared<ZEZ1800_dsBundleStr>();
    cf::Dictionary info;
    info.set(kSetToMN, cf::Value::object(carrier));
    ns::NotificationCenter::defaultCenter().post(kGetDSBundleURLPost, sender, info);
    // Read straight after the post, so an answer counts only if it was set while the post was
    // running.
    return carrier->getDSBundleString();
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t messageId, std::int32_t n1, std::int32_t n2,
                                                            std::int32_t n3) {
    // Launch type 1 starts the selector by path without parameters; the function below passes 2,
    // which goes through the selector settings.
    return ::MES_NetworkErrorMessageAndNumberMainThreadModeBase(messageId, n1, n2, n3, 1);
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t messageId, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3) {
    return ::MES_NetworkErrorMessageAndNumberMainThreadModeBase(messageId, n1, n2, n3, 2);
}

}  // namespace mes

std::string MES_getMessageStringMainThreadMode(std::int32_t messageId,
                                               const std::optional<std::string>& dsBundleIdentifier) {
    return mes::lookupMessageText(messageId,
                                  dsBundleIdentifier ? dsBundleIdentifier : uim::askDataSourceBundleIdentifier());
}

std::string MES_getMessageString(std::int32_t messageId, const std::optional<std::string>& dsBundleIdentifier) {
    return MES_getMessageStringMainThreadMode(messageId, dsBundleIdentifier);
}

namespace {

std::int32_t showMessage(std::int32_t messageId, const std::optional<mes::Args>& args, bool anyThread) {
    // The lambda may hold args by reference because showWithLocks calls it before returning.
    return mes::showWithLocks(messageId, anyThread,
                              [&](std::string text, const mes::MessageSettings& s) {
                                  return mes::fitArguments(std::move(text), s.messageType, args);
                              })
        .result;
}

std::int32_t showMessageAndNumber(std::int32_t messageId, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                                  const std::optional<mes::Args>& args, bool anyThread) {
    const mes::Shown shown =
        mes::showWithLocks(messageId, anyThread, [&](std::string text, const mes::MessageSettings&) {
            // Given arguments take precedence over the selector's name, even for 1715. They are
            // formatted without the "MessageType" 1 rewrite that showMessage applies, so here a
            // "%s" accepts only a string.
            if (args) {
                text = mes::format(text, *args);
            } else if (!anyThread && messageId == mes::kSelectorNameMessage) {
                if (const auto name = mes::selectorName()) mes::replaceAll(text, "%s", *name);
            }
            return mes::withDetailNumbers(text, n1, n2, n3);
        });
    // Both ends of the id range are included. The locks are free by now, and the launch result
    // takes the place of the OK answer, so a caller can get 2 or 3 here.
    if (!anyThread && shown.result == 1 && messageId >= mes::kSelectorMessagesFirst &&
        messageId <= mes::kSelectorMessagesLast)
        return MES_LaunchSelectorEX(2, shown.dsBundle);
    return shown.result;
}

}  // namespace

std::int32_t MES_ShowMessageMainThreadMode(std::int32_t messageId, const std::optional<mes::Args>& args) {
    return showMessage(messageId, args, false);
}

std::int32_t MES_ShowMessage(std::int32_t messageId, const std::optional<mes::Args>& args) {
    return showMessage(messageId, args, true);
}

std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t messageId, std::int32_t n1, std::int32_t n2,
                                                    std::int32_t n3, const std::optional<mes::Args>& args) {
    return showMessageAndNumber(messageId, n1, n2, n3, args, false);
}

std::int32_t MES_ShowMessageAndNumber(std::int32_t messageId, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                                      const std::optional<mes::Args>& args) {
    return showMessageAndNumber(messageId, n1, n2, n3, args, true);
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadModeBase(std::int32_t messageId, std::int32_t n1,
                                                                std::int32_t n2, std::int32_t n3,
                                                                std::int32_t launchType) {
    return mes::networkError(messageId, n1, n2, n3, launchType, false, false);
}

std::int32_t MES_NetworkErrorMessageMainThreadMode(std::int32_t messageId) {
    return mes::networkError(messageId, 0, 0, 0, 1, false, false);
}

std::int32_t MES_NetworkErrorMessage(std::int32_t messageId) {
    return mes::networkError(messageId, 0, 0, 0, 1, true, true);
}

std::int32_t MES_LaunchSelectorEX(std::int32_t launchType, const std::optional<std::string>& dsBundleIdentifier) {
    const auto settingPath = mes::selectorSettingPath(mes::readMessageInfo());
    const mes::SelectorSettings settings = mes::readSelectorSettings(settingPath.value_or(""));
    // The state is checked before any value is used: settings that cannot be read answer 3, while
    // untrusted ones answer 2 like a failed opening.
    if (settings.state == mes::SelectorSettings::State::Unreadable) return 3;
    if (settings.state == mes::SelectorSettings::State::Untrusted) {
        std::fprintf(stderr, "QLUIM_10: %s may be changed by others; the selector is not started\n",
                     settingPath->c_str());
        return 2;
    }
    launch::Descriptor options = launch::Descriptor::list();
    launch::Descriptor parameters = launch::Descriptor::list();
    std::uint32_t flags = 0;
    if (launchType == 1) {
        options.items = {launch::Descriptor::utxt("-f"), launch::Descriptor::utxt("PCVG")};
    } else if (launchType == 2) {
        const auto bundle = dsBundleIdentifier ? cf::Bundle::bundleWithIdentifier(*dsBundleIdentifier) : nullptr;
        // If the bundle is not found the name is empty, and "-c" is still passed with it.
        const std::string name = bundle ? bundle->infoDictionary().get("CFBundleName").stringValue() : std::string();
        options.items = {launch::Descriptor::utxt("-c"), launch::Descriptor::utxt(name)};
        flags |= launch::kLaunchDontSwitch;
    }
    // The options list is nested as the single item of the parameters. For other launch types the
    // parameters stay empty, which the check before the opening turns into answer 2, so nothing is
    // started.
    if (launchType == 1 || launchType == 2) parameters.items = {options};
    const auto appPath = mes::selectorValue(settings, mes::kAppPath);
    if (!appPath || !mes::isStartableBundle(*appPath)) {
        std::fprintf(stderr, "QLUIM_10: the selector settings name no program bundle to start\n");
        return 2;
    }
    if (parameters.items.empty()) return 2;
    return launch::open(*appPath, flags, parameters) == 0 ? 1 : 2;
}
