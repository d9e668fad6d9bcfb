// The scan module's parameter list (SMPARAM) and its in-memory form SPAM, the sub-records handed to
// the driver, and the table of available resolutions built from the driver's ability record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devices/mld/mld_interface.h"
#include "platform/cf/value.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/session/sm_keys.h"

// Keys of the parameter list, in the order they are read.
namespace smparam {
inline constexpr char kDeviceName[] = "DeviceName";
inline constexpr char kSFS[] = "SFS";
inline constexpr char kCROPLOGIC[] = "CROPLOGIC";
inline constexpr char kSLEEPLESS[] = "SLEEPLESS";
inline constexpr char kQUICKSTOP[] = "QUICKSTOP";
inline constexpr char kSFSMES[] = "SFSMES";
inline constexpr char kNETMES[] = "NETMES";
inline constexpr char kLOCKMES[] = "LOCKMES";
inline constexpr char kRESTYPE[] = "RESTYPE";
inline constexpr char kFMPREVCLR[] = "FMPREVCLR";
inline constexpr char kMCAUTOBASE[] = "MCAUTOBASE";
inline constexpr char kFIXEDGMM[] = "FIXEDGMM";
inline constexpr char kCSYNCGMM[] = "CSYNCGMM";
inline constexpr char kFMPREVMODE[] = "FMPREVMODE";
inline constexpr char kCNC[] = "CNC";
inline constexpr char kSCANNER[] = "SCANNER";
inline constexpr char kMCSIZE[] = "MCSIZE";
using deviceinfo::kRESOLUTION;
inline constexpr char kD2007[] = "D2007";
inline constexpr char kCUBSBAND[] = "CUBSBAND";
inline constexpr char kUSEKTFSHLIB[] = "USEKTFSHLIB";
inline constexpr char kGAMMALOGIC[] = "GAMMALOGIC";
inline constexpr char kDOCUMENTTYPE[] = "DOCUMENTTYPE";
inline constexpr char kAUSMBAND[] = "AUSMBAND";
inline constexpr char kLAMPAUTO[] = "LAMPAUTO";
inline constexpr char kUILESSNOFILM[] = "UILESSNOFILM";
inline constexpr char kCAPSAUTONORESCAN[] = "CAPSAUTONORESCAN";
inline constexpr char kNOROTATEMOUNT[] = "NOROTATEMOUNT";
inline constexpr char kSCANFLOW[] = "SCANFLOW";
inline constexpr char kTWAINFLOW[] = "TWAINFLOW";
inline constexpr char kPID[] = "PID";
inline constexpr char kD2008[] = "D2008";
inline constexpr char kLLDYEAR[] = "LLDYEAR";
inline constexpr char kMC2ADJUSTMAX[] = "MC2ADJUSTMAX";
inline constexpr char kMC2USEOFFSET[] = "MC2USEOFFSET";
inline constexpr char kMLDGAMMA22[] = "MLDGAMMA22";
inline constexpr char kFINDRETRY[] = "FINDRETRY";
inline constexpr char kMANUALCALIBRATION[] = "MANUALCALIBRATION";
inline constexpr char kNETINTERFACEID[] = "NETINTERFACEID";
inline constexpr char kNETMESCHANGE[] = "NETMESCHANGE";
inline constexpr char kMLDMEMORYBUFFERING[] = "MLDMEMORYBUFFERING";
inline constexpr char kMLDFILEBUFFERING[] = "MLDFILEBUFFERING";
inline constexpr char kOUTPUTFILMRESOLUTION[] = "OUTPUTFILMRESOLUTION";
inline constexpr char kD2009[] = "D2009";
inline constexpr char kUILESSCOPYGAMMA[] = "UILESSCOPYGAMMA";
inline constexpr char kMAXMULTICROPS[] = "MAXMULTICROPS";
inline constexpr char kPROGRESSV15[] = "PROGRESSV15";
inline constexpr char kD2010[] = "D2010";
inline constexpr char kSETERRORTODEVICE[] = "SETERRORTODEVICE";
inline constexpr char kYXPROGRESS[] = "YXPROGRESS";
inline constexpr char kIRLIMITRES[] = "IRLIMITRES";
inline constexpr char kTIVALIMITRES[] = "TIVALIMITRES";
inline constexpr char kIROFFMODE[] = "IROFFMODE";
inline constexpr char kD2010A[] = "D2010A";
inline constexpr char kNORESUPLIMIT[] = "NORESUPLIMIT";
inline constexpr char kCALIMESON[] = "CALIMESON";
inline constexpr char kCALIMESOFF[] = "CALIMESOFF";
inline constexpr char kD2011[] = "D2011";
inline constexpr char kMC2RESOLUTION[] = "MC2RESOLUTION";
inline constexpr char kRPREVIEWRES[] = "RPREVIEWRES";
inline constexpr char kRSCANMINRES[] = "RSCANMINRES";
using sm::kICA;
inline constexpr char kRMPSNAME[] = "RMPSNAME";
inline constexpr char kRMPSTYPE[] = "RMPSTYPE";
inline constexpr char kCOPYGAMMA[] = "COPYGAMMA";

// ScannerParam, PreviewSize and ResolutionInfo keys.
inline constexpr char kLampBook[] = "LampBook";
inline constexpr char kLampFilm[] = "LampFilm";
inline constexpr char kLampIR[] = "LampIR";
inline constexpr char kSequenceLampOn[] = "SequenceLampOn";
inline constexpr char kGraySamples[] = "GraySamples";
inline constexpr char kCalibrationBook[] = "CalibrationBook";
inline constexpr char kCalibrationFilm[] = "CalibrationFilm";
inline constexpr char kCalibrationIR[] = "CalibrationIR";
inline constexpr char kResolution[] = "Resolution";
using sm::kMaxHeight;
using sm::kMaxWidth;
inline constexpr char kMoire[] = "Moire";
inline constexpr char kIR[] = "IR";
inline constexpr char kMinOnePass[] = "MinOnePass";

// Plug-in entries in the order they are read.
inline constexpr const char* kPlugInEntries[] = {
    "FILTER",   "MC",     "AG",   "CAPS", "MOIRE",  "HSL",  "RUZE",  "AUSM", "DIVUR", "GERCG", "NBS",
    "TIVA",     "RSTCOL", "SMAC", "STAD", "ROTATE", "ZOOM", "ACROP", "IR",   "SIR",   "MLD",   "LLD",
    "KTFSHLIB", "RACS",   "MC2P", "DDT",  "TONVEL", "FDP",  "TDG",   "FCK",  "VXM",   "JLB"};
}  // namespace smparam

