/*
 * Turns a parameter list on disk into one SPAM record and, separately, a driver's ability record
 * into a table of available resolutions. GetSMParameters opens the list, reads the top-level
 * values, loads the plug-in entries, and only when none of them failed goes on to the sub-records
 * and the sections named after years. The small readers at the top decide what a missing key, a
 * missing section or a value of the wrong kind becomes. SPAM::entry maps a key to the pointer that
 * owns its plug-in, and both loading and freeing go through it. The resolution functions share no
 * state with the list reading: GetAvailableResolution picks the block for a list and
 * ExtractResolutionInfo fills it.
 */
#include "scan_module/session/sm_param.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <utility>

namespace {

using namespace smparam;

// A key of the wrong kind reads as 0; a missing key keeps the default.
std::int32_t readInt(const cf::Dictionary& d, const char* key, std::int32_t fallback) {
    // The null test lets callers pass a section the list does not have. With no D2009 dictionary,
    // MAXMULTICROPS still comes out as 11.
    if (!d || !d.contains(key)) return fallback;
    const cf::Value v = d.get(key);
    // The fallback plays no part once the key exists: IRLIMITRES given as text becomes 0, not
    // 4800.
    return v.isNumber() ? static_cast<std::int32_t>(v.intValue()) : 0;
}

// Follows the same rules as readInt. For CSYNCGMM a missing key gives 2.2, the number 1.8 gives
// 1.8, and a text gives 0.0.
double readDouble(const cf::Dictionary& d, const char* key, double fallback) {
    if (!d || !d.contains(key)) return fallback;
    const cf::Value v = d.get(key);
    return v.isNumber() ? v.realValue() : 0.0;
}

// Takes no fallback and tests only the dictionary itself. What a missing key or a value that is
// not text turns into is left to stringValue.
std::string readString(const cf::Dictionary& d, const char* key) {
    if (!d) return {};
    return d.get(key).stringValue();
}

// The fallbacks repeat the member initialisers of SPAM, and because every field is assigned here,
// the fallback is what a loaded record ends up with. Change a default in both places, or a loaded
// record and a freshly constructed one will differ.
void readD2007(SPAM& s, const cf::Dictionary& d) {
    s.CUBSBAND = readInt(d, kCUBSBAND, 1);
    s.USEKTFSHLIB = readInt(d, kUSEKTFSHLIB, 0);
    s.GAMMALOGIC = readInt(d, kGAMMALOGIC, 0);
    s.DOCUMENTTYPE = readInt(d, kDOCUMENTTYPE, 0);
    s.AUSMBAND = readInt(d, kAUSMBAND, 1);
    s.LAMPAUTO = readInt(d, kLAMPAUTO, 0);
    s.UILESSNOFILM = readInt(d, kUILESSNOFILM, 0);
    s.CAPSAUTONORESCAN = readInt(d, kCAPSAUTONORESCAN, 0);
    s.NOROTATEMOUNT = readInt(d, kNOROTATEMOUNT, 0);
}

void readD2008(SPAM& s, const cf::Dictionary& d) {
    // The same key is used at two levels: in the root it names this section, and inside the
    // section it names a plain integer.
    s.D2008 = readInt(d, kD2008, 0);
    s.LLDYEAR = readInt(d, kLLDYEAR, 0);
    s.MC2ADJUSTMAX = readInt(d, kMC2ADJUSTMAX, 0);
    s.MC2USEOFFSET = readInt(d, kMC2USEOFFSET, 0);
    s.MLDGAMMA22 = readInt(d, kMLDGAMMA22, 0);
    s.FINDRETRY = readInt(d, kFINDRETRY, 0);
    s.MANUALCALIBRATION = readInt(d, kMANUALCALIBRATION, 0);
    s.NETINTERFACEID = readString(d, kNETINTERFACEID);
    s.NETMESCHANGE = readInt(d, kNETMESCHANGE, 0);
    s.MLDMEMORYBUFFERING = readInt(d, kMLDMEMORYBUFFERING, 0);
    s.MLDFILEBUFFERING = readInt(d, kMLDFILEBUFFERING, 0);
    s.OUTPUTFILMRESOLUTION = readInt(d, kOUTPUTFILMRESOLUTION, 0);
}

// Takes the root, unlike the two readers above, because it opens several sections itself. A
// section that is absent or is not a dictionary only sends its own fields to their fallbacks; the
// others are still read.
void readLaterYears(SPAM& s, const cf::Dictionary& root) {
    const cf::Dictionary d2009 = root.get(kD2009).dictionary();
    s.UILESSCOPYGAMMA = readInt(d2009, kUILESSCOPYGAMMA, 0);
    s.MAXMULTICROPS = readInt(d2009, kMAXMULTICROPS, 11);
    s.PROGRESSV15 = readInt(d2009, kPROGRESSV15, 0);

    const cf::Dictionary d2010 = root.get(kD2010).dictionary();
    s.SETERRORTODEVICE = readInt(d2010, kSETERRORTODEVICE, 0);
    s.YXPROGRESS = readInt(d2010, kYXPROGRESS, 0);
    s.IRLIMITRES = readInt(d2010, kIRLIMITRES, 4800);
    s.TIVALIMITRES = readInt(d2010, kTIVALIMITRES, 4800);
    s.IROFFMODE = readInt(d2010, kIROFFMODE, 0);

    const cf::Dictionary d2010a = root.get(kD2010A).dictionary();
    s.NORESUPLIMIT = readDouble(d2010a, kNORESUPLIMIT, 0.0);
    s.CALIMESON = readInt(d2010a, kCALIMESON, 0);
    s.CALIMESOFF = readInt(d2010a, kCALIMESOFF, 0);

    const cf::Dictionary d2011 = root.get(kD2011).dictionary();
    s.MC2RESOLUTION = readInt(d2011, kMC2RESOLUTION, 75);
    s.RPREVIEWRES = readInt(d2011, kRPREVIEWRES, 0);
    s.RSCANMINRES = readInt(d2011, kRSCANMINRES, 0);

    const cf::Dictionary ica = root.get(kICA).dictionary();
    s.RMPSNAME = readString(ica, kRMPSNAME);
    s.RMPSTYPE = readInt(ica, kRMPSTYPE, 0);
    s.COPYGAMMA = readString(ica, kCOPYGAMMA);
}

}  // namespace

