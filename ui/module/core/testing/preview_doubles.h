// Doubles around the preview model: a tab with settable paper-size rows and menus, a progress
// window that answers its crop number, and a data source that relays "Auto_Crop2" from the module
// to the scan module as the data source does.
#pragma once

#include <map>
#include <vector>

#include "platform/ns/notification_center.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/preview_info.h"

namespace uim::testing {

struct StubModeGeometry : ScanModeGeometry {
    std::map<std::int32_t, SSizeDouble> sizes;
    std::map<std::int32_t, SPointDouble> points;
    SRectDouble filmPlaten{};
    std::int32_t paperSizeNumber = 0;
    std::int32_t filmSizeNumber = 0;
    mutable std::vector<std::int32_t> rowsAsked;

    SSizeDouble getPaperSizeWH_Pixel96(std::int32_t row) const override {
        rowsAsked.push_back(row);
        auto it = sizes.find(row);
        return it == sizes.end() ? SSizeDouble{} : it->second;
    }
    SPointDouble getPaperSizePoint_Pixel96(std::int32_t row) const override {
        auto it = points.find(row);
        return it == points.end() ? SPointDouble{} : it->second;
    }
    SRectDouble getFilmPlatenRect_Pixel96() const override { return filmPlaten; }
    std::int32_t getPaperSizePopupNumber() const override { return paperSizeNumber; }
    std::int32_t getFilmSizePopupNumber() const override { return filmSizeNumber; }
};

struct StubProgressWindow : ScanningImageAdjustTarget {
    std::int32_t cropNow = 0;
    std::vector<std::int32_t> shown;
    std::int32_t getCropNow() const override { return cropNow; }
    void setImageAdjustNum(std::int32_t value) override { shown.push_back(value); }
};

// Posts each "Auto_Crop2" of the module again, same userInfo, with itself as the sender.
class RelayingDataSource {
public:
    explicit RelayingDataSource(const void* module) {
        ns::NotificationCenter::defaultCenter().addObserver(
            this, preview::kAuto_Crop2, module, [this](const ns::Notification& n) {
                ++relayed;
                ns::NotificationCenter::defaultCenter().post(preview::kAuto_Crop2, this, n.userInfo);
            });
    }
    ~RelayingDataSource() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    RelayingDataSource(const RelayingDataSource&) = delete;
    RelayingDataSource& operator=(const RelayingDataSource&) = delete;
    int relayed = 0;
};

}  // namespace uim::testing
