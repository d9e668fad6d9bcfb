// QLTWAIN_KV582N_180100: the one data-source object behind DS_Entry. It keeps the TWAIN state,
// dispatches the control group and answers the small control triplets itself.
//
// The control operations are virtual so that in-tree tests can install a derived object (see
// ds_entry_testing.h) whose operation re-enters DS_Entry, as a host does from the event handling
// that the source runs while it waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cf/value.h"
#include "platform/twain/twain.h"

class ZEZ1800_ProgressWindow;

class QLTWAIN_KV582N_180100 {
public:
    // init: the defaults of a loaded, unopened source (state 35).
    QLTWAIN_KV582N_180100();
    // dealloc: releases what the object still holds and every observer registration.
    virtual ~QLTWAIN_KV582N_180100();
    QLTWAIN_KV582N_180100(const QLTWAIN_KV582N_180100&) = delete;
    QLTWAIN_KV582N_180100& operator=(const QLTWAIN_KV582N_180100&) = delete;

    // Objects alive in this image; the identity query must create none.
    static int liveCount();

    // The control group: the sequence rule for nested triplets, then dispatch on the data type.
    TW_UINT16 control(pTW_IDENTITY pOrigin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData,
                      const std::string& devInfo);
    // The image group.
    TW_UINT16 image(pTW_IDENTITY pOrigin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData,
                    const std::string& devInfo);

    virtual TW_UINT16 controlCapability(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_CAPABILITY capability);
    virtual TW_UINT16 controlEvent(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_EVENT event);
    virtual TW_UINT16 controlIdentity(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_IDENTITY identity,
                                      const std::string& devInfo);
    virtual TW_UINT16 controlPendingXfers(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_PENDINGXFERS pendingXfers);
    virtual TW_UINT16 controlSetupMemXfer(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_SETUPMEMXFER setupMemXfer);
    virtual TW_UINT16 controlUserInterface(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_USERINTERFACE userInterface);
    virtual TW_UINT16 controlSetupFileXfer2(pTW_IDENTITY pOrigin, TW_UINT16 MSG,
                                            pTW_SETUPFILEXFER2 setupFileXfer2);
    virtual TW_UINT16 controlStatus(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_STATUS status);
    virtual TW_UINT16 controlXferGroup(pTW_IDENTITY pOrigin, TW_UINT16 MSG, TW_MEMREF xferGroup);

    void setConditionCode(TW_UINT16 code) { mConditionCode = code; }
    TW_UINT16 getConditionCode() const { return mConditionCode; }
    bool getRequiredRelease() const { return mRequiredRelease != 0; }

    // Normalises the host identity's three strings to Pascal strings.
    void checkIdentity();
    // Exact comparison of two Pascal strings (length byte and characters).
    static bool strComp(const char* a, const char* srcStr);
    // Characters 1 to index of two Pascal strings, the length bytes not compared; false for 0.
    static bool strComp2(const char* a, const char* srcStr, int index);

    // Host-application table (category DSImageOperation).
    bool appManipulation(int question);
    void setTwainALMInfo(cf::Dictionary dic);
    bool imageReverse(int bitsPerPixel);

    // Settings defaults and release of the open source's settings.
    void dsSet();
    void dsClear();
    // Closes the windows and releases the scan module and the objects around it.
    void smRelease();

    // ---- TWAIN state and entry bookkeeping ----
    std::int16_t mCurrentState = 35;
    TW_UINT16 mConditionCode = 0;
    std::int16_t mQLTWAINProcessing = 0;
    std::mutex QLTWAIN_ENTRY_LOCK;
    std::int16_t mPostCancelScan = 0;
    std::int16_t mCreatedProgressWin = 0;
    std::int16_t mReceivedSMnc = 0;
    std::uint8_t mCloseDSReqDone = 0;
    std::uint8_t mAppWillTerminate = 0;
    std::uint8_t mRequiredRelease = 0;
    TW_IDENTITY mQLDSIdentity{};
    TW_IDENTITY mQLAppIdentity{};
    std::shared_ptr<ZEZ1800_ProgressWindow> myProgress;

    // ---- Opening and closing ----
    std::uint8_t mIsPKTPressgard = 0;
    std::uint8_t mResetXferReady = 0;
    std::uint8_t mResetCloseDSReq = 0;

    // ---- Read by the host questions ----
    std::uint8_t mCalledCloseDSReq = 0;
    std::uint8_t mCloseDSReqWillCall = 0;
    std::int16_t mCloseQuilloraUI = 0;
    std::int16_t mPixelFlavor = 0;

private:
    TW_UINT16 fail(TW_UINT16 conditionCode) {
        mConditionCode = conditionCode;
        return TWRC_FAILURE;
    }
    void setProcessing(std::int16_t value);
    std::int16_t processing();
    // Lets the waits of the event pump and the controller's serialised requests go, so that a
    // nested disable or close can get through.
    void sendCheckProcessingStatus();

    TW_UINT16 openDS(pTW_IDENTITY pOrigin, pTW_IDENTITY identity, const std::string& devInfo);
    TW_UINT16 closeDS();

    static std::atomic<int> sLive;
};
