// The C interface of the simulated scanner.
#include "sim/ql_sim.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/sim_scanner.h"

#ifndef QL_USB_VENDOR_ID
#error "QL_USB_VENDOR_ID comes from the ql_usb_config build setting"
#endif

// Puts sim::Scanner objects behind opaque C handles and a table of function pointers. Opening
// parses the setting, finds the model, builds the scanner and lists the handle in a registry under
// one mutex; closing unlists it, shuts the scanner down and frees it. The calls in between enter
// the scanner through a scoped guard and forward to it, so a call that can't enter never reaches
// it. Where a body sits in a try block, an exception becomes a plain result, since it must not
// cross the C boundary.
struct QlSim {
    QlSim(const sim::Model& model, sim::Setting setting) : scanner(model, std::move(setting)) {}
    sim::Scanner scanner;
};

namespace {

std::mutex gRegistryLock;
// The pointers don't own: a simulator belongs to its caller from ql_sim_open until it is handed to
// ql_sim_close.
std::vector<QlSim*> gOpen;  // under gRegistryLock; the last one is the current simulator

// Holds a call open on the simulator, so that closing waits for it.
class Call {
public:
    // A null handle and a refused enter() both leave sim_ null, so callers test one condition.
    // enter() runs on the object itself, so a non-null handle must still point to a living
    // simulator.
    explicit Call(QlSim* sim) : sim_(sim && sim->scanner.enter() ? sim : nullptr) {}
    ~Call() {
        // Leaves only after an enter() that succeeded, which keeps the two balanced on every
        // return path and on exceptions.
        if (sim_) sim_->scanner.leave();
    }
    // A copy would call leave() twice for one enter().
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    explicit operator bool() const { return sim_ != nullptr; }
    sim::Scanner* operator->() const { return &sim_->scanner; }

private:
    QlSim* sim_;
};

// Null means no setting, a setting that doesn't parse or an unknown model; *out is written only on
// success. With report set, the last two give their reason on standard error: opening asks for
// that, describing stays silent.
const sim::Model* modelOf(const char* setting, sim::Setting* out, bool report) {
    if (!setting) return nullptr;
    std::string error;
    auto parsed = sim::parseSetting(setting, error);
    if (!parsed) {
        if (report) std::fprintf(stderr, "ql_sim: QL_SIM=\"%s\": %s\n", setting, error.c_str());
        return nullptr;
    }
    const sim::Model* model = sim::findModel(parsed->model);
    if (!model) {
        if (report) std::fprintf(stderr, "ql_sim: no simulated model \"%s\"\n", parsed->model.c_str());
        return nullptr;
    }
    // Moved from last, because the lookup and the message above still read parsed->model.
    if (out) *out = std::move(*parsed);
    return model;
}

}  // namespace

