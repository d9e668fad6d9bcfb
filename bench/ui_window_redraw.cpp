// Redrawing a full settings window: 1000 × 700 points, 200 controls (push buttons, check boxes,
// labels, editable fields, pop-ups) and a 50-row table in a scroll view, drawn whole each frame
// into the headless backing store. After the first frame no text may be laid out again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ns/application.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window.h"

namespace {

// The data source ignores its view and column arguments. A row's string depends on its index
// alone, so each frame asks for the same 50 texts although every call builds a new string.
struct Rows : ui::TableViewDataSource {
    int numberOfRowsInTableView(ui::TableView*) override { return 50; }
    cf::Value objectValueForTableColumn(ui::TableView*, ui::TableColumn*, int row) override {
        return cf::Value("Output size " + std::to_string(row));
    }
};

// The table is given the address of rows, so rows is declared before window: members are destroyed
// in reverse order, and the source then outlives this struct's hold on the window.
struct Scene {
    Rows rows;
    std::shared_ptr<ui::Window> window;
    // Counts the table as well as the grid's controls, and also picks each grid control's kind and
    // text.
    int controls = 0;

    Scene() {
        ns::MainThread::markMainThread();
        ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
        window = std::make_shared<ui::Window>(ui::Rect(20, 100, 1000, 700), ui::TitledWindowMask);
        ui::View* content = window->contentView();
        const ui::Rect tableArea(640, 10, 350, 350);
        auto scroll = std::make_shared<ui::ScrollView>(tableArea);
        scroll->setHasVerticalScroller(true);
        scroll->setBorderType(ui::BezelBorder);
        auto table = std::make_shared<ui::TableView>();
        table->addTableColumn(std::make_shared<ui::TableColumn>("column1"));
        table->setDataSource(&rows);
        scroll->setDocumentView(table);
        content->addSubview(scroll);
        table->sizeLastColumnToFit();
        table->reloadData();
        table->selectRow(2, false);
        ++controls;
        // The table is control 1, so the grid adds 199. Rows 0 to 11 lie clear of the table and
        // take 10 each (120); from row 12 (y = 358) only columns 0 to 5 are free. Thirteen such
        // rows bring 78 more, and row 25 gives the last one. Changing the cell size or tableArea
        // can leave fewer than 200.
        for (int row = 0; row < 26 && controls < 200; ++row) {
            for (int col = 0; col < 10 && controls < 200; ++col) {
                const ui::Rect f(10 + col * 98, 700 - 30 - row * 26, 92, 22);
                // The table's area is widened by 4 on each side. A skipped cell does not advance
                // controls, so numbers and kinds run on without gaps.
                if (IntersectsRect(f, ui::InsetRect(tableArea, -4, -4))) continue;
                const std::string text = "Item " + std::to_string(controls);
                std::shared_ptr<ui::View> v;
                // The count is 1 at the first cell, so the grid starts with a check box, not a
                // push button.
                switch (controls % 5) {
                case 0: {
                    auto b = std::make_shared<ui::Button>(f);
                    b->setTitle(text);
                    v = b;
                    break;
                }
                case 1: {
                    auto b = std::make_shared<ui::Button>(f);
                    b->setButtonType(ui::SwitchButton);
                    b->setTitle(text);
                    // Check boxes get the numbers 1, 6, 11, 16 and so on, so their states
                    // alternate between on and off.
                    b->setState(controls % 2);
                    v = b;
                    break;
                }
                case 2: v = ui::TextField::label(f, text + ":"); break;
                case 3: {
                    auto t = std::make_shared<ui::TextField>(f);
                    t->setStringValue(std::to_string(controls * 25));
                    v = t;
                    break;
                }
                default: {
                    auto p = std::make_shared<ui::PopUpButton>(f);
                    p->addItemsWithTitles({"300 dpi", "600 dpi", text});
                    v = p;
                    break;
                }
                }
                content->addSubview(v);
                ++controls;
            }
        }
        window->orderFront();
        window->display();  // the first frame lays the texts out
    }
};

void BM_FullRedraw(benchmark::State& state) {
    Scene scene;
    // The scene's constructor has already drawn one frame, so its layouts fall into this baseline.
    // Taking a difference also keeps earlier runs in the same process out of the result.
    const long layoutsAfterFirstFrame = ui::TextMetrics::drawingLayoutsMade();
    for (auto _ : state) {
        scene.window->contentView()->setNeedsDisplay(true);
        scene.window->display();
    }
    const long made = ui::TextMetrics::drawingLayoutsMade() - layoutsAfterFirstFrame;
    state.counters["controls"] = scene.controls;
    state.counters["layouts_after_first_frame"] = static_cast<double>(made);
    // The difference covers all iterations together, so a single new layout in any frame turns the
    // whole run into an error.
    if (made != 0) state.SkipWithError("text was laid out again after the first frame");
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
