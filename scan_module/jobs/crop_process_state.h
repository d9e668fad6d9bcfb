// The stage state that a re-run of a processing group over a stored bitmap takes out of the module
// and puts back: the 36 stage slots, the scan gamma, the two line buffers and the group's line
// width, and for the first group the two bit depths.
//
// Every slot is named once, in SMStageState::forEachSlot, and both directions walk that one list,
// so that a restore cannot miss a slot that the save took.
#pragma once

#include <memory>
#include <utility>

#include "scan_module/session/scan_interface.h"

struct SMStageState {
    double ScanGamma = 0;
    SmBlock LineBuffer;
    SmBlock LineBuffer16;
    std::int32_t LineBufferSizeNB = 0;
    bool depths = false;  // the first group's record: the depths below are part of it
    std::int32_t InputBitDepth = 0;
    std::int32_t OutputBitDepth = 0;

    void* filterWork = nullptr;
    void* smac_work = nullptr;
    std::unique_ptr<SMTone16Work> tone_16_work;
    std::unique_ptr<SMTone8Work> tone_8_work;
    std::unique_ptr<SMTone8Work> tone_8_gray_work;
    std::unique_ptr<SMTone8Work> tone_16_8_work;
    std::unique_ptr<SMTone16Work> user_gamma_work;
    std::unique_ptr<SMTone8Work> user_gamma_8_work;
    std::unique_ptr<SMColorSyncWork> cmm_work;
    std::unique_ptr<SMHistgramWork> histgram_work;
    std::unique_ptr<SMBlackWhiteWork> blackWhite_work;
    std::unique_ptr<SMGammaWork> degamma_work;
    std::unique_ptr<SMGammaWork> regamma_work;
    std::unique_ptr<SMGammaWork> gamma_16_work;
    void* rgbmasking_work = nullptr;
    void* ktfshlib_work = nullptr;
    std::unique_ptr<SMRgbToGrayWork> rgbToGray_work;
    void* moireWork = nullptr;
    void* resizeWork = nullptr;
    void* GercCWork = nullptr;
    void* GercGWork = nullptr;
    void* ausmWork = nullptr;
    void* divurWork = nullptr;
    std::unique_ptr<SMConv16to8Work> conv16to8_work;
    void* TivaWork = nullptr;
    void* aggamma_work = nullptr;
    void* aggamma_work_scan = nullptr;
    std::unique_ptr<SMLineCopyWork> saveRAW_work;
    std::unique_ptr<SMLineCopyWork> save16_work;
    void* ruzeWork = nullptr;
    void* hslWork = nullptr;
    void* hslWork2 = nullptr;
    void* rotateWork = nullptr;
    void* IRWork = nullptr;
    void* SIRWork = nullptr;
    std::int32_t live_preview_work = 0;  // the live-preview switch

    // f(module slot, record slot, terminate) for every one of the 36 slots, in their order; the
    // terminate ends a plug-in stage that a module slot may still hold (null for built-in slots,
    // which free themselves).
    template <class F>
    static void forEachSlot(ScanInterface_5& m, SMStageState& s, F&& f) {
        const SMStageAdapters& a = m.stage_adapters;
        f(m.filterWork, s.filterWork, a.Filter_Terminate);
        f(m.smac_work, s.smac_work, a.smSMAC_Terminate);
        f(m.tone_16_work, s.tone_16_work, nullptr);
        f(m.tone_8_work, s.tone_8_work, nullptr);
        f(m.tone_8_gray_work, s.tone_8_gray_work, nullptr);
        f(m.tone_16_8_work, s.tone_16_8_work, nullptr);
        f(m.user_gamma_work, s.user_gamma_work, nullptr);
        f(m.user_gamma_8_work, s.user_gamma_8_work, nullptr);
        f(m.cmm_work, s.cmm_work, nullptr);
        f(m.histgram_work, s.histgram_work, nullptr);
        f(m.blackWhite_work, s.blackWhite_work, nullptr);
        f(m.degamma_work, s.degamma_work, nullptr);
        f(m.regamma_work, s.regamma_work, nullptr);
        f(m.gamma_16_work, s.gamma_16_work, nullptr);
        f(m.rgbmasking_work, s.rgbmasking_work, a.rgbmask_terminate);
        f(m.ktfshlib_work, s.ktfshlib_work, a.ktfshlib_terminate);
        f(m.rgbToGray_work, s.rgbToGray_work, nullptr);
        f(m.moireWork, s.moireWork, a.moire_terminate);
        f(m.resizeWork, s.resizeWork, a.resize_teminate);
        f(m.GercCWork, s.GercCWork, a.GercC_Terminate);
        f(m.GercGWork, s.GercGWork, a.GercG_Terminate);
        f(m.ausmWork, s.ausmWork, a.ausm_terminate);
        f(m.divurWork, s.divurWork, a.divur_terminate);
        f(m.conv16to8_work, s.conv16to8_work, nullptr);
        f(m.TivaWork, s.TivaWork, a.Tiva_teminate);
        f(m.aggamma_work, s.aggamma_work, a.aggamma_terminate);
        f(m.aggamma_work_scan, s.aggamma_work_scan, a.aggamma_terminate);
        f(m.saveRAW_work, s.saveRAW_work, nullptr);
        f(m.save16_work, s.save16_work, nullptr);
        f(m.ruzeWork, s.ruzeWork, a.pRuZE_Terminate);
        f(m.hslWork, s.hslWork, a.pHSL_Terminate);
        f(m.hslWork2, s.hslWork2, a.pHSL_Terminate);
        f(m.rotateWork, s.rotateWork, a.rotate_terminate);
        f(m.IRWork, s.IRWork, a.IR_terminate);
        f(m.SIRWork, s.SIRWork, a.SIR_terminate);
        f(m.LivePreviewSwitch, s.live_preview_work, nullptr);
    }
};
