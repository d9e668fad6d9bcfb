// The source manager stand-in (library twain_dsm): DSM_Entry for hosts and data sources, and the
// few calls by which a host or a test names the source it offers and looks at the callbacks.
//
// It offers one registered data source bundle. It serves DAT_PARENT (open and close of the
// manager, for one application at a time), DAT_IDENTITY GETFIRST / GETNEXT (the registered source,
// then every installed one) / USERSELECT (no dialog: the registered source, or a scripted cancel) /
// OPENDS / CLOSEDS, DAT_CALLBACK MSG_REGISTER_CALLBACK and, with no destination, DAT_STATUS; every
// other triplet with the registered source as destination goes to its DS_Entry.
//
// Installed sources are the bundles (folders that hold a Contents/Info.plist) in the install folder
// below $QL_SYSTEM_ROOT, or in the ":"-separated folders of $QL_TWAIN_SOURCES when that is set.
// Each is loaded and asked its identity through its DS_Entry, as a registered one; a bundle that
// cannot be loaded or answers no identity is not listed.
//
// A data source calls back with DG_CONTROL / DAT_CALLBACK / MSG_INVOKE_CALLBACK and a TW_CALLBACK
// whose Message is the message for the host. The manager records message and thread, queues the
// message for the host and calls the host's registered procedure as
//   proc(source identity, host identity, DG_CONTROL, DAT_NULL, message, RefCon).
// A callback from anything but the open source is refused.
#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/twain.h"

namespace twain_dsm {

inline constexpr char kDataSourceInstallFolder[] = "/Library/Image Capture/TWAIN Data Sources";

// Offers the data source bundle at `bundlePath` and loads its executable (it stays loaded for the
// process). Refused, with a reason, when the bundle or its DS_Entry cannot be loaded or while
// another source is open.
bool registerSource(const std::string& bundlePath, std::string* error = nullptr);

// While set, USERSELECT answers TWRC_CANCEL, as a user closing the dialog.
void setUserSelectCancels(bool cancel);

struct CallbackRecord {
    TW_UINT16 message = 0;
    std::thread::id thread;
};
// Every callback the source made, oldest first.
std::vector<CallbackRecord> callbackLog();
// The oldest callback message not yet taken by the host.
std::optional<TW_UINT16> takeMessage();

struct TripletRecord {
    TW_UINT32 DG = 0;
    TW_UINT16 DAT = 0;
    TW_UINT16 MSG = 0;
    bool toSource = false;  // a destination was given
    TW_UINT16 rc = 0;
};
// Every triplet a host sent to the manager, oldest first (the source's callbacks are not in it).
std::vector<TripletRecord> tripletLog();

// Tests: closes the manager's bookkeeping (not the source itself), forgets the registered
// callback, the logs and the queue, and the cancel script. The loaded source stays registered.
void resetForTesting();

}  // namespace twain_dsm
