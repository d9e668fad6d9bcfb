// Every composite widget of the main window, its preview area and toolbar, the basic mode's steps
// and the base widgets the other windows build on.
#pragma once

#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/list_widgets.h"
#include "ui/module/views/widgets/popup_widget.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"
#include "ui/module/views/widgets/text_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"