// Searches a fixed table that pairs a key with a pointer to member, then applies the match to this
// record. The caller gets the address of the owning pointer, so it can replace or reset the
// plug-in in place, and that address is good only while the record lives. Every key in
// smparam::kPlugInEntries needs a row here, since the loading and freeing loops dereference the
// answer without a null test. The comparison is exact, including case.
PlugInInfoPtr* SPAM::entry(std::string_view key) {
    static constexpr std::pair<std::string_view, PlugInInfoPtr SPAM::*> kEntries[] = {{"FILTER", &SPAM::FILTER},
                                                                                      {"MC", &SPAM::MC},
                                                                                      {"AG", &SPAM::AG},
                                                                                      {"CAPS", &SPAM::CAPS},
                                                                                      {"MOIRE", &SPAM::MOIRE},
                                                                                      {"HSL", &SPAM::HSL},
                                                                                      {"RUZE", &SPAM::RUZE},
                                                                                      {"AUSM", &SPAM::AUSM},
                                                                                      {"DIVUR", &SPAM::DIVUR},
                                                                                      {"GERCG", &SPAM::GERCG},
                                                                                      {"NBS", &SPAM::NBS},
                                                                                      {"TIVA", &SPAM::TIVA},
                                                                                      {"RSTCOL", &SPAM::RSTCOL},
                                                                                      {"SMAC", &SPAM::SMAC},
                                                                                      {"STAD", &SPAM::STAD},
                                                                                      {"ROTATE", &SPAM::ROTATE},
                                                                                      {"ZOOM", &SPAM::ZOOM},
                                                                                      {"ACROP", &SPAM::ACROP},
                                                                                      {"IR", &SPAM::IR},
                                                                                      {"SIR", &SPAM::SIR},
                                                                                      {"MLD", &SPAM::MLD},
                                                                                      {"LLD", &SPAM::LLD},
                                                                                      {"KTFSHLIB", &SPAM::KTFSHLIB},
                                                                                      {"RACS", &SPAM::RACS},
                                                                                      {"MC2P", &SPAM::MC2P},
                                                                                      {"DDT", &SPAM::DDT},
                                                                                      {"TONVEL", &SPAM::TONVEL},
                                                                                      {"FDP", &SPAM::FDP},
                                                                                      {"TDG", &SPAM::TDG},
                                                                                      {"FCK", &SPAM::FCK},
                                                                                      {"VXM", &SPAM::VXM},
                                                                                      {"JLB", &SPAM::JLB}};
    for (const auto& [name, member] : kEntries)
        if (name == key) return &(this->*member);
    return nullptr;
}

