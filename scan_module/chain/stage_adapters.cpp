#include "scan_module/chain/stage_adapters.h"

#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/adapters/geometry_adapters.h"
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

    table.Tiva_initialze = Tiva_initialze;
    table.Tiva_set_line = Tiva_set_line;
    table.Tiva_get_line = Tiva_get_line;
    table.Tiva_teminate = Tiva_teminate;

    table.IR_initialze = IR_initialze;
    table.IR_set_line = IR_set_line;
    table.IR_get_line = IR_get_line;
    table.IR_terminate = IR_terminate;

    table.SIR_initialze = SIR_initialze;
    table.SIR_set_line = SIR_set_line;
    table.SIR_get_line = SIR_get_line;
    table.SIR_terminate = SIR_terminate;

    table.moire_initialize = moire_initialize;
    table.moire_set_line = moire_set_line;
    table.moire_get_line = moire_get_line;
    table.moire_terminate = moire_terminate;

    table.resize_initialze2 = resize_initialze2;
    table.resize_set_line = resize_set_line;
    table.resize_get_line = resize_get_line;
    table.resize_teminate = resize_teminate;

    table.af_document_initialize = af_document_initialize;
    table.af_document_set_line = af_document_set_line;
    table.af_document_get_line = af_document_get_line;
    table.af_document_terminate = af_document_terminate;

    table.af_photo_initialize = af_photo_initialize;
    table.af_photo_set_line = af_photo_set_line;
    table.af_photo_get_line = af_photo_get_line;
    table.af_photo_terminate = af_photo_terminate;
    table.af_photo_get_faces = af_photo_get_faces;

    table.rotate_initialze = rotate_initialze;
    table.rotate_set_line = rotate_set_line;
    table.rotate_get_line = rotate_get_line;
    table.rotate_terminate = rotate_terminate;
    return table;
}

void SMTerminateAdapterStage(SMAdapterTerminate terminate, void*& work) {
    if (work && terminate) terminate(&work);
    work = nullptr;
}
