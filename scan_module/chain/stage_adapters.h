// The table through which the chain reaches the filter plug-in adapters: every adapter function
// that sets a plug-in stage up, moves its lines or ends it. The adapters fill the default table;
// tests replace entries with recorders in their own object's copy.
//
// An empty initialiser means that the stage cannot be set up: a request that needs it, while its
// plug-in entry is present in the parameter list, fails with 0xA0000. Work records are the
// adapters' own; the chain keeps them as opaque pointers and ends them with the table's terminate.
#pragma once

#include <cstdint>

#include "scan_module/chain/stage_qlgip.h"

struct PlugInInfo;
class smBITMAP_5;

using SMAdapterDescriptorInit = std::int32_t (*)(void** work, PlugInInfo* entry, QLGIP_struct* gip);
using SMAdapterLine = std::int32_t (*)(void* work, std::uint8_t* line);
using SMAdapterTerminate = void (*)(void** work);

struct SMStageAdapters {
    // Gutter shadow (RUZE with ZOOM).
    std::int32_t (*pRuZE_Initialzie)(PlugInInfo* ruze, PlugInInfo* zoom, void** work, std::int32_t level,
                                     smBITMAP_5* preview, void* param_buffer, double gamma, std::int32_t param_size,
                                     const char* param_deviceName) = nullptr;
    std::int32_t (*pRuZE_Update)(void* work, std::int32_t width, std::int32_t height, std::int32_t lineBytes,
                                 std::int32_t resolution_x, std::int32_t resolution_y, double gamma,
                                 std::int32_t samples, std::int32_t depth, std::int32_t bandLines) = nullptr;
    SMAdapterLine pRuZE_set_line = nullptr;
    SMAdapterLine pRuZE_get_line = nullptr;
    SMAdapterLine pRuZE_Set_and_Get_line = nullptr;
    SMAdapterTerminate pRuZE_Terminate = nullptr;

    // Automatic gamma (AG).
    std::int32_t (*aggammma_initialize)(void** work, PlugInInfo* entry, std::int32_t width, std::int32_t height,
                                        std::int32_t samples, std::int32_t version) = nullptr;
    SMAdapterLine aggamma_set_and_get_line = nullptr;
    SMAdapterTerminate aggamma_terminate = nullptr;

    // 3D-table colour conversion (KTFSHLIB): the table id is the set-up's flags word; the last
    // argument is the gray-out value the set-up gives (1 or 3).
    std::int32_t (*ktfshlib_initialize)(void** work, PlugInInfo* entry, std::int32_t inputSource, std::int32_t tableId,
                                        std::int32_t width, std::int32_t height, std::int32_t depth,
                                        std::int32_t samples, std::int32_t grayOut) = nullptr;
    SMAdapterLine ktfshlib_set_and_get_line = nullptr;
    SMAdapterTerminate ktfshlib_terminate = nullptr;

    // Colour masking (STAD).
    std::int32_t (*rgbmask_initialize)(void** work, PlugInInfo* entry, std::int32_t inputSource, void* param_buffer,
                                       std::int32_t param_size, const char* param_deviceName,
                                       std::int32_t pixels) = nullptr;
    SMAdapterLine rgbmask_set_and_get_line = nullptr;
    SMAdapterTerminate rgbmask_terminate = nullptr;

    // Matrix filter (FILTER), set up by the device scan set-up; `kernel` is one kernel record.
    std::int32_t (*Filter_Initialize)(void** work, PlugInInfo* entry, const void* kernel, std::int32_t width,
                                      std::int32_t height, std::int32_t samples, std::int32_t depth,
                                      std::int32_t lineBufferSize) = nullptr;
    SMAdapterLine Filter_set_line = nullptr;
    SMAdapterLine Filter_get_line = nullptr;
    SMAdapterTerminate Filter_Terminate = nullptr;

    // Sensor correction (SMAC), set up by the device scan set-up.
    std::int32_t (*smSMAC_Initialize)(void** work, PlugInInfo* entry, std::int32_t mode, std::int32_t documentType,
                                      std::int32_t width, std::int32_t height, std::int32_t samples, std::int32_t depth,
                                      std::int32_t resolution_x, std::int32_t resolution_y, std::int32_t lineBytes,
                                      void* param_buffer, std::int32_t param_size,
                                      const char* param_deviceName) = nullptr;
    SMAdapterLine SMAC_set_line = nullptr;
    SMAdapterLine SMAC_get_line = nullptr;
    SMAdapterTerminate smSMAC_Terminate = nullptr;

