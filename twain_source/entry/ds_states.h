// The data source's own state codes. mCurrentState is the TWAIN state times ten, so that "loaded
// but not open" (35) sorts below every state of an open source.
#pragma once

#include <cstdint>

namespace ds {

inline constexpr std::int16_t kStateLoaded = 35;        // loaded, not open (TWAIN state 3)
inline constexpr std::int16_t kStateOpen = 40;          // open, capabilities negotiable (4)
inline constexpr std::int16_t kStateEnabled = 50;       // enabled, no transfer announced (5)
inline constexpr std::int16_t kStateXferReady = 60;     // transfer ready (6)
inline constexpr std::int16_t kStateTransferring = 70;  // transferring (7)

// Open and no transfer under way: the transfer set-ups, the transfer group and the layout may
// be asked about.
constexpr bool isOpenBeforeTransfer(std::int16_t state) { return state >= kStateOpen && state <= kStateXferReady; }

// A transfer has been announced to the host and is not yet ended: ready or under way.
constexpr bool isTransferState(std::int16_t state) { return state == kStateXferReady || state == kStateTransferring; }

// mScanningMode: the unit the next scan uses, as the negotiated capabilities and the scan module's
// page description leave it.
inline constexpr std::int16_t kScanningPlaten = 0;
inline constexpr std::int16_t kScanningFeeder = 1;
inline constexpr std::int16_t kScanningFilm = 2;

}  // namespace ds
