// The three tabs of the main window and the preview toolbar, for the module and its services.
#pragma once

#include "ui/module/advanced/extend_mode.h"
#include "ui/module/modes/multiscan/multiscan_mode.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/toolbar/toolbar.h"
