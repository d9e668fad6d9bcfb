#include "selector/common/PKTCVN2_PanelDataSource.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ns/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/text_metrics.h"

namespace {

// The mark's size and the gap to the title, as the toolkit draws check boxes and radio buttons.
constexpr double kMarkSize = 14, kSmallMarkSize = 12, kMarkGap = 4;

}  // namespace

PKTCVN2_DeviceCheckCell::PKTCVN2_DeviceCheckCell(ui::ButtonType type) : ui::ButtonCell("") {
    setButtonType(type);
    setImagePosition(ui::ImageLeft);
}

void PKTCVN2_DeviceCheckCell::drawWithFrame(const ui::Rect& cellFrame, ui::View* controlView) {
    if (!showsMark_) {
        drawTitle(title(), cellFrame, controlView);
        return;
    }
    if (!greyTitle_ || title().empty()) {
        ui::ButtonCell::drawWithFrame(cellFrame, controlView);
        return;
    }
    // The mark as it is, the title in the disabled text colour.
    const std::string text = title();
    setTitle("");
    ui::ButtonCell::drawWithFrame(cellFrame, controlView);
    setTitle(text);
    const double mark = controlSize() == ui::RegularControlSize ? kMarkSize : kSmallMarkSize;
    const ui::Rect r(cellFrame.minX() + 1 + mark + kMarkGap, cellFrame.minY(),
                     std::max(0.0, cellFrame.width() - 1 - mark - kMarkGap), cellFrame.height());
    ui::TextMetrics& m = ui::TextMetrics::shared();
    const std::string shown = m.truncate(text, font(), r.width(), ui::LineBreakByTruncatingTail);
    const double h = m.lineHeight(font());
    ui::drawString(shown, ui::Point{std::round(r.minX()), r.minY() + std::floor((r.height() - h) / 2)}, font(),
                   ui::Color::disabledControlTextColor());
}

PKTCVN2_PanelDataSource::Device PKTCVN2_PanelDataSource::deviceOfUserInfo(const cf::Dictionary& userInfo) {
    if (!userInfo) return nullptr;
    return userInfo.get(kDeviceInfoKey).objectAs<PKTCVN2_DeviceInfo>();
}

PKTCVN2_PanelDataSource::PKTCVN2_PanelDataSource(std::vector<Group>* deviceList,
                                                 std::shared_ptr<ui::OutlineView> outlineView)
    : mOutlineView(std::move(outlineView)), mDeviceList(deviceList) {
    setupDataSource();
}

PKTCVN2_PanelDataSource::~PKTCVN2_PanelDataSource() {
    // A click still waiting for its 0.1 s would otherwise reach a released object.
    for (ns::Timer& t : mPending) t.invalidate();
    resetDataSource();
}

void PKTCVN2_PanelDataSource::setupDataSource() {
    if (!mOutlineView) return;
    mOutlineView->setOutlineDataSource(this);
    mOutlineView->setOutlineDelegate(this);
    updateOutlineViewWithOpenChild(true);
}

void PKTCVN2_PanelDataSource::resetDataSource() {
    if (!mOutlineView) return;
    if (mOutlineView->outlineDataSource() == this) mOutlineView->setOutlineDataSource(nullptr);
    mOutlineView->setOutlineDelegate(nullptr);
    mOutlineView->reloadData();
}

void PKTCVN2_PanelDataSource::updateOutlineViewWithOpenChild(bool openChild) {
    if (!mOutlineView) return;
    mOutlineView->reloadData();
    if (!openChild) return;
    // The count grows as groups open, so every group ends up expanded.
    for (int row = 0; row < mOutlineView->numberOfRows(); ++row) {
        void* item = mOutlineView->itemAtRow(row);
        if (mOutlineView->isExpandable(item)) mOutlineView->expandItem(item);
    }
}

std::size_t PKTCVN2_PanelDataSource::displayDeviceListCount() const {
    std::size_t n = 0;
    if (mDeviceList)
        for (const Group& g : *mDeviceList)
            if (g->displayCountForPanel() != 0) ++n;
    return n;
}

