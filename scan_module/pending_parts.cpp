// Operations of the scan module whose own code comes with later work. Each answers as the module
// does while that piece is absent: no stage, no table, nothing started; where the piece would have
// been needed, 0xA0000 (a start-up that cannot be completed). The work that brings a piece deletes
// its stubs here.
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"


