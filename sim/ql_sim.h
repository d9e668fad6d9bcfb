/* The simulated scanner: the device side of the scanner command protocol behind a small C
 * interface. The library implements the USB stand-in's virtual device (platform/usb/virtual_device.h):
 * the virtual backend loads it with dlopen and reaches it only through that table. Tests may also
 * link it and script it in-process with the functions below.
 *
 * A simulator is opened with a setting text, the value of the environment setting QL_SIM:
 * "key=value" pairs separated by ";" (see sim/README.md). It answers on three endpoints: bulk out
 * QL_SIM_EP_BULK_OUT for command blocks and XML documents, bulk in QL_SIM_EP_BULK_IN for the
 * replies, interrupt in QL_SIM_EP_INTERRUPT_IN for events.
 *
 * Every function is safe from any thread. ql_sim_close waits until the calls running on the
 * simulator have returned (it ends blocked reads first), so it must not race a new call. */
#ifndef QL_SIM_H
#define QL_SIM_H

#include <stdint.h>

#include "platform/usb/virtual_device.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QL_SIM_EXPORT __attribute__((visibility("default")))

/* Results and endpoints: the virtual device's. */
#define QL_SIM_OK QL_VDEV_OK
#define QL_SIM_TIMEOUT QL_VDEV_TIMEOUT
#define QL_SIM_ABORTED QL_VDEV_ABORTED
#define QL_SIM_NO_DEVICE QL_VDEV_NO_DEVICE
#define QL_SIM_BUSY QL_VDEV_BUSY
#define QL_SIM_STALL QL_VDEV_STALL
#define QL_SIM_BAD_ARGUMENT QL_VDEV_BAD_ARGUMENT

#define QL_SIM_EP_BULK_IN QL_VDEV_EP_BULK_IN
#define QL_SIM_EP_BULK_OUT QL_VDEV_EP_BULK_OUT
#define QL_SIM_EP_INTERRUPT_IN QL_VDEV_EP_INTERRUPT_IN

typedef struct QlSim QlSim;

/* devices: scanners of the model on the bus ("devices=", 1 or 2). */
typedef QlVirtualDeviceIdentity QlSimIdentity;

typedef struct QlSimState {
    uint8_t lampOn;        /* 0 off, 1 platen lamp, 2 film lamp */
    uint8_t reserved;      /* the scanner is reserved (0xDB) and not yet released (0xEF) */
    uint8_t lockMode;      /* byte 3 of the last reserve command */
    uint8_t releaseFlag;   /* byte 6 of the last release command */
    uint8_t jobOpen;       /* a StartJob was answered and no EndJob yet */
    uint8_t modeShifted;   /* a ModeShift is in force */
    uint8_t hostError[3];  /* data bytes 0-2 of the last host error report (0xDF) */
    uint32_t commands;     /* commands and documents answered */
    uint32_t readsWaiting; /* reads waiting for a reply or an event now */
} QlSimState;

/* The virtual device table over the functions below (QL_VIRTUAL_DEVICE_ENTRY). */
QL_SIM_EXPORT const QlVirtualDeviceTable* ql_virtual_device(void);

/* The model a setting names, without opening anything: QL_SIM_OK, or QL_SIM_BAD_ARGUMENT for a
 * setting that does not parse or names no known model. */
QL_SIM_EXPORT int32_t ql_sim_describe(const char* setting, QlSimIdentity* identity);

/* A new simulator, or null (and a reason on standard error) for a bad setting. */
QL_SIM_EXPORT QlSim* ql_sim_open(const char* setting);
QL_SIM_EXPORT void ql_sim_close(QlSim* sim);
/* The simulator opened last and not yet closed, or null; valid until it is closed. */
QL_SIM_EXPORT QlSim* ql_sim_current(void);

/* Takes the interface: QL_SIM_OK, or QL_SIM_BUSY when the setting says another client holds it. */
QL_SIM_EXPORT int32_t ql_sim_claim(QlSim* sim);

/* Bulk transfers; a time-out of 0 waits without limit (until the endpoint is aborted). */
QL_SIM_EXPORT int32_t ql_sim_bulk_out(QlSim* sim, const void* data, uint32_t length, uint32_t timeout_ms);
QL_SIM_EXPORT int32_t ql_sim_bulk_in(QlSim* sim, void* buffer, uint32_t capacity, uint32_t* received,
                                     uint32_t timeout_ms);
/* Waits for an event on the interrupt endpoint, or until it is aborted. */
QL_SIM_EXPORT int32_t ql_sim_interrupt_in(QlSim* sim, void* buffer, uint32_t capacity, uint32_t* received);
/* Ends the reads waiting on the endpoint now; they answer QL_SIM_ABORTED. */
QL_SIM_EXPORT void ql_sim_abort(QlSim* sim, uint8_t endpoint);
/* A device-to-host request on the default pipe (GET_DEVICE_ID of the printer class). */
QL_SIM_EXPORT int32_t ql_sim_control_in(QlSim* sim, uint8_t request_type, uint8_t request, uint16_t value,
                                        uint16_t index, void* buffer, uint32_t capacity, uint32_t* received);

/* Adds the deviations of a "fault=" value (sim/README.md) to a running simulator. */
QL_SIM_EXPORT int32_t ql_sim_add_faults(QlSim* sim, const char* faults);
QL_SIM_EXPORT void ql_sim_state(QlSim* sim, QlSimState* state);
/* Copies the exchange log (one line per transfer, see sim/README.md) with a terminator, cut to
 * the capacity; answers the length of the whole log. */
QL_SIM_EXPORT uint32_t ql_sim_log(QlSim* sim, char* buffer, uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
