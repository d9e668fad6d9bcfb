// The default temporary folder of the scan module's bitmaps and exchange files.
#pragma once

#include <string>

// A private folder (mode 0700) made at first use with mkdtemp under $TMPDIR, or /tmp when TMPDIR is
// unset or unusable. The path ends with '/', as temporary folders must. Empty when no folder could
// be made; a later call tries again. Thread-safe.
std::string DefaultTemporaryFolder();
