// The buttons of the advanced tab: push, icon, colour and thumbnail buttons whose click posts a
// fixed name with the inner button as object.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/widget_support.h"

// The feeder orientation: a push button with a picture of the top or the left edge.
class ZEZ1800_UI_Adv_OrientationButton : public ZEZ1800_UI_PushButton {
public:
    ZEZ1800_UI_Adv_OrientationButton();
    // Top and left picture names; shows the top one, centred.
    void setImage(const std::string& top, const std::string& left);
    // YES: the left picture; NO: the top one.
    void changeImage(bool left);
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return ImageView; }
    ui::Rect getImageViewRect() const { return ImageView->frame(); }
    void setImageRect(double x, double y, double width, double height);
    void setHidden(bool hidden);

private:
    std::shared_ptr<NoFocusImageViewC1400> ImageView;
    std::shared_ptr<ui::Image> mTopImage, mLeftImage;
};

// The click also switches the picture set to the state it left.
class ZEZ1800_UI_Adv_FixesRatioButton : public ZEZ1800_UI_IconOnOffButton {
public:
    ZEZ1800_UI_Adv_FixesRatioButton();
    void iconBTAction();
};

class ZEZ1800_UI_Adv_DirectionButton : public ZEZ1800_UI_IconBezelButton {
public:
    ZEZ1800_UI_Adv_DirectionButton();
};

class ZEZ1800_UI_Adv_ThresholdButton : public ZEZ1800_UI_IconBezelButton {
public:
    ZEZ1800_UI_Adv_ThresholdButton();
};

// Zoom and back: the button's title is its state.
class ZEZ1800_UI_Adv_ZoomButton : public ZEZ1800_UI_PushButton {
public:
    ZEZ1800_UI_Adv_ZoomButton();
    using ZEZ1800_UI_PushButton::setPushBTTitle;
    // A nil title (nullopt) is kept as "".
    void setPushBTTitle(const std::optional<std::string>& onTitle, const std::optional<std::string>& offTitle);
    void setState(bool on);
    bool isOnState() const;

private:
    zez1800::widgets::OnOffTitles mTitles;
};

class ZEZ1800_UI_Adv_PreviewButton : public ZEZ1800_UI_ColorPushButton {
public:
    ZEZ1800_UI_Adv_PreviewButton();
};

class ZEZ1800_UI_Adv_ScanButton : public ZEZ1800_UI_ColorPushButton {
public:
    ZEZ1800_UI_Adv_ScanButton();
};

// Posts "AdvNextThumbnailPost" / "AdvBackThumbnailPost" where its base posts its own names.
class ZEZ1800_UI_Adv_NextThumbnailButton : public ZEZ1800_UI_NextThumbnailButton {
public:
    ZEZ1800_UI_Adv_NextThumbnailButton();
};
