// What the capability queries, sets and resets share: the custom capabilities' table, the
// answer builders and the condition-code convention.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "twain_source/capabilities/ds_convert.h"
#include "twain_source/capabilities/twain_handler.h"
#include "twain_source/entry/ql_twain.h"

namespace ds::caps {

// A condition code; TWCC_SUCCESS (0) when the operation succeeded.
using Code = TW_UINT16;

// A custom capability that is one 16-bit field of the settings record.
struct CustomCap {
    TW_UINT16 id;
    std::uint16_t QLTWAIN_KV582N_180100::*field;
    std::uint16_t defaultAnswer;  // MSG_GETDEFAULT
    std::uint16_t resetValue;     // MSG_RESET
    std::size_t setLimit;         // bytes of enumeration items a set accepts
};

// The custom capabilities that are a field (all but CCAP_ORIENTATION and CCAP_OUTPUTPROFILE);
// nullptr for any other id.
const CustomCap* findCustomCap(TW_UINT16 id);

// A new container in the host's capability; a failed allocation is TWCC_LOWMEMORY.
inline Code built(OSErr err) { return err == noErr ? TWCC_SUCCESS : TWCC_LOWMEMORY; }

inline Code oneValue(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_UINT32 item) {
    return built(TWAINHandler::setupOneValue(cap, itemType, item));
}

// A signed setting as the 32-bit item (sign-extended, as -1 travels).
inline TW_UINT32 item32(std::int32_t value) { return static_cast<TW_UINT32>(value); }

inline TW_UINT32 fix32Bits(TW_FIX32 fix32) {
    TW_UINT32 bits;
    std::memcpy(&bits, &fix32, sizeof bits);
    return bits;
}
inline TW_UINT32 fix32Bits(float value) { return fix32Bits(DSConvert::FloatToFix32(value)); }
inline TW_FIX32 fix32Of(TW_UINT32 bits) {
    TW_FIX32 fix32;
    std::memcpy(&fix32, &bits, sizeof fix32);
    return fix32;
}

inline Code fix32Value(pTW_CAPABILITY cap, float value) { return oneValue(cap, TWTY_FIX32, fix32Bits(value)); }

// Whether the bit-depth query offers `depth` for the current pixel type and scanner part: a set
// takes no depth that the scan could not give.
bool offersBitDepth(const QLTWAIN_KV582N_180100& ds, int depth);

// The three queries, by message.
Code capabilityQuery(QLTWAIN_KV582N_180100& ds, pTW_CAPABILITY cap, TW_UINT16 msg);

}  // namespace ds::caps
