// loginitem_hide: adds an application to the user's login items, hidden when opened or not, or
// removes it again; the exit status is that of the operation.
#pragma once

#include <string>

namespace loginitem_hide {

inline constexpr int kFnfErr = -43;
inline constexpr int kIoErr = -36;

// Appends an item for the application; an existing one is not looked for. Always 0.
int addLoginItem(const std::string& appPath, bool hide);
// Removes the first item whose URL matches the application's without regard to case: the
// removal's status; without a match the status with which the last item resolved (0 for none).
int removeLoginItem(const std::string& appPath);
// The folder URL of a path ("file://<path>/").
std::string folderURL(const std::string& path);

// "-h" path: add hidden; "-r" path: remove; anything else and a path: add not hidden.
int run(int argc, char** argv);

}  // namespace loginitem_hide
