// ScanInterface_5: reporting errors (the first of a job wins) and the thread that posts them.
#include <new>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm;

void ScanInterface_5::ErrorNotification(std::int32_t code, const ScanInfo* request) {
    // 1.
    if (code == 0 || !ERROR_THREAD_LOCK) return;
    // 2.
    {
        std::lock_guard<std::mutex> guard(*ERROR_THREAD_LOCK);
        if (last_error != 0) return;
        last_error = code;
    }
    // 3.
    if (request && request->PullPush == 1 && spam && spam->SETERRORTODEVICE != 0 && !isDeviceError(code))
        ApplicationErrorNortification(1);
    // 4.
    cf::Dictionary dic = cf::Dictionary::null();
    if (request) {
        try {
            dic = CreateDictionary_ScanInfo(*request);
        } catch (const std::bad_alloc&) {
            dic = cf::Dictionary::null();
        }
    }
    // 5.
    nc->post(kERROR_WILL_BE_NORTIFIED, this);
    if (!startThread("SMErrorNotify", [this, dic] { ErrorNotificationThread(dic); })) {
        // Without a thread nothing would ever post or clear it, and every later error would be
        // dropped behind it.
        std::lock_guard<std::mutex> guard(*ERROR_THREAD_LOCK);
        last_error = 0;
    }
}

void ScanInterface_5::ErrorNotificationThread(cf::Dictionary request) {
    // 1. The thread's priority is left as it is: the platform gives ordinary threads one.
    //    The report goes out only after the running job has released the scan lock.
    if (SCAN_THREAD_LOCK) {
        std::lock_guard<std::mutex> wait(*SCAN_THREAD_LOCK);
    }
    // 2.
    std::int32_t code;
    {
        std::lock_guard<std::mutex> guard(*ERROR_THREAD_LOCK);
        code = last_error;
    }
    if (code == 0) return;
    // 3.
    TwainErrorInfo info;
    if (spam)
        DecodeError(code, &info, spam->SFSMES, spam->NETMES, spam->LOCKMES,
                    spam->LLDYEAR != 0 ? spam->LLDYEAR : spam->CROPLOGIC);
    else
        DecodeError(code, &info, 0, 0, 0, 0);
    if (info.message != 0) {
        // The record lives only while the post runs; receivers copy it.
        if (notification_past_version == 1) {
            nc->post(kTWAIN_ERROR_INFORMATION, &info, request);
        } else {
            cf::Dictionary userInfo;
            userInfo.set(kObject, cf::Value::pointer(&info, sizeof info));
            nc->post(kTWAIN_ERROR_INFORMATION_OBJECT, this, userInfo);
        }
    }
    // 4.
    std::lock_guard<std::mutex> guard(*ERROR_THREAD_LOCK);
    last_error = 0;
}

std::int32_t ScanInterface_5::GetScanInfo(std::unique_ptr<ScanInfo>& out, const cf::Dictionary& request) {
    out.reset();
    std::unique_ptr<ScanInfo> info;
    try {
        info = std::make_unique<ScanInfo>();
    } catch (const std::bad_alloc&) {
        return 0x10000;
    }
    std::int32_t r;
    try {
        r = GetDictionary_ScanInfo(request, *info);
    } catch (const std::bad_alloc&) {
        r = -1;
    }
    if (r != 0) return r;

    // Usage-log classes that the request left at 0.
    if (info->RawJpeg == 0 && info->crop_num > 0 && info->CropItem[0])
        info->RawJpeg = info->CropItem[0]->COMPRESSION != 0 ? 2 : 1;
    if (info->MultiPDF == 0) info->MultiPDF = MultiPagePDFMode != 0 ? 2 : 1;
    if (info->UsbNetwork == 0) info->UsbNetwork = LLD_Interface != 0 ? 2 : 1;
    if (info->MfpSfs == 0) info->MfpSfs = spam && spam->SFS != 0 ? 2 : 1;
    if (info->BAF == 0 && info->OnePass != kSMKindAutoSource && info->InputSource >= kSMSourcePlaten &&
        info->InputSource <= kSMSourceLast) {
        const std::int32_t s = info->InputSource;
        info->BAF = s == kSMSourcePlaten ? 1 : isFeederSource(s) ? 2 : 3;
    }
    sif = *info;  // shares the crop records
    out = std::move(info);
    return 0;
}
