// ScanInterface_5: the scan-module object. The data source (or a second host) creates it, starts it
// with the start dictionary, and from then on sends it commands as notifications on the default
// centre; the object binds the middle-level driver to the low-level driver, owns the locks that its
// jobs share, and reports errors through its error thread.
//
// Fields keep their names and are public: the jobs, the data source's tests and the later parts of
// the module read them as the object's record.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "devices/mld/mld_interface.h"
#include "platform/cf/value.h"
#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "scan_module/chain/mck_records.h"
#include "scan_module/chain/stage_adapters.h"
#include "scan_module/chain/stage_filters.h"
#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/chain/stage_tables.h"
#include "scan_module/files/sm_bitmap.h"
#include "scan_module/files/smif_files.h"
#include "scan_module/session/scan_info.h"
#include "scan_module/session/sm_export.h"
#include "scan_module/session/sm_keys.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/session/sm_threads.h"
#include "scan_module/session/smif_progress.h"

namespace sm {
inline constexpr const char* kCommandTable[] = {kPreview_Scan,
                                                kCrop_Imageset2,
                                                kCancel_Scan,
                                                kChange_Preview_Mode,
                                                kChange_Zoom_Mode,
                                                kChange_Scan_Mode,
                                                kAuto_Crop,
                                                kStandardMode_Scan,
                                                kMultiScanMode_Scan,
                                                kAdvancedMode_Scan,
                                                kZoom_Scan,
                                                kSet_TemporaryFolder,
                                                kScanModule_Backup2,
                                                kScanModule_Resume2,
                                                kClear_Preview,
                                                kRequest_Pixel_Info,
                                                kRequest_Histgram,
                                                kSet_User_Gamma,
                                                kGet_PreferencePath,
                                                kExecuteCalibrationPost,
                                                kExecuteScannerTestPost,
                                                kSet_ShutOffLampTime,
                                                kUILessMode_Scan,
                                                kCancel_ScannerConnect,
                                                kChangeInputSourcePost,
                                                kResizeBitmap,
                                                kExecuteHSL,
                                                kAuto_Crop2,
                                                kNC_SetSilentSetting,
                                                kNC_GetSilentSetting,
                                                kNC_SetAutoPowerOffSetting,
                                                kNC_GetAutoPowerOffSetting};

// The version choices: entry key, identifier texts with their versions, and the version of any
// other identifier.
struct InterfaceVersionChoice {
    const char* identifier;
    std::int32_t version;
};

// Start-up results.
inline constexpr std::int32_t kStartFailed = -1;
inline constexpr std::int32_t kStartScannerNotFound = -2;
inline constexpr std::int32_t kStartScannerLocked = -3;
}  // namespace sm

// The cancel code a device sequence answers after smif_scan_Cancel.
inline constexpr std::int32_t kSMDeviceCancelled = 0x20000;

// A mutex, a condition and the waiting flag that the signaller tests under the mutex.
struct SMCondition {
    std::mutex mutex;
    std::condition_variable cond;
    std::int32_t waiting = 0;

    // One wait of at most d on the replaceable clock, `lock` holding `mutex`; the flag stays raised
    // while done() is false, so a signal that finds the condition not yet met is not lost. done().
    bool waitOnce(std::unique_lock<std::mutex>& lock, ns::Clock::Duration d, const std::function<bool()>& done) {
        waiting = 1;
        const bool met = ns::currentClock().waitFor(cond, lock, d, [&] {
            const bool r = done();
            if (!r) waiting = 1;
            return r;
        });
        waiting = 0;
        return met;
    }
    // Wakes the waiter only when one raised the flag, and clears it.
    void signal() {
        std::lock_guard<std::mutex> guard(mutex);
        if (!waiting) return;
        waiting = 0;
        cond.notify_all();
    }
};

// One record of the matrix filter's table (`filter`, `FilterNum` records): the source mask and the
// resolutions it applies to, then the part handed to the plug-in (counts and a 7 x 7 table).
struct SMFilterKernel {
    std::int32_t ID;
    std::int32_t ResolutionX;
    std::int32_t ResolutionY;
    std::uint8_t CountX;
    std::uint8_t CountY;
    std::uint8_t Table[49];
    std::uint8_t pad;
};
static_assert(sizeof(SMFilterKernel) == 64);

struct FilmCropInfo;
struct SMStageState;  // scan_module/jobs/crop_process_state.h

// The change masks kept beside a stored user tone table: adjustment (bit 0 brightness, 1 contrast),
// point (bit 0 shadow, 1 middle, 2 highlight, 3 gray point) and curve (bit 0 master, 1 red, 2 green,
// 3 blue differs from the straight line). All 0 for ready tables.
struct UserGammaMasks {
    std::int32_t adjustment = 0;
    std::int32_t point = 0;
    std::int32_t curve = 0;
    bool operator==(const UserGammaMasks&) const = default;
};

// The middle-level driver's callbacks (their bodies come with the callback handling).
extern "C" {
std::int32_t mldCallBack(std::uint32_t message, std::uint32_t value);
std::int32_t mldCallBack2(std::uint32_t message, std::uint32_t value, void* userData);
}

class QLSM_EXPORT ScanInterface_5 {
public:
    // init: notifications in the newer forms.
    ScanInterface_5();
    // Runs Terminate when the owner did not, so that no observer or thread outlives the object.
    ~ScanInterface_5();
    ScanInterface_5(const ScanInterface_5&) = delete;
    ScanInterface_5& operator=(const ScanInterface_5&) = delete;

