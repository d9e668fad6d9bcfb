// ScanInterface_5: creation, start-up, the driver binding, the device queries and tear-down.
#include "scan_module/session/scan_interface.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "filters/crop_geometry/mc2plus/mc2plus_filter.h"
#include "filters/crop_geometry/multicrop/multicrop_filter.h"
#include "filters/crop_geometry/rotate/rotate_filter.h"
#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "filters/outside/ag_filter.h"
#include "filters/outside/caps_filter.h"
#include "filters/outside/ir_filter.h"
#include "platform/cf/plist.h"
#include "scan_module/session/device_info.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/load_file.h"

using namespace sm;

namespace {

// The identifiers are the plug-ins' own (their interface headers); the versions are this module's
// numbering of them.
constexpr InterfaceVersionChoice kMC2PVersions[] = {{kMC2PInterfaceID.data(), 2}};
// The number cannot be read off the constant's name: here the identifier without a version in its
// name gets 3, while the MC2P and TIVA ones without a version get 2. ChooseInterfaceVersion
// compares identifiers, so the order of the rows does not set a preference.
constexpr InterfaceVersionChoice kMCVersions[] = {{kMCInterfaceIDVersion2.data(), 2}, {kMCInterfaceID.data(), 3}};
constexpr InterfaceVersionChoice kAGVersions[] = {{kAGInterfaceIDVersion3.data(), 3},
                                                  {kAGInterfaceIDVersion2.data(), 2}};
constexpr InterfaceVersionChoice kCAPSVersions[] = {{kCAPSInterfaceIDVersion3.data(), 3},
                                                    {kCAPSInterfaceIDVersion2.data(), 2}};
constexpr InterfaceVersionChoice kTIVAVersions[] = {{kTivaInterfaceID.data(), 2}, {kTivaInterfaceIDVersion1.data(), 1}};
constexpr InterfaceVersionChoice kSIRVersions[] = {{kSIRInterfaceIDVersion2.data(), 2},
                                                   {kSIRInterfaceIDVersion1.data(), 1}};
constexpr InterfaceVersionChoice kROTATEVersions[] = {{kRotateInterfaceIDVersion2.data(), 2},
                                                      {kRotateInterfaceIDVersion1.data(), 1}};

// The identifier of the middle-level driver's table version 1 (the module's version 2), the only
// one that is unbound through its own device and work operations.
constexpr char kMLDVersion2Interface[] = "5A5B5661-D6A1-48DA-8BD4-AA0C919C9FA4";

// Square resolutions that "RSCANMINRES" may take away, with their slots in AvailableResInfo.
constexpr struct {
    std::int32_t dpi;
    // The same index is used in the flatbed block and in the ADF block, so 200 dpi is
    // flag[block][3] in both.
    int slot;
} kMinimumResolutions[] = {{75, 0}, {100, 1}, {150, 2}, {200, 3}, {300, 4}, {400, 5}, {600, 6}};

// A start key of the wrong kind reads as absent.
std::string startString(const cf::Dictionary& start, const char* key) {
    if (!start) return {};
    // The value stays in a local because s points at text it may own; the string is copied out
    // before v goes.
    const cf::Value v = start.get(key);
    const std::string* s = v.string();
    return s ? *s : std::string();
}

// Keeps a missing number apart from a stored 0, so each caller picks its own default: without
// kSCAN_PROGRESS_RANGE the range becomes 100, but a 0 given there stays 0.
std::optional<std::int32_t> startNumber(const cf::Dictionary& start, const char* key) {
    if (!start) return std::nullopt;
    const cf::Value v = start.get(key);
    if (!v.isNumber()) return std::nullopt;
    return static_cast<std::int32_t>(v.intValue());
}

// The first `limit` bytes of text, not cutting a UTF-8 sequence, so the name stays valid text.
std::string cutUtf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[n] is the first byte left out, and it exists because the text is longer than limit.
    // While it is a continuation byte the cut falls inside a character and moves back. With limit
    // 16 and a three-byte character at bytes 15 to 17, text[16] is a continuation byte and
    // text[15] a lead byte, so 15 bytes are kept.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// Guards each use of a driver index on ResolutionList; a null record, a null list and a negative
// index are refused like one past the end.
bool validIndex(const MLDAbilityXp* ability, std::int32_t index) {
    return ability && ability->ResolutionList && index >= 0 && index < ability->ResolutionCount;
}

}  // namespace

// Three outcomes are kept apart: no plug-in leaves the version at previous, a known identifier
// gives the number from the table, and an unknown one gives other. An AG plug-in with an unlisted
// identifier therefore gets 1, a TIVA one gets 0.
std::int32_t ChooseInterfaceVersion(const PlugInInfo* entry, std::span<const InterfaceVersionChoice> table,
                                    std::int32_t other, std::int32_t previous) {
    if (!entry) return previous;
    // A string_view must not be built from a null pointer, so an entry without an identifier is
    // compared as empty text.
    const std::string_view id = entry->Interface ? entry->Interface : "";
    for (const auto& choice : table)
        if (id == choice.identifier) return choice.version;
    return other;
}

// ---- life ---------------------------------------------------------------------------------------

