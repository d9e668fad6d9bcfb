// The data source's one call into the source manager.
#pragma once

#include "platform/twain/twain.h"

// Calls the host back: DG_CONTROL / DAT_CALLBACK / MSG_INVOKE_CALLBACK, from `origin` (the source's
// own identity) to no destination, with a callback record that carries `message`
// (MSG_XFERREADY or MSG_CLOSEDSREQ) and no procedure or reference. Answers the manager's code, or
// TWRC_FAILURE when the host process has no source manager.
TW_UINT16 dsmInvokeCallback(pTW_IDENTITY origin, TW_UINT16 message);
