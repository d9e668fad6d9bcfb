// The tone-curve functions share one curve-shaping block, so every entry point of the final tone
// functions and the spline holds this process-wide lock for the whole call.
#pragma once

#include <mutex>

namespace uim {

std::mutex& toneCurveMutex() noexcept;

}  // namespace uim