ScanInterface_5::ScanInterface_5() : nc(&ns::NotificationCenter::defaultCenter()) { notification_past_version = 0; }

// Terminate returns at once when it has already run, so an owner may call it before destroying the
// object.
ScanInterface_5::~ScanInterface_5() { Terminate(); }

// Puts the object in its starting state: fields cleared, locks, conditions and helpers made,
// commands registered. It cannot return a failure, so an allocation that fails is left in
// cannot_alloc, which InitSetting_object tests straight after the call.
void ScanInterface_5::Initialize(const void* commandSender) {
    // 1.
    ToolBoxFlag = 0;
    nc = &ns::NotificationCenter::defaultCenter();
    cannot_alloc = 0;
    spam.reset();
    filter.reset();
    for (auto& g : ugt) g.reset();
    for (auto& t : stad_tbl) t.reset();
    for (auto& t : ag_retain_tbl) t.reset();
    try {
        // 2.
        TWAIN_BITMAP_LOCK = std::make_unique<std::mutex>();
        SCAN_THREAD_LOCK = std::make_unique<std::mutex>();
        ERROR_THREAD_LOCK = std::make_unique<std::mutex>();
        ADF_NEXTPAGE_LOCK = std::make_unique<std::mutex>();
        read_cond = std::make_unique<SMCondition>();
        write_cond = std::make_unique<SMCondition>();
        end_cond = std::make_unique<SMCondition>();
        start_cond = std::make_unique<SMCondition>();
        cancel_flag_mutex = std::make_unique<std::mutex>();
        cancel_cond = std::make_unique<SMCondition>();
        DSS_cond = std::make_unique<SMCondition>();
        DSS_doing_flag = 0;
        smStartScanDone = 0;
        sag_cond = std::make_unique<SMCondition>();
        LineModeLock = std::make_unique<std::mutex>();
        // 3.
        ProgressDialog = std::make_unique<smif_progress_5>();
        ProgressDialog->smif_setNotificationSender(this);
        FileUtility = std::make_unique<smif_files_5>();
    } catch (const std::bad_alloc&) {
        // The function goes on after this, with the members not yet made still null. That is why
        // FileUtility is tested below and why the tear-down code tests the locks and conditions
        // before using them.
        cannot_alloc = 1;
    }
    // The module's own private folder rather than the shared "/tmp/", where anyone could plant
    // files under the names it is about to use; made when a first name is asked for, since a
    // scan's request usually brings a folder of its own.
    TemporaryPath.clear();
    if (FileUtility) FileUtility->UseDefaultTemporaryFolder();
    // 4.
    param_buffer.reset();
    param_size = 0;
    param_cg_buffer.reset();
    param_cg_size = 0;
    ActionMode = kSMActionPreview;
    last_error = 0;
    Initialized_flag = 0;
    PreferencePath.clear();
    UIMInitPath.clear();
    UIMInitFile.clear();
    DriverVersion.clear();
    AppOverride.clear();
    LLDPortName.clear();
    CropCorrectting = 0;
    MakeHistgram = 0;
    TwainTransferMode = 0;
    for (auto& b : rw_line_buffer) b.reset();
    for (auto& b : rw_spare_buffer) b.reset();
    PreviewExist = 0;
    // 5.
    sender = commandSender;
    // The handlers registered here refer to this object until Terminate removes it as an observer.
    registerCommands(commandSender);
    // 6.
    adjustWindowTimer = ns::Timer();
    NoSleepFlag = 0;
    nc_start_page_flag = 0;
    OpIcaFilmOverview = 0;
    MultiCrop2_targetCrop = 0;
    MultiPagePDFMode = 0;
    FA_ADF_ReadLines = 0;
}

std::int32_t ScanInterface_5::InitSetting(const cf::Dictionary& start) {
    // This flag is the one difference from InitSetting2; both go on to the same start with a null
    // command sender.
    notification_past_version = 1;
    return InitSetting_object(start, nullptr);
}

std::int32_t ScanInterface_5::InitSetting2(const cf::Dictionary& start) {
    notification_past_version = 0;
    return InitSetting_object(start, nullptr);
}

// Splits a failure in two: the precise code goes out through ErrorNotification, while the caller
// of the start gets the general kStartFailed.
std::int32_t ScanInterface_5::startFailure(std::int32_t code) {
    ErrorNotification(code, nullptr);
    return kStartFailed;
}

// Like startFailure, but turns the driver's result into a more telling start code. It reads spam
// without a test, so it may be called only once the parameter list is loaded.
std::int32_t ScanInterface_5::deviceFailure(std::int32_t result) {
    ErrorNotification(result, nullptr);
    // The error class is bits 8 to 15 of the result: 0x8D00 gives 0x8D, which is 141 and means
    // kStartScannerLocked in both branches below. The unsigned cast keeps the shift well defined
    // for negative results.
    const std::int32_t cls = (static_cast<std::uint32_t>(result) >> 8) & 0xFF;
    if (spam->LLDYEAR >= 2008) {
        if (cls == 249) return kStartScannerNotFound;
        if (cls == 141) return kStartScannerLocked;
        return kStartFailed;
    }
    // For lists with LLDYEAR before 2008, which class means "not found" depends on SFS: class 150
    // does so with SFS 1, class 1 with SFS 0 or 2. Class 150 with SFS 0 is therefore a plain
    // kStartFailed.
    switch (cls) {
    case 150: return spam->SFS == 1 ? kStartScannerNotFound : kStartFailed;
    case 1: return spam->SFS == 0 || spam->SFS == 2 ? kStartScannerNotFound : kStartFailed;
    case 141: return kStartScannerLocked;
    default: return kStartFailed;
    }
}