    // ---- life ----
    // 0 success; -1 failure; -2 scanner not found, -3 scanner in use. Every failure is reported
    // through ErrorNotification first. `sender` filters every command observer (null: any poster).
    std::int32_t InitSetting_object(const cf::Dictionary& start, const void* sender);
    // Older and newer notification forms, both without a sender.
    std::int32_t InitSetting(const cf::Dictionary& start);
    std::int32_t InitSetting2(const cf::Dictionary& start);
    void Initialize(const void* sender);
    void OpenUserInterface(std::int32_t uiLess);
    void CloseUserInterface();
    std::int32_t NowScanning();
    // Idempotent. Stops observing, cancels and wakes every wait, joins every thread of the module,
    // and only then takes the locks in their order and frees everything.
    void Terminate();

    // ---- device queries ----
    cf::Dictionary smGetDeviceInformation();
    std::int32_t GetLLDInterface();
    std::int32_t Initialize_ScannerDriver();
    void Terminate_ScannerDriver();
    std::int32_t CheckFAUFilmStatus();
    std::int32_t CheckADFPaperStatus(const ScanInfo* request);
    std::int32_t CheckInputSource();
    std::int32_t ICA_CheckADFPaperStatus(const ScanInfo* request);
    cf::Dictionary ICA_GetRMPSInfo();
    void ApplicationErrorNortification(std::int32_t value);
    void timerNotSleep();

    // ---- request and errors ----
    // 0 with a new record in `out` (also the current request sif, sharing its crops); 0x10000 when
    // the record cannot be made (out empty); -1 when a crop record cannot be made.
    std::int32_t GetScanInfo(std::unique_ptr<ScanInfo>& out, const cf::Dictionary& request);
    void ErrorNotification(std::int32_t code, const ScanInfo* request);
    void ErrorNotificationThread(cf::Dictionary request);

    // ---- commands (the handlers of the command table) ----
    void previewscan(const ns::Notification& n);
    void startZoomscan(const ns::Notification& n);
    void startscan(const ns::Notification& n);
    void multiscan(const ns::Notification& n);
    void uilessscan(const ns::Notification& n);
    void cropCorrect2(const ns::Notification& n);
    void cancelscan(const ns::Notification& n);
    void AutoCrop(const ns::Notification& n);
    void AutoCrop2(const ns::Notification& n);
    void ScanModuleBackup2(const ns::Notification& n);
    void ScanModuleResume2(const ns::Notification& n);
    void ClearPreview(const ns::Notification& n);
    void RequestPixelInfo(const ns::Notification& n);
    void RequestHistgram(const ns::Notification& n);
    void SetUserGamma(const ns::Notification& n);
    void ResizeBitmap(const ns::Notification& n);
    void ExecuteHSL(const ns::Notification& n);
    void NC_Calibration(const ns::Notification& n);
    void NC_ScannterTest(const ns::Notification& n);
    void SetLampOff(const ns::Notification& n);
    void ChangeInputSource(const ns::Notification& n);
    void cancel_connect(const ns::Notification& n);
    void NC_SetSilentSetting(const ns::Notification& n);
    void NC_GetSilentSetting(const ns::Notification& n);
    void NC_SetAutoPowerOffSetting(const ns::Notification& n);
    void NC_GetAutoPowerOffSetting(const ns::Notification& n);
    void SetTemporaryFolder(const ns::Notification&) {}
    void PreferencePath_command(const ns::Notification&) {}  // "Get_PreferencePath" (clashes with the field)
    void ChangePreviewMode(const ns::Notification&) {}
    void ChangeZoomMode(const ns::Notification&) {}
    void ChangeScanMode(const ns::Notification&) {}

    // ---- preview data, device settings, user tone tables (session/sm_preview_data.cpp,
    //      sm_device_settings.cpp, sm_user_tone.cpp) ----
    // The backup into the preference folder and its resume; 0 success, else -1 (or the file
    // helpers' codes ORed in). A failed resume keeps what it restored before the failure.
    std::int32_t ScanModuleBackupMain();
    std::int32_t ScanModuleResumeMain();
    // Earlier starts joined the file names to a folder given without its separator and left the
    // backup (a preview can be hundreds of megabytes) beside the folder; those files go at start.
    void RemoveMisplacedBackups(const std::string& folder) const;
    // "newPoints" into `target` when the auto-crop plug-in narrows the frame of "points".
    void AutoCropMain(const cf::Dictionary& userInfo, const cf::Dictionary& target);
    // 0 when the quiet time (the automatic power-off) can be set: -3 no driver, -4 interface
    // version 6 or less, -6 no ability or support record, -5 not offered.
    std::int32_t MldCallCheckForSilent();
    std::int32_t MldCallCheckForAutoPowerOff();