PKTCVN2_PanelDataSource::Group PKTCVN2_PanelDataSource::displayDeviceListAtIndex(std::size_t index) const {
    if (!mDeviceList) return nullptr;
    for (const Group& g : *mDeviceList) {
        if (g->displayCountForPanel() == 0) continue;
        if (index == 0) return g;
        --index;
    }
    return nullptr;
}

PKTCVN2_PanelDataSource::Group PKTCVN2_PanelDataSource::groupOfItem(const void* item) const {
    if (!item || !mDeviceList) return nullptr;
    for (const Group& g : *mDeviceList)
        if (g.get() == item) return g;
    return nullptr;
}

PKTCVN2_PanelDataSource::Device PKTCVN2_PanelDataSource::recordOfItem(const void* item) const {
    if (!item || !mDeviceList) return nullptr;
    for (const Group& g : *mDeviceList)
        for (std::size_t i = 0; i < g->count(); ++i)
            if (const Device d = g->deviceAtIndex(i); d.get() == item) return d;
    return nullptr;
}

int PKTCVN2_PanelDataSource::numberOfChildrenOfItem(ui::OutlineView*, void* item) {
    if (!item) return static_cast<int>(displayDeviceListCount());
    if (const Group g = groupOfItem(item)) return static_cast<int>(g->displayCountForPanel());
    return 0;
}

void* PKTCVN2_PanelDataSource::child(ui::OutlineView*, int index, void* item) {
    if (index < 0) return nullptr;
    if (!item) return displayDeviceListAtIndex(static_cast<std::size_t>(index)).get();
    if (const Group g = groupOfItem(item))
        return g->displayDeviceForPanelAtIndex(static_cast<std::size_t>(index)).get();
    return nullptr;
}

bool PKTCVN2_PanelDataSource::isItemExpandable(ui::OutlineView*, void* item) {
    return !item || groupOfItem(item) != nullptr;
}

cf::Value PKTCVN2_PanelDataSource::objectValueForTableColumn(ui::OutlineView*, ui::TableColumn* column, void* item) {
    if (!column || column->identifier() != kPanelColumnIdentifier) return cf::Value();
    if (const Device d = recordOfItem(item)) return cf::Value(d->Panel() == 1);
    return cf::Value();
}

void PKTCVN2_PanelDataSource::setObjectValue(ui::OutlineView*, const cf::Value& value, ui::TableColumn* column,
                                             void* item) {
    if (!column || column->identifier() != kPanelColumnIdentifier) return;
    const Device record = recordOfItem(item);
    if (!record) return;
    const bool on = value.boolValue();
    std::optional<Check> check;
    if (!on || disableOldApplicationSettingAtDeviceData(record)) check = Check{on, record};
    // The panel-scan window runs modally: the call waits in the modal panels' mode.
    std::erase_if(mPending, [](const ns::Timer& t) { return !t.isValid(); });
    mPending.push_back(ns::performAfterDelay([this, check] { performSelectorAfterPanelCheck(check); },
                                             kCheckApplyDelaySeconds, ns::kModalPanelRunLoopMode));
}

void PKTCVN2_PanelDataSource::performSelectorAfterPanelCheck(const std::optional<Check>& check) {
    // A record that a merge dropped in the meantime is still a live object, but no longer the
    // table's: it changes nothing.
    if (check && check->record && recordOfItem(check->record.get()))
        setPanelCheck(check->checked ? 1 : 0, check->record);
    ns::NotificationCenter::defaultCenter().post(kUpdatePanelCheckNotification, this);
    updateOutlineViewWithOpenChild(false);
}

void PKTCVN2_PanelDataSource::setPanelCheck(std::uint8_t flag, const Device& record) {
    if (!record) return;
    if (flag == 1) {
        if (!checkMaxPanelCount()) return;
        setPanelOffAtDeviceName(record->deviceName(), record->MACAdress());
        record->setPanel(1);
    } else {
        record->setPanel(0);
    }
}