// Must run before startPlugins, which passes some of these versions on, and before
// Initialize_ScannerDriver, which picks its call sequence by mld_version. A plug-in the list does
// not name leaves its version as it was.
void ScanInterface_5::chooseInterfaceVersions() {
    mc2p_version = ChooseInterfaceVersion(spam->MC2P.get(), kMC2PVersions, 1, mc2p_version);
    mc2_version = ChooseInterfaceVersion(spam->MC.get(), kMCVersions, 1, mc2_version);
    if (spam->MLD) mld_version = MLDScanModuleVersionForInterface(spam->MLD->Interface ? spam->MLD->Interface : "");
    ag_version = ChooseInterfaceVersion(spam->AG.get(), kAGVersions, 1, ag_version);
    caps_version = ChooseInterfaceVersion(spam->CAPS.get(), kCAPSVersions, 1, caps_version);
    tiva_version = ChooseInterfaceVersion(spam->TIVA.get(), kTIVAVersions, 0, tiva_version);
    sir_version = ChooseInterfaceVersion(spam->SIR.get(), kSIRVersions, 0, sir_version);
    rotate_version = ChooseInterfaceVersion(spam->ROTATE.get(), kROTATEVersions, 0, rotate_version);
}

// A plug-in missing from the list is skipped and is no error. The first one that fails ends the
// sequence, and whatever it returned is replaced by kSMErrorStartUp.
std::int32_t ScanInterface_5::startPlugins() {
    if (spam->MC && startMC(mc2_version) != 0) return kSMErrorStartUp;
    if (spam->RACS && startRACS() != 0) return kSMErrorStartUp;
    if (spam->FILTER && GetFilterParameters(spam->FILTER.get()) != 0) return kSMErrorStartUp;
    if (spam->AG && startAG(ag_version) != 0) return kSMErrorStartUp;
    if (spam->CAPS && startCAPS(caps_version) != 0) return kSMErrorStartUp;
    if (spam->KTFSHLIB && startKTFSHLIB() != 0) return kSMErrorStartUp;
    if (spam->MC2P && startMC2P() != 0) return kSMErrorStartUp;
    if (spam->TDG && startTDG(1) != 0) return kSMErrorStartUp;
    return 0;
}

