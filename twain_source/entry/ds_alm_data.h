// DSALMData_KV582N_180100: the keeper of the usage record of the model the source drives. The
// data source makes one at open, counts the open, the user interface's reports and every scan
// into it, and at close writes it to the user's usage log and hands the log to the usage-survey
// bundle, when that bundle is installed and supported.
//
// The log lives in a folder of the user's own ($XDG_CACHE_HOME, else ~/.cache, then
// "Pelva/VURuvorur/ALMData", mode 0700); each model's file is 0600 and replaced atomically, never
// written through a link; the device name becomes a safe file name first.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/cf/value.h"
#include "scan_module/usage/alm_info.h"

class QLTWAIN_KV582N_180100;

namespace ds::alm {
// The record's application name, and the prefix of the name handed to the survey.
inline constexpr std::string_view kApplicationName = "TWAINScannerDriver";
// The log folder below the user's cache folder.
inline constexpr std::string_view kLogFolder = "/Pelva/VURuvorur/ALMData";
// The survey bundle's fixed place. It is loaded from here only; group- or world-writable, it
// counts as missing.
inline constexpr std::string_view kSurveyBundlePath =
    "/Library/Application Support/Pelva/Tamrisk/Plugins/Wexbrine.bundle";
// What the survey bundle's executable exports in place of its principal class's two methods.
inline constexpr char kSurveyIsSupported[] = "isSupported";
inline constexpr char kSurveyWriteAppInfo[] = "writeAppInfoWithContents";
// The keys of "setALMUserInterfaceData".
inline constexpr char kSIZE_WIDTH[] = "SIZE_WIDTH";
inline constexpr char kSIZE_HEIGHT[] = "SIZE_HEIGHT";
inline constexpr char kHELP[] = "HELP";
// The keys of the usage-log parameters that are not the device information's.
inline constexpr char kLLD_IF[] = "LLD_IF";
}  // namespace ds::alm

extern "C" {
// isSupported: option nil; non-zero when the survey runs on this computer.
using ALMSurveyIsSupported = std::int32_t (*)(const void* option);
// writeAppInfoWithContents: the log's text and the name ("TWAINScannerDriver_<DevID>"), UTF-8,
// and option nil; non-zero when the survey took them.
using ALMSurveyWriteAppInfo = std::int32_t (*)(const char* contents, const char* name, const void* option);
}

class DSALMData_KV582N_180100 {
public:
    // A zeroed record.
    DSALMData_KV582N_180100();
    ~DSALMData_KV582N_180100();
    DSALMData_KV582N_180100(const DSALMData_KV582N_180100&) = delete;
    DSALMData_KV582N_180100& operator=(const DSALMData_KV582N_180100&) = delete;

    // The survey bundle's answer; false without a usable bundle or its function.
    bool isSupported();
    // Reads the stored log of the device into the record; 1 when the whole file was read.
    std::int32_t readAppLogInfo(const std::string& deviceName);
    // Makes the folders, writes the record and hands the text to the survey bundle; the survey's
    // answer, false when any step failed or the bundle is missing.
    bool writeAppLogInfo();
    // Adds the counts of an open (the usage-log parameters the data source builds).
    void updateALMInfoByDS(const cf::Dictionary& parameters);
    // The user interface's report: window size and the help pages opened.
    void updateALMInfoByUI(const cf::Dictionary& userInfo);
    // A scan report of the scan module, then Scan as the sum of the four scan counters.
    void updateALMInfoBySM(const cf::Dictionary& report);

    // A copy of the record, taken under the lock.
    ALMInfo record();

    // The log folder of the current user; empty when there is no home folder to put it in.
    static std::string logFolder();
    // The device name as a file name: no "/", no leading ".", at most NAME_MAX bytes with ".xml".
    static std::string logFileName(std::string_view deviceName);

    // Tests put a survey double in place of the fixed path; the bundle exports only DS_Entry.
    static void setSurveyBundlePathForTesting(std::string path);

    std::mutex ALM_DATA_LOCK;
    std::unique_ptr<ALMInfo> myALMInfo;
};

// The log file's two conversions (type is not used). Reading: 0; -2 for a file that does not
// exist or cannot be read (the record untouched); -1 when the text is not a usage log, the fields
// read before the fault keeping their new values. Writing: 0, or -1 with the old file in place.
std::int32_t ALM_CnvtXMLToALMInfo(ALMInfo* info, const std::string& path, std::int32_t type);
std::int32_t ALM_WiteALMInfoToXMLFile(const ALMInfo* info, const std::string& path, std::int32_t type);
// The record as the log's text: unformatted, without a declaration.
std::string ALMInfoToXMLText(const ALMInfo& info);

// The usage step of dsClear: for a model after 2009 that was enabled in this open, asks the survey
// bundle and, when it takes part, counts the kept error report and writes the log; then releases
// the keeper. The survey's answer (mALMisSupported), false when it was not asked.
bool dsCloseALMData(QLTWAIN_KV582N_180100& source);
