// The takeover from the older selector generation as the user sees it.
#include "selector/common/PKTCVN2_DisablePushScan.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

// Removes the older selector's choice of the record's data source after telling the user; a
// missing record, group or source name, or no older choice, counts as success.
bool PKTCVN2_SelectorMain::disableOldApplicationSettingAtDeviceData(const Device& record) {
    if (!record) return true;
    const Group group = deviceInfoListAtDeviceName(record->deviceName());
    if (!group || !group->TWAINDataSourceName()) return true;
    PKTCVN2_DisablePushScan takeover(mHome);
    std::uint32_t select = 0;
    takeover.confirmPreviousSelectAtDataSourceName(group->TWAINDataSourceName(), &select);
    if (select == 0) return true;
    if (mHooks.showMessage) mHooks.showMessage(kMsgOldSelected);
    const bool done = takeover.disableAtDataSourceName(group->TWAINDataSourceName());
    // A failure for any other reason, such as an unwritable file, returns false without a second
    // message.
    if (!done && takeover.isQuitSelectorError() && mHooks.showMessage) mHooks.showMessage(kMsgNotCanceled);
    return done;
}
