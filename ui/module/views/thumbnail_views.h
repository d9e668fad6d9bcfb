// The views of one thumbnail: its rounded tile, its image inside the tile, and the dotted
// rectangle of a selection drag across the tiles. Each gated view has a gate of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"
#include "ui/controls/no_focus_controls.h"

namespace uim {
inline constexpr const char* kMouseEventOnThumbnailFramePost = "MouseEventOnThumbnailFramePost";
inline constexpr const char* kMouseEventOnThumbnailPreviewPost = "MouseEventOnThumbnailPreviewPost";
inline constexpr const char* kThumbnailPreviewViewUpdateCursorRectsPost = "ThumbnailPreviewViewUpdateCursorRectsPost";
// The thumbnail number in the userInfo of both mouse notifications.
inline constexpr const char* kThumbnailNoKey = "no";
}  // namespace uim

class ZEZ1800_ThumbnailFrameView : public ui::View {
public:
    explicit ZEZ1800_ThumbnailFrameView(const ui::Rect& frame = ui::Rect(), std::int32_t no = 0)
        : ui::View(frame), mNo(no) {}
    static std::shared_ptr<ZEZ1800_ThumbnailFrameView> initWithNo(std::int32_t no) {
        return std::make_shared<ZEZ1800_ThumbnailFrameView>(ui::Rect(), no);
    }

    std::int32_t getNo() const { return mNo; }
    void setSelected(bool on);
    bool isSelected() const { return mSelected; }
    void setFocus(bool on);
    bool isFocus() const { return mFocus; }
    void setWillSelected(bool on);
    bool isWillSelected() const { return mWillSelected; }
    void setDownOnOff(bool open) { mDownOnOff = open; }
    bool isDownOn() const { return mDownOnOff; }

    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

private:
    std::int32_t mNo = 0;
    bool mSelected = false;
    bool mFocus = false;
    bool mWillSelected = false;
    bool mDownOnOff = true;
};

class ZEZ1800_ThumbnailPreviewView : public ResponderViewC1400 {
public:
    // Installs the tracking rectangle when the view is in a window (again on entering one).
    explicit ZEZ1800_ThumbnailPreviewView(const ui::Rect& frame = ui::Rect(), std::int32_t no = 0)
        : ResponderViewC1400(frame), mNo(no) {}
    ~ZEZ1800_ThumbnailPreviewView() override;
    static std::shared_ptr<ZEZ1800_ThumbnailPreviewView> initWithNo(std::int32_t no) {
        return std::make_shared<ZEZ1800_ThumbnailPreviewView>(ui::Rect(), no);
    }

    std::int32_t getNo() const { return mNo; }
    void setImage(std::shared_ptr<ui::Image> image) { mImage = std::move(image); }
    const std::shared_ptr<ui::Image>& getImage() const { return mImage; }
    void removeImage();
    // Scales the given transform at once (kept, never copied): by 1 without an image.
    void setTransform(std::shared_ptr<ui::AffineTransform> transform, std::int32_t rotation);
    const std::shared_ptr<ui::AffineTransform>& getTransform() const { return mTransform; }
    void setDownOnOff(bool open) { mDownOnOff = open; }
    bool isDownOn() const { return mDownOnOff; }
    bool isEntered() const { return mEntered; }
    void updateTrackingRect();
    void removeTrackingRect();
    int trackingTag() const { return mTracked; }

    void viewDidMoveToWindow() override;
    void mouseDown(const ui::Event& e) override;
    void mouseEntered(const ui::Event&) override { mEntered = true; }
    void mouseExited(const ui::Event&) override { mEntered = false; }
    void resetCursorRects() override;
    void drawRect(const ui::Rect& dirtyRect) override;

private:
    std::int32_t mNo = 0;
    std::shared_ptr<ui::Image> mImage;
    std::shared_ptr<ui::AffineTransform> mTransform;
    bool mDownOnOff = true;
    int mTracked = -1;
    bool mEntered = false;
};

class ZEZ1800_ThumbnailSelectView : public ui::View {
public:
    using ui::View::View;
    void drawRect(const ui::Rect& dirtyRect) override;
};
