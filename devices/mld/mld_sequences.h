// Waits shared by the scanning and the opening sequences.
#pragma once

#include <cstdint>

struct MLDWork;

// GetLampStatus until it succeeds. Busy waits 1 s (up to the busy limit); a warming lamp (164)
// waits 1 s, shows message 4 at its first report when `showMessage`, and gives 0x0100B200 at its
// 181st report; a set cancel flag ends any wait with 0x00020000. Answers 0 or the status word.
std::uint32_t waitForLamp(MLDWork& w, std::uint8_t code, bool showMessage);
