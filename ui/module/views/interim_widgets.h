// The help control and the composite widgets the module builds its window from, for the module.
#pragma once

#include "ui/module/views/help/help_control.h"
#include "ui/module/views/widgets/base_widgets.h"
