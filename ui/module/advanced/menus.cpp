// The menus of the input-settings and output-settings boxes, filled from the "ExtendMode"
// dictionary of the model description, and the output-size menu over the base's lists.
//
// The description is outside input: an entry of a number list that is not a number is skipped,
// as a number outside the controls' lists would be, and an entry of the wrong type counts as
// missing (the fallbacks below, else an empty menu).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/layout/layout_tables.h"
#include "ui/module/models/output_size.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

// The title and the popup share one row of 310. A title that measures no more than 148 leaves both
// rectangles as they are; a wider one takes its measured width t, and the popup gets the remaining
// 310 - t.
constexpr double kSourceRowWidth = 310, kSourceTitleHeight = 17, kSourceTitleWidth = 148, kSourcePopupHeight = 26;
constexpr std::int32_t kDefaultMaxResolution = 1200;
// A separator also reads back as -1 in the tests, so this number alone does not tell the
// Add/Delete entry from a separator.
constexpr std::int32_t kAddDeleteNumber = -1;

// Asked before intValue(), so that a missing or wrongly typed value takes the fallback instead of
// being read as a number.
bool isNumber(const cf::Value& v) { return v.kind() == cf::Kind::Integer || v.kind() == cf::Kind::Real; }

// The numbers of an array, in order; entries that are not numbers (booleans neither) are left out.
std::vector<std::int32_t> numbersOf(const cf::Value& list) {
    std::vector<std::int32_t> out;
    const cf::Array array = list.array();
    // A missing value or a dictionary ends here with no numbers, which leaves the caller's loop
    // nothing to add.
    if (!array) return out;
    for (const cf::Value& item : array)
        if (isNumber(item)) out.push_back(static_cast<std::int32_t>(item.intValue()));
    return out;
}

// The null test comes before get(), and the null result can go straight into valueOf. Callers can
// therefore chain lookups unchecked: with no "FilmSize" entry this gives a null dictionary,
// valueOf an empty value, and array() on that fails into the fallback.
cf::Dictionary entryOf(const cf::Dictionary& extendMode, const char* key) {
    return extendMode ? extendMode.get(key).dictionary() : cf::Dictionary::null();
}

cf::Value valueOf(const cf::Dictionary& entry, const char* key) { return entry ? entry.get(key) : cf::Value(); }

// The pattern must hold exactly one %d and nothing else to fill in. The longest result here,
// "PAPERSIZE_1600_" with an 11-character number, is 26 characters, well inside the buffer;
// snprintf would cut anything longer.
std::string format(const char* pattern, std::int32_t n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<int>(n));
    return buffer;
}

// The paper-size list used when the model gives no "Normal"/"ADF" dictionary: title key, number,
// feeder list or platen list.
struct FixedPaper {
    // Looked up in the string table as it stands, without the generation prefix that numbered
    // titles get.
    const char* key;
    std::int32_t number;
    bool feeder;
};
// The order here is the order in the menu. Numbers are unique only within one list: 10, 16 and 17
// stand in both the platen rows and the feeder rows.
constexpr FixedPaper kFixedPaperSizes[] = {
    {"Business Card", 1, false},
    {"L Landscape", 3, false},
    {"L Portrait", 2, false},
    {"4x6", 4, false},
    {"6x4", 5, false},
    {"PostCard Landscape", 7, false},
    {"PostCard Portrait", 6, false},
    {"2L Landscape", 9, false},
    {"2L Portrait", 8, false},
    {"A5 Landscape", 15, false},
    {"A5 Portrait", 14, false},
    {"B5", 16, false},
    {"A4", 10, false},
    {"Letter", 17, false},
    {"Full Platen", 0, false},
    {"A5", 13, true},
    {"B5", 16, true},
    {"Letter", 17, true},
    {"A4", 10, true},
    {"Legal", 20, true},
};

}  // namespace

