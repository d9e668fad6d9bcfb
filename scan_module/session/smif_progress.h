// smif_progress_5: the scan module's progress requests. It never touches a window: it posts
// notifications (relayed by the data source to the user interface) to open and close the progress
// window, choose its page from the scan request, and send percentage, position and remaining time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cf/value.h"
#include "scan_module/session/scan_info.h"
#include "scan_module/session/sm_keys.h"

namespace progress {
// Message ids of the pages.
inline constexpr std::int32_t kMessageLampWarmUp = 1300;
inline constexpr std::int32_t kMessagePreview = 1325;
inline constexpr std::int32_t kMessageScan = 106;
inline constexpr std::int32_t kMessageOnePass = 1313;
inline constexpr std::int32_t kMessageOnePassCrop = 1317;
inline constexpr std::int32_t kMessageCheckInputSource = 1327;
inline constexpr std::int32_t kMessageDeviceSilent = 1328;  // the scanner has sent nothing for a while
inline constexpr char kOnePassCropFormat[] = "%d%d%d";
inline constexpr char kDeviceSilentFormat[] = "%d";
}  // namespace progress

class smif_progress_5 {
public:
    smif_progress_5() = default;
    smif_progress_5(const smif_progress_5&) = delete;
    smif_progress_5& operator=(const smif_progress_5&) = delete;

    // Setters.
    void smif_setNotificationSender(const void* sender) { sender_qlsm = sender; }
    void set_ProgressForV15(std::int32_t flag) { ProgressForV15 = flag; }
    void SetMultiPagePDF(std::int32_t flag) { keyCancelButtonYES = flag == 0 ? 1 : 0; }
    void smif_progress_SetMode(std::int32_t mode, std::int32_t net);
    void setFilmTotalLines(double lines) { FilmTotalLines = lines; }
    void setFilmTotalBytes(double bytes) { FilmTotalBytes = bytes; }
    void setScanLineTime(double microseconds) { ScanLineTime = microseconds; }

    // The request from the dictionary, or without one from the record; then the first page.
    // 0, or 0x10010000 when the request cannot be copied.
    std::int32_t smif_progress_open(const cf::Dictionary& request, std::int32_t lamp, std::int32_t calibration,
                                    std::int32_t actionMode, const ScanInfo* info);
    std::int32_t smif_progress_UpdateScanInfo(const ScanInfo& info);
    std::int32_t smif_progress_show_1st();
    bool smif_progress_requested() const;
    void smif_progress_close();

    // The page shown once the device has started a scan of that kind.
    std::int32_t smif_progress_scan(std::int32_t crop);
    std::int32_t smif_progress_scan_film(std::int32_t frame, std::int32_t crops);
    std::int32_t smif_progress_onepass_scan();
    std::int32_t smif_progress_preview();
    std::int32_t smif_progress_scan_refsum();
    std::int32_t smif_progress_onepass_crop(std::int32_t crop, std::int32_t total);
    std::int32_t smif_progress_showCheckInputSource();
    // The message field while the device has sent nothing for `seconds`, and with 0 once it sends
    // again (the scan's own message).
    std::int32_t smif_progress_deviceSilent(std::int32_t seconds);

    void smif_setPercentage(std::int32_t percent);
    void smif_setEstimatedRemainingTime(double bytesRead);

    // Pages of the scan to a file for the YX host.
    std::int32_t progress_yx();
    std::int32_t progress_yx_prescan();
    std::int32_t progress_yx_interval();
    void progress_yx_pages(std::int32_t page);
    void progress_yx_crops(std::int32_t crop, std::int32_t total);

    void smif_freeScanInfo();

    // Fields, as the notifications and the tests read them.
    std::int32_t pwindow_obj = 0;
    std::unique_ptr<ScanInfo> myScanInfo;
    cf::Dictionary myScanDic = cf::Dictionary::null();
    std::int32_t Progress_LampWarmUp = 0;
    std::int32_t Progress_Calibration = 0;
    std::int32_t ActionMode = kSMActionPreview;
    std::int32_t filmMode = 0;
    std::int32_t film_num = 0;
    std::int32_t film_crops = 0;
    std::int32_t ShowEstimateTime = 0;
    double FilmTotalLines = 0;
    double FilmTotalBytes = 0;
    double ScanLineTime = 0;
    std::int64_t FilmStartTime = 0;  // whole seconds on the replaceable clock
    double FilmRemainCrops = 0;
    double EstimateTime = 0;
    std::int32_t network = 0;
    std::int32_t keyCancelButtonYES = 1;
    const void* sender_qlsm = nullptr;
    std::int32_t ProgressForV15 = 0;

private:
    void smif_flag_lampWarmUp(std::int32_t flag) { Progress_LampWarmUp = flag; }
    void smif_flag_calibration(std::int32_t flag) { Progress_Calibration = flag; }
    void smif_flag_actionmode(std::int32_t mode) { ActionMode = mode; }
    std::int32_t smif_progress_setScanDic(const cf::Dictionary& request);
    void smif_progress_openWindow();
    void smif_progress_closeWindow();

    std::int32_t smif_progress_lampWarmUp();
    std::int32_t smif_progress_preview_internal();
    std::int32_t smif_progress_scan_internal(std::int32_t crop);
    std::int32_t smif_progress_scan_film_internal(std::int32_t frame, std::int32_t crops);
    std::int32_t smif_progress_onepass_scan_internal();
    // Posts one information page and shows it, with a position between the two when given.
    std::int32_t postPage(const cf::Dictionary& info, const cf::Dictionary& position);

    void postNotificationName_smif_progress(const char* name, const cf::Dictionary& userInfo);
    void create_progress_window_post();
    void show_progress_windows_post();
    void close_progress_window_post();
    void release_progress_window_post();
    void set_information_data_post(const cf::Dictionary& info);
    void set_scanning_info_post(const cf::Dictionary& info);
    void set_percentage_post(const cf::Dictionary& info);
    void set_message_field_info_post(const cf::Dictionary& info);
};
