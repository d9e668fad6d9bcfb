// The list of the panel-scan window: the selector's table of model groups through the panel-scan
// filter, one check-box column "1". A click is applied 0.1 s later under the rules (at most
// MaxButton devices on, one entry per physical device) and reported to the selector's controller
// through two notifications.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "selector/common/PKTCVN2_DeviceInfo.h"

inline constexpr char kUpdatePanelCheckNotification[] = "PKTCV2_UpdatePanelCheckNotification";
inline constexpr char kDisableOldAppSettingNotification[] = "PKTCV2_DisableOldAppSettingNotification";
inline constexpr char kDeviceInfoKey[] = "DeviceInfo";
inline constexpr char kDisableSuccessKey[] = "DisableSuccess";
inline constexpr char kCheckedKey[] = "Checked";
// The column of the panel-scan list.
inline constexpr char kPanelColumnIdentifier[] = "1";
// How long after a click it is applied.
inline constexpr double kCheckApplyDelaySeconds = 0.1;

// The button cell of the suite's device lists: a model group's row shows its title without the
// mark; a record that is gone but still on shows its mark enabled and its title grey.
class PKTCVN2_DeviceCheckCell : public ui::ButtonCell {
public:
    explicit PKTCVN2_DeviceCheckCell(ui::ButtonType type);
    bool showsMark() const { return showsMark_; }
    void setShowsMark(bool on) { showsMark_ = on; }
    bool hasGreyTitle() const { return greyTitle_; }
    void setGreyTitle(bool on) { greyTitle_ = on; }
    void drawWithFrame(const ui::Rect& cellFrame, ui::View* controlView) override;

private:
    bool showsMark_ = true;
    bool greyTitle_ = false;
};

class PKTCVN2_PanelDataSource : public ui::OutlineViewDataSource, public ui::OutlineViewDelegate {
public:
    using Group = std::shared_ptr<PKTCVN2_DeviceInfoList>;
    using Device = PKTCVN2_DeviceInfoList::Device;

    // The record the takeover's notification carries under "DeviceInfo"; null when none.
    static Device deviceOfUserInfo(const cf::Dictionary& userInfo);

    // The table is the selector's own, shared; the outline view is held while this object lives.
    PKTCVN2_PanelDataSource(std::vector<Group>* deviceList, std::shared_ptr<ui::OutlineView> outlineView);
    ~PKTCVN2_PanelDataSource() override;
    PKTCVN2_PanelDataSource(const PKTCVN2_PanelDataSource&) = delete;
    PKTCVN2_PanelDataSource& operator=(const PKTCVN2_PanelDataSource&) = delete;

    void setMaxButton(std::uint32_t maxButton) { mMaxButton = static_cast<std::int32_t>(maxButton); }
    std::int32_t maxButton() const { return mMaxButton; }

    void setupDataSource();
    void resetDataSource();
    void updateOutlineViewWithOpenChild(bool openChild);

    std::size_t displayDeviceListCount() const;
    Group displayDeviceListAtIndex(std::size_t index) const;

    // The outline's data source and delegate.
    int numberOfChildrenOfItem(ui::OutlineView*, void* item) override;
    void* child(ui::OutlineView*, int index, void* item) override;
    bool isItemExpandable(ui::OutlineView*, void* item) override;
    cf::Value objectValueForTableColumn(ui::OutlineView*, ui::TableColumn* column, void* item) override;
    void setObjectValue(ui::OutlineView*, const cf::Value& value, ui::TableColumn* column, void* item) override;
    void willDisplayCell(ui::OutlineView*, ui::Cell* cell, ui::TableColumn* column, void* item) override;
    bool shouldEditTableColumn(ui::OutlineView*, ui::TableColumn*, void*) { return false; }

    // A click: none when it was dropped.
    struct Check {
        bool checked = false;
        Device record;  // shared: a record a merge dropped meanwhile is still a live object
    };
    void performSelectorAfterPanelCheck(const std::optional<Check>& check);

    void setPanelCheck(std::uint8_t flag, const Device& record);
    void setPanelOffAtDeviceName(const OptionalText& model, const OptionalText& mac);
    bool checkMaxPanelCount() const;
    // 0 enabled, 1 enabled with a grey title (gone or without driver, but on), 2 disabled.
    std::int32_t getCheckBoxStateAtDeviceInfo(const Device& record) const;
    bool isInstalledDriver(const OptionalText& model) const;
    Group deviceInfoListAtDeviceName(const OptionalText& model) const;
    static void setEnabledCheckBoxTitle(bool enabled, ui::Cell* cell);
    bool disableOldApplicationSettingAtDeviceData(const Device& record);

    // The record or group behind an outline item; null for anything else.
    Device recordOfItem(const void* item) const;
    Group groupOfItem(const void* item) const;

private:
    std::shared_ptr<ui::OutlineView> mOutlineView;
    std::vector<Group>* mDeviceList;
    std::int32_t mMaxButton = 0;
    std::vector<ns::Timer> mPending;
};
