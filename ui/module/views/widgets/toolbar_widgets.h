// The toolbar above the preview: its container, the tool button whose notification its creator
// names (momentary or stay-on), the thumbnail-view button with an on and an off picture set, and
// the three small push buttons with fixed notifications.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/tool_button.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/widget_support.h"

class ZEZ1800_UI_ToolbarView {
public:
    ZEZ1800_UI_ToolbarView();

    const std::shared_ptr<ToolViewC1400>& getToolView() const { return mToolBar; }
    void setToolViewRect(const ui::Rect& frame) { mToolBar->setFrame(frame); }
    void setToolViewRect(double x, double y, double width, double height);
    ui::Rect getToolViewRect() const { return mToolBar->frame(); }
    void setItem(const std::shared_ptr<ui::View>& view);
    void setHidden(bool hidden) { mToolBar->setHidden(hidden); }

private:
    std::shared_ptr<ToolViewC1400> mToolBar;
};

// What the tool button and the thumbnail button share: the tool button, its frame and states.
class ZEZ1800_UI_ToolButtonBase : public ui::Responder {
public:
    ~ZEZ1800_UI_ToolButtonBase() override;

    const std::shared_ptr<ZEZ1800_ToolButton>& getToolBT() const { return mToolBT; }
    void setToolBTRect(const ui::Rect& frame) { mToolBT->setFrame(frame); }
    void setToolBTOrigin(const ui::Point& origin) { mToolBT->setFrameOrigin(origin); }
    ui::Rect getToolBTRect() const { return mToolBT->frame(); }
    // Disabling also turns the button off.
    void setEnabled(bool enabled) { mToolBT->setEnabled(enabled); }
    bool isEnabled() const { return mToolBT->isEnabled(); }
    void setHidden(bool hidden) { mToolBT->setHidden(hidden); }
    bool isHidden() const { return mToolBT->isHidden(); }

protected:
    ZEZ1800_UI_ToolButtonBase();
    // Loads each picture that is given and found into its slot; the others keep theirs.
    static void loadInto(std::shared_ptr<ui::Image>& slot, const std::string& name);

    std::shared_ptr<ZEZ1800_ToolButton> mToolBT;
};

class ZEZ1800_UI_ToolButton : public ZEZ1800_UI_ToolButtonBase {
public:
    enum class Init { init, initWithShowAllCropBT };
    explicit ZEZ1800_UI_ToolButton(Init variant = Init::init);

    void setToolbarBTActionPostNtf(const std::string& name) { mActionPostName = name; }
    // offState 1: the button returns to off after each click; 0: it stays on.
    void setToolbarBTActionPostNtf(const std::string& name, std::int32_t offState);
    // Pointer inside, pointer outside, disabled; then the kept three go to the button.
    void setToolBTImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setOnState(bool on) { mToolBT->setState(on ? 1 : 0); }
    bool isOnState() const { return mToolBT->state() == 1; }
    std::int32_t offState() const { return mOffState; }
    void toolbarBTAction();

private:
    std::shared_ptr<ui::Image> mEnterImage, mExitImage, mDisableImage;
    std::optional<std::string> mActionPostName;
    std::int32_t mOffState = 1;
};

class ZEZ1800_UI_Tool_ThumbnailButton : public ZEZ1800_UI_ToolButtonBase {
public:
    ZEZ1800_UI_Tool_ThumbnailButton();

    // Each only loads its set; setThumbnailMode shows one.
    void setThumbnailOnImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setThumbnailOffImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setThumbnailMode(bool on);
    bool isThumbnailMode() const { return mIsThumbnail; }
    void ThumbnailBTAction();

private:
    bool mIsThumbnail = false;
    std::shared_ptr<ui::Image> mEnterOnImage, mExitOnImage, mDisableOnImage;
    std::shared_ptr<ui::Image> mEnterOffImage, mExitOffImage, mDisableOffImage;
};

// The three push buttons of the strip: 11-point captions, a fixed name each.
class ZEZ1800_UI_Tool_PushButton : public ZEZ1800_UI_PushButton {
public:
    // Moves the button horizontally, keeping the rest of its frame.
    void setPushBTOriginX(double x);

protected:
    ZEZ1800_UI_Tool_PushButton(const char* action, const char* postName);
};

class ZEZ1800_UI_Tool_AllCropPushButton : public ZEZ1800_UI_Tool_PushButton {
public:
    ZEZ1800_UI_Tool_AllCropPushButton();
};

class ZEZ1800_UI_Tool_AllFramePushButton : public ZEZ1800_UI_Tool_PushButton {
public:
    ZEZ1800_UI_Tool_AllFramePushButton();
};

class ZEZ1800_UI_Tool_MultiCropButton : public ZEZ1800_UI_Tool_PushButton {
public:
    ZEZ1800_UI_Tool_MultiCropButton();
    using ZEZ1800_UI_PushButton::setPushBTTitle;
    // A title not given is kept as "".
    void setPushBTTitle(const std::optional<std::string>& onTitle, const std::optional<std::string>& offTitle);
    // The on or the off title with its tool tip from the data source's "ToolTips" table.
    void setState(bool on);
    // Whether the caption is the on title.
    bool isOnState() const;

private:
    zez1800::widgets::OnOffTitles mTitles;
};
