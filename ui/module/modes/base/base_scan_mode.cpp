// The base scan mode's life, the notifications it observes itself and its accessors.
#include "ui/module/modes/base/base_scan_mode.h"

#include "platform/sys/sys.h"
#include "platform/ui/tab_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/scantime/messages/show_message_dialog.h"
#include "ui/module/scantime/progress/progress_window.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::modes;

const double ZEZ1800_BaseScanMode::sZoomRate[5] = {1.0, 1.5, 2.0, 3.0, 4.0};
const double ZEZ1800_BaseScanMode::sRotationRate[4] = {0, 90, 180, 270};

// Shared by all modes; null means nobody listens. Whoever sets it must stay alive until the last
// mode is gone or the pointer is cleared, since the destructor calls it.
ZEZ1800_BaseScanMode::CallObserver* ZEZ1800_BaseScanMode::sCallObserver = nullptr;

ZEZ1800_BaseScanMode::ZEZ1800_BaseScanMode()
    : mTemplateCrop(ZEZ1800_CropInfo::init()), mPaperSizeTable(sPaperSizeTable),
      mDefaultOutputSizeTable(sDefaultOutputSizeTable) {
    SInt32 version = 0;
    // Gestalt returns 0 on success; after a failure mSystemVersion keeps its initial value.
    if (Gestalt(gestaltSystemVersion, &version) == 0) mSystemVersion = version;
    observeClassNotifications();
}

ZEZ1800_BaseScanMode::~ZEZ1800_BaseScanMode() {
    // The handlers hold a bare this, so they are removed before anything they might use is taken
    // apart.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // Told while the lists are still filled, so the observer can still look at the mode's crops.
    if (sCallObserver) sCallObserver->gone(*this);
    // The lists go before the crops they hold references to.
    mThumbnailList.clear();
    mCropList.clear();
    mCursorList.clear();
    mDialogList.clear();
    if (mCapsFilmRects) mCapsFilmRects.clear();
    if (mDefFilmSizeRects) mDefFilmSizeRects.clear();
}

void ZEZ1800_BaseScanMode::observeClassNotifications() {
    // The null object leaves the sender open, as it is not known in advance; the handlers below
    // take it from the notification.
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kRemakeCropFromCorrectionDlgPost, nullptr,
                       [this](const ns::Notification& n) { remakeCropFromCorrectionDlg(n); });
    center.addObserver(this, kShowMessagePost, nullptr, [this](const ns::Notification& n) { showMessageClassPost(n); });
    center.addObserver(this, kProgressStatusPost, nullptr, [this](const ns::Notification& n) { setProgressStatus(n); });
    center.addObserver(this, kGetDoingPerformActionPost, nullptr,
                       [this](const ns::Notification& n) { getDoingPerformAction(n); });
    center.addObserver(this, kSetDoingPerformActionPost, nullptr,
                       [this](const ns::Notification& n) { setDoingPerformAction(n); });
}

// Takes the object before the name, the reverse of the center's own order. Handlers are registered
// under this mode, so the destructor removes them together with the mode's own. An empty handler
// is not registered.
void ZEZ1800_BaseScanMode::registObserver(const void* object, Handler handler, const std::string& name) {
    if (!handler) return;
    ns::NotificationCenter::defaultCenter().addObserver(this, name, object, std::move(handler));
}

void ZEZ1800_BaseScanMode::removeObserver(const void* object, const std::string& name) {
    ns::NotificationCenter::defaultCenter().removeObserver(this, name, object);
}

// Only the message window posts this name, with itself as object.
void ZEZ1800_BaseScanMode::showMessageClassPost(const ns::Notification& n) {
    if (!n.object) return;
    // The cast from void* neither checks nor adjusts the pointer, so the poster must pass exactly
    // this type, not a pointer to one of its bases.
    auto* dialog = static_cast<ZEZ1800_showMessageDialog*>(const_cast<void*>(n.object));
    // Without a main window the dialog is given null.
    dialog->setMainWindow(mMainWindow ? mMainWindow->getWindow().get() : nullptr);
}