namespace {

// The start dictionary's paths and switches, and the progress and sensor defaults.
void readStartValues(ScanInterface_5& m, const cf::Dictionary& start) {
    m.UIMInitPath = startString(start, kINITXML);
    m.UIMInitFile = startString(start, kINITXML2);
    m.PreferencePath = startString(start, kPREFERENCE);
    m.DriverVersion = startString(start, kVERSION);
    m.AppOverride = startString(start, kAPPOVERRIDE);
    m.LLDPortName = startString(start, kLLDPORTNAME);
    m.ICAMode = startNumber(start, kICA).value_or(0);
    m.LLD_Interface = startNumber(start, kINTERFACE).value_or(0);
    m.ScanProgressRangePage = m.ScanProgressRangeLine = startNumber(start, kSCAN_PROGRESS_RANGE).value_or(100);
    m.Progress_LampWarmUp = 0;
    m.Progress_Calibration = 1;
    m.SMAC_MAX_RESOLUTION = 600;
    m.SENSOR_TYPE = 0;
    m.SMAC_ON_ALL_COLOR = 1;
    // FileUtility is used without a test because InitSetting_object has already left if Initialize
    // could not allocate it.
    m.FileUtility->SetPreferencePath(m.PreferencePath);
    m.RemoveMisplacedBackups(m.PreferencePath);
}

// The parameter container and the copy gamma the list names, beside the list; false when one
// named cannot be read.
bool loadParameterFiles(ScanInterface_5& m, const std::string& listFolder) {
    SPAM& spam = *m.spam;
    // An empty name means the list has no such file, which counts as success; a failure comes only
    // from a file that is named but cannot be loaded.
    if (!spam.CNC.empty()) {
        void* block = nullptr;
        if (LoadFileToMemory(ResolvePlugInPath(spam.CNC, listFolder).c_str(), &block, &m.param_size) != 0) return false;
        // The member takes over the loaded block here, and Terminate releases it.
        m.param_buffer.reset(static_cast<std::uint8_t*>(block));
    }
    if (!spam.COPYGAMMA.empty()) {
        void* block = nullptr;
        if (LoadFileToMemory(ResolvePlugInPath(spam.COPYGAMMA, listFolder).c_str(), &block, &m.param_cg_size) != 0)
            return false;
        m.param_cg_buffer.reset(static_cast<std::uint8_t*>(block));
    }
    return true;
}

// A longer name is cut to the 16 characters the field holds; a missing one is blanks.
void setParameterDeviceName(ScanInterface_5& m) {
    const std::string name = cutUtf8(m.spam->DeviceName, 16);
    // Blanks go in first and the name is laid over them, so a 10-byte name ends in six blanks. The
    // terminator goes to index 16, so the array needs room for 17 bytes.
    std::memset(m.param_deviceName, ' ', 16);
    std::memcpy(m.param_deviceName, name.data(), name.size());
    m.param_deviceName[16] = '\0';
}

// A network scanner's interface: the driver plug-in reloaded with the list's interface id; false
// when that fails.
bool chooseNetworkInterface(ScanInterface_5& m) {
    SPAM& spam = *m.spam;
    // With interface 0 the driver stays as it was loaded, and the network identifier is dropped.
    if (m.LLD_Interface == 0) {
        spam.NETINTERFACEID.clear();
        return true;
    }
    // This value reaches the driver later, through set_Network in Initialize_ScannerDriver, so the
    // choice has to be made before the driver is started.
    spam.NETMES = spam.NETMESCHANGE;
    if (spam.NETINTERFACEID.empty() || !spam.LLD) return true;
    PlugInInfo* lld = spam.LLD.get();
    // The driver is unloaded while its entry still holds the old identifier; the new one is put in
    // afterwards, for load_plugin_2 to use.
    unload_plugin_2(lld);
    char* id = getStringInfo(cf::Value(spam.NETINTERFACEID));
    if (!id) return false;
    // Interface is a malloc block owned by the entry. The old text is freed only once the new one
    // exists, so a failed getStringInfo leaves the entry with a valid pointer.
    std::free(lld->Interface);
    lld->Interface = id;
    spam.NETINTERFACEID.clear();
    return load_plugin_2(lld) == 0;
}

// The driver started, with its feeder and film unit answers: 0 or the driver's result.
std::int32_t startScannerDriver(ScanInterface_5& m) {
    // Each query runs only if the step before it gave 0, so the first failing result is the one
    // returned, and deviceFailure can read its class.
    std::int32_t r = m.Initialize_ScannerDriver();
    if (r == 0) r = static_cast<std::int32_t>(m.mld_procs->smif_scan_GetADF(m.mld_work, &m.adf));
    if (r == 0) r = static_cast<std::int32_t>(m.mld_procs->smif_scan_GetFAU(m.mld_work, &m.fau));
    return r;
}

// The driver's ability record, brought up to date, and the resolutions it offers.
void takeScannerAbility(ScanInterface_5& m) {
    MLDAbilityXp* ability = nullptr;
    // A failed query does not stop the start: the module goes on without an ability record, so
    // code using ScannerAbilityXp has to allow for null.
    if (m.mld_procs->smif_scan_GetScannerAbilityXp(m.mld_work, &ability) != 0) ability = nullptr;
    // UpdateScannerAbilityXp may put another record in place of the driver's. Comparing the
    // pointers afterwards tells whose record it is: only a replaced one is marked as owned, and
    // freeAbility releases only that.
    MLDAbilityXp* driverRecord = ability;
    UpdateScannerAbilityXp(&ability);
    m.ScannerAbilityXp = ability;
    m.ownsAbilityXp = ability && ability != driverRecord;
    m.AvailableResInfo = GetAvailableResolution(m.ScannerAbilityXp);
}

void readPlatenSize(ScanInterface_5& m) {
    m.BaseResolution = m.mld_procs->smif_scan_GetBaseResolution(m.mld_work);
    m.FlatbedMaxWidth = m.mld_procs->smif_scan_GetFlatbedMaxWidth(m.mld_work);
    m.FlatbedMaxHeight = m.mld_procs->smif_scan_GetFlatbedMaxHeight(m.mld_work);
}

// The platen's preview resolution (a non-square pair made square), and the film unit's.
void choosePreviewResolutions(ScanInterface_5& m) {
    const MLDAbilityXp* a = m.ScannerAbilityXp;
    m.PreviewResolutionX = m.PreviewResolutionY = 0;
    if (a && a->Flatbed && validIndex(a, a->Flatbed->CurrentIndex)) {
        const MLDAbilityResolution& r0 = a->ResolutionList[a->Flatbed->CurrentIndex];
        m.PreviewResolutionX = r0.x;
        m.PreviewResolutionY = r0.y;
        if (m.PreviewResolutionX != m.PreviewResolutionY) {
            // A pair is changed only if one side is 100: 75 by 100 becomes 75 by 75, and 100 by
            // 200 becomes 67 by 67. A pair such as 150 by 300 stays as it is.
            if (m.PreviewResolutionY == 100)
                m.PreviewResolutionY = 75;
            else if (m.PreviewResolutionX == 100)
                m.PreviewResolutionX = m.PreviewResolutionY = 67;
        }
    }
    // The film values are set only when fau is exactly 1 and the record has a valid film index;
    // otherwise they are left untouched.
    if (m.fau == 1 && a && a->TPU_RGB && validIndex(a, a->TPU_RGB->CurrentIndex)) {
        const MLDAbilityResolution& rf = a->ResolutionList[a->TPU_RGB->CurrentIndex];
        m.FilmPreviewResolutionX = rf.x;
        m.FilmPreviewResolutionY = rf.y;
    }
}

// The multi-crop search's limits, and the preview size the list does not give.
void setMultiCropLimits(ScanInterface_5& m) {
    m.MultiCrop_Max_X = m.FlatbedMaxWidth;
    m.MultiCrop_Max_Y = m.FlatbedMaxHeight;
    // A size given by the list wins. Otherwise one is made from the multi-crop resolution times
    // the platen's measures, so MultiCropResolution and the platen size must be set before this
    // call.
    if (m.spam->PreviewSize) return;
    auto size = std::make_unique<PreviewSize>();
    size->ResolutionX = size->ResolutionY = m.MultiCropResolution;
    size->MaxWidth = m.MultiCropResolution * m.FlatbedMaxWidth;
    size->MaxHeight = m.MultiCropResolution * m.FlatbedMaxHeight;
    m.spam->PreviewSize = std::move(size);
}

void keepScannerAwake(ScanInterface_5& m) {
    // The timer goes on the run loop of the thread that makes the start, every 15 seconds. Its
    // callback holds a bare pointer to the module, so Terminate has to invalidate it before the
    // object goes. Mode 3 is likewise undone in Terminate, by StopNoSleep.
    if (m.spam->SLEEPLESS == 1)
        m.adjustWindowTimer = ns::RunLoop::current().addTimer(15.0, true, [sm = &m] { sm->timerNotSleep(); });
    else if (m.spam->SLEEPLESS == 3)
        m.StartNoSleep();
}

}  // namespace

