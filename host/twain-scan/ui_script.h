// The actions of a --ui-script file, one a line: what twain-scan does with the source's window
// through the toolkit's test driver. Blank lines and lines starting with "#" are skipped.
//   click title TEXT | click tag N | click tooltip TEXT   a click on the view found in the key window
//   click id IDENTIFIER                                   a click on the view of that identifier
//   click tab LABEL                                       a click on the tab of that label
//   choose TITLE INDEX                                    picks item INDEX of the pop-up showing TITLE
//   type TEXT                                             keys to the key window
//   select-all                                            Command-A to the key window (the text being
//                                                         edited is then replaced by what is typed)
//   wait idle | wait window TITLE                         runs until idle, or until the window is up
//   wait seconds N                                        runs for N seconds of real time (1 to 600): a
//                                                         scan thread's work reaches the window meanwhile
//   wait done                                             runs in real time until no window is masked
//                                                         for work under way (a preview, a scan), or
//                                                         the source asks for what the host waits for
//   drag-title DX DY                                      drags the key window by its title bar
//                                                         (points, each -2000 to 2000)
//   snapshot FILE                                         a PNG of the key window
//   dump FILE                                             the key window's view tree as JSON, with
//                                                         what each control shows (pop-up items too)
//   expect-window TITLE                                   a window with that title is up
//   expect-text TEXT                                      the key window shows TEXT (\r \n \\ escapes);
//                                                         waited for, as a window (two minutes at most)
//   wait-value title T | tag N | tooltip T >= V           until that control's value reaches V
//   drag VIEW X1 Y1 X2 Y2 [cmd|opt]                       drags in the first view of class VIEW of
//                                                         the key window, between its points (each
//                                                         -100000 to 100000), Command or Option held
//   move VIEW X Y                                         moves the pointer to that point of the view
//                                                         and reports the cursor then shown
//   drag-fraction VIEW FX1 FY1 FX2 FY2                    drags in that view between points given as
//                                                         shares (0 to 1) of its bounds, y from the top
//   view-rect VIEW FILE                                   writes "x y width height" of the shown view
//                                                         of that class (else the first) in
//                                                         the key window's snapshot (pixels from its
//                                                         top-left corner)
//   move-fraction VIEW FX FY                              moves the pointer as move does, to a point
//                                                         given as shares (0 to 1) of the view's
//                                                         bounds, y from the top
//   click-fraction VIEW FX FY                             a click at such a point of that view: in
//                                                         the key window, else in any window (a
//                                                         floating panel may hold the keys)
// Without --ui (window-less) the actions run in the main thread's turns as they can: a check
// waits until it holds, an input waits for a window to take it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twain_scan {

struct UIAction {
    enum class Kind {
        ClickTitle,
        ClickTag,
        ClickToolTip,
        ClickId,
        ClickTab,
        Choose,
        Type,
        WaitIdle,
        WaitDone,
        WaitWindow,
        WaitSeconds,
        DragTitle,
        Snapshot,
        ExpectWindow,
        ExpectText,
        WaitValue,
        Drag,
        Move,
        Dump,
        SelectAll,
        DragFraction,
        ViewRect,
        MoveFraction,
        ClickFraction
    };
    enum class By { Title, Tag, ToolTip, Identifier };
    Kind kind = Kind::WaitIdle;
    std::string text;      // title, tool tip, typed text, window title, shown text or file
    int number = 0;        // tag, item index, seconds or drag-title's DX
    int dy = 0;            // drag-title's DY
    By by = By::Title;     // wait-value's finder
    double threshold = 0;  // wait-value's value
    int line = 0;          // in the script, for messages
    // drag and move: the points in the view named by text, and the keys held.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    unsigned modifiers = 0;
    std::string file;  // view-rect's file
};

struct UIScript {
    std::vector<UIAction> actions;
    std::string error;  // "line N: why" when the script is refused (actions then empty)
};

// Every line is checked here; a bad one refuses the whole script.
UIScript parseUIScript(std::string_view text);

}  // namespace twain_scan