// "SCANNER": handed to the driver as 32 bytes (SetScannerDeviceInfo), so the layout is fixed.
struct ScannerParam {
    std::int32_t LampBook = 0;
    std::int32_t LampFilm = 0;
    std::int32_t LampIR = 0;
    std::int32_t SequenceLampOn = 0;
    std::int32_t GraySamples = 0;
    std::int32_t CalibrationBook = 0;
    std::int32_t CalibrationFilm = 0;
    std::int32_t CalibrationIR = 0;
};
static_assert(sizeof(ScannerParam) == 32);

// "MCSIZE".
struct PreviewSize {
    double ResolutionX = 0;
    double ResolutionY = 0;
    double MaxWidth = 0;
    double MaxHeight = 0;
};

// "RESOLUTION".
struct ResolutionInfo {
    std::int32_t Moire = 0;
    std::int32_t IR = 0;
    double MinOnePass = 0;
};

struct SPAM {
    std::string DeviceName;
    std::string CNC;
    PlugInInfoPtr MLD, LLD, MC, AG, CAPS, MOIRE, HSL, RUZE, AUSM, DIVUR, GERCG, NBS, TIVA, RSTCOL, SMAC, STAD, ROTATE,
        ZOOM, FILTER, ACROP, IR, SIR, KTFSHLIB, RACS, MC2P, DDT, TONVEL, FDP, TDG, FCK;
    std::int32_t SFS = 0;
    std::int32_t CROPLOGIC = 0;
    std::int32_t SLEEPLESS = 0;
    std::unique_ptr<::ScannerParam> ScannerParam;
    std::unique_ptr<::PreviewSize> PreviewSize;
    std::int32_t QUICKSTOP = 0;
    std::int32_t SFSMES = 0;
    std::int32_t NETMES = 0;
    std::int32_t RESTYPE = 0;
    std::int32_t LOCKMES = 0;
    std::int32_t FMPREVCLR = 0;
    std::int32_t FMPREVMODE = 0;
    std::int32_t MCAUTOBASE = 0;
    double FIXEDGMM = 0;
    std::unique_ptr<::ResolutionInfo> ResolutionInfo;
    double CSYNCGMM = 2.2;
    // "D2007"
    std::int32_t CUBSBAND = 1;
    std::int32_t USEKTFSHLIB = 0;
    std::int32_t GAMMALOGIC = 0;
    std::int32_t DOCUMENTTYPE = 0;
    std::int32_t AUSMBAND = 1;
    std::int32_t LAMPAUTO = 0;
    std::int32_t UILESSNOFILM = 0;
    std::int32_t CAPSAUTONORESCAN = 0;
    std::int32_t NOROTATEMOUNT = 0;
    std::int32_t SCANFLOW = 0;
    std::int32_t TWAINFLOW = 0;
    std::int32_t PID = 0;
    // "D2008"
    std::int32_t MLDGAMMA22 = 0;
    std::int32_t MC2USEOFFSET = 0;
    std::int32_t MC2ADJUSTMAX = 0;
    std::int32_t LLDYEAR = 0;
    std::int32_t D2008 = 0;
    std::int32_t FINDRETRY = 0;
    std::int32_t MANUALCALIBRATION = 0;
    // "ICA"
    std::string RMPSNAME;
    std::int32_t RMPSTYPE = 0;
    std::string COPYGAMMA;
    std::string NETINTERFACEID;  // "D2008"
    std::int32_t NETMESCHANGE = 0;
    std::int32_t MLDMEMORYBUFFERING = 0;
    std::int32_t MLDFILEBUFFERING = 0;
    std::int32_t OUTPUTFILMRESOLUTION = 0;
    // "D2009"
    std::int32_t UILESSCOPYGAMMA = 0;
    std::int32_t MAXMULTICROPS = 11;
    std::int32_t PROGRESSV15 = 0;
    // "D2010"
    std::int32_t SETERRORTODEVICE = 0;
    std::int32_t YXPROGRESS = 0;
    std::int32_t IRLIMITRES = 4800;
    std::int32_t TIVALIMITRES = 4800;
    std::int32_t IROFFMODE = 0;
    // "D2010A"
    double NORESUPLIMIT = 0;
    PlugInInfoPtr VXM;
    std::int32_t CALIMESON = 0;
    std::int32_t CALIMESOFF = 0;
    // "D2011"
    std::int32_t MC2RESOLUTION = 75;
    std::int32_t RPREVIEWRES = 0;
    std::int32_t RSCANMINRES = 0;
    PlugInInfoPtr JLB;