std::unique_ptr<SPAM> GetSMParameters(const char* path) {
    try {
        const auto list = LoadSMParam(path);
        // A list that could not be loaded and a list whose root is not a dictionary both end up as
        // a null dictionary, so one test covers the two.
        const cf::Dictionary root = list ? list->dictionary() : cf::Dictionary::null();
        if (!root) return nullptr;
        auto spam = std::make_unique<SPAM>();
        // Relative paths inside plug-in entries start from here: for a list at
        // models/a/SMPARAM.plist the folder is models/a.
        const std::string folder = std::filesystem::path(path).parent_path().string();

        spam->DeviceName = readString(root, kDeviceName);
        spam->SFS = readInt(root, kSFS, 0);
        spam->CROPLOGIC = readInt(root, kCROPLOGIC, 0);
        spam->SLEEPLESS = readInt(root, kSLEEPLESS, 0);
        spam->QUICKSTOP = readInt(root, kQUICKSTOP, 0);
        spam->SFSMES = readInt(root, kSFSMES, 0);
        spam->NETMES = readInt(root, kNETMES, 0);
        spam->LOCKMES = readInt(root, kLOCKMES, 0);
        spam->RESTYPE = readInt(root, kRESTYPE, 0);
        spam->FMPREVCLR = readInt(root, kFMPREVCLR, 0);
        spam->MCAUTOBASE = readInt(root, kMCAUTOBASE, 0);
        spam->FIXEDGMM = readDouble(root, kFIXEDGMM, 0.0);
        spam->CSYNCGMM = readDouble(root, kCSYNCGMM, 2.2);
        spam->FMPREVMODE = readInt(root, kFMPREVMODE, 0);
        spam->CNC = readString(root, kCNC);

        // Every entry is loaded before any result is looked at.
        bool failed = false;
        // An entry the list leaves out is not a failure; its pointer simply stays null. The loop
        // does not stop at a failure, so entries after the failing one are loaded as well and have
        // to be released again below.
        for (const char* key : kPlugInEntries) {
            PlugInInfo* info = nullptr;
            if (getPluginInfo(root.get(key), &info, folder) != 0) failed = true;
            // Ownership passes to the record even when the call reported a failure, so anything it
            // did hand out is released with the rest.
            spam->entry(key)->reset(info);
        }
        if (failed) {
            // Goes through freeSPAM so that a failed load releases its plug-ins in the same order
            // as a normal shutdown.
            freeSPAM(spam);
            return nullptr;
        }

        // ScannerParam and PreviewSize stay null when their section is missing, so users of the
        // record must test them. ResolutionInfo is set either way.
        spam->ScannerParam = getScannerParam(root.get(kSCANNER));
        spam->PreviewSize = getPreviewSize(root.get(kMCSIZE));
        spam->ResolutionInfo = getResolutionInfo(root.get(kRESOLUTION));
        readD2007(*spam, root.get(kD2007).dictionary());
        spam->SCANFLOW = readInt(root, kSCANFLOW, 0);
        spam->TWAINFLOW = readInt(root, kTWAINFLOW, 0);
        spam->PID = readInt(root, kPID, 0);
        readD2008(*spam, root.get(kD2008).dictionary());
        readLaterYears(*spam, root);
        return spam;
    } catch (const std::bad_alloc&) {
        // The half-filled record has already been destroyed by stack unwinding at this point. Only
        // an allocation failure is turned into null; any other exception reaches the caller.
        return nullptr;
    }
}

void freeSPAM(std::unique_ptr<SPAM>& spam) {
    if (!spam) return;
    // Resetting by key fixes the release order to that of kPlugInEntries, from FILTER to JLB. Left
    // to the destructor, members would go in reverse order of declaration, with JLB first and MLD
    // last.
    for (const char* key : kPlugInEntries) spam->entry(key)->reset();
    spam.reset();
}

