// Interim bodies of the scan-time windows (see the header); the frame picker keeps its calls inline.
#include "ui/module/scantime/interim_scantime.h"
