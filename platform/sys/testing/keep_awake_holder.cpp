// Test support: a process that asks to keep the computer awake, says so on its output and waits
// to be killed.
#include <unistd.h>

#include <cstdio>

#include "platform/sys/sys.h"

int main() {
    sys::beginKeepAwake();
    std::printf("%d\n", static_cast<int>(sys::keepAwakeHolder()));
    std::fflush(stdout);
    for (;;) ::pause();
}
