// ui-demo: a window with every control of the toolkit, a table of 100 rows, pictures, a modal
// OK/Cancel dialog, the open panel, a sound button and a timer-fed progress bar.
//
//   ui-demo            on the X display (DISPLAY), until the window is closed
//   ui-demo --out DIR  headless: writes main.png, dialog.png, open-panel.png and screen.png
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/image_view.h"
#include "platform/ui/matrix.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/panel.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/sound.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace {

using ui::Rect;

// A quarter second of 440 Hz as a 16-bit mono WAV in a private temporary file; "" on failure.
std::string writeTone() {
    // An empty TMPDIR counts as unset.
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/ui-demo-tone-XXXXXX";
    // mkstemp replaces the X's inside path itself, so path holds the real file name afterwards. It
    // also creates and opens the file, so no other program can take the name in between.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    // Integer division gives 22050 / 4 = 5512 samples, so the sound data is 11024 bytes long.
    constexpr std::uint32_t kRate = 22050, kSamples = kRate / 4;
    std::vector<std::uint8_t> wav;
    // Appends the lowest bytes of v, low byte first, as WAV wants them whatever the machine's own
    // byte order: word(16, 4) adds 16, 0, 0, 0.
    auto word = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Copies exactly four characters and leaves out the terminating zero, so a tag must be four
    // long; hence the space in "fmt ".
    auto text = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus 11024 of sound is 11060.
    text("RIFF"), word(36 + 2 * kSamples, 4), text("WAVE");
    // In order: chunk length 16, plain PCM, one channel, samples per second, bytes per second
    // (44100), bytes per sample frame, bits per sample. The byte counts follow from 16-bit mono
    // and must change with it.
    text("fmt "), word(16, 4), word(1, 2), word(1, 2), word(kRate, 4), word(2 * kRate, 4), word(2, 2), word(16, 2);
    text("data"), word(2 * kSamples, 4);
    for (std::uint32_t i = 0; i < kSamples; ++i)
        word(static_cast<std::uint16_t>(
                 static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / kRate))),
             2);
    // A short write counts as a failure too, and the partial file is then removed so that none is
    // left behind.
    const bool written = ::write(fd, wav.data(), wav.size()) == static_cast<ssize_t>(wav.size());
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

// Puts a new view into its parent and returns it with its own type, so that a caller can create,
// place and set it up in one chain.
template <class T>
std::shared_ptr<T> add(ui::View* parent, std::shared_ptr<T> v) {
    parent->addSubview(v);
    return v;
}

// A label is an ordinary text field with editing, bezel and background turned off. The returned
// pointer lets callers change its text later, as the status line does.
std::shared_ptr<ui::TextField> label(ui::View* parent, const Rect& r, const std::string& text) {
    auto l = add(parent, std::make_shared<ui::TextField>(r));
    l->setStringValue(text);
    l->setEditable(false);
    l->setBezeled(false);
    l->setDrawsBackground(false);
    return l;
}

std::shared_ptr<ui::Button> button(ui::View* parent, const Rect& r, const std::string& title, const std::string& action,
                                   std::function<void()> fn) {
    auto b = add(parent, std::make_shared<ui::Button>(r));
    b->setTitle(title);
    // The callback is moved into the action, which then owns whatever it captured. The sender is
    // dropped, so callbacks that need a control must capture it.
    b->setAction({action, [fn = std::move(fn)](ui::Responder*) { fn(); }});
    return b;
}

struct Rows : ui::TableViewDataSource {
    int numberOfRowsInTableView(ui::TableView*) override { return 100; }
    cf::Value objectValueForTableColumn(ui::TableView*, ui::TableColumn*, int row) override {
        // Rows count from 0 and the texts from 1: row 0 reads "Row 1" and row 99 reads "Row 100".
        // The column is ignored, since the table has just one.
        return cf::Value("Row " + std::to_string(row + 1));
    }
};

struct QuitWithLastWindow : ui::ApplicationDelegate {
    bool applicationShouldTerminateAfterLastWindowClosed(ui::Application*) override { return true; }
};