    // Whole-image stages, each initialised from the descriptor.
    SMAdapterDescriptorInit Tiva_initialze = nullptr;  // TIVA, option 7
    SMAdapterLine Tiva_set_line = nullptr;
    SMAdapterLine Tiva_get_line = nullptr;
    SMAdapterTerminate Tiva_teminate = nullptr;

    SMAdapterDescriptorInit IR_initialze = nullptr;  // IR, option 6
    SMAdapterLine IR_set_line = nullptr;
    SMAdapterLine IR_get_line = nullptr;
    SMAdapterTerminate IR_terminate = nullptr;

    SMAdapterDescriptorInit SIR_initialze = nullptr;  // SIR, option 6
    SMAdapterLine SIR_set_line = nullptr;
    SMAdapterLine SIR_get_line = nullptr;
    SMAdapterTerminate SIR_terminate = nullptr;

    SMAdapterDescriptorInit moire_initialize = nullptr;  // MOIRE
    SMAdapterLine moire_set_line = nullptr;
    SMAdapterLine moire_get_line = nullptr;
    SMAdapterTerminate moire_terminate = nullptr;

    SMAdapterDescriptorInit resize_initialze2 = nullptr;  // ZOOM, option 1
    SMAdapterLine resize_set_line = nullptr;
    SMAdapterLine resize_get_line = nullptr;
    SMAdapterTerminate resize_teminate = nullptr;

    SMAdapterDescriptorInit GercC_Init = nullptr;  // RSTCOL, option 4
    SMAdapterLine GercC_Set_and_Get_line = nullptr;
    SMAdapterTerminate GercC_Terminate = nullptr;

    SMAdapterDescriptorInit divur_initialize = nullptr;  // DIVUR, option 3
    SMAdapterLine divur_set_line = nullptr;
    SMAdapterLine divur_get_line = nullptr;
    SMAdapterTerminate divur_terminate = nullptr;

    SMAdapterDescriptorInit pHSL_Initialzie = nullptr;  // HSL, option 2
    SMAdapterLine pHSL_Set_and_Get_line = nullptr;
    SMAdapterTerminate pHSL_Terminate = nullptr;

    SMAdapterDescriptorInit GercG_Init = nullptr;  // GERCG
    SMAdapterLine GercG_set_line = nullptr;
    SMAdapterLine GercG_get_line = nullptr;
    SMAdapterTerminate GercG_Terminate = nullptr;

    SMAdapterDescriptorInit ausm_initialize = nullptr;  // AUSM
    SMAdapterLine ausm_set_line = nullptr;
    SMAdapterLine ausm_get_line = nullptr;
    SMAdapterTerminate ausm_terminate = nullptr;

    SMAdapterDescriptorInit af_document_initialize = nullptr;  // TDG, option 8
    SMAdapterLine af_document_set_line = nullptr;
    SMAdapterLine af_document_get_line = nullptr;
    SMAdapterTerminate af_document_terminate = nullptr;

    // FDP, or VXM with `vxm` set; option 8.
    std::int32_t (*af_photo_initialize)(void** work, PlugInInfo* entry, QLGIP_struct* gip, std::int32_t vxm) = nullptr;
    SMAdapterLine af_photo_set_line = nullptr;
    SMAdapterLine af_photo_get_line = nullptr;
    SMAdapterTerminate af_photo_terminate = nullptr;
    // Faces the photo auto-fix found in the page: the count, or a composed error when negative.
    std::int32_t (*af_photo_get_faces)(void* work) = nullptr;

    SMAdapterDescriptorInit rotate_initialze = nullptr;  // ROTATE, option 5
    SMAdapterLine rotate_set_line = nullptr;
    SMAdapterLine rotate_get_line = nullptr;
    SMAdapterTerminate rotate_terminate = nullptr;
};

// The table of the adapters built into the scan module.
SMStageAdapters SMDefaultStageAdapters();

// Ends a plug-in stage through the table's terminate; a null work pointer or an empty entry does
// nothing to the table, and the slot is null afterwards.
void SMTerminateAdapterStage(SMAdapterTerminate terminate, void*& work);