// Only a live progress window's status is read: a stale or foreign sender is ignored.
void ZEZ1800_BaseScanMode::setProgressStatus(const ns::Notification& n) {
    // When the sender is not recognised, the last status stays.
    if (auto* window = ZEZ1800_ProgressWindowObject::fromSender(n.object))
        mProgressStatus = window->resultProgressWindow();
}

// Only the busy-flag carrier posts these two names, with itself as object.
void ZEZ1800_BaseScanMode::getDoingPerformAction(const ns::Notification& n) {
    if (!n.object) return;
    // The answer travels back in the sender's own object: the poster reads its carrier after the
    // post. setDoingPerformAction below goes the other way, from the carrier into the mode.
    static_cast<ZEZ1800_PerformActionCheck*>(const_cast<void*>(n.object))->setDoingPerformAction(mDoingPerformAction);
}

void ZEZ1800_BaseScanMode::setDoingPerformAction(const ns::Notification& n) {
    if (!n.object) return;
    mDoingPerformAction = static_cast<const ZEZ1800_PerformActionCheck*>(n.object)->doingPerformAction();
}

// ---- accessors

bool ZEZ1800_BaseScanMode::isCalibrationEveryScan() const {
    const auto pref = getPreferenceInfo();
    // Missing preferences count as no calibration, and so does a stored value other than 1.
    return pref && pref->getCalibrationEveryScan() == 1;
}

void ZEZ1800_BaseScanMode::setProgressStatusValue(std::int32_t status) {
    mProgressStatus = status;
    log("setProgressStatusValue:" + std::to_string(status));
}

double ZEZ1800_BaseScanMode::getSZoomRate(std::int32_t index) {
    // An index outside 0 to 4 gives 1.0, the same as index 0, so callers can multiply by the
    // result without testing it.
    return index >= 0 && index < 5 ? sZoomRate[index] : 1.0;
}

double ZEZ1800_BaseScanMode::getSRotationRate(std::int32_t index) {
    // An index outside 0 to 3 gives 0 degrees, which means no turn.
    return index >= 0 && index < 4 ? sRotationRate[index] : 0.0;
}

// ---- what the module calls of the tabs

std::string ZEZ1800_BaseScanMode::text(const char* key) const {
    // The key itself serves as the text, both without a localizer and when the table has no entry,
    // so a label is not left blank for lack of a translation.
    if (!mLSobj) return key;
    return mLSobj->ls_localizedStringForKey(key, kUserInterfaceTable).value_or(key);
}

std::shared_ptr<NoFocusViewC1400> ZEZ1800_BaseScanMode::addTab(ui::TabView* tabView, const char* identifier,
                                                               const char* labelKey) {
    // The view is made before the tab view is tested, so the caller gets a usable one either way;
    // without a tab view it simply belongs to no tab. The mode's text() turns labelKey into the
    // label, while identifier is used as it is.
    auto view = std::make_shared<NoFocusViewC1400>();
    if (!tabView) return view;
    auto item = std::make_shared<TabViewItemC1400>(identifier);
    item->setLabel(text(labelKey));
    item->setView(view);
    tabView->addTabViewItem(item);
    return view;
}

void ZEZ1800_BaseScanMode::closeModalDialog() {
    log("closeModalDialog");
    // A window that is missing or hidden is left alone, so closing a dialog does not give the
    // keyboard to a window the user cannot see.
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isVisible())
        mMainWindow->getWindow()->makeKeyWindow();
}

// A string that was not set reads as empty here and in the two methods below, so callers cannot
// tell it from one set to empty.
std::string ZEZ1800_BaseScanMode::lldVersionText() const { return mLLDversionStr.value_or(""); }

std::string ZEZ1800_BaseScanMode::interfaceText() const { return mInterfaceStr.value_or(""); }

std::string ZEZ1800_BaseScanMode::driverVersionText() const { return mDriverVersionStr.value_or(""); }
