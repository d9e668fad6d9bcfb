// What the brightness and contrast and the tone curve panels share beyond the controls of every
// panel (protocol/panel_controls.h): the texts and the channel items of a colour mode.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/module/adjust/protocol/panel_controls.h"

namespace adjust::tone {

// The keys of "UserInterface" of the texts both panels show.
inline constexpr const char* kChannelPopupTitle = "CHANNEL_POPUP_TITLE";
inline constexpr const char* kGray = "GRAY";
inline constexpr const char* kMaster = "MASTER";
inline constexpr const char* kRed = "RED";
inline constexpr const char* kGreen = "GREEN";
inline constexpr const char* kBlue = "BLUE";
inline constexpr const char* kRed1400 = "RED_1400";
inline constexpr const char* kGreen1400 = "GREEN_1400";
inline constexpr const char* kBlue1400 = "BLUE_1400";
inline constexpr const char* kDefaultsBtn = "DEFAULTS_BTN";
inline constexpr const char* kCloseBtn = "CLOSE_BTN";
inline constexpr const char* kTTChannelCB = "TT_CHANNELCB";

using adjust::isColourMode;
using adjust::isGrayMode;

// The channel items of a colour mode: "GRAY" alone for gray, "MASTER" and the three colours for
// colour, nothing for any other mode.
std::vector<const char*> channelItemKeys(std::int32_t colorMode, bool is1400);

}  // namespace adjust::tone
