/*
 * Gives a fixed empty answer, whatever window pointer comes in.
 */
#include "ui/module/modes/base/pending_parts.h"

namespace uim::modes::pending {

std::optional<std::int32_t> resultProgressWindow(const void*) { return std::nullopt; }

}  // namespace uim::modes::pending
