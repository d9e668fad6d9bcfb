// Our TWAIN 2 source manager (library twain_dsm): DSM_Entry for applications and data sources,
// behaving as the standard Linux source manager does, and the few calls by which a test names
// the source it offers and looks at what went through.
//
// Sources. The manager walks its source folders recursively ($QL_TWAIN_SOURCES, ":"-separated,
// else kDataSourceFolder below $QL_SYSTEM_ROOT) and loads every regular file whose name contains
// ".ds"; symbolic links are skipped, a source folder that is one among them. A file counts as a
// source when it exports DS_Entry and its DAT_IDENTITY / MSG_GET answer reads right in the
// packed layout: success, protocol 1 or 2, every string NUL-terminated inside its field, and
// nothing written past the 156-byte record. A source registered by a test (registerSource) is
// listed first. Loaded code stays loaded for the process.
//
// Applications (one at a time). DAT_PARENT MSG_OPENDSM gives the application its Id and, for a
// DF_APP2 application, sets DF_DSM2 in its identity; DAT_ENTRYPOINT MSG_GET hands it the entry
// and memory calls. DAT_IDENTITY GETFIRST / GETNEXT / GETDEFAULT / USERSELECT (no dialog: the
// first listed source, or a scripted cancel) / OPENDS / CLOSEDS; before it opens a DF_DS2 source
// the manager hands it DAT_ENTRYPOINT MSG_SET. DAT_CALLBACK MSG_REGISTER_CALLBACK keeps the
// application's procedure (with the open source or no destination). DAT_STATUS without a
// destination answers the manager's condition code. Every other triplet with the open source as
// destination goes to its DS_Entry.
//
// Messages. A source signals with DSM_Entry(source, application, DG_CONTROL, DAT_NULL, MSG, NULL)
// (MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK, MSG_DEVICEEVENT). The manager records message and
// thread, queues the message and calls the application's procedure as
//   proc(source identity, application identity, DG_CONTROL, DAT_NULL, message, nullptr).
// A message from anything but the open source is refused.
//
// Memory. DSM_MemAllocate gives zero-filled memory that is its own handle; lock answers the
// handle, unlock does nothing, DSM_MemFree frees it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/twain.h"

namespace twain_dsm {

inline constexpr char kDataSourceFolder[] = "/usr/local/lib/twain";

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
// Every message the source sent, oldest first.
std::vector<CallbackRecord> callbackLog();
// The oldest message not yet taken by the host.
std::optional<TW_UINT16> takeMessage();

struct TripletRecord {
    TW_UINT32 DG = 0;
    TW_UINT16 DAT = 0;
    TW_UINT16 MSG = 0;
    bool toSource = false;  // a destination was given
    TW_UINT16 rc = 0;
};
// Every triplet an application sent to the manager, oldest first (the source's messages are not in it).
std::vector<TripletRecord> tripletLog();

// The manager's entry and memory calls, as DAT_ENTRYPOINT hands them over.
TW_ENTRYPOINT entryPoints();

// Blocks of the manager's memory not yet freed.
std::size_t liveAllocations();
// The size a block of the manager's memory was allocated with (tests: TWAIN has no such call);
// nullopt for anything else.
std::optional<std::size_t> blockSize(TW_HANDLE handle);

// Tests: closes the manager's bookkeeping (not the source itself), forgets the registered
// callback, the logs and the queue, and the cancel script. The loaded source stays registered.
void resetForTesting();

}  // namespace twain_dsm