// Null means the section is absent, which differs from a section with few keys: one holding only
// LampBook gives a record whose other fields are 0.
std::unique_ptr<ScannerParam> getScannerParam(const cf::Value& dictionary) {
    const cf::Dictionary d = dictionary.dictionary();
    if (!d) return nullptr;
    auto p = std::make_unique<ScannerParam>();
    p->LampBook = readInt(d, kLampBook, 0);
    p->LampFilm = readInt(d, kLampFilm, 0);
    p->LampIR = readInt(d, kLampIR, 0);
    p->SequenceLampOn = readInt(d, kSequenceLampOn, 0);
    p->GraySamples = readInt(d, kGraySamples, 0);
    p->CalibrationBook = readInt(d, kCalibrationBook, 0);
    p->CalibrationFilm = readInt(d, kCalibrationFilm, 0);
    p->CalibrationIR = readInt(d, kCalibrationIR, 0);
    return p;
}

std::unique_ptr<PreviewSize> getPreviewSize(const cf::Value& dictionary) {
    const cf::Dictionary d = dictionary.dictionary();
    if (!d) return nullptr;
    auto p = std::make_unique<PreviewSize>();
    // One key serves both axes, so a Resolution of 75 gives 75 by 75.
    p->ResolutionX = p->ResolutionY = readDouble(d, kResolution, 0.0);
    p->MaxWidth = readDouble(d, kMaxWidth, 0.0);
    p->MaxHeight = readDouble(d, kMaxHeight, 0.0);
    return p;
}

std::unique_ptr<ResolutionInfo> getResolutionInfo(const cf::Value& dictionary) {
    // Made before the dictionary is looked at, so that a missing section still yields a record.
    auto p = std::make_unique<ResolutionInfo>();
    const cf::Dictionary d = dictionary.dictionary();
    if (!d) return p;
    p->Moire = readInt(d, kMoire, 0);
    p->IR = readInt(d, kIR, 0);
    p->MinOnePass = readDouble(d, kMinOnePass, 0.0);
    return p;
}

void ExtractResolutionInfo(const MLDAbilityXp* ability, const MLDAbilityArea* list, AvailableResInfo* info, int block) {
    // Block numbers run from 0 to kAvailableResBlocks - 1. A refused call leaves the table as it
    // was.
    if (!ability || !list || !info || !ability->ResolutionList || ability->ResolutionCount <= 0 || block < 0 ||
        block >= kAvailableResBlocks)
        return;
    // The indexes come from the device: only those inside the table are looked at.
    const std::int32_t first = std::max(list->FirstIndex, 0);
    // Both ends are included. With 3 resolutions, a range of -5 to 40 becomes 0 to 2, while a
    // range of 2 to 1 stays empty and the loop does not run.
    const std::int32_t last = std::min(list->LastIndex, ability->ResolutionCount - 1);
    for (std::int32_t i = first; i <= last; ++i) {
        const MLDAbilityResolution& r = ability->ResolutionList[i];
        for (int slot = 0; slot < kAvailableResSlots; ++slot) {
            // Both axes must match in this order: 600 by 1200 lands in slot 7, but 1200 by 600
            // matches no pair and is passed over. The pairs are all different, so the search can
            // stop at the first hit.
            if (r.x == kAvailableResolutionPairs[slot].x && r.y == kAvailableResolutionPairs[slot].y) {
                // Set rather than counted, so a resolution listed twice still leaves 1. Nothing
                // here clears a flag, and further calls for the same block add to it.
                info->flag[block][slot] = 1;
                break;
            }
        }
    }
}

std::unique_ptr<AvailableResInfo> GetAvailableResolution(const MLDAbilityXp* ability) {
    if (!ability) return nullptr;
    auto info = std::make_unique<AvailableResInfo>();
    // Without a resolution table the caller gets a table of zeros, not null; null is kept for a
    // missing ability record.
    if (ability->ResolutionList) {
        // The block number travels with its list, because the order here is not the order of the
        // blocks: the film list comes second but fills block 2, and the feeder list third but
        // fills block 1.
        const std::array<std::pair<const MLDAbilityArea*, int>, 4> lists = {{{ability->Flatbed, kResBlockFlatbed},
                                                                             {ability->TPU_RGB, kResBlockTPU},
                                                                             {ability->ADF, kResBlockADF},
                                                                             {ability->TPU_IR, kResBlockTPU_IR}}};
        for (const auto& [list, block] : lists)
            if (list) ExtractResolutionInfo(ability, list, info.get(), block);
    }
    return info;
}
