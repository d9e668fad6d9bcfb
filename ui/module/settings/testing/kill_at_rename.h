// A crash between writing a list file's temporary file and renaming it into place, staged in a
// forked child: while gKillAtRename is set, the rename kills the process. The program's own
// rename stands in for the C library's, so include this in one source file of a test program only.
#pragma once

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

namespace namedlist::testing {
// Set in a forked child only.
inline bool gKillAtRename = false;
}  // namespace namedlist::testing

extern "C" int rename(const char* from, const char* to) noexcept {
    if (namedlist::testing::gKillAtRename) ::kill(::getpid(), SIGKILL);
    using Fn = int (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}
