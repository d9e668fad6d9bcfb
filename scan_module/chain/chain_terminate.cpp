// ScanInterface_5: tearing chains down. Every terminate skips a null slot, so these run at any
// time, as often as the callers like.
#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/scan_interface.h"

// Tears down the per-stage work slots of the scan chain and keeps the finished image afterwards.
// Process1Term and Process2Term each release one subset of the stages, while ImageProcess_Clear
// releases both subsets and the remaining slots. Stages whose slots are guarded by
// cancel_stage_lock are set up and torn down through a pair of helpers that hold the lock only
// while the slot changes. ImageProcess_Terminate clears the chain first, then hands the result
// image over to the crop buffer.
void ScanInterface_5::Process1Term() {
    const SMStageAdapters& a = stage_adapters;
    SMTerminateAdapterStage(a.rgbmask_terminate, rgbmasking_work);
    SMTerminateAdapterStage(a.ktfshlib_terminate, ktfshlib_work);
    degamma_terminate(degamma_work);
    regamma_terminate(regamma_work);
    gamma_16_terminate(gamma_16_work);
    rgbToGray_terminate(rgbToGray_work);
    SMTerminateAdapterStage(a.aggamma_terminate, aggamma_work);
    SMTerminateAdapterStage(a.pRuZE_Terminate, ruzeWork);
}

void ScanInterface_5::Process2Term() {
    tone_16_terminate(tone_16_work);
    tone_8_terminate(tone_8_work);
    tone_8_gray_terminate(tone_8_gray_work);
    tone_16_8_terminate(tone_16_8_work);
    user_gamma_terminate(user_gamma_work);
    user_gamma_8_terminate(user_gamma_8_work);
    ColorSync_Terminate(cmm_work);
    histgram_terminate(histgram_work);
    conv16to8_terminate(conv16to8_work);
    blackwhite_terminate(blackWhite_work);
}

void ScanInterface_5::ImageProcess_Clear() {
    const SMStageAdapters& a = stage_adapters;
    SMTerminateAdapterStage(a.Filter_Terminate, filterWork);
    SMTerminateAdapterStage(a.smSMAC_Terminate, smac_work);
    tone_16_terminate(tone_16_work);
    tone_8_terminate(tone_8_work);
    tone_8_gray_terminate(tone_8_gray_work);
    tone_16_8_terminate(tone_16_8_work);
    user_gamma_terminate(user_gamma_work);
    user_gamma_8_terminate(user_gamma_8_work);
    ColorSync_Terminate(cmm_work);
    histgram_terminate(histgram_work);
    blackwhite_terminate(blackWhite_work);
    SMTerminateAdapterStage(a.rgbmask_terminate, rgbmasking_work);
    SMTerminateAdapterStage(a.ktfshlib_terminate, ktfshlib_work);
    degamma_terminate(degamma_work);
    regamma_terminate(regamma_work);
    gamma_16_terminate(gamma_16_work);
    SMTerminateAdapterStage(a.aggamma_terminate, aggamma_work);
    // One terminate entry can serve two slots: aggamma here, and likewise pHSL and resize below.
    // Each slot needs its own call, or its work would stay allocated.
    SMTerminateAdapterStage(a.aggamma_terminate, aggamma_work_scan);
    rgbToGray_terminate(rgbToGray_work);
    conv16to8_terminate(conv16to8_work);
    SMTerminateAdapterStage(a.Tiva_teminate, TivaWork);
    // IR, SIR and rotate must go through the locking helper, because their slots are published
    // under cancel_stage_lock.
    TerminateCancellableStage(a.IR_terminate, IRWork);
    TerminateCancellableStage(a.SIR_terminate, SIRWork);
    SMTerminateAdapterStage(a.moire_terminate, moireWork);
    SMTerminateAdapterStage(a.resize_teminate, resizeWork);
    SMTerminateAdapterStage(a.GercC_Terminate, GercCWork);
    SMTerminateAdapterStage(a.GercG_Terminate, GercGWork);
    SMTerminateAdapterStage(a.ausm_terminate, ausmWork);
    SMTerminateAdapterStage(a.divur_terminate, divurWork);
    saveBitmapRAW_terminate(saveRAW_work);
    saveBitmap16_terminate(save16_work);
    SMTerminateAdapterStage(a.pRuZE_Terminate, ruzeWork);
    SMTerminateAdapterStage(a.pHSL_Terminate, hslWork);
    SMTerminateAdapterStage(a.pHSL_Terminate, hslWork2);
    TerminateCancellableStage(a.rotate_terminate, rotateWork);
    SMTerminateAdapterStage(a.af_photo_terminate, af_photo_work);
    SMTerminateAdapterStage(a.af_document_terminate, af_document_work);
    SMTerminateAdapterStage(a.resize_teminate, resize2Work);
}

std::int32_t ScanInterface_5::InitCancellableStage(SMAdapterDescriptorInit init, SMAdapterTerminate terminate,
                                                   void*& slot, PlugInInfo* entry, QLGIP_struct& gip,
                                                   std::int32_t level, std::int32_t optionType, void* options) {
    // Releases the previous work before building anew, so a repeated init does not overwrite a
    // live pointer. It must run before the guard below, since the helper takes the same
    // non-recursive mutex.
    TerminateCancellableStage(terminate, slot);
    void* fresh = nullptr;
    const std::int32_t e =
        sm_chain::InitDescriptorStage(init, terminate, fresh, entry, gip, level, optionType, options);
    std::lock_guard<std::mutex> guard(cancel_stage_lock);
    // The stage is built in a local, so lock holders never see it half initialised. The slot is
    // assigned whatever e says; after a failure it holds what the init left in fresh.
    slot = fresh;
    return e;
}

void ScanInterface_5::TerminateCancellableStage(SMAdapterTerminate terminate, void*& slot) {
    void* work = nullptr;
    {
        std::lock_guard<std::mutex> guard(cancel_stage_lock);
        // Empties the slot before the work is freed. If two threads terminate together, one takes
        // the pointer and the other gets null, so the work is released once.
        std::swap(work, slot);
    }
    // Runs outside the lock, so a slow terminate does not block other users of the mutex.
    SMTerminateAdapterStage(terminate, work);
}

std::int32_t ScanInterface_5::ImageProcess_Terminate(ScanInfo& request) {
    ImageProcess_Clear();
    // Without a new result, an earlier crop buffer is kept, so a second call does not lose the
    // image.
    if (smResultImage && smResultImage != smCropBuffer08) smCropBuffer08 = smResultImage;
    smResultImage.reset();
    if (smCropBuffer08) {
        if (const CropSetting* crop = sm_chain::TargetCrop(request)) {
            // Both axes take the single crop value: a Resolution of 300 gives 300 by 300. With no
            // target crop, the image keeps its own resolution.
            smCropBuffer08->resolution_x = crop->Resolution;
            smCropBuffer08->resolution_y = crop->Resolution;
        }
    }
    return 0;
}
