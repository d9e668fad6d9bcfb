// The source-manager half of TWAINHandler: an application's calls to DSM_Entry.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/twain/twain_memory.h"
#include "twain_source/capabilities/twain_handler.h"

// The manager lives in the host process. The reference is weak, so that the data source bundle,
// which carries this code as well, still loads into a process without one.
extern "C" __attribute__((weak)) TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                                     TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

namespace {

// The class's calls to the manager all pass through here. A weak symbol that was not resolved has
// a null address, so testing it first turns an absent manager into TWRC_FAILURE instead of a jump
// to address 0.
int callDSM(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    const TW_UINT16 rc = DSM_Entry ? DSM_Entry(origin, dest, DG, DAT, MSG, data) : TWRC_FAILURE;
    // Read as signed before widening: a code of 0xFFFF comes back as -1.
    return static_cast<TW_INT16>(rc);
}

// The Pascal text as the identity's C string: at most 33 characters and the NUL.
void setCString(TW_STR32& field, const unsigned char* text) {
    // Zeroing the whole field supplies the NUL, which the copy below does not write, and leaves an
    // empty string for a null text.
    std::memset(field, 0, sizeof field);
    if (!text) return;
    // text[0] is the Pascal length; a length of 40 is cut to 33 in the 34-byte field.
    const std::size_t n = std::min<std::size_t>(text[0], sizeof field - 1);
    std::memcpy(field, text + 1, n);
}

}  // namespace

TWAINHandler::TWAINHandler(const unsigned char* manufacturer, const unsigned char* productFamily,
                           const unsigned char* productName, const unsigned char* versionInfo) {
    // Later calls send this same member, so an id the manager writes into it at opening goes along
    // with them.
    appIdentity.Id = 0;
    appIdentity.Version.MajorNum = 1;
    appIdentity.Version.MinorNum = 0;
    appIdentity.Version.Language = TWLG_USA;
    appIdentity.Version.Country = TWCY_USA;
    setCString(appIdentity.Version.Info, versionInfo);
    appIdentity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    appIdentity.ProtocolMinor = TWON_PROTOCOLMINOR;
    appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    setCString(appIdentity.Manufacturer, manufacturer);
    setCString(appIdentity.ProductFamily, productFamily);
    setCString(appIdentity.ProductName, productName);
}

// Goes from the innermost state outwards. closeDSM clears the source's flags as well, so closing
// the manager first would skip the other two steps.
TWAINHandler::~TWAINHandler() {
    if (dsEnabled) {
        // The structure given to enableDS is not kept, so a zeroed one goes with the disable.
        TW_USERINTERFACE userInterface{};
        disableDS(userInterface);
    }
    if (dsOpen) closeDS();
    if (dsmOpen) closeDSM();
}

int TWAINHandler::openDSM() {
    // Set before the answer is known: after a refusal ensureDSM takes the manager as open and does
    // not try again, and the destructor still sends a close.
    dsmOpen = 1;
    const int rc = callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr);
    // A TWAIN 2 manager hands its memory calls to a DF_APP2 application; containers the source
    // makes come from them and go back to them.
    if (rc == TWRC_SUCCESS) {
        TW_ENTRYPOINT points{};
        // The caller must fill in the size before the call; the manager reads it.
        points.Size = sizeof points;
        // A refusal here does not fail the opening: rc keeps the answer to MSG_OPENDSM, and no
        // entry points are installed.
        if (callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &points) == TWRC_SUCCESS)
            twain_memory::setEntryPoints(&points);
    }
    return rc;
}

int TWAINHandler::ensureDSM() {
    if (dsmOpen) return 0;
    return openDSM() == TWRC_SUCCESS ? 0 : -1;
}

int TWAINHandler::closeDSM() {
    if (!dsmOpen) return -1;
    // The answer is dropped. Close an open source first, because once its flags are cleared below
    // the destructor sends nothing more for it.
    callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    dsmOpen = 0;
    dsOpen = 0;
    dsEnabled = 0;
    return 0;
}

int TWAINHandler::selectDS() {
    if (ensureDSM() != 0) return -1;
    // Filled through a local, so that a cancelled selection leaves dsIdentity as it was.
    TW_IDENTITY chosen{};
    const int rc = callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen);
    if (rc == TWRC_SUCCESS) dsIdentity = chosen;
    dsSelected = 1;
    return rc;
}

// Does not open the manager itself and leaves dsIdentity alone. The place in the list is the
// manager's, so a count in the middle of a getDSIdentity walk disturbs it; start again with
// getDSIdentity(0).
int TWAINHandler::getDSCount() {
    TW_IDENTITY listed{};
    int count = 0;
    // Four sources take five calls: GETFIRST, three GETNEXT that succeed, and one more whose
    // answer ends the loop.
    for (TW_UINT16 msg = MSG_GETFIRST;; msg = MSG_GETNEXT) {
        listed = TW_IDENTITY{};
        if (callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, msg, &listed) != TWRC_SUCCESS) return count;
        ++count;
    }
}

int TWAINHandler::getDSIdentity(int next) {
    if (!dsmOpen) {
        // Opened directly rather than through ensureDSM, which would leave dsmOpen set after a
        // refusal.
        if (callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr) != TWRC_SUCCESS) return -1;
        dsmOpen = 1;
    }
    TW_IDENTITY listed{};
    const int rc =
        callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, next == 0 ? MSG_GETFIRST : MSG_GETNEXT, &listed);
    if (rc == TWRC_SUCCESS) dsIdentity = listed;
    dsSelected = 1;
    return rc;
}

int TWAINHandler::openDS() {
    if (ensureDSM() != 0) return -1;
    // The open goes to the manager with the identity as data. What the manager writes into
    // dsIdentity is what later triplets to the source carry as their destination.
    const int rc = callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &dsIdentity);
    if (rc == TWRC_SUCCESS) dsOpen = 1;
    return rc;
}

int TWAINHandler::closeDS() {
    const int rc = callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &dsIdentity);
    dsOpen = 0;
    dsEnabled = 0;
    return rc;
}

int TWAINHandler::enableDS(TW_USERINTERFACE& userInterface) {
    const int rc = callDSM(&appIdentity, &dsIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface);
    if (rc == TWRC_SUCCESS) dsEnabled = 1;
    return rc;
}

int TWAINHandler::disableDS(TW_USERINTERFACE& userInterface) {
    const int rc = callDSM(&appIdentity, &dsIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
    // A refused disable keeps the flag, so the destructor tries it again.
    if (rc == TWRC_SUCCESS) dsEnabled = 0;
    return rc;
}

int TWAINHandler::messageDS(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    return callDSM(&appIdentity, &dsIdentity, DG, DAT, MSG, data);
}

int TWAINHandler::messageDSM(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    if (!dsmOpen) return -1;
    return callDSM(&appIdentity, nullptr, DG, DAT, MSG, data);
}

int TWAINHandler::registerCallback(DSMENTRYPROC callback, TW_UINT32 refCon) {
    if (ensureDSM() != 0) return -1;
    TW_CALLBACK record{};
    // The record carries the procedure as a plain memory reference, hence the cast. The class does
    // not take the registration back, so the procedure must stay callable while the manager may
    // use it.
    record.CallBackProc = reinterpret_cast<TW_MEMREF>(callback);
    record.RefCon = refCon;
    record.Message = 0;
    return callDSM(&appIdentity, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &record);
}