// Each block is skipped when its control was not built. Items are added to what a popup already
// holds, since nothing here empties it, so this expects popups that have not been filled yet.
void ZEZ1800_ExtendMode::setExtendItem_InputSettings(const cf::Dictionary& extendMode, bool filmUnit) {
    log("setExtendItem_InputSettings");
    // May be null; the titles then use the keys without a version. The checks run from the highest
    // version down and the first that holds wins, so with the 1300 keys paper 10 is looked up as
    // "PAPERSIZE_1300_10".
    const ZEZ1800_UIScannerInfo* info = mScannerInfo.get();
    // P(n): the paper and film titles by generation.
    const char* paperKey = info && info->isVer1600Later()   ? "PAPERSIZE_1600_%d"
                           : info && info->isVer1500Later() ? "PAPERSIZE_1500_%d"
                           : info && info->isVer1300Later() ? "PAPERSIZE_1300_%d"
                                                            : "PAPERSIZE_%d";
    const auto paperTitle = [&](std::int32_t n) { return uiText(format(paperKey, n).c_str()); };

    // 1. Image source.
    if (mImgSrcPopup) {
        const cf::Dictionary source = entryOf(extendMode, "ImageSource");
        const std::string titleKey = valueOf(source, "TitleKey").stringValue();
        // The title must be in place before it is measured below.
        mImgSrcPopup->setTitleTxtTitle(uiText(titleKey.c_str()));
        const double t =
            uim::adv::layout::measureWithin(*mImgSrcPopup->getTitleTxt(), kSourceRowWidth, kSourceTitleHeight);
        // A title of 160 gets the rectangle (0, 6, 160, 17) and moves the popup to (160, 0, 150,
        // 26). At exactly 148 nothing moves.
        if (t > kSourceTitleWidth) {
            mImgSrcPopup->setTitleTxtRect(0, 6, t, kSourceTitleHeight);
            mImgSrcPopup->setPopupBTRect(t, 0, kSourceRowWidth - t, kSourcePopupHeight);
        }
        for (const std::int32_t n : numbersOf(valueOf(source, "MenuItem"))) {
            // 1 to 4 are the film kinds. Without a film unit the list 0 to 5 shrinks to 0 and 5.
            if (!filmUnit && n >= 1 && n <= 4) continue;
            mImgSrcPopup->addPopupItemWithTitle(uiText(format("EIMS_1200_%d", n).c_str()), n);
        }
    }
    // 2. Paper size.
    if (mPaperSizePopup) {
        // An array under "MenuItem" does not convert to a dictionary and so leads to the fixed
        // list. A dictionary that lacks "ADF" gets no feeder sizes; the fixed ones are not mixed
        // in.
        const cf::Dictionary menu = valueOf(entryOf(extendMode, "PaperSize"), "MenuItem").dictionary();
        if (menu) {
            for (const std::int32_t n : numbersOf(menu.get("Normal")))
                mPaperSizePopup->addPopupItemWithTitle_number_isADF(paperTitle(n), n, false);
            for (const std::int32_t n : numbersOf(menu.get("ADF")))
                mPaperSizePopup->addPopupItemWithTitle_number_isADF(paperTitle(n), n, true);
        } else {
            for (const FixedPaper& p : kFixedPaperSizes)
                mPaperSizePopup->addPopupItemWithTitle_number_isADF(uiText(p.key), p.number, p.feeder);
        }
        // Comes after the loops, so that the platen list it shows is complete. The feeder sizes
        // wait in the popup until setADFMenu.
        mPaperSizePopup->setPlatenMenu();
    }
    // 3. Film size.
    if (mFilmSizePopup) {
        const cf::Value films = valueOf(entryOf(extendMode, "FilmSize"), "MenuItem");
        // What counts is that "MenuItem" is an array, not what it holds: an array with no number
        // among its entries gives an empty menu, not 21 and 22.
        if (films.array()) {
            for (const std::int32_t n : numbersOf(films)) mFilmSizePopup->addPopupItemWithTitle(paperTitle(n), n);
        } else {
            for (const std::int32_t n : {21, 22}) mFilmSizePopup->addPopupItemWithTitle(paperTitle(n), n);
        }
    }
    // 4. Colour mode: 2 only for film, 0, 5 and 6 only for the platen.
    if (mColorModePopup) {
        for (const std::int32_t n : numbersOf(valueOf(entryOf(extendMode, "ColorMode"), "MenuItem"))) {
            const std::string title = uiText(format("ECOM%d", n).c_str());
            // Modes such as 1, 3 and 4 go into both lists. The tests still read 0, 1, 3 for the
            // platen from the modes 0 to 4, so the popup itself holds back 4 there.
            if (n != 2) mColorModePopup->addPopupItemWithTitle_number_isFilm(title, n, false);
            if (n != 0 && n != 5 && n != 6) mColorModePopup->addPopupItemWithTitle_number_isFilm(title, n, true);
        }
        mColorModePopup->setPlatenModeMenu(false);
    }
    // 5. Unit.
    if (mUnitPopup) {
        // The same number can mean another unit by generation: 1 reads "cm" on a 1200 model and
        // "mm" on a 1400 one.
        const char* unitKey = info && info->isVer1300Later() ? "UNT_1300_%d" : "UNT%d";
        for (const std::int32_t n : numbersOf(valueOf(entryOf(extendMode, "Unit"), "MenuItem")))
            mUnitPopup->addPopupItemWithTitle(uiText(format(unitKey, n).c_str()), n);
    }
}