    // ---- operations of the jobs and the filter chain that the start-up and tear-down call ----
    void PreviewScanThread(cf::Dictionary request);
    void StartScanThread(cf::Dictionary request);
    std::int32_t startMC(std::int32_t version);
    std::int32_t startRACS();
    std::int32_t GetFilterParameters(PlugInInfo* entry);
    std::int32_t startAG(std::int32_t version);
    std::int32_t startCAPS(std::int32_t version);
    std::int32_t startKTFSHLIB();
    std::int32_t startMC2P();
    std::int32_t startTDG(std::int32_t version);
    void ImageProcess_Clear();
    // The infrared and rotation slots, which the host thread's cancel reaches: a stage is built
    // aside and published, and emptied before it is ended, under `cancel_stage_lock`.
    std::int32_t InitCancellableStage(SMAdapterDescriptorInit init, SMAdapterTerminate terminate, void*& slot,
                                      PlugInInfo* entry, QLGIP_struct& gip, std::int32_t level, std::int32_t optionType,
                                      void* options);
    void TerminateCancellableStage(SMAdapterTerminate terminate, void*& slot);
    void StartNoSleep();
    void StopNoSleep();
    void SetMaxPercentage(std::int32_t page, std::int32_t line);
    void SetTransferMode(std::int32_t mode);
    void Stop_MultiPagePDF();

    // The table of the bound driver, or null.
    MLDFunctionTable* mld() const { return mld_procs; }
    // Starts a thread of the module (every one goes through here).
    bool startThread(const char* name, std::function<void()> body) { return threads.start(name, std::move(body)); }
    // Sets the cancel flag and wakes every condition wait.
    void cancelAndWakeAll();
    // Wakes the job's start, end and read waits, so that they see a cancel flag just set.
    void WakeJobWaits();

    // ---- plumbing ----
    ns::NotificationCenter* nc = nullptr;
    std::unique_ptr<smif_files_5> FileUtility;
    std::unique_ptr<smif_progress_5> ProgressDialog;
    std::int32_t cannot_alloc = 0;
    std::int32_t ToolBoxFlag = 0;
    const void* sender = nullptr;  // the object filter of the command observers
    SMThreadStarter threads;

    // ---- parameters ----
    std::unique_ptr<SPAM> spam;
    char param_deviceName[17] = {};
    SmBlock param_buffer;
    std::int32_t param_size = 0;
    SmBlock param_cg_buffer;
    std::int32_t param_cg_size = 0;
    SmBlock filter;
    std::int32_t FilterNum = 0;

    // ---- drivers ----
    MLDFunctionTable* mld_procs = nullptr;
    MLDWork* mld_work = nullptr;
    std::int32_t mld_version = 0;
    std::int32_t LLD_Interface = 0;
    std::string LLDPortName;
    std::int32_t ICAMode = 0;

    // ---- interface versions ----
    std::int32_t mc2_version = 0;
    std::int32_t mc2p_version = 0;
    std::int32_t ag_version = 0;
    std::int32_t caps_version = 0;
    std::int32_t tiva_version = 0;
    std::int32_t sir_version = 0;
    std::int32_t rotate_version = 0;

    // ---- device facts ----
    std::int32_t adf = 0;
    std::int32_t fau = 0;
    MLDAbilityXp* ScannerAbilityXp = nullptr;  // the driver's, unless brought up to date here
    bool ownsAbilityXp = false;                // the record was made by UpdateScannerAbilityXp
    std::unique_ptr<::AvailableResInfo> AvailableResInfo;
    double BaseResolution = 0;
    double FlatbedMaxWidth = 0;
    double FlatbedMaxHeight = 0;
    double PreviewResolutionX = 0;
    double PreviewResolutionY = 0;
    double FilmPreviewResolutionX = 0;
    double FilmPreviewResolutionY = 0;
    double MultiCrop_Max_X = 0;
    double MultiCrop_Max_Y = 0;
    std::int32_t MultiCropResolution = 0;
    std::int32_t PortType = 0;

    // ---- paths and strings ----
    std::string PreferencePath;
    std::string UIMInitPath;
    std::string UIMInitFile;
    std::string TemporaryPath;
    std::string DriverVersion;
    std::string AppOverride;

    // ---- progress ----
    std::int32_t ScanProgressRangePage = 0;
    std::int32_t ScanProgressRangeLine = 0;
    std::int32_t Progress_LampWarmUp = 0;
    std::int32_t Progress_Calibration = 0;

    // ---- defaults set at start ----
    std::int32_t SMAC_MAX_RESOLUTION = 0;
    std::int32_t SENSOR_TYPE = 0;
    std::int32_t SMAC_ON_ALL_COLOR = 0;

    // ---- state ----
    std::atomic<std::int32_t> Initialized_flag{0};
    std::int32_t last_error = 0;  // under ERROR_THREAD_LOCK
    std::int32_t ActionMode = kSMActionPreview;
    std::int32_t notification_past_version = 0;
    std::int32_t ApplicationError = 0;
    std::int32_t preview_or_zoom = 0;
    ns::Timer adjustWindowTimer;
    ScanInfo sif;
    std::int32_t CropCorrectting = 0;
    std::int32_t MakeHistgram = 0;
    std::int32_t TwainTransferMode = 0;
    std::int32_t PreviewExist = 0;
    std::int32_t NoSleepFlag = 0;
    std::int32_t nc_start_page_flag = 0;
    std::int32_t OpIcaFilmOverview = 0;
    std::int32_t MultiCrop2_targetCrop = 0;
    std::int32_t MultiPagePDFMode = 0;
    std::int32_t FA_ADF_ReadLines = 0;
    std::atomic<bool> terminated{false};  // read by the button poll on another thread

