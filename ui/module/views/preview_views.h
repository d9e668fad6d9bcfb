// The preview area of the main window: the preview image view (rotated, mirrored and scaled by the
// mode's transform; every mouse and key event becomes a notification for the mode), the drop
// shadow, the scroll view that holds the preview, and the light-gray panel behind it all.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "ui/controls/no_focus_controls.h"

namespace uim {
inline constexpr const char* kMouseEventOnPreviewPost = "MouseEventOnPreviewPost";
inline constexpr const char* kDeleteKeyDownOnPreviewPost = "deleteKeyDownOnPreviewPost";
inline constexpr const char* kMouseExitedOnPreviewPost = "MouseExitedOnPreviewPost";
inline constexpr const char* kPreviewViewUpdateCursorRectsPost = "PreviewViewUpdateCursorRectsPost";
inline constexpr const char* kMouseEventOnPreviewFramePost = "MouseEventOnPreviewFramePost";
}  // namespace uim

class ZEZ1800_PreviewView : public ResponderViewC1400 {
public:
    // The tracking rectangle is installed once the view is in a window.
    explicit ZEZ1800_PreviewView(const ui::Rect& frame = ui::Rect(), std::int32_t mode = 0)
        : ResponderViewC1400(frame), mMode(mode) {}
    ~ZEZ1800_PreviewView() override;
    static std::shared_ptr<ZEZ1800_PreviewView> initForStandardMode() {
        return std::make_shared<ZEZ1800_PreviewView>(ui::Rect(), 0);
    }
    static std::shared_ptr<ZEZ1800_PreviewView> initForExtendMode() {
        return std::make_shared<ZEZ1800_PreviewView>(ui::Rect(), 1);
    }

    std::int32_t getMode() const { return mMode; }
    void setTextField(std::shared_ptr<NoFocusTextFieldC1400> field) { mTextF = std::move(field); }
    void setPreviewImage(std::shared_ptr<ui::Image> image) { mImage = std::move(image); }
    const std::shared_ptr<ui::Image>& getPreviewImage() const { return mImage; }
    void removePreviewImage();
    // Keeps the transform (never copied) and the rotation in degrees; with an image, scales the
    // transform at once, else at the first drawing with one.
    void setTransform(std::shared_ptr<ui::AffineTransform> transform, std::int32_t rotation);
    const std::shared_ptr<ui::AffineTransform>& getTransform() const { return mTransform; }
    double scaleX() const { return mScaleX; }
    double scaleY() const { return mScaleY; }
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    void setDownOnOff(bool open) { mDownOnOff = open; }
    bool isDownOn() const { return mDownOnOff; }
    bool isEntered() const { return mEntered; }
    void updateTrackingRect();
    void removeTrackingRect();
    int trackingTag() const { return mTracked; }

    bool acceptsFirstResponder() override { return true; }
    void viewDidMoveToWindow() override;
    void mouseDown(const ui::Event& e) override;
    void keyDown(const ui::Event& e) override;
    void mouseEntered(const ui::Event&) override { mEntered = true; }
    void mouseExited(const ui::Event& e) override;
    void resetCursorRects() override;
    void drawRect(const ui::Rect& dirtyRect) override;

private:
    // Computes both scales and scales the transform; an empty image leaves them unset.
    void applyScale();

    std::int32_t mMode = 0;
    int mTracked = -1;
    std::shared_ptr<ui::Image> mImage;
    std::shared_ptr<ui::AffineTransform> mTransform;
    double mScaleX = -1.0;
    double mScaleY = -1.0;
    std::int32_t mRotation = 0;
    std::shared_ptr<NoFocusTextFieldC1400> mTextF;
    bool mDownOnOff = true;
    bool mEntered = true;
    bool mEnabled = true;
};

class ZEZ1800_PreviewShadowView : public ui::View {
public:
    using ui::View::View;
    bool acceptsFirstResponder() override { return false; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;
};

class ZEZ1800_PreviewScrollView : public ui::ScrollView {
public:
    using ui::ScrollView::ScrollView;
    bool acceptsFirstResponder() override { return false; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    void scrollWheel(const ui::Event&) override {}
    void drawRect(const ui::Rect& dirtyRect) override;
};

class ZEZ1800_PreviewFrameView : public ui::View {
public:
    using ui::View::View;
    void setPostNotification(bool on) { mPostNotification = on; }
    void setDrawFocusRing(bool on) { mDrawFocusRing = on; }
    bool acceptsFirstResponder() override { return false; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

private:
    bool mPostNotification = true;
    bool mDrawFocusRing = true;
};
