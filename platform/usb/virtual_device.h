/* The device behind the virtual backend: what a simulated scanner library offers so that the USB
 * stand-in can present it as a USB interface. The library exports one C function named
 * QL_VIRTUAL_DEVICE_ENTRY that answers its table of entry points; the backend loads the library
 * with dlopen and knows nothing else of it.
 *
 * A device is opened with a setting text (the value of QL_SIM). It answers on three endpoints in
 * this order: bulk in, bulk out, interrupt in. Every entry is safe from any thread; close waits
 * until the calls running on the device have returned, so it must not race a new call. */
#ifndef QL_VIRTUAL_DEVICE_H
#define QL_VIRTUAL_DEVICE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
#define QL_VDEV_OK 0
#define QL_VDEV_TIMEOUT 1   /* no data within the time-out */
#define QL_VDEV_ABORTED 2   /* the endpoint was aborted or the device closed */
#define QL_VDEV_NO_DEVICE 3 /* the connection is cut */
#define QL_VDEV_BUSY 4      /* the interface is claimed by another client */
#define QL_VDEV_STALL 5     /* the transfer failed; the endpoint stalled */
#define QL_VDEV_BAD_ARGUMENT 6

#define QL_VDEV_EP_BULK_IN 0x81
#define QL_VDEV_EP_BULK_OUT 0x02
#define QL_VDEV_EP_INTERRUPT_IN 0x83

/* Raised when the table gains or changes entries. */
#define QL_VIRTUAL_DEVICE_VERSION 1
#define QL_VIRTUAL_DEVICE_ENTRY "ql_virtual_device"

typedef struct QlVirtualDevice QlVirtualDevice;

typedef struct QlVirtualDeviceIdentity {
    uint16_t vendorId;
    uint16_t productId;
    uint8_t highSpeed; /* 1 high speed, 0 full speed */
    uint8_t devices;   /* devices of the model on the bus (1 or 2) */
} QlVirtualDeviceIdentity;

typedef struct QlVirtualDeviceTable {
    uint32_t version; /* QL_VIRTUAL_DEVICE_VERSION */
    /* The identity a setting names, without opening anything: QL_VDEV_OK or QL_VDEV_BAD_ARGUMENT. */
    int32_t (*describe)(const char* setting, QlVirtualDeviceIdentity* identity);
    /* A new device, or null for a bad setting. */
    QlVirtualDevice* (*open)(const char* setting);
    void (*close)(QlVirtualDevice* device);
    /* Takes the interface: QL_VDEV_OK, or QL_VDEV_BUSY when another client holds it. */
    int32_t (*claim)(QlVirtualDevice* device);
    /* Bulk transfers; a time-out of 0 waits without limit (until the endpoint is aborted). */
    int32_t (*bulkOut)(QlVirtualDevice* device, const void* data, uint32_t length, uint32_t timeoutMs);
    int32_t (*bulkIn)(QlVirtualDevice* device, void* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs);
    /* Waits for an event on the interrupt endpoint, or until it is aborted. */
    int32_t (*interruptIn)(QlVirtualDevice* device, void* buffer, uint32_t capacity, uint32_t* received);
    /* Ends the reads waiting on the endpoint now; they answer QL_VDEV_ABORTED. */
    void (*abort)(QlVirtualDevice* device, uint8_t endpoint);
    /* A device-to-host request on the default pipe. */
    int32_t (*controlIn)(QlVirtualDevice* device, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                         void* buffer, uint32_t capacity, uint32_t* received);
} QlVirtualDeviceTable;

/* The one export a device library offers under QL_VIRTUAL_DEVICE_ENTRY. */
typedef const QlVirtualDeviceTable* (*QlVirtualDeviceEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
