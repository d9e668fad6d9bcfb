// The sequences outside a scan page: creating the work record and opening the scanner, closing,
// the lamp and film-unit query, lamp-off time, calibration, scanner test, unit queries, telling the
// device about an error, and the quiet-time and power-off settings.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "devices/lld/description/ability_xp_handler.h"
#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_sequences.h"
#include "devices/mld/mld_work.h"
#include "devices/usb_io/iom_function_table.h"
#include "platform/cf/plist.h"
#include "platform/cf/uuid.h"
#include "platform/plugin/plugin_loader.h"

namespace {

// Driver interfaces that take their parameter list as a path, and the one that takes an empty
// dictionary; every other one gets the list read from the file.
constexpr std::string_view kPathInterfaces[] = {
    "F5D2721B-6196-48F9-8B2B-2A294787DC16", "6F62AFA8-5E89-4BEE-866A-78662C3BB1A7",
    "25A9EC3D-DD9C-4F24-A298-CA1CF122B7D8", "E8B3DBA9-46C8-446A-82E5-EAC61CC07940"};
constexpr std::string_view kEmptyDictionaryInterface = "9B308B0F-7735-11D8-BD34-000A95ACBD68";

// Compares the parsed identifiers, not their characters. Null text, or text that does not parse,
// matches nothing.
bool sameIdentifier(const char* text, std::string_view id) {
    if (!text) return false;
    const auto a = cf::Uuid::parse(text);
    const auto b = cf::Uuid::parse(id);
    return a && b && *a == *b;
}

// Contents go first, since they are reached through the record. It makes no driver call itself:
// closeDriver needs the record's table and handle, so it has to run before this.
void freeWork(MLDWork* w) {
    if (!w) return;
    freeWorkContents(*w);
    delete w;
}

// A new zero-filled record bound to the driver's table; null when memory is short.
MLDWork* newWork(PlugInInfo* lld, MLDCallBackFunc callback) {
    auto* w = new (std::nothrow) MLDWork{};
    if (!w) return nullptr;
    w->lldInfo = lld;
    // Also fills lldSlots, the table's length, which hasDeviceSettings checks later. The table can
    // come back null, so the public functions test w->lld before they use it.
    w->lld = lldTableOf(lld, &w->lldSlots);
    w->plainCallback = callback;
    w->scanStarted = 0;
    return w;
}

// Builds what FindScannerEx receives, in one of two shapes chosen by the driver's interface
// identifier: a bare path, or a pointer to a dictionary. Both are reset first, so a second opening
// carries nothing over from an earlier one.
std::uint32_t makeParameterObject(MLDWork& w) {
    const char* path = w.lldInfo ? w.lldInfo->Parameter : nullptr;
    const char* id = w.lldInfo ? w.lldInfo->Interface : nullptr;
    w.parameterObject = LLDParameterObject{};
    w.parameterDictionary = cf::Dictionary::null();
    for (std::string_view p : kPathInterfaces) {
        if (!sameIdentifier(id, p)) continue;
        if (!path) return kMLDStatusNoDriverParameters;
        w.parameterObject.path = path;
        return 0;
    }
    if (sameIdentifier(id, kEmptyDictionaryInterface)) {
        w.parameterDictionary = cf::Dictionary();
    } else {
        // Checked only in this branch: the empty-dictionary interface opens without a parameter
        // path, every other one fails here before a driver call is made.
        if (!path) return kMLDStatusNoDriverParameters;
        const auto list = cf::readPlistFile(path);
        // A file that yields no list and a list whose root is not a dictionary give the same
        // status as a missing path.
        if (!list || list->kind() != cf::Kind::Dictionary) return kMLDStatusNoDriverParameters;
        w.parameterDictionary = list->dictionary();
    }
    // Set after the dictionary has been chosen, because either branch above replaces the whole
    // dictionary and would drop it. Path interfaces have returned by now and get no port name.
    if (w.buttonPortName) w.parameterDictionary.set(kPortNameKey, cf::Value(*w.buttonPortName));
    // Points at the record's own member, so the object is valid only as long as the record is.
    w.parameterObject.dictionary = &w.parameterDictionary;
    return 0;
}

// Does nothing without a handle, so error paths may call it whether or not the driver was reached,
// and more than once.
void closeDriver(MLDWork& w) {
    if (!w.handle) return;
    busyRule(
        w, [&] { return w.lld->TerminateScanner(&w.handle); }, OnCancel::Ignore);
    // Cleared whatever TerminateScanner answered; its status is dropped and a later call will not
    // try again.
    w.handle = nullptr;
}

// The steps both openings share once the scanner is found. The first failing step ends it with
// that status and leaves the handle open, so the caller has to run closeDriver.
std::uint32_t openTail(MLDWork& w) {
    const LLDFunctionTable& lld = *w.lld;
    if (std::uint32_t s = busyRule(w, [&] { return lld.InitializeScanner(w.handle); })) return s;
    if (std::uint32_t s = busyRule(w, [&] { return lld.InitialButton(w.handle, &w.buttons); })) return s;
    std::uint16_t size = 0;
    if (std::uint32_t s = busyRule(w, [&] { return lld.GetScannerAbilitySize(w.handle, &size); })) return s;
    // At least one byte is asked for, because calloc may return null for size 0 and that would
    // read as a memory shortage. The unique_ptr frees the buffer on every return below.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer(
        static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1)), &std::free);
    if (!buffer) return kMLDStatusNoMemory;
    if (std::uint32_t s = busyRule(w, [&] { return lld.GetScannerAbilityXp(w.handle, buffer.get()); })) return s;

    auto rebuilt = AbilityXPHandler::TranslateToAbilityXp(buffer.get(), size);
    MLDAbilityXp* ability = rebuilt ? TranslateTo_MLD_AbilityXp(*rebuilt) : nullptr;
    // Released before the result is checked, so the intermediate form is freed whether or not the
    // conversion worked.
    if (rebuilt) AbilityXPHandler::ReleaseAbilityXp(&*rebuilt);
    if (!ability) return kMLDStatusNoMemory;
    // The old ability is freed only once its replacement exists, so a reopening that fails earlier
    // leaves the record with a valid one.
    free_abilityXp(w.ability);
    w.ability = ability;
    w.baseResolution = ability->OpticalResolution;
    // A device without a flatbed gets a width and height of 0.
    w.flatbedWidth = ability->Flatbed ? ability->Flatbed->width : 0;
    w.flatbedHeight = ability->Flatbed ? ability->Flatbed->height : 0;

    if (std::uint32_t s = busyRule(w, [&] { return lld.TestScanner(w.handle, 32, 1, 0, 0); })) return s;
    // Set last, after every step has succeeded. device_terminate closes the driver only when this
    // is set, so it does not clean up after a failed opening.
    w.deviceOpen = 1;
    return 0;
}

