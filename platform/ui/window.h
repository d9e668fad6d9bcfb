// Windows: a frame on the screen with our own title bar and a content view.
//
// The frame includes the title bar (22 points, 16 for utility windows); the content view fills
// the rest. Window coordinates have their origin at the frame's lower left, so the content view's
// frame is (0, 0, content size) and title-bar locations lie above it. Every event for the window
// goes through sendEvent (an override point): the base class routes it and also runs the title
// bar's buttons, dragging and the resize corner, so an override that drops a press drops those too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "platform/ui/view.h"

namespace ui {

class Screen;

enum WindowStyleMask : unsigned {
    BorderlessWindowMask = 0,
    TitledWindowMask = 1,
    ClosableWindowMask = 2,
    MiniaturizableWindowMask = 4,
    ResizableWindowMask = 8,
    UtilityWindowMask = 16,
};

enum BackingStoreType { BackingStoreRetained = 0, BackingStoreNonretained = 1, BackingStoreBuffered = 2 };

enum WindowLevel : int {
    NormalWindowLevel = 0,
    FloatingWindowLevel = 3,
    SubmenuWindowLevel = 3,
    TornOffMenuWindowLevel = 3,
    ModalPanelWindowLevel = 8,
    MainMenuWindowLevel = 24,
    StatusWindowLevel = 25,
    PopUpMenuWindowLevel = 101,
};

enum WindowButton { WindowCloseButton = 0, WindowMiniaturizeButton = 1, WindowZoomButton = 2 };

inline constexpr double kTitleBarHeight = 22;
inline constexpr double kUtilityTitleBarHeight = 16;
inline constexpr double kResizeCornerSize = 15;

// Notification names the windows post (object: the window).
inline constexpr const char* kWindowDidBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
inline constexpr const char* kWindowDidResignKeyNotification = "NSWindowDidResignKeyNotification";
inline constexpr const char* kWindowDidBecomeMainNotification = "NSWindowDidBecomeMainNotification";
inline constexpr const char* kWindowDidResignMainNotification = "NSWindowDidResignMainNotification";
inline constexpr const char* kWindowWillCloseNotification = "NSWindowWillCloseNotification";
inline constexpr const char* kWindowDidResizeNotification = "NSWindowDidResizeNotification";
inline constexpr const char* kWindowDidMoveNotification = "NSWindowDidMoveNotification";
inline constexpr const char* kWindowDidUpdateNotification = "NSWindowDidUpdateNotification";
inline constexpr const char* kWindowDidMiniaturizeNotification = "NSWindowDidMiniaturizeNotification";

class Window;

// Delegates are not owned; the window drops a delegate that is destroyed.
class WindowDelegate : public std::enable_shared_from_this<WindowDelegate> {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window*) { return true; }
    virtual void windowWillClose(Window*) {}
    virtual Size windowWillResize(Window*, const Size& proposedFrameSize) { return proposedFrameSize; }
    virtual void windowDidResize(Window*) {}
    virtual void windowDidMove(Window*) {}
    virtual bool windowShouldZoom(Window*, const Rect& /*newFrame*/) { return true; }
    virtual void windowDidBecomeKey(Window*) {}
    virtual void windowDidResignKey(Window*) {}
    virtual void windowDidBecomeMain(Window*) {}
    virtual void windowDidResignMain(Window*) {}
    virtual void windowDidUpdate(Window*) {}
};

// A title-bar button: frame in window coordinates, no superview.
class ButtonCell;
class Cell;
class FieldEditor;

class WindowButtonView : public View {
public:
    WindowButtonView(WindowButton kind, const Rect& frame) : View(frame), kind_(kind) {}
    WindowButton kind() const { return kind_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

private:
    WindowButton kind_;
    bool enabled_ = true;
};

class Window : public Responder {
public:
    Window(const Rect& contentRect, unsigned styleMask, int backing = BackingStoreBuffered, bool defer = true);
    ~Window() override;

    static Rect frameRectForContentRect(const Rect& content, unsigned styleMask);
    static Rect contentRectForFrameRect(const Rect& frame, unsigned styleMask);
    static double titleBarHeight(unsigned styleMask);
    // The narrowest frame that shows the title and the buttons of the mask.
    static double minFrameWidthWithTitle(const std::string& title, unsigned styleMask);
    Rect frameRectForContentRect(const Rect& content) const { return frameRectForContentRect(content, styleMask_); }
    Rect contentRectForFrameRect(const Rect& frame) const { return contentRectForFrameRect(frame, styleMask_); }