// Both public starts end up here. Each step relies on the ones before it, and Initialized_flag
// becomes 1 only after the last, so a start that stops halfway leaves OpenUserInterface doing
// nothing.
std::int32_t ScanInterface_5::InitSetting_object(const cf::Dictionary& start, const void* commandSender) {
    try {
        Initialize(commandSender);
        Initialized_flag = 0;
        // Has to come before readStartValues, which uses FileUtility without testing it.
        if (cannot_alloc) return startFailure(kSMErrorNoMemory);
        readStartValues(*this, start);

        const std::string listPath = startString(start, kSMPARAM);
        spam = GetSMParameters(listPath.c_str());
        if (!spam) return startFailure(kSMErrorStartUp);
        // Relative names in the list are resolved against the folder of the list itself, not the
        // current directory.
        const std::string listFolder = std::filesystem::path(listPath).parent_path().string();
        MultiCropResolution = spam->MC2RESOLUTION;
        chooseInterfaceVersions();

        if (startPlugins() != 0 || !loadParameterFiles(*this, listFolder)) return startFailure(kSMErrorStartUp);
        setParameterDeviceName(*this);
        if (!chooseNetworkInterface(*this)) return startFailure(kSMErrorStartUp);
        if (const std::int32_t r = startScannerDriver(*this); r != 0) return deviceFailure(r);

        // Used when the list has no ScannerParam, so that the driver is handed a zeroed record
        // rather than a null pointer.
        const ScannerParam noScannerRecord{};
        mld_procs->SetScannerDeviceInfo(mld_work, spam->ScannerParam ? spam->ScannerParam.get() : &noScannerRecord);
        // Lets go of a record from an earlier start before takeScannerAbility overwrites the
        // pointer to it.
        freeAbility();
        takeScannerAbility(*this);
        // The order of these calls matters: this one may move the flatbed's CurrentIndex, which
        // choosePreviewResolutions then reads, and setMultiCropLimits needs the platen size from
        // readPlatenSize. All of them come after takeScannerAbility, which sets the record and
        // AvailableResInfo.
        applyPreviewResolution();
        clearScanMinResolutions();
        readPlatenSize(*this);
        choosePreviewResolutions(*this);
        setMultiCropLimits(*this);
        PortType =
            ScannerAbilityXp && std::strncmp(ScannerAbilityXp->PortType, "USB2.0", kMLDAbilityTextSize) == 0 ? 2 : 0;
        keepScannerAwake(*this);

        ProgressDialog->set_ProgressForV15(spam->PROGRESSV15);
        Initialized_flag = 1;
        return 0;
    } catch (const std::bad_alloc&) {
        return startFailure(kSMErrorNoMemory);
    }
}

void ScanInterface_5::applyPreviewResolution() {
    MLDAbilityXp* a = ScannerAbilityXp;
    if (spam->RPREVIEWRES == 0 || !a || !a->Flatbed || !a->ResolutionList) return;
    MLDAbilityArea* list = a->Flatbed;
    for (std::int32_t i = list->FirstIndex; i <= list->LastIndex; ++i) {
        if (!validIndex(a, i)) continue;
        // Only the horizontal resolution is compared, and the first match wins. If the scanner
        // does not offer the wanted value, the driver's own current index stays.
        if (a->ResolutionList[i].x == spam->RPREVIEWRES) {
            list->CurrentIndex = i;
            return;
        }
    }
}