// The OK/Cancel dialog; run modally on a display, only shown for --out.
std::shared_ptr<ui::Panel> makeDialog() {
    // The position 0, 0 is provisional, because center() places the panel once it is filled.
    auto d = std::make_shared<ui::Panel>(Rect(0, 0, 320, 110), ui::TitledWindowMask);
    d->setTitle("Confirm");
    label(d->contentView(), Rect(20, 66, 280, 17), "Apply the settings to the next scan?");
    auto ok = button(d->contentView(), Rect(214, 14, 90, 32), "OK",
                     "ok:", [] { ui::App().stopModalWithCode(ui::kOKButton); });
    ok->setKeyEquivalent("\r");
    auto cancel = button(d->contentView(), Rect(118, 14, 90, 32), "Cancel",
                         "cancel:", [] { ui::App().stopModalWithCode(ui::kCancelButton); });
    // The key equivalent is a string, so the single escape character is wrapped in one.
    cancel->setKeyEquivalent(std::string(1, ui::kEscapeCharacter));
    d->center();
    return d;
}

// Owns the main window and all that its callbacks use. The button and timer callbacks capture this
// object's address, so a Demo has to stay in place and alive while they can run.
struct Demo {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextField> status;
    std::shared_ptr<ui::ProgressIndicator> progress;
    Rows rows;
    ns::Timer timer;
    std::string tonePath;
    std::unique_ptr<ui::Sound> sound;

    Demo() {
        ui::View* c = makeWindow();
        addTextAndChoices(c);
        addValueControls(c);
        addPictures(c);
        progress = add(c, std::make_shared<ui::ProgressIndicator>(Rect(20, 90, 240, 20)));
        progress->setIndeterminate(false);
        addTabs(c);
        addTable(c);
        status = label(c, Rect(20, 20, 640, 17), "Ready.");
        addActionButtons(c);
        // The timer starts last, when the progress bar that its callback reads and writes exists.
        startProgressTimer();
    }
    // The timer goes first because its callback points into this object. The sound is let go
    // before the file it was made from is removed, and an empty path means that there is no file
    // to remove.
    ~Demo() {
        timer.invalidate();
        sound.reset();
        if (!tonePath.empty()) ::unlink(tonePath.c_str());
    }

private:
    // The closable main window; its content view.
    ui::View* makeWindow() {
        window = std::make_shared<ui::Window>(
            Rect(120, 120, 680, 520), ui::TitledWindowMask | ui::ClosableWindowMask | ui::MiniaturizableWindowMask);
        window->setTitle("ui-demo");
        // The window belongs to the shared pointer in this object, so closing it is not to release
        // it as well.
        window->setReleasedWhenClosed(false);
        return window->contentView();
    }

    // A text field with its label, a check box and three radio buttons.
    static void addTextAndChoices(ui::View* c) {
        label(c, Rect(20, 480, 60, 17), "Name:");
        auto name = add(c, std::make_shared<ui::TextField>(Rect(84, 477, 180, 22)));
        name->setStringValue("Scan 1");
        auto check = add(c, std::make_shared<ui::Button>(Rect(20, 446, 200, 18)));
        check->setButtonType(ui::SwitchButton);
        check->setTitle("Descreen");
        auto radios = add(c, std::make_shared<ui::Matrix>(
                                 Rect(20, 376, 200, 60), ui::RadioModeMatrix,
                                 [] {
                                     auto cell = std::make_shared<ui::ButtonCell>("Option");
                                     cell->setButtonType(ui::RadioButton);
                                     return cell;
                                 },
                                 3, 1));
        const char* titles[] = {"Colour", "Grey", "Black and white"};
        for (int i = 0; i < 3; ++i) radios->cellAtRow(i, 0)->setTitle(titles[i]);
    }

    // A slider and a stepper that show their values, a pop-up of resolutions and a time picker.
    static void addValueControls(ui::View* c) {
        auto slider = add(c, std::make_shared<ui::Slider>(Rect(20, 340, 180, 24)));
        slider->setMinValue(0);
        slider->setMaxValue(100);
        slider->setDoubleValue(40);
        auto value = label(c, Rect(210, 344, 50, 17), "40");
        // The action is stored in the slider, so it captures the slider as a plain pointer; a
        // shared one would make the slider keep itself alive. The label is captured as a shared
        // pointer, since nothing else here holds it once this function returns, apart from the
        // view. The cast cuts off the fraction: 40.9 shows as 40.
        slider->setAction({"slide:", [value, s = slider.get()](ui::Responder*) {
                               value->setStringValue(std::to_string(static_cast<int>(s->doubleValue())));
                           }});
        label(c, Rect(20, 310, 80, 17), "Copies:");
        auto copies = label(c, Rect(104, 310, 30, 17), "1");
        auto stepper = add(c, std::make_shared<ui::Stepper>(Rect(136, 304, 19, 27)));
        stepper->setMinValue(1);
        stepper->setMaxValue(99);
        stepper->setDoubleValue(1);
        // Captures follow the same pattern as the slider's: the stepper plain, the label shared.
        stepper->setAction({"step:", [copies, s = stepper.get()](ui::Responder*) {
                                copies->setStringValue(std::to_string(static_cast<int>(s->doubleValue())));
                            }});
        auto popUp = add(c, std::make_shared<ui::PopUpButton>(Rect(20, 264, 180, 26)));
        popUp->addItemsWithTitles({"150 dpi", "300 dpi", "600 dpi", "1200 dpi"});
        // Indexes start at 0, so this picks "300 dpi".
        popUp->selectItemAtIndex(1);
        label(c, Rect(20, 232, 90, 17), "Quiet after:");
        auto time = add(c, std::make_shared<ui::DatePicker>(Rect(114, 228, 100, 27)));
        // Setting the time sends no action; it only fills the field with 22:30.
        time->setTime(22, 30);
    }