    int windowNumber() const { return number_; }
    unsigned styleMask() const { return styleMask_; }
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);

    // Geometry (screen coordinates, frame including the title bar).
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame, bool display);
    void setFrameOrigin(const Point& origin);
    void setFrameTopLeftPoint(const Point& topLeft);
    void setContentSize(const Size& size);
    void center();
    Size minSize() const { return minSize_; }
    Size maxSize() const { return maxSize_; }
    void setMinSize(const Size& s) { minSize_ = s; }
    void setMaxSize(const Size& s) { maxSize_ = s; }
    Screen* screen() const;
    Point convertBaseToScreen(const Point& p) const { return Point{p.x + frame_.origin.x, p.y + frame_.origin.y}; }
    Point convertScreenToBase(const Point& p) const { return Point{p.x - frame_.origin.x, p.y - frame_.origin.y}; }
    Point mouseLocationOutsideOfEventStream() const;

    View* contentView() const { return contentView_.get(); }
    void setContentView(std::shared_ptr<View> view);
    void setBackgroundColor(const Color& c) { background_ = c; }
    Color backgroundColor() const { return background_; }

    // Order and key state.
    int level() const { return level_; }
    void setLevel(int level);
    void orderFront();
    void orderBack();
    void orderOut();
    void orderFrontRegardless() { orderFront(); }
    void orderWindow(WindowOrderingMode place, int relativeTo);
    void makeKeyAndOrderFront();
    void makeKeyWindow();
    void makeMainWindow();
    bool isVisible() const { return visible_; }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow();
    virtual bool canBecomeMainWindow();
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual bool worksWhenModal() { return false; }
    virtual bool becomesKeyOnlyIfNeeded() { return false; }
    bool isPanel() const { return isPanel_; }

    // Child windows stay above their parent and move with it.
    void addChildWindow(Window* child, WindowOrderingMode place);
    void removeChildWindow(Window* child);
    std::vector<Window*> childWindows() const;
    Window* parentWindow() const { return parent_.get(); }

    // Closing, zooming, miniaturising.
    void close();
    void performClose();
    virtual bool windowShouldClose() { return true; }  // asked when no delegate answers
    void zoom();
    void performZoom();
    bool isZoomed() const;
    void miniaturize();
    void performMiniaturize() { miniaturize(); }
    bool isMiniaturized() const { return miniaturized_; }

    // Settings kept for the Parts that set them; the headless backend does not act on them.
    void setReleasedWhenClosed(bool on) { releasedWhenClosed_ = on; }
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
    void setExcludedFromWindowsMenu(bool on) { excludedFromWindowsMenu_ = on; }
    bool isExcludedFromWindowsMenu() const { return excludedFromWindowsMenu_; }
    void setMovableByWindowBackground(bool on) { movableByBackground_ = on; }
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setHidesOnDeactivate(bool on) { hidesOnDeactivate_ = on; }
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setOneShot(bool on) { oneShot_ = on; }
    bool isOneShot() const { return oneShot_; }
    void setShowsResizeIndicator(bool on) { showsResizeIndicator_ = on; }
    bool showsResizeIndicator() const { return showsResizeIndicator_; }
    void setHasShadow(bool on) { hasShadow_ = on; }
    bool hasShadow() const { return hasShadow_; }
    void setAlphaValue(double a) { alpha_ = a; }
    double alphaValue() const { return alpha_; }

    // The title bar's buttons; nullptr for a button the style mask does not have.
    View* standardWindowButton(WindowButton button) const;

    // Responders.
    Responder* firstResponder() const;
    bool makeFirstResponder(Responder* responder);
    // The window's one field editor (made on first use when create is set).
    FieldEditor* fieldEditor(bool create);
    // Ends the editing session of the field editor; forced, a refusal is overridden.
    bool endEditing(bool force);
    // The key-view loop: the view after (before) view that can become key view becomes first
    // responder; answers it (nullptr: none).
    View* selectKeyViewFollowingView(View* view);
    View* selectKeyViewPrecedingView(View* view);
    void selectNextKeyView();
    void selectPreviousKeyView();
    View* initialFirstResponder() const { return initialFirstResponder_.get(); }
    void setInitialFirstResponder(View* v) { initialFirstResponder_.reset(v); }
    void setAcceptsMouseMovedEvents(bool on) { acceptsMouseMoved_ = on; }
    bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }
    void setDelegate(const std::shared_ptr<WindowDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<WindowDelegate> delegate() const { return delegate_.lock(); }
    void mouseMoved(const Event&) override {}  // the end of the moved events' chain
    // The end of the key events' chain: key equivalents (Return for the default button, Escape,
    // a button's character with its modifiers), only in the key or the modal window; other keys
    // go no further.
    void keyDown(const Event& e) override;
    virtual bool performKeyEquivalent(const Event& e);
    // The button cell that Return presses; setting one gives it the key equivalent "\r".
    ButtonCell* defaultButtonCell() const;
    void setDefaultButtonCell(ButtonCell* cell);

    // Events: the filter every event of the window passes. The base routes it.
    virtual void sendEvent(const Event& e);
    // Main thread: the first queued event of mask; others keep their places. While it waits the
    // run loop runs in mode (event tracking for the Parts' loops). nullptr at untilSeconds.
    std::shared_ptr<Event> nextEventMatchingMask(EventMask mask, double untilSeconds = -1,
                                                 ns::RunLoopModes mode = ns::kEventTrackingRunLoopMode,
                                                 bool dequeue = true);

    // Display.
    void display();
    void displayIfNeeded();
    bool viewsNeedDisplay() const { return viewsNeedDisplay_; }
    void setViewsNeedDisplay(bool on);
    void update();  // did-update: the delegate and the notification
    void invalidateCursorRectsForView(View* view);
    void resetCursorRects();
    void discardCursorRects();

    // Tracking rectangles of the window's views (View::addTrackingRect).
    struct TrackingRect {
        int tag;
        ResponderRef<View> view;
        Rect rect;  // view coordinates
        ResponderRef<Responder> owner;
        void* userData;
        bool inside;
    };
    int addTrackingRect(View* view, const Rect& r, Responder* owner, void* userData, bool assumeInside);
    void removeTrackingRect(int tag);
    void removeTrackingRectsOf(const View* view);
    // The pointer moved to screen point p: entered/exited events for crossed rectangles, and the
    // cursor of the cursor rectangles when the window is key.
    void pointerMoved(const Point& screenPoint);
    void applyPendingCursorRects();

    // The headless backing store and the drawing of the title bar (backends call these).
    void drawFrame(GraphicsContext& context);
    std::string className() const override;

protected:
    bool isPanel_ = false;

private:
    friend class Application;
    friend class View;
    void handleMouseDown(const Event& e);
    void handleTitleBarDown(const Event& e);
    void trackWindowButton(WindowButtonView* button);
    void trackTitleDrag(const Event& down);
    void trackResize(const Event& down);
    bool inResizeCorner(const Point& p) const;
    void layoutButtons();
    void displayRegion(const Rect& region);
    void keyWindowChanged(bool becameKey);
    void viewRemoved(View* view);
    void postResize();
    void updateCursor(const Point& windowPoint);

    int number_;
    unsigned styleMask_;
    std::string title_;
    Rect frame_;
    Size minSize_;
    Size maxSize_{1e7, 1e7};
    std::shared_ptr<View> contentView_;
    Color background_ = Color::windowBackgroundColor();
    int level_ = NormalWindowLevel;
    bool visible_ = false;
    bool miniaturized_ = false;
    bool releasedWhenClosed_ = true;
    bool excludedFromWindowsMenu_ = false;
    bool movableByBackground_ = false;
    bool hidesOnDeactivate_ = false;
    bool oneShot_ = false;
    bool showsResizeIndicator_ = true;
    bool hasShadow_ = true;
    double alpha_ = 1;
    bool acceptsMouseMoved_ = false;
    bool viewsNeedDisplay_ = false;
    bool frameNeedsDisplay_ = true;
    std::weak_ptr<WindowDelegate> delegate_;
    ResponderRef<Responder> firstResponder_;
    ResponderRef<View> mouseDownView_;
    ResponderRef<Window> parent_;
    std::vector<ResponderRef<Window>> children_;
    std::shared_ptr<WindowButtonView> buttons_[3];
    Rect userFrame_;  // the frame before zooming
    bool zoomed_ = false;
    std::vector<TrackingRect> trackingRects_;
    std::vector<ResponderRef<View>> cursorInvalid_;
    bool allCursorRectsInvalid_ = true;
    const View* cursorView_ = nullptr;  // identity only: the rectangle the pointer is in
    int cursorRectIndex_ = -1;
    std::weak_ptr<Cell> defaultButtonCell_;
    std::shared_ptr<FieldEditor> fieldEditor_;
    ResponderRef<View> initialFirstResponder_;
};

}  // namespace ui
