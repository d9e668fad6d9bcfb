// Fontconfig keeps a block of its parsed configuration for the life of the process, whoever asks
// it for a font. A fuzz target that measures or draws text includes this header once, so that the
// leak checker does not blame the target for it.
#pragma once

extern "C" __attribute__((visibility("default"), used)) inline const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
