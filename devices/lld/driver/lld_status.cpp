// GetScannerStatus: why the last operation failed, reported once.
#include "devices/lld/driver/adf_auto_read_handler.h"
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"

extern "C" std::uint8_t GetScannerStatus(LLDContext* c, std::uint16_t* status) noexcept {
    if (!c || !status) return 0;
    *status = 0;

    // The feeder read-ahead's error comes first and stays until the read-ahead ends.
    if (c->modeFlags && c->modeFlags->fastFeederActive.load() && c->feederHandler) {
        const std::uint16_t feederClass = c->feederHandler->Get_LastError();
        if (feederClass != 0) {
            *status = CreateDetailErrorCode(feederClass, c->feederHandler->Get_LastErrorDetail());
            return 1;
        }
    }

    if (c->readThread && c->readThread->mErrorClass.load() != 0) {
        ReadThread& thread = *c->readThread;
        setLastErrorDetail(c, static_cast<std::uint16_t>(thread.mErrorClass.load()),
                           static_cast<std::uint16_t>(thread.mErrorDetail.load()));
        *status = lastStatusCode(c);
        thread.mErrorClass = 0;
        thread.mErrorDetail = 0;
        clearLastStatus(c);
        return 1;
    }

    if (c->statusClass.load() == 0) {
        // A feeder that is not ready is a failure even when no operation failed; that status
        // stays recorded for the next call.
        if (feederSource(c) && c->unitStatus) {
            OPUPARAMETER unit{};
            if (!c->unitStatus->getOPUMode(*c, unit))
                *status = lastStatusCode(c);
            else if (!(unit.feeder & 0x01)) {
                setLastErrorDetail(c, kClassIO, 0);
                *status = lastStatusCode(c);
            }
        }
        return 1;
    }

    *status = lastStatusCode(c);
    clearLastStatus(c);
    return 1;
}