    // ---- locks (created by Initialize, destroyed by Terminate) ----
    std::unique_ptr<std::mutex> TWAIN_BITMAP_LOCK;
    std::unique_ptr<std::mutex> SCAN_THREAD_LOCK;
    std::unique_ptr<std::mutex> ERROR_THREAD_LOCK;
    std::unique_ptr<std::mutex> ADF_NEXTPAGE_LOCK;
    std::unique_ptr<std::mutex> LineModeLock;
    std::unique_ptr<SMCondition> read_cond;
    std::unique_ptr<SMCondition> write_cond;
    std::unique_ptr<SMCondition> end_cond;
    std::unique_ptr<SMCondition> start_cond;
    std::unique_ptr<SMCondition> cancel_cond;
    std::unique_ptr<SMCondition> DSS_cond;
    std::unique_ptr<SMCondition> sag_cond;
    std::unique_ptr<std::mutex> cancel_flag_mutex;
    std::int32_t cancel_flag = 0;  // under cancel_flag_mutex
    std::int32_t DSS_doing_flag = 0;
    std::int32_t smStartScanDone = 0;

    // ---- work handles ----
    std::shared_ptr<smBITMAP_5> smBitmapRAW, smBitmapRAWinZoom, smBitmapOnePass, smBitmap08, smResultImage,
        smCropBuffer08, smBitmapHistgram, process_bitmap, previewForSTAD, previewForRuZE, previewForRSTCOL, twainBitmap;
    std::unique_ptr<UserGamma> ugt[kScanInfoMaxCrops];
    UserGammaMasks ugt_masks[kScanInfoMaxCrops];
    SmStadTable stad_tbl[kScanInfoMaxCrops];
    SmBlock ag_retain_tbl[2];
    SmBlock rw_line_buffer[16];
    std::int32_t rw_line_length[16] = {};  // bytes of the line in each slot, under LineModeLock
    std::uint64_t rw_slot_bytes = 0;       // size of each allocated slot
    // Freed slots are kept for the next page set-up that fits them, so a job (and the jobs after
    // it) allocates its slots once; under LineModeLock.
    SmBlock rw_spare_buffer[16];
    std::uint64_t rw_spare_bytes[16] = {};
    std::int64_t LineModeWriteLines = 0;  // under LineModeLock
    std::int64_t LineModeReadLines = 0;   // under LineModeLock
    std::int32_t rw_read_length = 0;      // length of the line smReadScan returned last

    // ---- the line ring (scan_module/jobs/line_ring.cpp) ----
    // 0 when a transfer bitmap exists, else -1; tells a waiting scan thread that the reader is ready.
    std::int32_t smStartScan();
    // The next processed line, valid until the next call, or null (empty ring, cancelled, no slot).
    std::uint8_t* smReadScan();
    // Bytes of the line smReadScan returned last (0 after a null answer); valid until the next call.
    std::int32_t smReadScanLength() const { return rw_read_length; }
    // Waits up to d for a line to take (or a cancel), so that a reader between two smReadScan
    // tries sleeps until the writer completes a line instead of spinning. True when one is ready.
    // `lines` (1 to 14) is how many the reader will take at once: the writer wakes it when that
    // many are there, not for each line.
    bool smWaitForLine(ns::Clock::Duration d, std::int32_t lines = 1);
    std::atomic<std::int64_t> rw_read_wanted{1};  // lines a waiting reader wants before it is woken
    // 1 after a completed transfer, 0 to abort (cancels a running job and waits for its end).
    void smEndScan(std::int32_t normal);
    // Frees the slots, then allocates `count` slots of `bytes` (zero-filled); 0 or 0x10010000.
    std::int32_t AllocateLineSlots(std::int32_t count, std::uint64_t bytes);
    void FreeLineSlots();
    // The writer's step for a completed line of `length` bytes in the current working slot: waits
    // while 14 lines are unread (or until a cancel), counts the line, wakes the reader; the next
    // working slot.
    std::uint8_t* LineRingWrite(std::int32_t length);
    // Starts a page: both counters 0, the working slot is slot 0.
    void LineRingReset();
    // The cancel flag, read under cancel_flag_mutex.
    std::int32_t CancelFlag();
    void SetCancelFlag(std::int32_t value);

    // ---- mode switches and bitmap helpers (scan_module/jobs/scan_modes.cpp) ----
    void PreviewMode();
    void ZoomMode();
    void ScanMode();
    double ScanGamma = 0;
    double ScanGammaPreview = 0;
    static void ClearSMBitmap(std::shared_ptr<smBITMAP_5>* bitmap);
    // Clears the field, then makes a memory store (a file store at `file` when memory runs out);
    // 0 after Reset, else 0x10010000 with the field cleared.
    static std::int32_t ReCreateSMBitmap(std::shared_ptr<smBITMAP_5>* bitmap, std::int32_t boundary, std::int32_t w,
                                         std::int32_t h, std::int32_t s, std::int32_t d, double rx, double ry,
                                         const char* file);
    // The device start's progress kind (DSS_progress and its numbers) and progress_range.
    void SetUpProgress(const ScanInfo& request);
    std::int32_t DSS_progress = 0;
    std::int32_t DSS_progress_num = 0;
    std::int32_t DSS_progress_crop_num = 0;
    cf::Array MC2_Array = cf::Array::null();
    SmBlock AgDataPtr;
    std::int32_t AgDataSize = 0;

