// The application: windows in screen order, the key and main windows, event dispatch, modal
// sessions and activation, on ns's event queue and main run loop.
//
// After each dispatched event the application updates its windows (did-update with currentEvent
// still that event) and draws what was marked for display; a before-waiting observer of the main
// loop does the same for changes made by timers and queued calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/application.h"
#include "platform/ui/backend.h"
#include "platform/ui/event.h"

namespace ui {

class Window;
class Cursor;
class ToolTips;

inline constexpr const char* kApplicationDidUpdateNotification = "NSApplicationDidUpdateNotification";
inline constexpr const char* kApplicationWillUpdateNotification = "NSApplicationWillUpdateNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "NSApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "NSApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidResignActiveNotification = "NSApplicationDidResignActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "NSApplicationWillTerminateNotification";

// Run results.
inline constexpr int kRunStoppedResponse = -1000;
inline constexpr int kRunAbortedResponse = -1001;
inline constexpr int kOKButton = 1;
inline constexpr int kCancelButton = 0;

enum RequestUserAttentionType { CriticalRequest = 0, InformationalRequest = 10 };

enum ApplicationTerminateReply { TerminateCancel = 0, TerminateNow = 1, TerminateLater = 2 };

class Application;

// The application's delegate: not owned; the application drops a delegate that is destroyed.
class ApplicationDelegate : public std::enable_shared_from_this<ApplicationDelegate> {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(Application*) {}
    // TerminateLater: the delegate answers later through replyToApplicationShouldTerminate.
    virtual ApplicationTerminateReply applicationShouldTerminate(Application*) { return TerminateNow; }
    virtual bool applicationShouldTerminateAfterLastWindowClosed(Application*) { return false; }
    virtual bool applicationShouldHandleReopen(Application*, bool /*hasVisibleWindows*/) { return true; }
};

// What a test driver hooks into: it is asked when a loop goes idle, and told when a modal session
// starts. Outside tests there is none.
class ApplicationTestHooks {
public:
    virtual ~ApplicationTestHooks() = default;
    // A loop of mode would wait (Clock::kForever: nothing is due). True: it did something.
    virtual bool idle(ns::RunLoopModes mode, ns::Clock::Duration wait) = 0;
};

class Application {
public:
    static Application& sharedApplication();

    Backend& backend() { return *backend_; }
    // Replaces the backend (tests); windows already on screen stay with the old one's stores.
    void setBackend(std::unique_ptr<Backend> backend);
    InputTranslator& input() { return input_; }

    // Windows.
    std::vector<Window*> windows() const;         // every live window, in creation order
    std::vector<Window*> orderedWindows() const;  // visible windows, front to back on the screen
    Window* windowWithWindowNumber(int number) const;
    Window* windowAtScreenPoint(const Point& p) const;
    Window* keyWindow() const;
    Window* mainWindow() const;

    // Events.
    void postEvent(const ns::Event& event, bool atStart = false);
    std::shared_ptr<Event> nextEventMatchingMask(EventMask mask, double untilSeconds, ns::RunLoopModes mode,
                                                 bool dequeue);
    void sendEvent(const Event& event);
    const Event* currentEvent() const { return current_.get(); }
    // Removes the queued events of mask generated before beforeEvent (all of them when null): an
    // earlier timestamp, or the same one and posted earlier.
    void discardEventsMatchingMask(EventMask mask, const Event* beforeEvent = nullptr);
    void updateWindows();
    // Draws every visible window's marked views.
    void displayWindowsIfNeeded();

    // Every wait on the main thread goes through here: turns the main loop in mode and dispatches
    // every queued input event until done() holds or timeoutSeconds pass (negative: no limit), so
    // that a window stays live whoever waits (ns::Application::dispatchUntil, for code below the
    // toolkit). Answers done().
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds,
                  ns::RunLoopModes mode = ns::kDefaultRunLoopMode);

    // The event pump of the host's waits: take the next event of any type in the default mode,
    // waiting (bounded by periodic events every 0.1 s) or not, and dispatch it.
    void sendAnyEvents(bool wait);
    // Waits for the next periodic event only (0 s, then every 0.1 s), running queued main-thread
    // work meanwhile, and takes it without dispatching.
    void performMethods();

