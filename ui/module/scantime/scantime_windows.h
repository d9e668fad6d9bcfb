// The windows of a scan's course that the module opens: the frame picker of window-less film
// scans, the windows at the end of a scan and the messages by id.
#pragma once

#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/scantime/endwindows/close_select_dialog.h"
#include "ui/module/scantime/endwindows/process_image_dialog.h"
#include "ui/module/scantime/endwindows/scan_result_dialog.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/messages/mes_functions.h"