    // ---- device start and stop (scan_module/jobs/device_scan.cpp) ----
    // Sends the scan gamma (once), the scan parameters, the lamp and the scan setting to the driver,
    // from the DSS_ copies of the request; on the set-up's thread, before the device-start thread.
    void DSS_Initialize();
    // The device-start thread's body: starts the device, tells the progress window, ends the start.
    void DoScanStart();
    // Waits (1 s of clock time at a time) until the device start has ended; its result, then 0.
    std::int32_t WaitDSSEnd();
    // Cancels the device first when the job failed or was cancelled; the driver's stop result.
    std::int32_t StopScanCommon(std::int32_t continuation);
    // One line into LineBuffer through the sensor-correction or matrix-filter stage, or straight
    // from the device; 0 or the first error.
    std::int32_t ReadLine();
    std::int32_t DSS_InputSRC = 0;
    std::int32_t DSS_OrderRejection = 0;
    std::int32_t DSS_PullPush = 0;
    std::int32_t DSS_Calibration = 0;
    std::int32_t DSS_Silent = 0;
    std::int32_t DSS_ADFPrefetch = 0;
    std::int32_t DSS_OnePass = kSMKindPlain;
    double DSS_ScanGamma = 0;
    std::int32_t DSS_SetGammaNeedFlag = 0;
    std::int32_t DSS_ERROR = 0;  // under DSS_cond's mutex once the thread runs
    std::int32_t LLDExpand16bit = 0;
    std::int32_t error_for_stop = 0;
    SmBlock AgDataPtrForScan;
    SmBlock LineBuffer;
    SmBlock LineBuffer16;
    SmBlock GraySamplesBuffer;
    std::int32_t LineBufferSize = 0;
    std::int32_t LineBufferSize16NB = 0;
    std::int32_t LineBufferSize16 = 0;

    // ---- one device scan (scan_module/jobs/scan_setup.cpp) ----
    // The set-up of a page or preview: sizes, depths, gamma, device start, work bitmaps, line
    // buffers, device stages and the chain; 0 or the first error. The device-start thread runs from
    // the device start on, so the caller always ends with Scan_Terminate.
    std::int32_t Scan_Initialize(ScanInfo& request);
    // The whole-image scan into the work bitmaps; the pump's result.
    std::int32_t Scan_Main(ScanInfo& request);
    // Waits for the device start, stops the device and ends the stages; the device start's error
    // before the stop's result.
    std::int32_t Scan_Terminate(ScanInfo& request);
    std::int32_t PREVIEW_RESOLUTION = 0;
    std::int32_t RemainCrops = 0;
    std::int32_t PreviewDone = 0;
    std::int32_t NoPreviewInfo = 0;
    std::int32_t cancel_fill_data = 0xffff;
    std::int32_t livepreview_line = 0;
    std::int32_t LivePreviewSwitch = 0;  // on while the whole-image scan of a preview runs
    std::shared_ptr<smBITMAP_5> smBitmap08Live;

    // Operations of the scan thread, the line pump and the live preview that the scan calls
    // (scan_module/jobs: scan_thread_services.cpp, line_pump.cpp, preview_thread.cpp).
    std::int32_t ContinousScan(const ScanInfo& request);
    std::int32_t ScanAndGo(std::int32_t lines, std::shared_ptr<smBITMAP_5> from, std::shared_ptr<smBITMAP_5> to,
                           std::int32_t lineBufferSize, std::int32_t progress, std::int32_t cont, std::int32_t mode);
    std::int32_t SendLivePreviewData(std::int32_t lines);

    // ---- the line pump (scan_module/jobs/line_pump.cpp) ----
    // ScanAndGo (above) builds the pump's program from the chain, makes the line slots and the
    // driver's read-ahead, runs ScanAndGoMain on a thread of its own and waits for it: 0, or the
    // first error of the set-up or the pump. It ends the chain's stages (ImageProcess_Clear).
    void ScanAndGoMain();
    // Set-up steps 1 to 6 into `program`: the stage table of "SCANFLOW", absent stages dropped, the
    // one-pass rule, the fusions, compaction and back distances; 0 or a fusion's error. A fusion
    // ends the stages it replaces.
    std::int32_t EditScanAndGoProgram(SMStageEntry (&program)[kSMStageListEntries], bool fromBitmap, bool onePass,
                                      std::int32_t progress, std::int32_t mode);
    // The longest line, in bytes, that an entry of the edited program reads or leaves in the
    // working line (from the source, the sink and each stage's record or image descriptor).
    std::uint64_t ScanAndGoLongestLine(const SMStageEntry (&program)[kSMStageListEntries]) const;
    std::unique_ptr<SMStageEntry[]> ScanAndGo_program;  // kSMStageListEntries entries while a pump runs
    std::int32_t image_process_point = 0;               // the current entry
    std::int32_t ScanAndGo_loopLines = 0;
    std::shared_ptr<smBITMAP_5> ScanAndGo_in_bitmap;
    std::shared_ptr<smBITMAP_5> ScanAndGo_out_bitmap;
    std::int32_t ScanAndGo_line_buffer_size = 0;
    std::int32_t ScanAndGo_progress_mode = 0;
    std::int32_t ScanAndGo_Contious = 0;
    std::int32_t ScanAndGo_mode = 0;
    std::int32_t ScanAndGo_Error = 0;
    std::int32_t sag_signal_status = 0;  // under sag_cond's mutex
    // The pump's reads of device lines: how many have begun, whether one is under way and when it
    // began (steady clock, nanoseconds). The job thread that awaits the pump's end looks at them
    // when the notice would be due; the pump signals sag_cond at a read's start only while that
    // thread asks for it (ScanAndGo_read_signal: the notice is shown and waits for lines).
    std::atomic<std::uint64_t> ScanAndGo_device_reads{0};
    std::atomic<bool> ScanAndGo_device_reading{false};
    std::atomic<std::int64_t> ScanAndGo_read_began{0};
    std::atomic<bool> ScanAndGo_read_signal{false};
    // How long one device read may last before the progress window says the device is silent
    // (real time: a notice to the user, not part of any time-out).
    ns::Clock::Duration ScanAndGo_silent_notice = std::chrono::seconds(15);
    // Awaits the pump's end; meanwhile a device that has sent no line for ScanAndGo_silent_notice
    // is shown in the progress window, and the scan's message again once it sends.
    void awaitScanAndGoEnd();
    std::int32_t use_mld_buffering = 0;
    double Progress_Update_SaG = 0;  // seconds between film time estimates
    double FilmLastTime = 0;         // clock seconds of the last estimate; 0 none yet

