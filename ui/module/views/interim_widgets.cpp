// The help control's body is in views/help/; this unit keeps the header compiled on its own.
#include "ui/module/views/interim_widgets.h"
