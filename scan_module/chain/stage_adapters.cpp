#include "scan_module/chain/stage_adapters.h"

#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/adapters/ruze_adapter.h"
#include "scan_module/adapters/tone_adapters.h"

SMStageAdapters SMDefaultStageAdapters() {
    SMStageAdapters table;
    // The adapters of the filter plug-ins enter their functions here as they are built.
    table.pRuZE_Initialzie = pRuZE_Initialzie;
    table.pRuZE_Update = pRuZE_Update;
    table.pRuZE_set_line = pRuZE_set_line;
    table.pRuZE_get_line = pRuZE_get_line;
    table.pRuZE_Set_and_Get_line = pRuZE_Set_and_Get_line;
    table.pRuZE_Terminate = pRuZE_Terminate;

    table.aggammma_initialize = aggammma_initialize;
    table.aggamma_set_and_get_line = aggamma_set_and_get_line;
    table.aggamma_terminate = aggamma_terminate;

    table.ktfshlib_initialize = ktfshlib_initialize;
    table.ktfshlib_set_and_get_line = ktfshlib_set_and_get_line;
    table.ktfshlib_terminate = ktfshlib_terminate;

    table.rgbmask_initialize = rgbmask_initialize;
    table.rgbmask_set_and_get_line = rgbmask_set_and_get_line;
    table.rgbmask_terminate = rgbmask_terminate;

    table.Filter_Initialize = Filter_Initialize;
    table.Filter_set_line = Filter_set_line;
    table.Filter_get_line = Filter_get_line;
    table.Filter_Terminate = Filter_Terminate;

    table.smSMAC_Initialize = smSMAC_Initialize;
    table.SMAC_set_line = SMAC_set_line;
    table.SMAC_get_line = SMAC_get_line;
    table.smSMAC_Terminate = smSMAC_Terminate;

    table.GercC_Init = GercC_Init;
    table.GercC_Set_and_Get_line = GercC_Set_and_Get_line;
    table.GercC_Terminate = GercC_Terminate;

    table.divur_initialize = divur_initialize;
    table.divur_set_line = divur_set_line;
    table.divur_get_line = divur_get_line;
    table.divur_terminate = divur_terminate;

    table.pHSL_Initialzie = pHSL_Initialzie;
    table.pHSL_Set_and_Get_line = pHSL_Set_and_Get_line;
    table.pHSL_Terminate = pHSL_Terminate;

    table.GercG_Init = GercG_Init;
    table.GercG_set_line = GercG_set_line;
    table.GercG_get_line = GercG_get_line;
    table.GercG_Terminate = GercG_Terminate;

    table.ausm_initialize = ausm_initialize;
    table.ausm_set_line = ausm_set_line;
    table.ausm_get_line = ausm_get_line;
    table.ausm_terminate = ausm_terminate;
    return table;
}

void SMTerminateAdapterStage(SMAdapterTerminate terminate, void*& work) {
    if (work && terminate) terminate(&work);
    work = nullptr;
}
