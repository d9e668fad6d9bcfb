#include "scan_module/chain/stage_adapters.h"

SMStageAdapters SMDefaultStageAdapters() {
    SMStageAdapters table;
    // The adapters of the filter plug-ins enter their functions here as they are built.
    return table;
}

void SMTerminateAdapterStage(SMAdapterTerminate terminate, void*& work) {
    if (work && terminate) terminate(&work);
    work = nullptr;
}