void PKTCVN2_PanelDataSource::setPanelOffAtDeviceName(const OptionalText& model, const OptionalText& mac) {
    if (!model || !mac) return;
    const Group g = deviceInfoListAtDeviceName(model);
    if (!g) return;
    for (std::size_t i = 0; i < g->count(); ++i) {
        const Device d = g->deviceAtIndex(i);
        if (!d->isDummy() && d->isEqualMACAdress(mac)) d->setPanel(0);
    }
}

bool PKTCVN2_PanelDataSource::checkMaxPanelCount() const {
    std::int32_t on = 0;
    if (mDeviceList)
        for (const Group& g : *mDeviceList)
            for (std::size_t i = 0; i < g->count(); ++i)
                if (g->deviceAtIndex(i)->Panel() == 1) ++on;
    return on < mMaxButton;
}

bool PKTCVN2_PanelDataSource::isInstalledDriver(const OptionalText& model) const {
    if (!mDeviceList) return false;
    for (const Group& g : *mDeviceList)
        if (g->isEqualDeviceName(model) && g->isInstalledDriver()) return true;
    return false;
}

PKTCVN2_PanelDataSource::Group PKTCVN2_PanelDataSource::deviceInfoListAtDeviceName(const OptionalText& model) const {
    if (!mDeviceList) return nullptr;
    for (const Group& g : *mDeviceList)
        if (g->isEqualDeviceName(model)) return g;
    return nullptr;
}

std::int32_t PKTCVN2_PanelDataSource::getCheckBoxStateAtDeviceInfo(const Device& record) const {
    if (!record) return 2;
    if (record->isConnect() && isInstalledDriver(record->deviceName())) {
        if (record->isBonjour()) return 0;
        const Group g = deviceInfoListAtDeviceName(record->deviceName());
        if (!g) return 2;
        if (g->isExistConnectedBonjourDeviceAtMACAdress(record->MACAdress())) return record->Panel() != 1 ? 2 : 0;
        return 0;
    }
    return record->Panel() == 1 ? 1 : 2;
}

void PKTCVN2_PanelDataSource::setEnabledCheckBoxTitle(bool enabled, ui::Cell* cell) {
    if (!cell) return;
    cell->setEnabled(true);
    if (auto* device = dynamic_cast<PKTCVN2_DeviceCheckCell*>(cell)) device->setGreyTitle(!enabled);
}

void PKTCVN2_PanelDataSource::willDisplayCell(ui::OutlineView*, ui::Cell* cell, ui::TableColumn* column, void* item) {
    if (!cell || !column || column->identifier() != kPanelColumnIdentifier) return;
    auto* device = dynamic_cast<PKTCVN2_DeviceCheckCell*>(cell);
    if (const Group g = groupOfItem(item)) {
        if (device) device->setShowsMark(false);
        cell->setTitle(g->deviceName().value_or(""));
        setEnabledCheckBoxTitle(true, cell);
        return;
    }
    const Device d = recordOfItem(item);
    if (!d) return;
    if (device) device->setShowsMark(true);
    cell->setTitle(d->displayName().value_or(""));
    switch (getCheckBoxStateAtDeviceInfo(d)) {
    case 0: setEnabledCheckBoxTitle(true, cell); break;
    case 1: setEnabledCheckBoxTitle(false, cell); break;
    default:
        setEnabledCheckBoxTitle(true, cell);
        cell->setEnabled(false);
        break;
    }
}

bool PKTCVN2_PanelDataSource::disableOldApplicationSettingAtDeviceData(const Device& record) {
    cf::Dictionary info;
    info.set(kDeviceInfoKey, cf::Value::object(record));
    ns::NotificationCenter::defaultCenter().post(kDisableOldAppSettingNotification, this, info);
    const cf::Value answer = info.get(kDisableSuccessKey);
    return answer.isNumber() && answer.boolValue();
}
