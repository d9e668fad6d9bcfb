// The hooks that the driver's portable code calls at fixed points; on this platform they do
// nothing or answer a constant.
#include "devices/lld/transport/os_depend.h"

// The hooks answering 1 ignore their argument, so a null context is fine and the answer tells
// nothing about the device. IsUSB_forWin, for one, says 1 on a network connection too.
std::uint8_t loadDLL(LLDContext*) { return 1; }
std::uint8_t unloadDLL(LLDContext*) { return 1; }
std::uint8_t create_LLDContextEntry(LLDContext*) { return 1; }
std::uint8_t createIOMutex(LLDContext*) { return 1; }
std::uint8_t IsUSB_forWin(LLDContext*) { return 1; }
std::uint8_t waitDeviceInitializingForMac(LLDContext*) { return 1; }
std::uint8_t setScannerAttr_ScanFlg(LLDContext*) { return 1; }
std::uint8_t setScannerAttr_rmModeFlg(LLDContext*) { return 1; }
std::uint8_t setScannerAttr_JobID(LLDContext*) { return 1; }
std::uint8_t FactoryModeForWin(LLDContext*) { return 1; }

// These answer 0 and change nothing. In particular, call_jobstart and call_jobEnd do not touch the
// job flag; jobStartForWin and jobEndForWin do.
std::uint8_t call_jobstart(LLDContext*) { return 0; }
std::uint8_t call_jobEnd(LLDContext*) { return 0; }
std::uint8_t call_jobstart_forSingleCmd(LLDContext*) { return 0; }
std::uint8_t call_jobEnd_forSingleCmd(LLDContext*) { return 0; }
std::uint8_t createFileMappingObj(LLDContext*) { return 0; }
std::uint8_t getScannerAttr(LLDContext*) { return 0; }
std::uint8_t setScannerAttr(LLDContext*) { return 0; }
std::uint8_t setScannerAttr_degamma(LLDContext*) { return 0; }
std::uint8_t win_ornot(LLDContext*) { return 0; }
std::uint8_t pthread_cond_reset_signal(LLDContext*) { return 0; }

void btnInitForWin(LLDContext*) {}
void btnEndForWin(LLDContext*) {}
void delete_LLDContextEntry(LLDContext*) {}
void delete_LLDContextEntryALL() {}
void setErrFromGlovalForWin(LLDContext*) {}
void call_ExecEventProc(LLDContext*) {}
void callTerminateScannerForWin(LLDContext*) {}
void waitWEtoPEForWin(LLDContext*) {}
void setLLDContext(LLDContext*) {}

// Tests the pointer only, not what the context holds.
std::uint8_t check_LLDContext(const LLDContext* c) { return c ? 1 : 0; }

// Answers 1 even if there is no context or no flags to mark, so the result does not prove that the
// job was recorded.
std::uint8_t jobStartForWin(LLDContext* c) {
    if (c && c->modeFlags) c->modeFlags->jobStarted = 1;
    return 1;
}

std::uint8_t jobEndForWin(LLDContext* c) {
    if (c && c->modeFlags) c->modeFlags->jobStarted = 0;
    return 1;
}

// A command counts as single while no job is marked: 1 before jobStartForWin, 0 after it, and 1
// again after jobEndForWin. A missing context or missing flags also give 1.
std::uint8_t get_SingleCmdOrNot(const LLDContext* c) {
    return !c || !c->modeFlags || c->modeFlags->jobStarted.load() == 0 ? 1 : 0;
}

// The mode flag after the job-started one is the mode-shifted flag.
std::uint8_t get_rmModeOrNot(const LLDContext* c) {
    // Only the exact value 1 counts as shifted; any other value, like a missing context, gives 0.
    return c && c->modeFlags && c->modeFlags->modeShifted.load() == 1 ? 1 : 0;
}

// Kinds other than 2 keep their status, and a null status is ignored.
void clearEndJobError(std::uint16_t kind, std::uint16_t* status) {
    if (kind == 2 && status) *status = 0;
}

std::uint32_t Get_ADFRingBufferSize() { return kADFRingBufferSize; }
