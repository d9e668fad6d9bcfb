// The suite's programs: their bundle names and the identifiers used when a bundle cannot tell its
// own. Defined once here; every program and test names them through these.
#pragma once

// The launcher bundle; the selector application inside it bears the same name.
inline constexpr char kSelectorEXAppName[] = "Pelva KT Corvanel  EX.app";
inline constexpr char kSelectorAgentAppName[] = "PCVSelectorAgent.app";

inline constexpr char kDefaultSelectorEXBundleID[] = "com.pelva.corvanel.ex";
inline constexpr char kDefaultSelectorMainBundleID[] = "com.pelva.corvanel.ex.selector";
inline constexpr char kDefaultSelectorAgentBundleID[] = "com.pelva.corvanel.agent";

// The older generation's applications the takeover quits, restarts or asks to reread their files.
inline constexpr char kOldSelectorBundleID[] = "com.pelva.kt.corvanel2";
inline constexpr char kBrisaltUtilityBundleID[] = "com.pelva.kt.brisalt";
inline constexpr char kOldSelectorPath[] = "/Library/Printers/Pelva/VURuvorur/Utilities/Pelva KT Corvanel2.app";
inline constexpr char kBrisaltUtilityPath[] = "/Library/Printers/Pelva/ZRPrinter/Utilities/Pelva KT Brisalt.app";

// Where the installer puts the suite, as the shipped setting file "PCVSelectorSetting.plist" names
// it (system paths, below $QL_SYSTEM_ROOT when that is set).
inline constexpr char kInstalledSelectorEXAppPath[] =
    "/Library/Printers/Pelva/Quillora/Utilities/Pelva KT Corvanel  EX.app";
inline constexpr char kInstalledSelectorAgentAppPath[] =
    "/Library/Printers/Pelva/Quillora/Utilities/Pelva KT Corvanel  EX.app/Contents/PCVSelectorAgent.app";
inline constexpr char kInstalledSelectorMainAppPath[] =
    "/Library/Printers/Pelva/Quillora/Utilities/Pelva KT Corvanel  EX.app/Contents/Pelva KT Corvanel  EX.app";
