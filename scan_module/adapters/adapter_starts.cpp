// ScanInterface_5: the start steps of the tone and colour plug-ins, run once per start-up when
// their entries are present.
#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/session/scan_interface.h"

std::int32_t ScanInterface_5::startRACS() { return ::startRACS(spam ? spam->RACS.get() : nullptr); }

std::int32_t ScanInterface_5::GetFilterParameters(PlugInInfo* entry) {
    return ::GetFilterParameters(entry ? entry->Parameter : nullptr, &filter, &FilterNum);
}

std::int32_t ScanInterface_5::startAG(std::int32_t version) {
    return ::startAG(spam ? spam->AG.get() : nullptr, version);
}

std::int32_t ScanInterface_5::startKTFSHLIB() { return ::startKTFSHLIB(spam ? spam->KTFSHLIB.get() : nullptr); }
