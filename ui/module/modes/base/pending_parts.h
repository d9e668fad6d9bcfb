// What the base scan mode asks of windows that are not built yet; each stub answers as the system
// does without that window.
#pragma once

#include <cstdint>
#include <optional>

namespace uim::modes::pending {

// The status of the progress window that posted "progressStatusPost" (`resultProgressWindow`).
// Without the window nothing posts the name, so the stub has no status to give.
std::optional<std::int32_t> resultProgressWindow(const void* window);

}  // namespace uim::modes::pending