    // Pictures: drawn by the toolkit (its cursors) until the suite's own pictures are built.
    static void addPictures(ui::View* c) {
        auto box = add(c, std::make_shared<ui::Box>(Rect(20, 120, 240, 100)));
        box->setTitle("Pictures");
        const std::shared_ptr<ui::Cursor> cursors[] = {ui::Cursor::arrowCursor(), ui::Cursor::IBeamCursor(),
                                                       ui::Cursor::crosshairCursor(), ui::Cursor::pointingHandCursor()};
        for (int i = 0; i < 4; ++i) {
            // The views are 48 wide and 54 apart, at x = 8, 62, 116 and 170, which leaves gaps of
            // 6.
            auto iv = add(box->contentView(), std::make_shared<ui::ImageView>(Rect(8 + i * 54, 8, 48, 48)));
            iv->setImage(cursors[i]->image());
            // The 16-pixel pictures are stretched to the view's 48 by 48, three times their size
            // each way.
            iv->setImageScaling(ui::ImageScaleAxesIndependently);
        }
    }

    static void addTabs(ui::View* c) {
        auto tabs = add(c, std::make_shared<ui::TabView>(Rect(280, 360, 380, 140)));
        for (const char* t : {"Scan", "Colour"}) {
            auto item = std::make_shared<ui::TabViewItem>(t);
            item->setLabel(t);
            auto view = std::make_shared<ui::View>(Rect(0, 0, 360, 100));
            // The label goes into the page before the page goes to its tab item; the item then
            // shares ownership of the page through setView.
            label(view.get(), Rect(10, 50, 320, 17), std::string("The ") + t + " settings go here.");
            item->setView(view);
            tabs->addTabViewItem(item);
        }
    }

    // The hundred rows in a scrolled table.
    void addTable(ui::View* c) {
        auto scroll = add(c, std::make_shared<ui::ScrollView>(Rect(280, 90, 380, 260)));
        scroll->setHasVerticalScroller(true);
        scroll->setBorderType(ui::BezelBorder);
        // The content size is read after the scroller and border are set, so that the width can
        // take account of them.
        auto table = std::make_shared<ui::TableView>(Rect(0, 0, scroll->contentSize().width, 100));
        table->addTableColumn(std::make_shared<ui::TableColumn>("column1"));
        table->setDataSource(&rows);
        scroll->setDocumentView(table);
    }

    // The dialog, open panel and sound buttons, which report in the status line, and Quit.
    void addActionButtons(ui::View* c) {
        button(c, Rect(20, 46, 110, 32), "Dialog...", "showDialog:", [this] { showDialog(); });
        button(c, Rect(136, 46, 110, 32), "Open...", "showOpenPanel:", [this] { showOpenPanel(); });
        button(c, Rect(252, 46, 110, 32), "Sound", "playSound:", [this] { playSound(); });
        // Needs nothing from this object, so unlike its neighbours it captures nothing.
        auto ok = button(c, Rect(570, 46, 90, 32), "Quit", "quit:", [] { ui::App().terminate(); });
        ok->setKeyEquivalent("\r");
    }

    void showDialog() {
        auto d = makeDialog();
        // Blocks until a button of the dialog calls stopModalWithCode, whose code is returned
        // here. The local pointer keeps the panel alive for that time.
        const int code = ui::App().runModalForWindow(d.get());
        d->orderOut();
        status->setStringValue(code == ui::kOKButton ? "The dialog answered OK." : "The dialog was cancelled.");
    }

