// The scanning application's per-model registry and the guard in front of its launch. The model
// comes from the selection file (and first from a device's id text), so it must not steer the
// registry's path, and the registry must not be a file anyone could have planted.
#pragma once

#include <optional>
#include <string>

// The scanning application's network-device preference prefix.
inline constexpr char kScanningAppPrefsPrefix[] = "com.pelva.dravensholme.netdevice.";
inline constexpr char kScanningAppPrefsFolder[] = "/Library/Preferences/";
inline constexpr char kScanningAppPathKey[] = "AppPath";
inline constexpr std::size_t kRegistryModelMax = 64;
inline constexpr std::size_t kRegistryFileMax = 1024 * 1024;

// [A-Za-z0-9 ._-]{1,64}, not starting with ".".
bool validRegistryModel(const std::string& model);
// "/Library/Preferences/" + prefix + the model with A-Z lower-cased + ".plist", blanks as "_",
// below the system root (sys::systemPath). None for a model that fails the check.
std::optional<std::string> scanningAppRegistryPath(const std::string& model);
// The "AppPath" of the model's entry when every check holds: the registry a regular file of root
// or this user, not writable by group or others; the path absolute, without "." or ".." parts,
// naming an existing application bundle. Otherwise none and the reason in *why.
std::optional<std::string> scanningApplicationPath(const std::string& model, std::string* why = nullptr);
// Starts the guarded application (platform/launch's open, no shell). False when nothing started.
bool launchScanningApplication(const std::string& appPath);
