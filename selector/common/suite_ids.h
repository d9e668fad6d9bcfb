// The suite's programs: their bundle names and the identifiers used when a bundle cannot tell its
// own. Defined once here; every program and test names them through these.
#pragma once

// The launcher bundle; the selector application inside it bears the same name.
inline constexpr char kSelectorEXAppName[] = "Pelva KT Corvanel  EX.app";
inline constexpr char kSelectorAgentAppName[] = "PCVSelectorAgent.app";

inline constexpr char kDefaultSelectorEXBundleID[] = "com.pelva.corvanel.ex";
inline constexpr char kDefaultSelectorMainBundleID[] = "com.pelva.corvanel.ex.selector";
inline constexpr char kDefaultSelectorAgentBundleID[] = "com.pelva.corvanel.agent";
