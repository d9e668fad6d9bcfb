// The multi-scan tab's widgets: the bold settings title, the source and destination pictures
// (a list of pictures indexed by the mode's source or destination number), the how-to-place and
// help buttons and the Scan button. Each posts a fixed name with its inner control as object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/text_widgets.h"

class ZEZ1800_UI_Ms_ScanSettingTitle : public ZEZ1800_UI_TextField {
public:
    ZEZ1800_UI_Ms_ScanSettingTitle();
};

// A picture view over a list of pictures; the index is the mode's number for the source (or
// the destination), so the list stays aligned with those numbers: a name that finds no picture
// holds an empty place.
class ZEZ1800_UI_Ms_PictureListView {
public:
    ZEZ1800_UI_Ms_PictureListView();
    virtual ~ZEZ1800_UI_Ms_PictureListView() = default;
    ZEZ1800_UI_Ms_PictureListView(const ZEZ1800_UI_Ms_PictureListView&) = delete;
    ZEZ1800_UI_Ms_PictureListView& operator=(const ZEZ1800_UI_Ms_PictureListView&) = delete;

    // Inserts at index (0 ... count); an index outside is refused and logged.
    void addImage(std::int32_t index, const std::string& name);
    // An index outside the list changes nothing.
    void changeImage(std::int32_t index);
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return mImageView; }
    void setImageViewRect(double x, double y, double width, double height);
    ui::Rect getImageViewRect() const { return mImageView->frame(); }
    std::size_t imageCount() const { return mImageArray.size(); }
    // The picture held at index (null for an empty place or outside the list).
    std::shared_ptr<ui::Image> imageAt(std::int32_t index) const;

protected:
    std::vector<std::shared_ptr<ui::Image>> mImageArray;
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
};

class ZEZ1800_UI_Ms_ImageSourceView : public ZEZ1800_UI_Ms_PictureListView {};
class ZEZ1800_UI_Ms_DestinationView : public ZEZ1800_UI_Ms_PictureListView {};

class ZEZ1800_UI_Ms_HowToPutButton : public ZEZ1800_UI_IconBezelButton {
public:
    ZEZ1800_UI_Ms_HowToPutButton();
    void HowToPutBTAction();
};

class ZEZ1800_UI_Ms_HelpButton : public ZEZ1800_UI_IconBezelButton {
public:
    ZEZ1800_UI_Ms_HelpButton();
    void HelpBTAction();
};

class ZEZ1800_UI_Ms_ScanButton : public ZEZ1800_UI_ColorPushButton {
public:
    ZEZ1800_UI_Ms_ScanButton();
    void ScanBTAction();
};

namespace zez1800::widgets {
inline constexpr const char* kMsShowHowToPutPost = "MsShowHowToPutPost";
inline constexpr const char* kMsShowHelpPost = "MsShowHelpPost";
inline constexpr const char* kMsScanStartPost = "MsScanStartPost";
}  // namespace zez1800::widgets