    // The entry of a plug-in key of smparam::kPlugInEntries; null for any other key.
    PlugInInfoPtr* entry(std::string_view key);
};

// A new SPAM, or null when the file cannot be read, a present plug-in entry fails to load, or
// memory runs out. Relative plug-in and parameter paths are taken relative to the file's folder.
std::unique_ptr<SPAM> GetSMParameters(const char* path);

// Frees every plug-in entry, the texts and the sub-records, then the record; clears the reference.
void freeSPAM(std::unique_ptr<SPAM>& spam);

// New records, or null without a dictionary; getResolutionInfo answers zeros without one.
std::unique_ptr<ScannerParam> getScannerParam(const cf::Value& dictionary);
std::unique_ptr<PreviewSize> getPreviewSize(const cf::Value& dictionary);
std::unique_ptr<ResolutionInfo> getResolutionInfo(const cf::Value& dictionary);

// ---- available resolutions -------------------------------------------------------------------

inline constexpr int kAvailableResBlocks = 4;  // platen, feeder, film, infrared film
inline constexpr int kAvailableResSlots = 22;

struct AvailableResolutionPair {
    int x;
    int y;
};
inline constexpr AvailableResolutionPair kAvailableResolutionPairs[kAvailableResSlots] = {
    {75, 75},     {100, 100},   {150, 150},   {200, 200},   {300, 300},   {400, 400},   {600, 600},   {600, 1200},
    {800, 800},   {1200, 1200}, {1200, 2400}, {1600, 1600}, {2400, 2400}, {2400, 4800}, {3200, 3200}, {3200, 6400},
    {4800, 4800}, {4800, 9600}, {75, 100},    {150, 200},   {100, 67},    {9600, 9600}};

enum AvailableResBlock { kResBlockFlatbed = 0, kResBlockADF = 1, kResBlockTPU = 2, kResBlockTPU_IR = 3 };

struct AvailableResInfo {
    std::int32_t flag[kAvailableResBlocks][kAvailableResSlots] = {};
};

// A new table, or null without a record. Block 0 from the platen list, 2 the film list, 1 the
// feeder list, 3 the infrared list, each when the record has that list and a resolution table.
std::unique_ptr<AvailableResInfo> GetAvailableResolution(const MLDAbilityXp* ability);

// Sets, in one block, the flag of every pair the list's range holds. Indexes outside the
// resolution table are skipped.
void ExtractResolutionInfo(const MLDAbilityXp* ability, const MLDAbilityArea* list, AvailableResInfo* info, int block);