void ScanInterface_5::clearScanMinResolutions() {
    if (spam->RSCANMINRES <= 75 || !AvailableResInfo) return;
    for (const auto& m : kMinimumResolutions) {
        // Resolutions below the minimum are taken away, the minimum itself stays: with RSCANMINRES
        // 200 the slots for 75, 100 and 150 are cleared and 200 remains.
        if (spam->RSCANMINRES <= m.dpi) continue;
        AvailableResInfo->flag[kResBlockFlatbed][m.slot] = 0;
        AvailableResInfo->flag[kResBlockADF][m.slot] = 0;
    }
}

// A record belonging to the driver is only forgotten, not freed. Both fields are reset, so a
// second call does nothing.
void ScanInterface_5::freeAbility() {
    if (ownsAbilityXp) free_abilityXp(&ScannerAbilityXp);
    ScannerAbilityXp = nullptr;
    ownsAbilityXp = false;
}

// ---- driver binding -----------------------------------------------------------------------------

std::int32_t ScanInterface_5::Initialize_ScannerDriver() {
    // 1.
    if (!spam || !spam->MLD || !spam->LLD || !spam->MLD->interface) return kStartFailed;
    // Set before any driver call has succeeded, so after a start that fails further down Terminate
    // still calls smif_scan_terminate on this table.
    mld_procs = MLDTableOf(spam->MLD->interface);
    MLDFunctionTable* t = mld_procs;
    PlugInInfo* lld = spam->LLD.get();

    // Tables up to version 1 take the callback in their one initialize call and need only SFS
    // after it; the settings and the separate device_initialize below belong to later versions.
    if (mld_version <= 1) {
        // 2.
        if (const std::uint32_t r = t->smif_scan_initialize(&mld_work, lld, mldCallBack))
            return static_cast<std::int32_t>(r);
        // A driver can report success and still hand back no work area; that counts as a failure,
        // since every later call passes mld_work.
        if (!mld_work) return kSMErrorNoWork;
        t->smif_set_SFS(mld_work, spam->SFS);
        return 0;
    }
    if (!t->Initialize) return kStartFailed;  // a table without the slots of the version it claims
    if (mld_version == 2) {
        // 3.
        if (const std::uint32_t r = t->Initialize(&mld_work, lld, mldCallBack)) return static_cast<std::int32_t>(r);
        if (!mld_work) return kSMErrorNoWork;
    } else {
        // 4.
        if (const std::uint32_t r = t->Initialize(&mld_work, lld, nullptr)) return static_cast<std::int32_t>(r);
        // From version 3 on, Initialize gets no callback; it is registered just below, together
        // with this object's pointer as its id.
        if (!mld_work) return kSMErrorNoWork;
        if (!t->set_callback_with_id) return kStartFailed;
        t->set_callback_with_id(mld_work, this, mldCallBack2);
        t->set_Button_DeviceType(mld_work, spam->RMPSTYPE);
        if (!spam->RMPSNAME.empty()) t->set_Button_DeviceName(mld_work, spam->RMPSNAME.c_str());
        // Unlike the device name, the port name is passed on even when it is empty.
        t->set_Button_PortName(mld_work, LLDPortName.c_str());
    }
    // 5.
    t->smif_set_SFS(mld_work, spam->SFS);
    // These settings are made before device_initialize, which comes last of the calls that can
    // fail. The first nonzero result ends the sequence and goes back unchanged for deviceFailure
    // to interpret.
    if (const std::int32_t r = t->set_FindRetry(mld_work, spam->FINDRETRY)) return r;
    if (const std::int32_t r = t->set_PID(mld_work, spam->PID)) return r;
    if (const std::int32_t r = t->set_Network(mld_work, spam->NETMES)) return r;
    if (const std::uint32_t r = t->create_gamma_22_table(mld_work)) return static_cast<std::int32_t>(r);
    if (const std::uint32_t r = t->device_initialize(mld_work)) return static_cast<std::int32_t>(r);
    // 6.
    if ((mld_version == 6 || mld_version == 7) && t->v6_set_cali_mes_on) {
        // Zero in the list means no setting, so the driver keeps its own value; each of the two is
        // sent separately.
        if (spam->CALIMESON != 0) t->v6_set_cali_mes_on(mld_work, spam->CALIMESON);
        if (spam->CALIMESOFF != 0) t->v6_set_cali_mes_off(mld_work, spam->CALIMESOFF);
    }
    return 0;
}

void ScanInterface_5::Terminate_ScannerDriver() {
    if (!mld_procs) return;
    const bool version2 =
        spam && spam->MLD && spam->MLD->Interface && std::strcmp(spam->MLD->Interface, kMLDVersion2Interface) == 0;
    if (version2 && mld_procs->device_terminate && mld_procs->Terminate) {
        mld_procs->device_terminate(mld_work);
        mld_procs->Terminate(&mld_work);
        return;
    }
    mld_procs->smif_scan_terminate(&mld_work);
    mld_procs = nullptr;
}

// ---- user interface and busy queries --------------------------------------------------------------

