/* The simulated scanner: the device side of the scanner command protocol behind a small C
 * interface. The USB stand-in's virtual backend loads this library with dlopen and resolves these
 * names; tests may also link it and script it in-process.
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

#ifdef __cplusplus
extern "C" {
#endif

#define QL_SIM_EXPORT __attribute__((visibility("default")))

/* Results. */
#define QL_SIM_OK 0
#define QL_SIM_TIMEOUT 1       /* no data within the time-out */
#define QL_SIM_ABORTED 2       /* the endpoint was aborted or the simulator closed */
#define QL_SIM_NO_DEVICE 3     /* the connection is cut */
#define QL_SIM_BUSY 4          /* the interface is claimed by another client */
#define QL_SIM_STALL 5         /* the transfer failed; the endpoint stalled */
#define QL_SIM_BAD_ARGUMENT 6

#define QL_SIM_EP_BULK_IN 0x81
#define QL_SIM_EP_BULK_OUT 0x02
#define QL_SIM_EP_INTERRUPT_IN 0x83

typedef struct QlSim QlSim;

typedef struct QlSimIdentity {
    uint16_t vendorId;
    uint16_t productId;
    uint8_t highSpeed;  /* 1 high speed, 0 full speed */
    uint8_t devices;    /* scanners of the model on the bus ("devices=", 1 or 2) */
} QlSimIdentity;

typedef struct QlSimState {
    uint8_t lampOn;       /* 0 off, 1 platen lamp, 2 film lamp */
    uint8_t reserved;     /* the scanner is reserved (0xDB) and not yet released (0xEF) */
    uint8_t lockMode;     /* byte 3 of the last reserve command */
    uint8_t releaseFlag;  /* byte 6 of the last release command */
    uint8_t jobOpen;      /* a StartJob was answered and no EndJob yet */
    uint8_t modeShifted;  /* a ModeShift is in force */
    uint8_t hostError[3]; /* data bytes 0-2 of the last host error report (0xDF) */
    uint32_t commands;    /* commands and documents answered */
    uint32_t readsWaiting; /* reads waiting for a reply or an event now */
} QlSimState;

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
