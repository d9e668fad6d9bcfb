// The work record's small setters and getters. None takes the work mutex.
#include <cstdlib>
#include <cstring>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"

namespace mld {

// Reading and clearing are one atomic step, so a status stored by another thread is either
// returned now or kept for the next call. A second call gives 0 until a new status is stored.
std::uint32_t smif_scan_GetScannerStatus(MLDWork* w) noexcept { return w ? w->lastStatus.exchange(0) : 0; }

void* smif_scan_GetAGDataPointer(MLDWork* w) noexcept { return w ? w->agData : nullptr; }

// A constant, even when smif_scan_SetAGData was given more bytes and made a larger block.
std::int32_t smif_scan_GetAGDataSize(MLDWork*) noexcept { return kAGDataSize; }

// The old block is freed first, so data must not point into it, and pointers fetched earlier with
// smif_scan_GetAGDataPointer become invalid. With kAGDataSize at 44, a size of 10 gives 44 bytes
// with zeros after the tenth, and a size of 100 gives 100. Null data gives a zeroed block. If
// memory runs out, the work record is left with no gain data.
std::int32_t smif_scan_SetAGData(MLDWork* w, const void* data, std::int32_t size) noexcept {
    if (!w) return -1;
    std::free(w->agData);
    // Never less than the record the driver's gain operation reads.
    const std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 0;
    w->agData = static_cast<std::uint8_t*>(std::calloc(n > std::size_t(kAGDataSize) ? n : kAGDataSize, 1));
    if (!w->agData) return -1;
    if (data && n) std::memcpy(w->agData, data, n);
    return 0;
}

// The work record keeps owning the ability, so the caller must not free it. *out is written on
// failure too, as null.
std::int32_t smif_scan_GetScannerAbilityXp(MLDWork* w, MLDAbilityXp** out) noexcept {
    MLDAbilityXp* a = w ? w->ability : nullptr;
    if (out) *out = a;
    return a ? 0 : -1;
}

double smif_scan_GetBaseResolution(MLDWork* w) noexcept { return w ? w->baseResolution : 0; }

// Pixels at the base resolution divided by that resolution give inches: 10200 / 1200 = 8.5.
// Without a base resolution the answer is 0, which avoids the division by zero.
double smif_scan_GetFlatbedMaxWidth(MLDWork* w) noexcept {
    return w && w->baseResolution > 0 ? w->flatbedWidth / w->baseResolution : 0;
}

double smif_scan_GetFlatbedMaxHeight(MLDWork* w) noexcept {
    return w && w->baseResolution > 0 ? w->flatbedHeight / w->baseResolution : 0;
}

std::int32_t smif_scan_getAGData(MLDWork*) noexcept { return 0; }

void smif_set_SFS(MLDWork* w, std::int32_t flag) noexcept {
    if (w) w->sfs = flag;
}

// info must hold at least as many bytes as the deviceInfo field. The result is 0 even when nothing
// was copied.
std::int32_t SetScannerDeviceInfo(MLDWork* w, const void* info) noexcept {
    if (w && info) std::memcpy(w->deviceInfo, info, sizeof w->deviceInfo);
    return 0;
}

// Only the pointer to setting is kept, so the caller must keep what it points at alive while the
// driver may use it.
void smif_scan_SetScanSetting(MLDWork* w, void* setting, std::int32_t lampWaitProgress,
                              std::int32_t calibrationProgress) noexcept {
    if (!w) return;
    w->scanSetting = setting;
    w->lampWaitProgress = lampWaitProgress;
    w->calibrationProgress = calibrationProgress;
}

// Stores the values as given, without checking or converting them. It has to run before
// smif_scan_CreateScanParameter, which works out the device request from them.
void smif_scan_SetScanParameter(MLDWork* w, std::int32_t inputSource, std::int32_t actionMode,
                                std::int32_t samplesPerPixel, std::int32_t bitsPerSample, std::int32_t reuseGain,
                                double left, double top, double width, double height, double xResolution,
                                double yResolution, std::int32_t calibration, std::int32_t silent, std::int32_t extra1,
                                std::int32_t extra2) noexcept {
    if (!w) return;
    w->inputSource = inputSource;
    w->actionMode = actionMode;
    w->samplesPerPixel = samplesPerPixel;
    w->bitsPerSample = bitsPerSample;
    w->reuseGain = reuseGain;
    w->left = left;
    w->top = top;
    w->width = width;
    w->height = height;
    w->xResolution = xResolution;
    w->yResolution = yResolution;
    w->calibrationValue = calibration;
    w->silentValue = silent;
    w->further1 = extra1;
    w->further2 = extra2;
}

// Despite the name, this answers the available count of the last data status, not a time.
std::uint32_t smif_scan_Get_ScanLineTime(MLDWork* w) noexcept { return w ? w->dataStatus.available : 0; }

// Only raises a flag and returns at once, without waiting for the scan to stop. As it takes no
// lock, it can be called while another thread is busy with the device.
std::int32_t smif_scan_Cancel(MLDWork* w) noexcept {
    if (w) w->cancel.store(1);
    return 0;
}

// Like the setters after it, this answers 0 with or without a work record, so the result does not
// show whether the value was stored.
std::int32_t set_PID(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->productId = v;
    return 0;
}
std::int32_t set_Network(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->network = v;
    return 0;
}
std::int32_t set_FindRetry(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->searchTries = v;
    return 0;
}
std::int32_t set_NotUnlock(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->keepLocked = v;
    return 0;
}
std::int32_t set_PushScanSettings(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->pushScanSettings = v;
    return 0;
}
std::int32_t set_LLDExpand16bit(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->expand16 = v;
    return 0;
}
// Answers 1 only when the low-level driver has taken the tone over; with 0 the caller still has to
// tone the lines itself. The slot count is tested before SetLineTone is read, because a shorter
// table ends before that slot.
std::int32_t set_LLDLineTone(MLDWork* w, const std::uint8_t* const* tables, std::int32_t channels,
                             std::int32_t samples) noexcept {
    // Only the full tables hold the slot; the read-ahead's own fill lines would miss the tone.
    if (!w || !w->lld || w->lldSlots < kLLDFullTableSlots || !w->lld->SetLineTone || w->aheadScanADF != 0 ||
        channels <= 0 || samples <= 0)
        return 0;
    // WorkMutex refuses a thread that already owns it instead of deadlocking. Without the lock the
    // driver is not called and the lines stay as they were.
    WorkLock lock(w->mutex);
    if (!lock.held()) return 0;
    return w->lld->SetLineTone(w->handle, tables, static_cast<std::uint32_t>(channels),
                               static_cast<std::uint32_t>(samples)) == 1
               ? 1
               : 0;
}

// While this callback is set, mld_pCallBackFunc uses it instead of the plain one; passing null
// brings the plain one back. userData is handed back untouched, so it must outlive the callback's
// use.
std::int32_t set_callback_with_id(MLDWork* w, void* userData, MLDCallBackWithIdFunc callback) noexcept {
    if (!w) return 0;
    w->callbackUserData = userData;
    w->callbackWithId = callback;
    return 0;
}

std::uint32_t get_read_size(MLDWork* w) noexcept {
    if (!w) return 0;
    const std::uint32_t size = w->readSize;
    w->readSize = 0;
    return size;
}

// The page's line count is given only at its edges, before the first line or after the last. With
// 3300 lines, 0 or 3300 delivered gives 3300, and 1200 delivered gives 0.
std::uint32_t get_line_count(MLDWork* w) noexcept {
    if (!w || w->pageLines == 0) return 0;
    if (w->linesDelivered != 0 && w->linesDelivered != w->pageLines) return 0;
    return w->pageLines;
}

std::int32_t set_Button_DeviceType(MLDWork* w, std::int32_t type) noexcept {
    if (w) w->buttonDeviceType = type;
    return 0;
}

// Null removes the name, which is different from storing an empty text.
std::int32_t set_Button_DeviceName(MLDWork* w, const char* name) noexcept {
    if (!w) return 0;
    try {
        if (name)
            w->buttonDeviceName = name;
        else
            w->buttonDeviceName.reset();
    } catch (...) {
        // The function is noexcept, so an exception from the string copy would end the process.
        // Running out of memory leaves no name instead, and the answer is still 0.
        w->buttonDeviceName.reset();
    }
    return 0;
}

// Follows the same rules as set_Button_DeviceName, for the port.
std::int32_t set_Button_PortName(MLDWork* w, const char* name) noexcept {
    if (!w) return 0;
    try {
        if (name)
            w->buttonPortName = name;
        else
            w->buttonPortName.reset();
    } catch (...) {
        w->buttonPortName.reset();
    }
    return 0;
}

// The nine values are stored in argument order. The last one is also the result, even without a
// work record.
std::int32_t setScanParameterJPEG(MLDWork* w, std::int32_t s1, std::int32_t s2, std::int32_t s3, std::int32_t s4,
                                  std::int32_t s5, std::int32_t s6, std::int32_t s7, std::int32_t s8,
                                  std::int32_t s9) noexcept {
    if (w) {
        const std::int32_t values[9] = {s1, s2, s3, s4, s5, s6, s7, s8, s9};
        std::memcpy(w->compression, values, sizeof values);
    }
    return s9;
}

std::int32_t getCropNumber(MLDWork* w) noexcept { return w ? w->cropCount : 0; }

std::int32_t v5_device_getInfo(MLDWork*) noexcept { return 0; }
std::int32_t v5_device_connect(MLDWork*) noexcept { return 0; }
std::int32_t v5_device_init(MLDWork*) noexcept { return 0; }

std::int32_t v6_set_cali_mes_on(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->caliMesOn = v;
    return 0;
}
std::int32_t v6_set_cali_mes_off(MLDWork* w, std::int32_t v) noexcept {
    if (w) w->caliMesOff = v;
    return 0;
}
// Changing the mode also clears the page-end mark, so that one left by an earlier page is not
// taken for the next page's. Any mode but 0 makes set_LLDLineTone refuse.
std::int32_t v6_set_AheadScan_ADF(MLDWork* w, std::int32_t mode) noexcept {
    if (!w) return 0;
    w->aheadScanADF = mode;
    w->readStatus.pageEnd = 0;
    return 0;
}

}  // namespace mld