void ScanInterface_5::OpenUserInterface(std::int32_t uiLess) {
    // The flag also vouches for spam, which is read below without a test.
    if (Initialized_flag != 1) return;
    cf::Dictionary info = CreateDeviceInfoDictionary(ScannerAbilityXp, adf, fau);
    // A null dictionary is replaced by an empty one so that the entries below can be added even
    // without an ability record.
    if (!info) info = cf::Dictionary();
    info.set(kModel, spam->DeviceName);
    if (!PreferencePath.empty()) info.set(kPreferencePath, PreferencePath);
    if (!UIMInitPath.empty()) info.set(kInitPath, UIMInitPath);
    if (!UIMInitFile.empty()) info.set(kInitFile, UIMInitFile);
    // Sent even when 0, whereas empty texts are left out, so the receiver can tell a missing path
    // from a given one.
    info.set(kUILessMode, uiLess);
    if (!AppOverride.empty()) info.set(kAPPOVERRIDE, AppOverride);
    if (!DriverVersion.empty()) info.set(kVersion, DriverVersion);
    info.set(kMaxWidth, FlatbedMaxWidth);
    info.set(kMaxHeight, FlatbedMaxHeight);
    nc->post(kSetInitSettingPost, this, info);
}

void ScanInterface_5::CloseUserInterface() {
    if (!SCAN_THREAD_LOCK) return;
    // Taking the lock waits until the running job lets go of it; the job is not cancelled. A
    // thread that already holds the lock must not call this, since std::mutex is not recursive.
    std::lock_guard<std::mutex> wait(*SCAN_THREAD_LOCK);
}

std::int32_t ScanInterface_5::NowScanning() {
    if (!SCAN_THREAD_LOCK) return 0;
    // The lock is held by a running job, so failing to take it means a scan is going on. The
    // answer holds only for this moment: a job may start right after the unlock.
    if (!SCAN_THREAD_LOCK->try_lock()) return 1;
    SCAN_THREAD_LOCK->unlock();
    return 0;
}

// ---- device queries -----------------------------------------------------------------------------

cf::Dictionary ScanInterface_5::smGetDeviceInformation() {
    return CreateDeviceInfoDictionary(ScannerAbilityXp, adf, fau);
}

std::int32_t ScanInterface_5::GetLLDInterface() {
    if (!ScannerAbilityXp) return 0;
    // The length is bounded because a text that fills the field may have no terminator.
    const std::string_view port(ScannerAbilityXp->PortType, strnlen(ScannerAbilityXp->PortType, kMLDAbilityTextSize));
    if (port == "USB2.0") return 2;
    if (port == "LAN") return 3;
    if (port == "USB1.1") return 1;
    if (port == "Wireless LAN") return 4;
    return 0;
}

std::int32_t ScanInterface_5::CheckFAUFilmStatus() {
    if (!mld_procs) return 0;
    mld_procs->smif_scan_SetLamp(mld_work, 255);
    const std::uint32_t status = mld_procs->smif_scan_GetScannerStatus(mld_work);
    // Class 167, as in 0xA700, gives 1 for film present, and class 166 gives 0. Any other status
    // goes back whole, so a caller must treat values other than 0 and 1 as a driver status.
    const std::uint32_t cls = (status >> 8) & 0xFF;
    if (cls == 167) return 1;
    if (cls == 166) return 0;
    return static_cast<std::int32_t>(status);
}

std::int32_t ScanInterface_5::CheckADFPaperStatus(const ScanInfo* request) {
    if (!mld_procs) return 0;
    std::int32_t status = 0;
    const std::int32_t r = mld_procs->smif_scan_ADF_Paper_Check(mld_work, &status);
    // With a result of -1, status holds the error code, which is reported here; the -1 still goes
    // back to the caller.
    if (r == -1) ErrorNotification(status, request);
    return r;
}

std::int32_t ScanInterface_5::ICA_CheckADFPaperStatus(const ScanInfo*) {
    if (!mld_procs) return 0;
    std::int32_t status = 0;
    const std::int32_t r = mld_procs->smif_scan_ADF_Paper_Check(mld_work, &status);
    // Asks the same question as CheckADFPaperStatus but stays quiet: an error is not reported and
    // reads as 0.
    return r == -1 ? 0 : r;
}

std::int32_t ScanInterface_5::CheckInputSource() {
    const MLDAbilityXp* a = ScannerAbilityXp;
    // The film unit is asked before the feeder. Film gives 7, a film status other than 0 or 1 is
    // returned as it is, and only "no film" goes on to the feeder.
    if (fau != 0 && a && a->TPU_RGB) {
        const std::int32_t film = CheckFAUFilmStatus();
        if (film == 1) return 7;
        if (film != 0) return film;
    }
    if (a && (a->ADF || a->ADF_W)) {
        const std::int32_t paper = CheckADFPaperStatus(nullptr);
        // A feeder error, -1, has been reported by CheckADFPaperStatus and gives 0 here, the same
        // as no paper.
        return paper == 1 || paper == 2 ? 1 : 0;
    }
    return 0;
}

cf::Dictionary ScanInterface_5::ICA_GetRMPSInfo() {
    if (!mld_procs || !mld_procs->MLD_GetRMPSInfo) return cf::Dictionary::null();
    char* text = mld_procs->MLD_GetRMPSInfo(mld_work);
    if (!text) return cf::Dictionary::null();
    const auto list = cf::readPlist(text);
    // The driver hands over the text as a malloc block, so it is freed here whether or not it
    // could be parsed.
    std::free(text);
    return list ? list->dictionary() : cf::Dictionary::null();
}