    // ---- chain drivers (scan_module/jobs/chain_drivers.cpp) ----
    // Pumps every line of smCropBuffer16 into smResultImage, then releases smCropBuffer16.
    std::int32_t ImageProcess_Main();
    // One crop processed in memory; on success `result` owns the former smCropBuffer08.
    std::int32_t ImageProcessMemory(ScanInfo& request, std::shared_ptr<smBITMAP_5>& result);
    // Scan_Initialize, Scan_Main, the multi-crop search (mode -1: none), always Scan_Terminate; the
    // first error, which also goes into error_for_stop when none is there.
    std::int32_t ScanMain(ScanInfo& request, std::int32_t mcMode);
    // The multi-crop or film frame search over the image just scanned (scan_module/jobs/multi_crop.cpp):
    // 0, -1 when a search found nothing, or a plug-in's error.
    std::int32_t MultiCropProcess(ScanInfo& request, std::int32_t mode);

    // ---- the scan job, the preview job and the compressed-file page (scan_module/jobs/scan_thread*.cpp,
    //      preview_thread.cpp, compressed_scan.cpp) ----
    // Feeder questions between pages: -1 paper ready, -2 the check failed, 0 none; other sources
    // RemainCrops. The second form reports a failed check with the request.
    std::int32_t ContinousScan2(std::int32_t inputSource);
    // `object` is the page's pixel buffer (of `objectBytes`), or null for a file page or ring lines.
    void SendPageStart(const char* name, void* object, std::size_t objectBytes, const cf::Dictionary& userInfo);
    void SendPageEnd(const ScanInfo& request);
    void SendSMEndPage(const ScanInfo& request);
    // Waits until the data source has taken or released the page; false when a cancel ended the wait.
    bool WaitTwainBitmapClear();
    void setNotUnlock(std::int32_t keep);
    std::int32_t Start_MultiPagePDF();
    // The button state, or -1 (driver error, cancel, tear-down, or 10 minutes without a button).
    std::int32_t GetButton_MultiPagePDF();
    void Request_ADF_NextPage();
    void Cancel_ADF_NextPage();
    std::int32_t NeedProgress(const cf::Dictionary& request);
    void sendTWAINNotification(const ns::Notification& n);
    void SetProgressRange();
    std::int32_t PreviewScanMain(ScanInfo& request, std::int32_t mode);
    // One compressed page copied from the device into `file`; 0, or an error with the file removed.
    std::int32_t StartYXScan(ScanInfo& request, const std::string& file);
    // The usage count, the stages' cancel hooks and the multi-scan set-ups (platen and film:
    // scan_module/jobs/multi_scan.cpp; 0xb0000 nothing found, 0xf0000 no film window-less).
    void ALMNotify(const ScanInfo& request);
    std::int32_t SetupMultiScan(ScanInfo& request);
    std::int32_t SetupFilmMultiScan(ScanInfo& request);
    void IR_cancel(void* work);
    void rotate_cancel(void* work);

    ScanInfo twainScanInfo;
    std::int32_t twainProcessLine = 0;  // under TWAIN_BITMAP_LOCK
    std::int32_t twainCropNum = 0;
    std::int32_t ActionModePrevious = kSMActionPreview;
    std::int32_t isADF_flag = 0;
    std::int32_t document_start_send_flag = 0;
    std::int32_t SendImageInfo = 0;
    std::int32_t MultiScanMode = 0;
    std::int32_t jpegRemainCrops = -1;
    std::int32_t YX_SCAN_PAGE = 0;
    std::int32_t YX_TOTAL_PAGE = 0;
    std::atomic<std::int32_t> twain_lock_scanner{0};
    std::int32_t adf_nextpage = 0;  // under ADF_NEXTPAGE_LOCK
    std::int32_t FilmScanProcess = 0;
    // 64-bit: a film frame at 9600 dpi holds more than 4 GiB.
    std::int64_t FilmTotalLines = 0;
    std::int64_t FilmTotalBytes = 0;
    std::int64_t FilmBytesPerLine = 0;
    double ScanLineTime = 0;
    std::int32_t FDP_Detect_Faces = 0;
    std::int32_t filmTypeBefore = 0;
    std::int32_t filmKindBefore = 0;
    std::int32_t MC2DuplicateAuto = 0;
    std::shared_ptr<FilmCropInfo> csr;  // the film frame search's result
    // The preview state a film multi-scan parks for the job's end.
    bool previewSaved = false;
    cf::Array savedMC2_Array = cf::Array::null();
    std::shared_ptr<smBITMAP_5> savedBitmapRAW;
    std::int32_t savedFilmType = 0;
    std::int32_t savedFilmKind = 0;
    SmBlock savedAgData;
    std::int32_t savedAgDataSize = 0;
    std::int32_t OpIcaFilmOverviewResolution = 0;
    double OpIcaFilmOverviewMonitorGamma = 0;