extern "C" {

int32_t ql_sim_describe(const char* setting, QlSimIdentity* identity) {
    try {
        sim::Setting parsed;
        const sim::Model* model = modelOf(setting, &parsed, false);
        if (!model || !identity) return QL_SIM_BAD_ARGUMENT;
        identity->vendorId = QL_USB_VENDOR_ID;
        identity->productId = model->productId;
        identity->highSpeed = parsed.highSpeed ? 1 : 0;
        identity->devices = static_cast<uint8_t>(parsed.devices);
        return QL_SIM_OK;
    } catch (...) {
        return QL_SIM_BAD_ARGUMENT;
    }
}

QlSim* ql_sim_open(const char* setting) {
    try {
        sim::Setting parsed;
        const sim::Model* model = modelOf(setting, &parsed, true);
        if (!model) return nullptr;
        // The unique_ptr keeps ownership until the handle is registered, so if push_back throws,
        // the simulator is destroyed and null is returned.
        auto sim = std::make_unique<QlSim>(*model, std::move(parsed));
        std::lock_guard lock(gRegistryLock);
        gOpen.push_back(sim.get());
        return sim.release();  // the caller's handle until ql_sim_close
    } catch (...) {
        return nullptr;
    }
}

void ql_sim_close(QlSim* sim) {
    if (!sim) return;
    {
        // The lock covers only the search and the erase. It is dropped before the shutdown, so a
        // simulator that is slow to end its calls doesn't hold up opening or closing others.
        std::lock_guard lock(gRegistryLock);
        const auto it = std::find(gOpen.begin(), gOpen.end(), sim);
        if (it == gOpen.end()) return;  // not one of ours, or closed already
        gOpen.erase(it);
    }
    std::unique_ptr<QlSim> owned(sim);
    // Must come before owned goes out of scope: calls still running use the scanner that the
    // destructor takes away.
    owned->scanner.shutdown();
}

// With A opened before B, B is current; closing B makes A current again, while closing A leaves B
// in place.
QlSim* ql_sim_current(void) {
    std::lock_guard lock(gRegistryLock);
    return gOpen.empty() ? nullptr : gOpen.back();
}

int32_t ql_sim_claim(QlSim* sim) {
    Call call(sim);
    return call ? call->claim() : QL_SIM_ABORTED;
}

// The time-out is accepted for the interface's sake and not used. A null data pointer is allowed
// when length is 0.
int32_t ql_sim_bulk_out(QlSim* sim, const void* data, uint32_t length, uint32_t) {
    if (length > 0 && !data) return QL_SIM_BAD_ARGUMENT;
    Call call(sim);
    if (!call) return QL_SIM_ABORTED;
    try {
        return call->bulkOut(static_cast<const uint8_t*>(data), length);
    } catch (...) {
        return QL_SIM_STALL;
    }
}

int32_t ql_sim_bulk_in(QlSim* sim, void* buffer, uint32_t capacity, uint32_t* received, uint32_t timeout_ms) {
    // Checked before *received is cleared and the scanner entered; a call that then can't enter
    // reports 0 bytes with QL_SIM_ABORTED.
    if (!received || (capacity > 0 && !buffer)) return QL_SIM_BAD_ARGUMENT;
    *received = 0;
    Call call(sim);
    if (!call) return QL_SIM_ABORTED;
    try {
        return call->bulkIn(static_cast<uint8_t*>(buffer), capacity, received, timeout_ms);
    } catch (...) {
        return QL_SIM_STALL;
    }
}

int32_t ql_sim_interrupt_in(QlSim* sim, void* buffer, uint32_t capacity, uint32_t* received) {
    if (!received || (capacity > 0 && !buffer)) return QL_SIM_BAD_ARGUMENT;
    *received = 0;
    Call call(sim);
    if (!call) return QL_SIM_ABORTED;
    return call->interruptIn(static_cast<uint8_t*>(buffer), capacity, received);
}

void ql_sim_abort(QlSim* sim, uint8_t endpoint) {
    Call call(sim);
    if (call) call->abort(endpoint);
}

int32_t ql_sim_control_in(QlSim* sim, uint8_t request_type, uint8_t request, uint16_t value, uint16_t index,
                          void* buffer, uint32_t capacity, uint32_t* received) {
    if (!received || (capacity > 0 && !buffer)) return QL_SIM_BAD_ARGUMENT;
    *received = 0;
    Call call(sim);
    if (!call) return QL_SIM_ABORTED;
    try {
        return call->controlIn(request_type, request, value, index, static_cast<uint8_t*>(buffer), capacity, received);
    } catch (...) {
        return QL_SIM_STALL;
    }
}

int32_t ql_sim_add_faults(QlSim* sim, const char* faults) {
    if (!faults) return QL_SIM_BAD_ARGUMENT;
    Call call(sim);
    if (!call) return QL_SIM_ABORTED;
    try {
        std::string error;
        // The whole text is parsed before anything is added, so a text with an error leaves the
        // simulator's faults as they were.
        auto parsed = sim::parseFaults(faults, error);
        if (!parsed) {
            std::fprintf(stderr, "ql_sim: fault=\"%s\": %s\n", faults, error.c_str());
            return QL_SIM_BAD_ARGUMENT;
        }
        call->addFaults(*parsed);
        return QL_SIM_OK;
    } catch (...) {
        return QL_SIM_BAD_ARGUMENT;
    }
}

void ql_sim_state(QlSim* sim, QlSimState* state) {
    if (!state) return;
    *state = QlSimState{};
    Call call(sim);
    // If the simulator can't be entered, the caller keeps the zeroed state set above.
    if (call) *state = call->state();
}

uint32_t ql_sim_log(QlSim* sim, char* buffer, uint32_t capacity) {
    Call call(sim);
    if (!call) {
        if (buffer && capacity) buffer[0] = '\0';
        return 0;
    }
    try {
        const std::string log = call->log();
        if (buffer && capacity) {
            // One byte is kept for the terminator: a log of 10 characters and a capacity of 4 copy
            // 3, end at buffer[3] and still return 10. A null buffer or a capacity of 0 just asks
            // for the length.
            const std::size_t n = std::min<std::size_t>(log.size(), capacity - 1);
            std::memcpy(buffer, log.data(), n);
            buffer[n] = '\0';
        }
        return static_cast<uint32_t>(log.size());
    } catch (...) {
        return 0;
    }
}

namespace {

// The virtual device's handle is the simulator's own, seen through the device interface.
QlSim* simOf(QlVirtualDevice* device) { return reinterpret_cast<QlSim*>(device); }

// The entries are matched by position, so their order must follow the table's declaration. The
// lambdas capture nothing, which lets them convert to plain function pointers; they only cast the
// handle and forward.
const QlVirtualDeviceTable kDeviceTable = {
    QL_VIRTUAL_DEVICE_VERSION,
    ql_sim_describe,
    [](const char* setting) { return reinterpret_cast<QlVirtualDevice*>(ql_sim_open(setting)); },
    [](QlVirtualDevice* device) { ql_sim_close(simOf(device)); },
    [](QlVirtualDevice* device) { return ql_sim_claim(simOf(device)); },
    [](QlVirtualDevice* device, const void* data, uint32_t length, uint32_t timeoutMs) {
        return ql_sim_bulk_out(simOf(device), data, length, timeoutMs);
    },
    [](QlVirtualDevice* device, void* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) {
        return ql_sim_bulk_in(simOf(device), buffer, capacity, received, timeoutMs);
    },
    [](QlVirtualDevice* device, void* buffer, uint32_t capacity, uint32_t* received) {
        return ql_sim_interrupt_in(simOf(device), buffer, capacity, received);
    },
    [](QlVirtualDevice* device, uint8_t endpoint) { ql_sim_abort(simOf(device), endpoint); },
    [](QlVirtualDevice* device, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, void* buffer,
       uint32_t capacity, uint32_t* received) {
        return ql_sim_control_in(simOf(device), requestType, request, value, index, buffer, capacity, received);
    },
};

}  // namespace

const QlVirtualDeviceTable* ql_virtual_device(void) { return &kDeviceTable; }

}  // extern "C"
