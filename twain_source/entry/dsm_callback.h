// The data source's calls into the source manager.
#pragma once

#include "platform/twain/twain.h"

// Tells the host `message` (MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK or MSG_DEVICEEVENT) as a
// TWAIN 2 source does: DSM_Entry(origin, destination, DG_CONTROL, DAT_NULL, message, nullptr),
// through the entry the manager handed over with DAT_ENTRYPOINT, or, before any was handed over,
// the DSM_Entry of the host process. `origin` is the source's own identity, `destination` the
// application's. Answers the manager's code, or TWRC_FAILURE when there is no manager to call.
TW_UINT16 dsmInvokeCallback(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT16 message);