    // ---- scan resolution and area (scan_module/chain/scan_geometry.cpp) ----
    // Each answers 0, or 0xA0000 when a divisor it needs (a frame size, a resolution of the device
    // record, the parameter list or the request) is 0 or a record it reads is missing.
    std::int32_t SetScanResolution(const ScanInfo& request);
    std::int32_t SetScanArea(const ScanInfo& request);
    std::int32_t CalcRealScan(const ScanInfo& request);  // the crop MultiCrop2_targetCrop
    // The film frame in pixels of the preview bitmap that holds it, and that bitmap
    // (scan_module/chain/film_xywh.cpp).
    std::int32_t GetFilmXYWH(const ScanInfo& request, const ScanRect& frame, std::int32_t* X, std::int32_t* Y,
                             std::int32_t* W, std::int32_t* H, std::shared_ptr<smBITMAP_5>* bitmap);
    double ResolutionX = 0;
    double ResolutionY = 0;
    double ScaleResolution = 0;
    double ImageX = 0;
    double ImageY = 0;
    double OffsetX = 0;
    double OffsetY = 0;
    std::int32_t ImageXint = 0;
    std::int32_t ImageYint = 0;
    std::int32_t Live_ImageX = 0;
    std::int32_t Live_ImageY = 0;
    std::int32_t Live_OffsetX = 0;
    std::int32_t Live_OffsetY = 0;
    double ZoomStartX = 0;
    double ZoomStartY = 0;
    std::int32_t trim_crop[4] = {};  // left, top, right, bottom
    std::int32_t trim_off_x = 0;
    std::int32_t trim_off_y = 0;
    std::int32_t trim_illegal = 0;

    // ---- the middle-level driver's callback (scan_module/chain/mld_callback.cpp) ----
    // Posts the message's notification with the module as object; the answer an observer wrote,
    // else 0.
    std::int32_t MLDCallBack(std::int32_t message, std::int32_t value);

    // ---- the filter chain (scan_module/chain/chain_*.cpp) ----
    // Set-ups of the request's target crop: 0 or an error code; Process2Init also -1 when the user
    // tone stage could not be made. The stages built so far stay until the matching terminate.
    std::int32_t Process1Init(ScanInfo& request, std::int32_t width, std::int32_t height, std::int32_t samples,
                              double scanGamma, std::shared_ptr<smBITMAP_5> raw, std::int32_t mode,
                              std::int32_t cropCorrect);
    std::int32_t Process2Init(ScanInfo& request, std::int32_t width, std::int32_t height, std::int32_t samples,
                              std::int32_t livePreview, std::shared_ptr<smBITMAP_5> preview);
    std::int32_t ImageProcess_Initialize(ScanInfo& request);
    std::int32_t SetUpResize(ScanInfo& request, std::int32_t ratio);
    // A copy of the stored user tone table `number` (three 65536-entry planes), brought into the
    // gamma domain of `request`; null when there is none or memory runs out.
    SmBlock GetUserGammaTable(std::int32_t number, const ScanInfo& request);
    // Tear-downs; every one may run at any time (a null slot is skipped).
    std::int32_t ImageProcess_Terminate(ScanInfo& request);
    void Process1Term();
    void Process2Term();

    // ---- automatic tone and automatic gamma (scan_module/jobs/auto_tone.cpp) ----
    // The target crop's 16-bit tone table (three 65536-entry planes) into `table`, or none; 0 or an
    // error. Kept tables live in stad_tbl[1..60].
    std::int32_t getAutoToneTable(ScanInfo& request, SmBlock& table, std::shared_ptr<smBITMAP_5> bitmap);
    // The automatic-gamma stage into *work over the crop's exposure frame; 0 without an AG entry.
    std::int32_t AGSetup(ScanInfo& request, void** work, std::int32_t width, std::int32_t height, std::int32_t samples,
                         std::int32_t mode);
    // The automatic gamma of one area ("AG_AREA": four int32) of the film overview; 0, or
    // 0x0C060000 when the area is shorter than 16 bytes.
    std::int32_t DoAGFunc(const cf::Dictionary& info);

    // ---- per-crop bitmaps and re-running the groups (scan_module/jobs/crop_process*.cpp) ----
    std::shared_ptr<smBITMAP_5> GetCropImageCopy2(ScanInfo& request);
    std::shared_ptr<smBITMAP_5> GetCropImageCopy(ScanInfo& request);
    std::int32_t DoAdjustImage2(ScanInfo& request, std::shared_ptr<smBITMAP_5> source, std::shared_ptr<smBITMAP_5>* out,
                                const MCINFO& crop);
    smBITMAP_5* GetPreviewBitmap(const ScanInfo& request);  // not retained
    std::shared_ptr<smBITMAP_5> createAutotoneBitmapForMultiCrop(ScanInfo& request);
    std::int32_t NeedProcess1(const ScanInfo&) { return 1; }
    std::int32_t CreateParameterBitmaps(ScanInfo& request);
    std::int32_t CreateDataAndParameterBitmaps(ScanInfo& request);
    std::shared_ptr<smBITMAP_5> createCroppedBitmapCopyOnlyInitialize(ScanInfo& request);
    // Take the 36 stage slots and the group's line state out of the module (all slots empty
    // after), and put them all back.
    std::unique_ptr<SMStageState> PushProcess1();
    std::unique_ptr<SMStageState> PushProcess2();
    void PopProcess1(std::unique_ptr<SMStageState> state);
    void PopProcess2(std::unique_ptr<SMStageState> state);
    // A group run over *bitmap into a new bitmap; on success *bitmap holds the new one, on failure
    // it is left as it was.
    std::int32_t DoProcess1(std::shared_ptr<smBITMAP_5>* bitmap, ScanInfo& request);
    std::int32_t DoProcess2(std::shared_ptr<smBITMAP_5>* bitmap, ScanInfo& request,
                            std::shared_ptr<smBITMAP_5> preview);

