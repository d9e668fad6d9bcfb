// ScanInterface_5: the command table. Each command arrives as a notification on the posting
// thread; the scan and preview commands hand their request to a new thread of the module.
#include "scan_module/session/scan_interface.h"

#include "platform/sys/sys.h"

using namespace sm;

namespace {

using Handler = void (ScanInterface_5::*)(const ns::Notification&);

// One row of the table: a notification name and the member function that serves it. Rows that
// leave out the third value get deviceJob false and are registered without a wake request of their
// own.
struct Command {
    const char* name;
    Handler handler;
    bool deviceJob = false;  // runs the device on the posting thread
};

// Two names may share a handler: kStandardMode_Scan and kAdvancedMode_Scan both lead to startscan,
// which passes the request on without telling them apart.
constexpr Command kCommands[] = {
    {kPreview_Scan, &ScanInterface_5::previewscan},
    {kCrop_Imageset2, &ScanInterface_5::cropCorrect2},
    {kCancel_Scan, &ScanInterface_5::cancelscan},
    {kChange_Preview_Mode, &ScanInterface_5::ChangePreviewMode},
    {kChange_Zoom_Mode, &ScanInterface_5::ChangeZoomMode},
    {kChange_Scan_Mode, &ScanInterface_5::ChangeScanMode},
    {kAuto_Crop, &ScanInterface_5::AutoCrop},
    {kStandardMode_Scan, &ScanInterface_5::startscan},
    {kMultiScanMode_Scan, &ScanInterface_5::multiscan},
    {kAdvancedMode_Scan, &ScanInterface_5::startscan},
    {kZoom_Scan, &ScanInterface_5::startZoomscan},
    {kSet_TemporaryFolder, &ScanInterface_5::SetTemporaryFolder},
    {kScanModule_Backup2, &ScanInterface_5::ScanModuleBackup2},
    {kScanModule_Resume2, &ScanInterface_5::ScanModuleResume2},
    {kClear_Preview, &ScanInterface_5::ClearPreview},
    {kRequest_Pixel_Info, &ScanInterface_5::RequestPixelInfo},
    {kRequest_Histgram, &ScanInterface_5::RequestHistgram},
    {kSet_User_Gamma, &ScanInterface_5::SetUserGamma},
    {kGet_PreferencePath, &ScanInterface_5::PreferencePath_command},
    {kExecuteCalibrationPost, &ScanInterface_5::NC_Calibration, true},
    {kExecuteScannerTestPost, &ScanInterface_5::NC_ScannterTest, true},
    {kSet_ShutOffLampTime, &ScanInterface_5::SetLampOff},
    {kUILessMode_Scan, &ScanInterface_5::uilessscan},
    {kCancel_ScannerConnect, &ScanInterface_5::cancel_connect},
    {kChangeInputSourcePost, &ScanInterface_5::ChangeInputSource},
    {kResizeBitmap, &ScanInterface_5::ResizeBitmap},
    {kExecuteHSL, &ScanInterface_5::ExecuteHSL},
    {kAuto_Crop2, &ScanInterface_5::AutoCrop2},
    {kNC_SetSilentSetting, &ScanInterface_5::NC_SetSilentSetting},
    {kNC_GetSilentSetting, &ScanInterface_5::NC_GetSilentSetting},
    {kNC_SetAutoPowerOffSetting, &ScanInterface_5::NC_SetAutoPowerOffSetting},
    {kNC_GetAutoPowerOffSetting, &ScanInterface_5::NC_GetAutoPowerOffSetting},
};
// Compares the number of rows only. A wrong name or a name listed twice still compiles, so a new
// command needs its row here and its entry in kCommandTable.
static_assert(std::size(kCommands) == std::size(kCommandTable));

// A job keeps the computer awake while it runs, window or not: an idle suspend in the middle of a
// long scan would cut it. The request ends with the job, also a cancelled or failed one.
template <typename Job>
std::function<void()> awake(Job job) {
    return [job = std::move(job)] {
        // Declared before the job runs, so its destructor ends the request on return and also when
        // an exception unwinds the job.
        sys::KeepAwake request;
        job();
    };
}

}  // namespace

// The observers keep a plain this pointer, so they must not be called after the object is gone.
// Only the member pointer is captured from the row, by value.
void ScanInterface_5::registerCommands(const void* commandSender) {
    for (const Command& c : kCommands) {
        const Handler h = c.handler;
        if (c.deviceJob)
            nc->addObserver(this, c.name, commandSender, [this, h](const ns::Notification& n) {
                // The handler works inside the post, so a local request covers all of it. Scan and
                // preview handlers return as soon as their thread is started, which is why they
                // use awake instead.
                sys::KeepAwake request;
                (this->*h)(n);
            });
        else
            nc->addObserver(this, c.name, commandSender, [this, h](const ns::Notification& n) { (this->*h)(n); });
    }
}

void ScanInterface_5::previewscan(const ns::Notification& n) {
    // Set before the thread starts, because preview and zoom run the same PreviewScanThread and
    // differ only in this field and the thread name.
    preview_or_zoom = 0;
    // The closure takes its own userInfo, since n is just a reference and the thread may still run
    // after this handler has returned.
    startThread("SMPreview", awake([this, request = n.userInfo] { PreviewScanThread(request); }));
}

void ScanInterface_5::startZoomscan(const ns::Notification& n) {
    preview_or_zoom = 1;
    startThread("SMZoom", awake([this, request = n.userInfo] { PreviewScanThread(request); }));
}

void ScanInterface_5::startscan(const ns::Notification& n) {
    // Cleared before the thread exists, so the new scan cannot start with the old value. multiscan
    // and uilessscan run the same StartScanThread but leave this field as it is.
    ApplicationError = 0;
    startThread("SMScan", awake([this, request = n.userInfo] { StartScanThread(request); }));
}

void ScanInterface_5::multiscan(const ns::Notification& n) {
    startThread("SMScan", awake([this, request = n.userInfo] { StartScanThread(request); }));
}

void ScanInterface_5::uilessscan(const ns::Notification& n) {
    startThread("SMScan", awake([this, request = n.userInfo] { StartScanThread(request); }));
}

void ScanInterface_5::cancel_connect(const ns::Notification&) {
    // Called directly on the posting thread, without waiting for a scan thread. With no mld_procs
    // the command does nothing.
    if (mld_procs) mld_procs->smif_scan_Cancel(mld_work);
}