    void showOpenPanel() {
        auto p = std::make_shared<ui::OpenPanel>();
        p->setCanCreateDirectories(true);
        const int code = p->runModal();
        // The list is tested before front(), which must not be called on an empty one. An OK
        // without a file therefore also reads "Nothing chosen."
        status->setStringValue(code == ui::kOKButton && !p->filenames().empty() ? "Chosen: " + p->filenames().front()
                                                                                : "Nothing chosen.");
    }

    // The tone file is written on the first press only.
    void playSound() {
        // The path is kept in tonePath as well as given to the sound, because the destructor needs
        // it to delete the file.
        if (!sound) {
            tonePath = writeTone();
            sound = std::make_unique<ui::Sound>(tonePath, false);
        }
        status->setStringValue(sound->play() ? "Sound: playing." : "Sound: no player could start.");
    }

    // The progress bar fills step by step and starts over, in tracking loops too.
    void startProgressTimer() {
        // Ticks every 0.1 seconds and repeats. Tracking mode is included so that the bar also
        // moves while a control is following the mouse.
        timer = ns::RunLoop::main().addTimer(
            0.1, true,
            [this] {
                // The maximum itself is shown for one tick before the restart: with a maximum of
                // 100 the values run 98, 99, 100, 0, 1.
                const double next = progress->doubleValue() >= progress->maxValue() ? 0 : progress->doubleValue() + 1;
                progress->setDoubleValue(next);
                progress->setNeedsDisplay(true);
            },
            ns::kDefaultRunLoopMode | ns::kEventTrackingRunLoopMode);
    }
};

// Returns the program's exit code: 0 when all pictures were written, 1 when at least one failed, 2
// when the backend is not the headless one.
int writeAll(const std::string& dir) {
    std::error_code ec;
    // The error code form keeps this from throwing. Its result is not looked at, because a missing
    // folder shows up in the writes below.
    std::filesystem::create_directories(dir, ec);
    // main comes here without calling useDisplay(). The cast gives null for another kind of
    // backend, which could not write windows as PNGs.
    auto* headless = dynamic_cast<ui::HeadlessBackend*>(&ui::App().backend());
    if (!headless) {
        std::fprintf(stderr, "ui-demo: --out needs the headless backend\n");
        return 2;
    }
    int failures = 0;
    // Draws the window first, so that the picture has its present content, then saves it by window
    // number. A failure is counted and the remaining pictures are still tried.
    auto write = [&](ui::Window& w, const char* name) {
        w.display();
        const std::string path = dir + "/" + name;
        if (!headless->writePNG(w.windowNumber(), path)) {
            std::fprintf(stderr, "ui-demo: cannot write %s\n", path.c_str());
            ++failures;
        } else {
            std::printf("%s\n", path.c_str());
        }
    };
    Demo demo;
    // The application's run loop is not started on this path, so the bar is given a value by hand
    // to appear partly filled.
    demo.progress->setDoubleValue(60);
    demo.window->makeKeyAndOrderFront();
    write(*demo.window, "main.png");
    auto dialog = makeDialog();
    dialog->makeKeyAndOrderFront();
    write(*dialog, "dialog.png");
    // The dialog and later the panel are ordered out after their own pictures, before the whole
    // screen is rendered.
    dialog->orderOut();
    auto panel = std::make_shared<ui::OpenPanel>();
    panel->setCanCreateDirectories(true);
    panel->makeKeyAndOrderFront();
    panel->setDirectory(dir);  // shown: lists the folder
    write(*panel, "open-panel.png");
    panel->orderOut();
    if (!headless->renderScreen(dir + "/screen.png")) ++failures;
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Done before anything else, so that the thread is marked by the time the application and its
    // run loop are used.
    ns::MainThread::markMainThread();
    for (int i = 1; i < argc; ++i) {
        // Both ways through the loop body return, so only the first argument decides: "--out" with
        // a folder writes the pictures, and anything else, including "--out" alone, prints the
        // usage.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) return writeAll(argv[i + 1]);
        std::fprintf(stderr, "usage: ui-demo [--out DIR]\n");
        return 2;
    }
    if (!ui::App().useDisplay()) {
        std::fprintf(stderr, "ui-demo: no X display; ui-demo --out DIR writes the windows as PNGs\n");
        return 1;
    }
    // This local pointer keeps the delegate alive until run() has returned. Being declared before
    // demo, it is also destroyed after it.
    auto delegate = std::make_shared<QuitWithLastWindow>();
    ui::App().setDelegate(delegate);
    Demo demo;
    demo.window->makeKeyAndOrderFront();
    ui::App().run();
    return 0;
}
