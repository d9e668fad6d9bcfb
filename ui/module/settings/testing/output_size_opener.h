// The output-size editor's openers in a test: the basic mode (mode 0: its own destination, the last
// index of that destination) and the advanced mode (mode 1: the last index of both lists), each
// making its calls in the order the modes make them; scanner information by generation; and
// output-size files made from entry records.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/models/output_size.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/output_size_dialog.h"

namespace outputsize::testing {

// A model of generation 1200, 1300, 1400, 1600 (or 1700 and later), with or without the
// model description's "RoundDownOutputSizeDialog".
inline std::shared_ptr<ZEZ1800_UIScannerInfo> scannerOfGeneration(int generation, bool roundDown = false) {
    cf::Dictionary d;
    d.set("Ver1200Later", generation >= 1200);
    d.set("Ver1300Later", generation >= 1300);
    d.set("Ver1400Later", generation >= 1400);
    d.set("Ver1500Later", generation >= 1500);
    d.set("Ver1600Later", generation >= 1600);
    d.set("Ver1700Later", generation >= 1700);
    d.set("RoundDownOutputSizeDialog", roundDown);
    return std::make_shared<ZEZ1800_UIScannerInfo>(d);
}

// An entry as the editor writes it: print lengths in the inch and cm members, display ones in
// the pixel members.
inline ZEZ1800_OutputSize entry(const std::string& name, std::int32_t index, std::int32_t destination,
                                std::int32_t unit, double width, double height) {
    ZEZ1800_OutputSize e(index, destination, name, unit);
    e.setSize(unit, width, height);
    return e;
}

inline bool writeEntries(const std::string& path, const std::vector<ZEZ1800_OutputSize>& entries) {
    std::vector<cf::Value> elements;
    for (const ZEZ1800_OutputSize& e : entries) elements.emplace_back(e.getDictionary());
    return cf::writePlistFile(path, cf::Value(cf::Array::fromValues(elements)));
}

inline std::vector<ZEZ1800_OutputSize> readEntries(const std::string& path) {
    std::vector<ZEZ1800_OutputSize> out;
    if (const auto root = cf::readPlistFile(path))
        for (const cf::Value& v : root->array()) out.emplace_back(v.dictionary());
    return out;
}

struct Opening {
    std::int32_t mode = 1;              // 1 advanced, 0 basic
    std::string folder;                 // the settings folder, ending with "/"
    std::int32_t destination = 0;       // the mode's destination
    std::vector<std::string> reserved;  // the built-in names: "Flexible", "Add/Delete", the menus' sizes
    std::vector<std::int32_t> used;     // output sizes the crops use (emptied from generation 1300, as the modes do)
    std::int32_t unit = 0;              // the locale unit: 1 centimetres
    std::shared_ptr<ZEZ1800_UIScannerInfo> scanner;
};

struct Result {
    std::int32_t code = -1;  // what the modal run answered
    bool ok = false;
    std::vector<std::int32_t> deleted, updated;
    std::int32_t lastIndex = -1;  // getLastIndex (advanced) or getLastIndex: of the destination (basic)
};

// The opener's calls in order: make, create, the modal run (script acts once its session is idle;
// its input calls only post), isOkClose, and when saved the three results; then release. The
// dialog's window is published in dialogWindow while it runs. clock, when set, fixes the time of
// day of new indexes.
inline Result open(ui::testing::Driver& driver, const Opening& o, ui::Window*& dialogWindow,
                   std::function<void(ui::testing::Driver&, ZEZ1800_OutputSizeDialog&)> script,
                   namedlist::TimeOfDaySource clock = {}) {
    std::vector<std::int32_t> used = o.used;
    if (o.scanner && o.scanner->isVer1300Later()) used.clear();
    auto dialog = ZEZ1800_OutputSizeDialog::initWithMode(o.mode, o.folder, o.destination, o.reserved, used, o.unit,
                                                         o.scanner.get());
    if (clock) dialog->setClockForTesting(std::move(clock));
    dialog->createOutputSizeDialog();
    dialogWindow = dialog->getWindow();
    auto live = std::make_shared<bool>(true);
    driver.onModal([w = dialog->getWindow(), live](ui::Window* m) { return *live && m == w; },
                   [dialog, script](ui::testing::Driver& d) {
                       if (script) script(d, *dialog);
                   });
    Result r;
    r.code = dialog->showOutputSizeDialog();
    *live = false;
    dialogWindow = nullptr;
    r.ok = dialog->isOkClose();
    if (r.ok) {
        r.deleted = dialog->getDeleteIndex();
        r.updated = dialog->getUpdateIndex();
        r.lastIndex = o.mode == 1 ? dialog->getLastIndex() : dialog->getLastIndex(o.destination);
    }
    return r;
}

}  // namespace outputsize::testing