void ScanInterface_5::ApplicationErrorNortification(std::int32_t value) {
    // Tables below version 5 have no such slot.
    if (mld_procs && mld_procs->v5_device_setError) mld_procs->v5_device_setError(mld_work, value);
}

// The activity report holds idle sleep off for one period. Here each job holds an idle and sleep
// inhibitor of its own for its whole length (the command table), which a report between jobs
// would only stretch over idle time; so the report adds nothing.
void ScanInterface_5::timerNotSleep() {}

// ---- tear-down ----------------------------------------------------------------------------------

void ScanInterface_5::cancelAndWakeAll() {
    if (cancel_flag_mutex) {
        // The flag is set before any condition is signalled, so a thread that wakes finds the
        // cancel request in place.
        std::lock_guard<std::mutex> guard(*cancel_flag_mutex);
        cancel_flag = 1;
    }
    for (SMCondition* c : {read_cond.get(), write_cond.get(), end_cond.get(), start_cond.get(), cancel_cond.get(),
                           DSS_cond.get(), sag_cond.get()}) {
        if (!c) continue;
        // Holding the condition's mutex while notifying closes a gap: a waiter that tested the
        // flag just before it was set is by now asleep and gets the signal, or has yet to take the
        // mutex and will see the flag.
        std::lock_guard<std::mutex> guard(c->mutex);
        c->cond.notify_all();
    }
}

void ScanInterface_5::Terminate() {
    if (terminated) return;
    terminated = true;

    // No command may start anything new, and every thread of the module must be out before a lock
    // or condition that it may be waiting on goes.
    if (nc) nc->removeObserver(this);
    cancelAndWakeAll();
    // Must follow cancelAndWakeAll, or a thread asleep on a condition would never end and the join
    // would hang.
    threads.joinAll();

    // 1. and 2. The scan lock first: it is the outermost lock of the module (a job holds it while it
    // reports an error under ERROR_THREAD_LOCK), so taking it last would invert that order.
    std::unique_ptr<std::mutex>* locks[] = {&SCAN_THREAD_LOCK, &TWAIN_BITMAP_LOCK, &ERROR_THREAD_LOCK,
                                            &ADF_NEXTPAGE_LOCK, &LineModeLock};
    for (auto* l : locks)
        if (*l) (*l)->lock();
    // Having held all the locks at once shows that no one is still inside them. Each is released
    // before it is destroyed, because destroying a locked mutex is undefined.
    for (auto* l : locks) {
        if (!*l) continue;
        (*l)->unlock();
        l->reset();
    }
    // 3.
    read_cond.reset();
    write_cond.reset();
    end_cond.reset();
    start_cond.reset();
    cancel_flag_mutex.reset();
    cancel_cond.reset();
    DSS_cond.reset();
    sag_cond.reset();
    // 4.
    FileUtility.reset();
    ProgressDialog.reset();
    // 5.
    if (mld_procs) {
        // The driver is closed only after the threads are out, and before freeSPAM releases the
        // list whose MLD entry supplied this table.
        mld_procs->smif_scan_terminate(&mld_work);
        mld_procs = nullptr;
    }
    mld_work = nullptr;
    // 7.
    for (auto& g : ugt) g.reset();
    for (auto& t : stad_tbl) t.reset();
    for (auto& t : ag_retain_tbl) t.reset();
    param_buffer.reset();
    param_cg_buffer.reset();
    AvailableResInfo.reset();
    // Comes after the driver has ended; a record that was the driver's is merely dropped, so it is
    // not freed a second time.
    freeAbility();
    // 8.
    ImageProcess_Clear();
    // 9. Shared references: one release each, whichever of them alias.
    for (auto* b :
         {&smBitmap08, &smCropBuffer08, &smResultImage, &smBitmapOnePass, &process_bitmap, &previewForSTAD,
          &previewForRuZE, &previewForRSTCOL, &twainBitmap, &smBitmapRAW, &smBitmapRAWinZoom, &smBitmapHistgram})
        b->reset();
    // 10.
    PreferencePath.clear();
    UIMInitPath.clear();
    UIMInitFile.clear();
    DriverVersion.clear();
    AppOverride.clear();
    LLDPortName.clear();
    // 11.
    if (spam && spam->SLEEPLESS == 3) StopNoSleep();
    // Has to come after the SLEEPLESS test, which still reads the list.
    freeSPAM(spam);
    // 12.
    filter.reset();
    FilterNum = 0;
    MC2_Array = cf::Array::null();
    for (auto& b : rw_line_buffer) b.reset();
    for (auto& b : rw_spare_buffer) b.reset();
    AgDataPtr.reset();
    // Dropping the handle alone might leave the timer alive on its run loop, with a callback that
    // points at this object, so it is invalidated first.
    adjustWindowTimer.invalidate();
    adjustWindowTimer = ns::Timer();
    Initialized_flag = 0;
}