// A short driver table has no entries for device settings, and calling one would read past its
// end. Each v7 function asks this first.
bool hasDeviceSettings(const MLDWork& w) { return w.lld && w.lldSlots >= kLLDFullTableSlots; }

}  // namespace

namespace mld {

// Creates the record and opens the scanner in one call. The caller's pointer is set only on full
// success; after a failure it is null and the record has been freed.
std::uint32_t smif_scan_initialize(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback) noexcept {
    if (!work) return kMLDStatusInternal;
    *work = nullptr;
    MLDWork* w = newWork(lld, callback);
    if (!w) return kMLDStatusNoMemory;
    w->gamma10 = CreateGamma(1.0, kGammaEntries, kGammaEntries, false, 1);
    w->gamma18 = CreateGamma(1.8, kGammaEntries, kGammaEntries, false, 1);
    w->gamma22 = CreateGamma(2.2, kGammaEntries, kGammaEntries, false, 1);
    if (!w->gamma10 || !w->gamma18) {
        freeWork(w);
        return kMLDStatusNoMemory;
    }
    if (!w->lld) {
        freeWork(w);
        return kMLDStatusInternal;
    }
    // This opening passes the path alone and does not choose by interface as makeParameterObject
    // does.
    w->parameterObject.path = lld->Parameter;
    // The lambda runs again for each busy retry. Closing first keeps a retry from overwriting a
    // handle that is still open; on the first try there is none and closeDriver returns at once.
    std::uint32_t s = busyRule(*w, [&] {
        closeDriver(*w);  // the context a busy try left
        return w->lld->FindScannerEx(&w->handle, &w->parameterObject, 0);
    });
    if (!s) s = openTail(*w);
    if (s) {
        // Covers both a context left by a failed search and one that openTail gave up on. It must
        // come before freeWork, which deletes the handle's owner.
        closeDriver(*w);
        freeWork(w);
        return s;
    }
    *work = w;
    return 0;
}

// Creates the record without touching the device, so that settings such as productId, searchTries,
// network and the port name can be filled in before device_initialize reads them.
std::uint32_t Initialize(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback) noexcept {
    if (!work) return kMLDStatusInternal;
    *work = nullptr;
    MLDWork* w = newWork(lld, callback);
    if (!w) return kMLDStatusNoMemory;
    *work = w;
    return 0;
}

// Searches for the scanner, then runs openTail. The search sorts each failure by status class:
// busy is waited out up to a time limit, not found is retried up to a count, anything else ends
// it. The record stays with the caller on failure, only the driver context is closed.
std::uint32_t device_initialize(MLDWork* w) noexcept {
    if (!w) return kMLDStatusInternal;
    if (!w->lld) return kMLDStatusInternal;
    if (std::uint32_t s = makeParameterObject(*w)) return s;

    bool shown = false;
    if (w->network) {
        mld_pCallBackFunc(w, kMLDMessageConnectWindow, 0);
        shown = true;
    }
    // One start time serves two purposes: the limit on busy waiting and the wait before the first
    // retry. It is not reset between tries.
    const double t0 = w->clock->now();
    std::uint32_t result = 0;
    for (int i = 0;;) {
        // Called without busyRule because this loop does its own waiting and needs the status
        // class of each failure. Only the low 16 bits of productId reach the driver.
        if (w->lld->FindScannerEx(&w->handle, &w->parameterObject, static_cast<std::uint16_t>(w->productId))) {
            result = 0;
            break;
        }
        const std::uint32_t s = driverStatus(*w);
        const std::uint8_t cls = statusClass(s);
        // The driver leaves the context of a failed opening for its status; the next try makes a
        // new one, so this one is closed first.
        closeDriver(*w);
        w->lastStatus.store(s);
        // Tested before searchTries, so a busy device is waited for even when no retries are
        // allowed. Busy tries still advance i and so count towards the window and the retry limit.
        if (cls == kClassBusy) {
            if (w->clock->now() - t0 >= kBusyLimitSeconds) {
                result = s;
                break;
            }
            w->clock->sleepMilliseconds(1000);
        } else if (w->searchTries == 0 || cls != kClassNotFound || i > w->searchTries) {
            result = s;
            break;
        } else {
            while (w->clock->now() - t0 <= 1.0) w->clock->sleepMilliseconds(100);
        }
        // The window appears after the fifth failed try that is going to be followed by another.
        if (++i == 5) {
            mld_pCallBackFunc(w, kMLDMessageConnectWindow, 0);
            shown = true;
        }
        // Looked at after the wait, so a cancel takes effect before the next driver call but does
        // not cut a running wait short.
        if (w->cancel.load()) {
            result = kMLDStatusCancelled;
            break;
        }
    }
    // Sent before openTail and on every way out of the loop, so a window that was opened is closed
    // on success, failure and cancel alike.
    if (shown) mld_pCallBackFunc(w, kMLDMessageCloseConnectWindow, 0);
    if (!result) result = openTail(*w);
    if (result) closeDriver(*w);
    return result;
}

// Closes the driver but keeps the record, so it can be opened again. Clearing deviceOpen makes a
// second call a successful no-op, and a null record also counts as success.
std::uint32_t device_terminate(MLDWork* w) noexcept {
    if (!w) return 0;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    if (w->deviceOpen && w->lld) {
        closeDriver(*w);
        w->deviceOpen = 0;
    }
    return 0;
}

void smif_scan_terminate(MLDWork** work) noexcept {
    if (!work || !*work) return;
    MLDWork* w = *work;
    {
        // The inner block ends the lock before freeWork, because the mutex is part of the record
        // being deleted.
        WorkLock lock(w->mutex);
        if (!lock.held()) return;  // called from a callback of a running sequence
        if (w->deviceOpen && w->lld) {
            closeDriver(*w);
            w->deviceOpen = 0;
        }
    }
    freeWork(w);
    *work = nullptr;
}

// Frees the record and makes no driver call of its own, so device_terminate belongs before it. If
// the lock cannot be had, nothing is freed and the caller's pointer stays valid.
std::uint32_t Terminate(MLDWork** work) noexcept {
    if (!work || !*work) return 0;
    MLDWork* w = *work;
    {
        WorkLock lock(w->mutex);
        if (!lock.held()) return kMLDStatusInternal;
    }
    freeWork(w);
    *work = nullptr;
    return 0;
}

// Reports only through lastStatus. Code 255 is a query: lock, read the unit status, send the code,
// wait for the lamp, unlock. Any other code is just sent, and lastStatus changes only if that
// fails.
void smif_scan_SetLamp(MLDWork* w, std::int32_t code) noexcept {
    if (!w) return;
    if (!w->lld) {
        w->lastStatus.store(kMLDStatusInternal);
        return;
    }
    WorkLock lock(w->mutex);
    if (!lock.held()) {
        w->lastStatus.store(kMLDStatusInternal);
        return;
    }
    const LLDFunctionTable& lld = *w->lld;
    const auto lamp = static_cast<std::uint8_t>(code);
    w->lampCode = lamp;
    // Compares the full value, not the narrowed byte: 511 also narrows to 255 but is not taken as
    // a query.
    const bool query = code == 255;
    if (query) {
        if (!w->locked) {
            if (std::uint32_t s = busyRule(*w, [&] { return lld.LockScanner(w->handle, 0); })) {
                w->lastStatus.store(s);
                return;
            }
            w->locked = 1;
        }
        // The status is dropped on purpose of the flow: the query goes on to the lamp even if the
        // unit could not be read.
        busyRule(*w, [&] { return lld.GetOPUMode(w->handle, &w->unitStatus); });
    }
    std::uint32_t kept = busyRule(*w, [&] { return lld.SetLamp(w->handle, lamp); });
    if (!query) {
        if (kept) w->lastStatus.store(kept);
        return;
    }
    if (!kept) {
        kept = waitForLamp(*w, lamp, false);
        if (!kept) kept = driverStatus(*w);  // the lamp state travels as the driver's status
    }
    std::uint32_t unlock = 0;
    // With keepLocked set, a nonzero lamp status leaves the scanner locked and w->locked at 1, so
    // the next query does not lock again.
    if (w->locked && (w->keepLocked == 0 || kept == 0)) {
        unlock = busyRule(
            *w, [&] { return lld.UnlockScanner(w->handle); }, OnCancel::Ignore);
        w->locked = 0;
    }
    // The lamp status takes precedence; an unlock failure shows only when that status is 0.
    w->lastStatus.store(kept ? kept : unlock);
}

// The minutes travel as one byte, so 300 would arrive as 44. Callers have to stay within 0 to 255.
std::uint32_t smif_scan_SetLampOff(MLDWork* w, std::int32_t minutes) noexcept {
    if (!w || !w->lld) return kMLDStatusInternal;
    return busyRule(*w, [&] { return w->lld->TestScanner(w->handle, 32, 0, 1, static_cast<std::uint8_t>(minutes)); });
}

// Kind 1 calibrates with lamp code 1. Any other kind needs a film unit and uses code 4. Once the
// scanner is locked, each step runs only if error is still 0, so all failures meet at the one
// unlock.
std::uint32_t smif_scan_DoCalibration(MLDWork* w, std::int32_t kind) noexcept {
    if (!w || !w->lld) return kMLDStatusInternal;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    const LLDFunctionTable& lld = *w->lld;
    mld_pCallBackFunc(w, kMLDMessageCalibrationMessage, 1315);
    std::uint32_t result = busyRule(*w, [&] { return lld.LockScanner(w->handle, 0); });
    if (!result) {
        std::uint32_t error = 0;
        // A local copy, so this check does not overwrite the unitStatus kept in the record.
        OPUPARAMETER scratch{};
        std::uint8_t code = 1;
        error = busyRule(*w, [&] { return lld.GetOPUMode(w->handle, &scratch); });
        if (!error && kind != 1) {
            if (scratch.filmUnit == 0)
                error = kMLDStatusNoFilmUnit;
            else
                code = 4;
        }
        if (!error) {
            w->lampCode = code;
            error = busyRule(*w, [&] { return lld.SetLamp(w->handle, code); });
        }
        if (!error) error = waitForLamp(*w, code, false);
        if (!error) error = busyRule(*w, [&] { return lld.DoCalibration(w->handle, kind != 1 ? 1 : 0, 2, 0); });
        const std::uint32_t unlock = busyRule(
            *w, [&] { return lld.UnlockScanner(w->handle); }, OnCancel::Ignore);
        // Needed for errors found here, such as a missing film unit, which no driver call
        // reported.
        if (error) w->lastStatus.store(error);
        result = error ? error : unlock;
    }
    mld_pCallBackFunc(w, kMLDMessageCloseCalibrationWindow, 0);
    return result;
}

std::uint32_t smif_scan_DoScannerTest(MLDWork* w) noexcept {
    if (!w || !w->lld) return kMLDStatusInternal;
    const std::uint32_t s = busyRule(*w, [&] { return w->lld->TestScanner(w->handle, 4, 0, 0, 0); });
    if (!s)
        DisplayScannerTestSuccess(w);
    else
        mld_pCallBackFunc(w, kMLDMessageScannerTestFail, s);
    EndScannerTest(w);
    return s;
}

// The record keeps the raw value while the caller gets 1 only for exactly 1: a value of 2 is
// stored as 2 and reported as 0. The output is cleared first, so it reads 0 after any failure.
std::uint32_t smif_scan_GetFAU(MLDWork* w, std::int32_t* present) noexcept {
    if (present) *present = 0;
    if (!w || !w->lld) return kMLDStatusInternal;
    if (std::uint32_t s = busyRule(*w, [&] { return w->lld->GetOPUMode(w->handle, &w->unitStatus); })) return s;
    w->filmUnitState = w->unitStatus.filmUnit;
    if (present) *present = w->unitStatus.filmUnit == 1 ? 1 : 0;
    return 0;
}

std::uint32_t smif_scan_GetADF(MLDWork* w, std::int32_t* present) noexcept {
    if (present) *present = 0;
    if (!w || !w->lld) return kMLDStatusInternal;
    if (std::uint32_t s = busyRule(*w, [&] { return w->lld->GetOPUMode(w->handle, &w->unitStatus); })) return s;
    // Only the lowest bit counts: a feeder value of 3 gives 1, a value of 2 gives 0.
    w->feederAttached = w->unitStatus.feeder & 1;
    if (present) *present = w->feederAttached;
    return 0;
}

std::int32_t smif_scan_ADF_Paper_Check(MLDWork* w, std::int32_t* status) noexcept {
    if (status) *status = 0;
    if (!w || !w->lld) {
        if (status) *status = static_cast<std::int32_t>(kMLDStatusInternal);
        return -1;
    }
    OPUPARAMETER scratch{};
    if (std::uint32_t s = busyRule(*w, [&] { return w->lld->GetOPUMode(w->handle, &scratch); })) {
        if (status) *status = static_cast<std::int32_t>(s);
        return -1;
    }
    // This bit is tested first and wins: 0x11 returns 0, 0x10 alone returns 2, and neither bit
    // returns 1. A failure returns -1 with the reason in status.
    if (scratch.paperFlags & 0x01) return 0;
    if (scratch.paperFlags & 0x10) return 2;
    return 1;
}

std::uint32_t v5_device_setError(MLDWork* w, std::int32_t kind) noexcept {
    if (!w || !w->lld) return kMLDStatusInternal;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    const LLDFunctionTable& lld = *w->lld;
    // Locks only when the record does not already hold the lock, and unlocks only what it locked,
    // so a surrounding sequence keeps its own. w->locked is left unchanged.
    const bool lockHere = !w->locked;
    if (lockHere)
        if (std::uint32_t s = busyRule(*w, [&] { return lld.LockScanner(w->handle, 1); })) return s;
    const std::uint32_t error =
        busyRule(*w, [&] { return lld.SetErrorToDevice(w->handle, static_cast<std::uint32_t>(kind) & 0xFFFFu); });
    std::uint32_t unlock = 0;
    if (lockHere)
        unlock = busyRule(
            *w, [&] { return lld.UnlockScanner(w->handle); }, OnCancel::Ignore);
    // A failed unlock wins; otherwise the device's answer to the error, even after busy retries.
    return unlock ? unlock : error;
}

std::uint32_t v7_getSilentMode(MLDWork* w, std::int32_t* mode, std::int32_t* startHour, std::int32_t* startMinute,
                               std::int32_t* endHour, std::int32_t* endMinute) noexcept {
    // The order matches bytes 1 to 5 of the settings block, which the copy loop relies on. Any of
    // the pointers may be null.
    std::int32_t* outs[] = {mode, startHour, startMinute, endHour, endMinute};
    for (std::int32_t* o : outs)
        if (o) *o = 0;
    if (!w || !hasDeviceSettings(*w)) return kMLDStatusInternal;
    w->deviceSettings = DEVICESETTINGS{};
    // Byte 0 selects the group of settings: 1 for the quiet time, 2 for power-off.
    w->deviceSettings.byte[0] = 1;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    if (std::uint32_t s = busyRule(*w, [&] { return w->lld->GetDeviceSettings(w->handle, &w->deviceSettings); }))
        return s;
    for (int i = 0; i < 5; ++i)
        if (outs[i]) *outs[i] = w->deviceSettings.byte[1 + i];
    return 0;
}

std::uint32_t v7_setSilentMode(MLDWork* w, std::int32_t mode, std::int32_t startHour, std::int32_t startMinute,
                               std::int32_t endHour, std::int32_t endMinute) noexcept {
    if (!w || !hasDeviceSettings(*w)) return kMLDStatusInternal;
    w->deviceSettings = DEVICESETTINGS{};
    w->deviceSettings.byte[0] = 1;
    const std::int32_t values[] = {mode, startHour, startMinute, endHour, endMinute};
    // Each value is cut to one byte and no range is checked here, so the caller must pass valid
    // hours and minutes.
    for (int i = 0; i < 5; ++i) w->deviceSettings.byte[1 + i] = static_cast<std::uint8_t>(values[i]);
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    return busyRule(*w, [&] { return w->lld->SetDeviceSettings(w->handle, &w->deviceSettings); });
}

std::uint32_t v7_getAutoPowerOff(MLDWork* w, std::int32_t* value) noexcept {
    if (value) *value = 0;
    if (!w || !hasDeviceSettings(*w)) return kMLDStatusInternal;
    w->deviceSettings = DEVICESETTINGS{};
    w->deviceSettings.byte[0] = 2;
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    if (std::uint32_t s = busyRule(*w, [&] { return w->lld->GetDeviceSettings(w->handle, &w->deviceSettings); }))
        return s;
    // The power-off value sits in byte 6, behind the five quiet-time bytes.
    if (value) *value = w->deviceSettings.byte[6];
    return 0;
}

std::uint32_t v7_setAutoPowerOff(MLDWork* w, std::int32_t value) noexcept {
    if (!w || !hasDeviceSettings(*w)) return kMLDStatusInternal;
    // Clearing the block first sends the quiet-time bytes as 0 under selector 2.
    w->deviceSettings = DEVICESETTINGS{};
    w->deviceSettings.byte[0] = 2;
    w->deviceSettings.byte[6] = static_cast<std::uint8_t>(value);
    WorkLock lock(w->mutex);
    if (!lock.held()) return kMLDStatusInternal;
    return busyRule(*w, [&] { return w->lld->SetDeviceSettings(w->handle, &w->deviceSettings); });
}

}  // namespace mld
