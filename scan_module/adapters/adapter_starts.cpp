// ScanInterface_5: the start steps of the filter plug-ins, run once per start-up when their entries
// are present, and the cancel hooks of the stages that run long.
#include "scan_module/adapters/crop_adapters.h"
#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/session/scan_interface.h"

// The leading :: reaches the free function, since the plain name would find this member. Without a
// spam the step still runs and is handed a null entry, so the free function decides the result.
std::int32_t ScanInterface_5::startRACS() { return ::startRACS(spam ? spam->RACS.get() : nullptr); }

// Takes the parameter itself, not the entry, and fills the module's own filter and FilterNum.
std::int32_t ScanInterface_5::GetFilterParameters(PlugInInfo* entry) {
    return ::GetFilterParameters(entry ? entry->Parameter : nullptr, &filter, &FilterNum);
}

// The version passes through unchanged, and the free function picks what to do for it.
std::int32_t ScanInterface_5::startAG(std::int32_t version) {
    return ::startAG(spam ? spam->AG.get() : nullptr, version);
}

std::int32_t ScanInterface_5::startKTFSHLIB() { return ::startKTFSHLIB(spam ? spam->KTFSHLIB.get() : nullptr); }

std::int32_t ScanInterface_5::startMC(std::int32_t version) {
    return ::startMC(spam ? spam->MC.get() : nullptr, version);
}

std::int32_t ScanInterface_5::startCAPS(std::int32_t version) {
    return ::startCAPS(spam ? spam->CAPS.get() : nullptr, version);
}

std::int32_t ScanInterface_5::startMC2P() { return ::startMC2P(spam ? spam->MC2P.get() : nullptr); }

std::int32_t ScanInterface_5::startTDG(std::int32_t version) {
    return ::startTDG(spam ? spam->TDG.get() : nullptr, version);
}

// A null work means the stage has no record, so there is nothing to cancel. Without the :: this
// would call itself endlessly.
void ScanInterface_5::IR_cancel(void* work) {
    if (work) ::IR_cancel(work);
}

void ScanInterface_5::rotate_cancel(void* work) {
    if (work) ::rotate_cancel(work);
}
