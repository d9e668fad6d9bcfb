// One line naming what a launch option reader recorded: a word per flag set and per stored text.
#pragma once

#include <optional>
#include <string>

#include "selector/launcher/PKTCVN2_LaunchAppOption.h"

namespace selector_testing {

// Turns an option reader into one line of text that can be written to a record and compared as a
// string. Words come in the fixed order of the calls below, separated by single spaces, and a
// reader with nothing set gives an empty line.
inline std::string summary(const PKTCVN2_LaunchAppOption& o) {
    std::string s;
    auto word = [&](bool on, const std::string& w) {
        if (on) s += (s.empty() ? "" : " ") + w;
    };
    // An absent text becomes a bare dash and an empty one a pair of quotes. Arguments are built
    // even when the flag is off, so this must accept an absent value.
    auto str = [](const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : std::string("-"); };
    word(o.isLaunchedAsLogInItem(), "lgit");
    word(o.hasLaunchApplicationName(), "f=" + str(o.launchApplicationName()));
    word(o.isValidLaunchApplicationName(), "valid-f");
    word(o.isLaunchSelectorAgent(), "h");
    word(o.isDisableOldAppSetting(), "c=" + str(o.disableDataSourceName()));
    word(o.isValidParamDisableOldAppSetting(), "valid-c");
    word(o.isSelectDeviceAtBonjourName(), "rb");
    word(o.isValidParamSelectDeviceAtBonjourName(), "valid-rb");
    word(o.isSelectDeviceAtMACAddress(), "rm");
    word(o.isValidParamSelectDeviceAtMACAddress(), "valid-rm");
    word(o.selectModelName().has_value(), "model=" + str(o.selectModelName()));
    word(o.selectMACAddress().has_value(), "mac=" + str(o.selectMACAddress()));
    word(o.selectBonjourName().has_value(), "bonjour=" + str(o.selectBonjourName()));
    word(o.isQuitSelectorApplication(), "q");
    return s;
}

}  // namespace selector_testing