// The limit, the multifunction flag, the unit text and the lists are handed to the resolution box
// first, and setPlatenModeMenu then shows the platen menu from them. The output-size menu is
// rebuilt even when there is no resolution box.
void ZEZ1800_ExtendMode::setExtendItem_OutputSettings(const cf::Dictionary& extendMode) {
    log("setExtendItem_OutputSettings");
    if (mResComboBox) {
        const cf::Dictionary resolution = entryOf(extendMode, "OutputResolution");
        // 1.
        const cf::Value max = valueOf(resolution, "MaxValue");
        mResComboBox->setPlatenMaxResolusion(isNumber(max) ? static_cast<int>(max.intValue()) : kDefaultMaxResolution);
        // 2.
        if (mScannerInfo && mScannerInfo->isMFP() && mScannerInfo->isVer1200Later()) mResComboBox->setVerion12MFP(true);
        // 3.
        mResComboBox->setUnitString(uiText("DPI"));
        // 4.
        const cf::Value menu = valueOf(resolution, "MenuItem");
        // An array serves as one list for all sources, while a dictionary brings a list for each.
        // Anything else sets no list, and the menu stays empty.
        if (const cf::Array all = menu.array()) {
            mResComboBox->setAllMenuNumList(all);
        } else if (const cf::Dictionary lists = menu.dictionary()) {
            // A missing list gives nullopt, so its setter is not called at all.
            const auto listOf = [&lists](const char* key) -> std::optional<cf::Array> {
                const cf::Array a = lists.get(key).array();
                return a ? std::optional<cf::Array>(a) : std::nullopt;
            };
            if (auto a = listOf("Platen")) mResComboBox->setPlatenMenuNumList(a);
            if (auto a = listOf("MultiCrop")) mResComboBox->setMultiCropMenuNumList(a);
            if (auto a = listOf("Film")) mResComboBox->setFilmMenuNumList(a);
            if (auto a = listOf("ADF")) mResComboBox->setADFMenuNumList(a);
        }
        // 5.
        mResComboBox->setPlatenModeMenu();
    }
    // 6.
    setMenuItem_OutputSizePopupBT();
}

// Can be called again at any time: the old items go first, so a second call gives the same menu
// and not a doubled one.
void ZEZ1800_ExtendMode::setMenuItem_OutputSizePopupBT() {
    log("setMenuItem_OutputSizePopupBT");
    if (!mOutSizePopup) return;
    // 1. and 2.
    mOutSizePopup->removeAllPopupItems();
    // Must run before printArray() and displayArray() are read below, so that the menu shows the
    // fresh lists.
    createOutputSizeObjects();
    // 3. to 8. The text-recognition list is not offered here.
    mOutSizePopup->addPopupItemWithTitle(uiText("Flexible"), 0);
    // A null list adds nothing and a null entry is passed over, but the separators around the
    // lists are added regardless.
    const auto addList = [this](const uim::modes::OutputSizeList* list) {
        if (!list) return;
        for (const auto& size : *list)
            if (size) mOutSizePopup->addPopupItemWithTitle(size->getName().value_or(""), size->getIndex());
    };
    addList(printArray());
    mOutSizePopup->addSeparatorItem();
    addList(displayArray());
    mOutSizePopup->addSeparatorItem();
    mOutSizePopup->addPopupItemWithTitle(uiText("Add/Delete"), kAddDeleteNumber);
}