    // Runs the default-mode loop dispatching events until stop() (or terminate()); the first run
    // finishes launching first.
    void run();
    void stop();
    // Asks the delegate; when it agrees, posts "NSApplicationWillTerminateNotification" (once)
    // and makes run() return. The process is left to its caller: nothing here exits.
    void terminate();
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    bool isRunning() const { return running_; }
    bool isTerminating() const { return terminated_; }

    // The life cycle's delegate.
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
    // Tells the delegate that launching is done (once; run() calls it).
    void finishLaunching();
    // The launch service's reopen message: the delegate's answer (YES when there is none).
    bool handleReopen();
    // A window closed: with no visible window left, terminates when the delegate says so.
    void windowClosed(Window* window);

    // Asks for a display: the x11 backend when DISPLAY is set and QL_UI_BACKEND names none, else
    // the backend stays as it is (a failed connection warns). Answers whether a display is used.
    bool useDisplay();

    // Modal sessions: the window becomes key and front, the loop runs in the modal-panel mode and
    // only the modal window, its children and panels that work when modal get mouse and key events.
    int runModalForWindow(Window* window);
    void stopModal() { stopModalWithCode(kRunStoppedResponse); }
    void stopModalWithCode(int code);
    void abortModal() { stopModalWithCode(kRunAbortedResponse); }
    Window* modalWindow() const;
    int modalDepth() const { return static_cast<int>(modal_.size()); }
    int modalSessionId() const { return modal_.empty() ? 0 : modal_.back().id; }  // unique per session
    // Whether window may get mouse and key events now.
    bool acceptsEventsFor(const Window* window) const;

    // Activation.
    void activateIgnoringOtherApps(bool flag);
    void deactivate();
    bool isActive() const { return active_; }
    int requestUserAttention(RequestUserAttentionType type);
    void cancelUserAttentionRequest(int request);
    int attentionRequests() const { return attentionRequests_; }

    // The tool tips shown as the pointer rests over views.
    ToolTips& toolTips() { return *toolTips_; }

    // The cursor shown now.
    std::shared_ptr<Cursor> currentCursor() const { return cursor_; }
    void setCurrentCursor(std::shared_ptr<Cursor> cursor);

    // Tests.
    void setTestHooks(ApplicationTestHooks* hooks) { hooks_ = hooks; }
    ApplicationTestHooks* testHooks() const { return hooks_; }
    // While set, every nested loop returns at once (sessions with kRunAbortedResponse, event
    // waits with nothing), so that a test that failed inside one gets back to its own code.
    void setUnwinding(bool on);
    bool isUnwinding() const { return unwinding_; }
    // How many nested loops (modal sessions and tracking waits) run now.
    int nestedLoopDepth() const { return nestedLoops_; }
    // Back to the state at start: windows keep existing, but sessions, key state and the
    // current event are dropped (between tests).
    void resetForTesting();

    // Windows register themselves.
    void addWindow(Window* window);
    void removeWindow(Window* window);
    void orderWindow(Window* window, WindowOrderingMode place, Window* relativeTo);
    void setKeyWindow(Window* window);
    void setMainWindow(Window* window);
    void windowOrderedOut(Window* window);

private:
    Application();
    void dispatch(const ns::Event& raw);
    bool idleHook(ns::RunLoopModes mode, ns::Clock::Duration wait);
    void headlessAnswer(int session);

    std::unique_ptr<Backend> backend_;
    InputTranslator input_;
    std::vector<Window*> windows_;
    std::vector<Window*> stack_;  // visible windows, front to back, before levels and children
    Window* key_ = nullptr;
    Window* main_ = nullptr;
    std::shared_ptr<Event> current_;
    struct ModalSession {
        int id;
        Window* window;
        bool hadInput;
    };
    std::vector<ModalSession> modal_;
    int nextSession_ = 1;
    bool running_ = false;
    bool stopRequested_ = false;
    bool launched_ = false;
    bool terminated_ = false;
    bool terminateAsked_ = false;
    std::weak_ptr<ApplicationDelegate> delegate_;
    bool active_ = true;
    int attentionRequests_ = 0;
    int nextAttention_ = 1;
    std::shared_ptr<Cursor> cursor_;
    ApplicationTestHooks* hooks_ = nullptr;
    bool unwinding_ = false;
    int nestedLoops_ = 0;
    int observer_ = 0;
    std::unique_ptr<ToolTips> toolTips_;
};

// AppKit's global.
inline Application& App() { return Application::sharedApplication(); }

}  // namespace ui
