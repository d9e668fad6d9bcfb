// Window pictures against golden PNGs.
//
// A pixel differs when one of its channels (premultiplied ARGB) differs by more than the channel
// tolerance; a picture matches its golden when the sizes agree and at most the given share of
// its pixels differ, which absorbs rasteriser drift between library versions without hiding a
// moved or missing element. With QL_UI_UPDATE_GOLDENS=1 the picture is written as the golden
// instead (and the check passes); on a mismatch the picture is written beside the golden as
// <name>.actual.png for a look.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"

namespace ui::testing {

inline constexpr int kGoldenChannelTolerance = 24;
inline constexpr double kGoldenPixelShare = 0.005;

// Whether QL_UI_UPDATE_GOLDENS=1 asks for goldens to be written.
bool updatingGoldens();

// The window's backing store as it is now against the PNG at path.
::testing::AssertionResult matchesGolden(const HeadlessBackend& backend, const Window& window, const std::string& path,
                                         int channelTolerance = kGoldenChannelTolerance,
                                         double pixelShare = kGoldenPixelShare);

// A PNG written elsewhere (by a process under test) against the golden PNG at path.
::testing::AssertionResult matchesGoldenFile(const std::string& picture, const std::string& path,
                                             int channelTolerance = kGoldenChannelTolerance,
                                             double pixelShare = kGoldenPixelShare);

// A view tree's dump (Dump::view) against the JSON text at path; rewritten like the pictures.
::testing::AssertionResult matchesGoldenDump(View* view, const std::string& path);

}  // namespace ui::testing