    // ---- crop search, document type and crop correction (scan_module/jobs/multi_crop*.cpp) ----
    std::int32_t GetDocumentType(ScanInfo& request, std::shared_ptr<smBITMAP_5> bitmap);
    double GetRuZEGamma();
    std::int32_t ICA_CropCorrect(const cf::Dictionary& request);
    std::int32_t ConvertGrayToRGB(std::shared_ptr<smBITMAP_5>* bitmap);
    std::unique_ptr<MC_SEARCH_RESULT> msr;  // the multi-crop search's result

    // The adapters the chain reaches its plug-in stages through.
    SMStageAdapters stage_adapters = SMDefaultStageAdapters();

    // Stage slots: a null slot is a stage absent from the chain. Built-in stages own their records;
    // plug-in stages are the adapters' work records, ended through stage_adapters.
    void* filterWork = nullptr;
    void* smac_work = nullptr;
    std::unique_ptr<SMLineCopyWork> saveRAW_work;
    std::unique_ptr<SMLineCopyWork> save16_work;
    void* ruzeWork = nullptr;
    void* aggamma_work = nullptr;
    void* aggamma_work_scan = nullptr;
    std::unique_ptr<SMGammaWork> degamma_work;
    std::unique_ptr<SMGammaWork> gamma_16_work;
    std::unique_ptr<SMGammaWork> regamma_work;
    void* rgbmasking_work = nullptr;
    void* ktfshlib_work = nullptr;
    std::unique_ptr<SMRgbToGrayWork> rgbToGray_work;
    std::unique_ptr<SMTone16Work> tone_16_work;
    std::unique_ptr<SMTone8Work> tone_8_work;
    std::unique_ptr<SMTone8Work> tone_8_gray_work;
    std::unique_ptr<SMTone8Work> tone_16_8_work;
    std::unique_ptr<SMColorSyncWork> cmm_work;
    std::unique_ptr<SMHistgramWork> histgram_work;
    std::unique_ptr<SMTone16Work> user_gamma_work;
    std::unique_ptr<SMTone8Work> user_gamma_8_work;
    std::unique_ptr<SMConv16to8Work> conv16to8_work;
    std::unique_ptr<SMBlackWhiteWork> blackWhite_work;
    void* TivaWork = nullptr;
    void* IRWork = nullptr;
    void* SIRWork = nullptr;
    void* moireWork = nullptr;
    void* resizeWork = nullptr;
    void* resize2Work = nullptr;
    void* GercCWork = nullptr;
    void* divurWork = nullptr;
    void* hslWork = nullptr;
    void* hslWork2 = nullptr;
    void* GercGWork = nullptr;
    void* ausmWork = nullptr;
    void* af_document_work = nullptr;
    void* af_photo_work = nullptr;
    void* rotateWork = nullptr;
    std::mutex cancel_stage_lock;

    // Image descriptors: the input image, the output image, the rotation's.
    QLGIP_struct gip_raw;
    QLGIP_struct gip_resize;
    QLGIP_struct gip_rotate;

    // Chain state.
    std::shared_ptr<smBITMAP_5> smCropBuffer16;  // the whole-image chain's input
    std::int32_t ScanSamples = 0;
    std::int32_t InputBitDepth = 0;
    std::int32_t OutputBitDepth = 0;
    std::int32_t LineBufferSizeNB = 0;  // the group's line width in samples
    std::int32_t StadDocumentType = 0;
    std::int32_t FA_ADF_MODE = 0;  // one-pass feeder pass (1 or 2), 0 for none
    std::int32_t ADF_Page = 0;     // the current feeder sheet, from 1
    std::int32_t SourceType[kScanInfoMaxCrops] = {};
    double monitor_gamma_adjust = 1.0;  // gamma domain of the stored user tone tables
    std::int32_t resize_flag = 0;
    std::int32_t progress_range = 100;
    std::int64_t FilmReadBytes = 0;
    std::int32_t OnePassPageWindow[4] = {};  // x, y, width, height of the one-pass feeder page

private:
    void registerCommands(const void* sender);
    std::int32_t startFailure(std::int32_t code);
    std::int32_t deviceFailure(std::int32_t result);
    void chooseInterfaceVersions();
    std::int32_t startPlugins();
    void applyPreviewResolution();
    void clearScanMinResolutions();
    void freeAbility();
};

// The interface version of a plug-in entry's identifier under the choice table; `other` for an
// identifier the table does not name.
std::int32_t ChooseInterfaceVersion(const PlugInInfo* entry, std::span<const sm::InterfaceVersionChoice> table,
                                    std::int32_t other, std::int32_t previous);

// A boolean made from the low byte of `value` (the progress requests' flags).
QLSM_EXPORT cf::Value getNSNumberBoolObject(std::int32_t value);
