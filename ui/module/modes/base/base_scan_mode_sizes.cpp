// Paper sizes, default output sizes, the output-size lists and the size-fitting helpers.
//
// The model file, the default-setting file and the user's "OutputSize.xml" are outside input: a
// table takes at most its own rows, sizes that are negative or not numbers are skipped, paper
// codes without a row give the zero size, and a saved size must name a usable unit, destination
// and size.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/cf/plist.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/mode_names.h"

using namespace uim::modes;

// Millimetres, indexed by paper code. getPaperSizeWH_Pixel96 answers code 0 and the film codes
// from 21 up from the platen areas, so it does not use the rows at those positions.
const PaperSizeTable ZEZ1800_BaseScanMode::sPaperSizeTable = {{
    {216, 297}, {90, 55},       {89, 127},      {127, 89},      {101.6, 152.4}, {152.4, 101.6}, {100, 148}, {148, 100},
    {127, 178}, {178, 127},     {210, 297},     {210, 297},     {297, 210},     {148, 210},     {148, 210}, {210, 148},
    {182, 257}, {215.9, 279.4}, {215.9, 279.4}, {279.4, 215.9}, {215.9, 355.6}, {0, 0},         {0, 0},     {0, 0},
}};

// The unit depends on the row: 0 to 15 are centimetres, such as row 10 with 21.0 x 29.7, and from
// row 16 on they are pixels, such as 640 x 480. The print and display menus pass the matching
// unit.
const OutputSizeTable ZEZ1800_BaseScanMode::sDefaultOutputSizeTable = {{
    {0, 0},         {9.0, 5.5},     {8.9, 12.7},  {12.7, 8.9},  {12.7, 17.8}, {17.8, 12.7}, {10.16, 15.24},
    {15.24, 10.16}, {10.0, 14.8},   {29.7, 42.0}, {21.0, 29.7}, {14.8, 21.0}, {25.7, 36.4}, {18.2, 25.7},
    {21.59, 35.56}, {21.59, 27.94}, {128, 128},   {640, 480},   {800, 600},   {1024, 768},  {1280, 1024},
    {1600, 1200},   {2048, 1536},   {2272, 1704}, {2592, 1944},
}};

namespace {

// Rows 0 to 15 of the model's output sizes are millimetres from generation 1500.
constexpr int kMillimetreOutputRows = 16;

// Paper-size codes that name an area rather than a row.
constexpr std::int32_t kPaperPlaten = 0;
constexpr std::int32_t kPaperADF = 32;
// Code 32 is left out of the film range because it names the ADF area. Code 33 belongs to neither
// and goes through the row check like an ordinary paper code.
bool isFilmPaperCode(std::int32_t code) { return (code >= 21 && code <= 31) || code == 34; }

// Zero is accepted, so the model file can blank a row. NaN, infinity and negative sides are
// refused.
bool isUsableSize(const SSizeDouble& s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0;
}

// The first key present wins; 0 for none.
double firstOf(const cf::Dictionary& d, std::initializer_list<const char*> keys) {
    // A key that is present ends the search even if its value is 0 or cannot be read as a number;
    // later spellings are not tried.
    for (const char* key : keys)
        if (d.contains(key)) return d.get(key).realValue(0);
    return 0;
}

// Entry i of the array replaces row i, for the rows the table has.
template <std::size_t N>
void loadRows(std::array<SSizeDouble, N>& table, const cf::Array& entries) {
    if (!entries) return;
    // A short array replaces only the leading rows: five entries touch rows 0 to 4. An entry that
    // is skipped still uses up its index, so the ones after it keep their rows.
    const std::size_t n = std::min(entries.size(), N);
    for (std::size_t i = 0; i < n; ++i) {
        const cf::Dictionary entry = entries.at(i).dictionary();
        if (!entry) continue;
        const SSizeDouble size = ZEZ1800_BaseScanMode::dictionaryToSize(entry);
        if (isUsableSize(size)) table[i] = size;
    }
}

// "~" or "~/..." from the user's home folder.
std::string expandTilde(const std::string& path) {
    // Only the user's own home is expanded: "~/a" becomes HOME plus "/a", while "~name/a" is
    // returned as it is. The size test guards the look at the second character when the path is
    // just "~".
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

std::string formatKey(const char* format, std::int32_t number) {
    char buffer[48];
    // The format must take exactly one int. A key too long for the buffer is cut off, not written
    // past its end.
    std::snprintf(buffer, sizeof buffer, format, int(number));
    return buffer;
}

double sideInUnit(const OutputSizeTriple& side, std::int32_t unit) {
    // Any unit other than 0 or 1 reads as pixels, so the unit must be checked beforehand where it
    // comes from a file.
    return unit == 0 ? side.inch : unit == 1 ? side.cm : side.pixel;
}

bool isUsableSavedSize(const ZEZ1800_OutputSize& size) {
    const std::int32_t unit = size.getUnit();
    const std::int32_t destination = size.getDestination();
    // Checked before the sides are read, since sideInUnit would take an unknown unit for pixels.
    // An unknown destination would likewise end up in the OCR list.
    if (unit < 0 || unit > 2 || destination < 0 || destination > 2) return false;
    const double w = sideInUnit(size.getOutputWidth(), unit);
    const double h = sideInUnit(size.getOutputHeight(), unit);
    // Stricter than isUsableSize: a saved size with a zero side is dropped.
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

// The output-size numbers of a menu array that have a row of the default table, in menu order.
std::vector<std::int32_t> menuNumbers(const cf::Array& numbers) {
    std::vector<std::int32_t> out;
    if (!numbers) return out;
    for (const cf::Value& item : numbers) {
        if (!item.isNumber()) continue;
        const std::int64_t n = item.intValue();
        // The range is tested on the 64-bit value before narrowing; 4294967297 cut to 32 bits
        // would otherwise pass as row 1.
        if (n >= 0 && n < kOutputSizeRows) out.push_back(static_cast<std::int32_t>(n));
    }
    return out;
}

cf::Dictionary readDictionaryFile(const std::optional<std::string>& path) {
    // A missing path and an unreadable file both give the null dictionary, which the callers treat
    // as having no defaults.
    if (!path || path->empty()) return cf::Dictionary::null();
    const auto root = cf::readPlistFile(*path);
    return root ? root->dictionary() : cf::Dictionary::null();
}

}  // namespace

// ---- tables

void ZEZ1800_BaseScanMode::loadPaperSizeTableFromXmlFile(const cf::Dictionary& scannerInfo) {
    if (!scannerInfo) return;
    loadRows(mPaperSizeTable, scannerInfo.get(kPaperSizeWH).array());
}

void ZEZ1800_BaseScanMode::loadDefaultOutputSizeTableFromXmlFile(const cf::Dictionary& scannerInfo) {
    // Without the key the method leaves before the division below, so built-in rows that are
    // already centimetres keep their values.
    if (!scannerInfo || !scannerInfo.contains(kOutputSizeWH)) return;
    loadRows(mDefaultOutputSizeTable, scannerInfo.get(kOutputSizeWH).array());
    // The scanner info must be set before this call, or the millimetre rows are not converted.
    // From generation 1500 a file value of 210 becomes 21 cm; the pixel rows from 16 on are not
    // divided.
    if (!mScannerInfo || !mScannerInfo->isVer1500Later()) return;
    for (int i = 0; i < kMillimetreOutputRows; ++i) {
        mDefaultOutputSizeTable[i].width /= 10;
        mDefaultOutputSizeTable[i].height /= 10;
    }
}

SSizeDouble ZEZ1800_BaseScanMode::getDefaultOutputSizeWH(std::int32_t number) const {
    if (number < 0 || number >= kOutputSizeRows) return {0, 0};
    return mDefaultOutputSizeTable[number];
}

SRectDouble ZEZ1800_BaseScanMode::sourceArea_Pixel96(std::int32_t code) const {
    // Any code other than 0 and 32 gets the film area, so callers must first make sure that the
    // code names an area.
    return code == kPaperPlaten ? mPlatenRect_Pixel96
           : code == kPaperADF  ? mADFPlatenRect_Pixel96
                                : mFilmPlatenRect_Pixel96;
}

SSizeDouble ZEZ1800_BaseScanMode::getPaperSizeWH_Pixel96(std::int32_t code) const {
    if (code == kPaperPlaten || code == kPaperADF || isFilmPaperCode(code)) {
        const SRectDouble r = sourceArea_Pixel96(code);
        return {r.width, r.height};
    }
    // Codes without a row (crops restored from files may name any) have no size.
    if (code < 0 || code >= kPaperSizeRows) return {0, 0};
    const SSizeDouble mm = mPaperSizeTable[code];
    // The table holds millimetres and cmToPixel takes centimetres, hence the division: code 10
    // gives 21.0 x 29.7 cm, converted at the platen resolution.
    return {cmToPixel(mm.width / 10, mPlatenResolution), cmToPixel(mm.height / 10, mPlatenResolution)};
}

SPointDouble ZEZ1800_BaseScanMode::getPaperSizePoint_Pixel96(std::int32_t code) const {
    if (code == kPaperADF || isFilmPaperCode(code)) {
        const SRectDouble r = sourceArea_Pixel96(code);
        return {r.x, r.y};
    }
    // Paper from the table and the whole platen start at the origin; only the ADF and film areas
    // have an offset of their own.
    return {0, 0};
}

// ---- dictionary readers

SRectDouble ZEZ1800_BaseScanMode::dictionaryToRect(const cf::Dictionary& d) {
    if (!d) return {0, 0, 0, 0};
    // An absent key reads as 0, so a partial dictionary still gives a rectangle. Lower-case "w"
    // and "h" are accepted by dictionaryToSize but not here.
    return {firstOf(d, {"X", "x"}), firstOf(d, {"Y", "y"}), firstOf(d, {"W", "Width"}), firstOf(d, {"H", "Height"})};
}

SSizeDouble ZEZ1800_BaseScanMode::dictionaryToSize(const cf::Dictionary& d) {
    if (!d) return {0, 0};
    return {firstOf(d, {"W", "w", "Width"}), firstOf(d, {"H", "h", "Height"})};
}

SPointDouble ZEZ1800_BaseScanMode::dictionaryToPoint(const cf::Dictionary& d) {
    if (!d) return {0, 0};
    return {firstOf(d, {"X", "x"}), firstOf(d, {"Y", "y"})};
}

// ---- output-size objects

std::string ZEZ1800_BaseScanMode::outputSizeKey(std::int32_t number) const {
    const ZEZ1800_UIScannerInfo* s = mScannerInfo.get();
    // The first test that holds picks the format, so the newest generation has to be asked first;
    // a "1300 or later" test placed on top would also catch newer models.
    const char* format = s && s->isVer1600Later()   ? kOutputSize1600Key
                         : s && s->isVer1500Later() ? kOutputSize1500Key
                         : s && s->isVer1300Later() ? kOutputSize1300Key
                                                    : kOutputSizeKey;
    return formatKey(format, number);
}

cf::Dictionary ZEZ1800_BaseScanMode::outputSizeMenuOf(const cf::Dictionary& settings, const char* modeKey) const {
    if (!settings) return cf::Dictionary::null();
    // Walks from mode to output size to menu item; a missing level gives the null dictionary
    // instead of a partial result.
    const cf::Dictionary mode = settings.get(modeKey).dictionary();
    const cf::Dictionary sizes = mode ? mode.get(kOutputSize).dictionary() : cf::Dictionary::null();
    return sizes ? sizes.get(kMenuItem).dictionary() : cf::Dictionary::null();
}

void ZEZ1800_BaseScanMode::appendDefaultOutputSizes(const cf::Dictionary& menu, const char* key,
                                                    std::int32_t destination, std::int32_t unit, OutputSizeList& list) {
    // Numbers without a row of the default table are no output size.
    for (const std::int32_t number : menuNumbers(menu.get(key).array())) {
        const std::string name = text(outputSizeKey(number).c_str());
        auto size = std::make_shared<ZEZ1800_OutputSize>(number, destination, name, unit);
        size->setCustom(false);
        // Needs no bounds check here, because menuNumbers lets through only numbers that have a
        // row.
        const SSizeDouble wh = mDefaultOutputSizeTable[number];
        size->setSize(unit, wh.width, wh.height);
        list.push_back(std::move(size));
    }
}

void ZEZ1800_BaseScanMode::createDefaultOutputSizeObjects() {
    addDefaultOutputSizeObjects(readDictionaryFile(mDefaultSettingPath));
}

void ZEZ1800_BaseScanMode::addDefaultOutputSizeObjects(const cf::Dictionary& settings) {
    // The print and display lists must already exist; createOutputSizeObjects makes them before it
    // calls down to here.
    if (!mPrintArray || !mDisplayArray) return;
    const cf::Dictionary menu = outputSizeMenuOf(settings, mUIMode == kUIModeBasic ? kStandardMode : kExtendMode);
    if (!menu) return;
    // Print is destination 0 in centimetres (unit 1), display is destination 1 in pixels (unit 2),
    // in line with the two halves of the default table.
    appendDefaultOutputSizes(menu, kPrint, 0, 1, *mPrintArray);
    appendDefaultOutputSizes(menu, kDisplay, 1, 2, *mDisplayArray);
}

void ZEZ1800_BaseScanMode::appendSavedOutputSizes() {
    if (!mSettingFilePath) return;
    // The folder and file name are joined without a separator, so one of them has to bring the
    // slash.
    const auto root = cf::readPlistFile(expandTilde(*mSettingFilePath + kOutputSizeFile));
    if (root) addSavedOutputSizeObjects(root->array());
}

void ZEZ1800_BaseScanMode::addSavedOutputSizeObjects(const cf::Array& entries) {
    if (!entries || !mPrintArray || !mDisplayArray || !mOcrArray) return;
    for (const cf::Value& entry : entries) {
        const cf::Dictionary d = entry.dictionary();
        if (!d) continue;
        auto size = std::make_shared<ZEZ1800_OutputSize>(d);
        if (!isUsableSavedSize(*size)) continue;
        size->setCustom(true);
        // Read before the object is moved into its list, since the pointer can no longer be used
        // for it afterwards.
        const std::int32_t destination = size->getDestination();
        (destination == 0 ? *mPrintArray : destination == 1 ? *mDisplayArray : *mOcrArray).push_back(std::move(size));
    }
}

void ZEZ1800_BaseScanMode::createOutputSizeObjects() {
    // New lists replace the old ones, so calling this again does not double the entries. Defaults
    // go in before the saved sizes, which puts them first in each list and lets them win in the
    // lookups.
    mPrintArray = std::make_unique<OutputSizeList>();
    mDisplayArray = std::make_unique<OutputSizeList>();
    mOcrArray = std::make_unique<OutputSizeList>();
    createDefaultOutputSizeObjects();
    appendSavedOutputSizes();
}

void ZEZ1800_BaseScanMode::ensureOutputSizeObjects() {
    // One missing list rebuilds all three, so the lookups can dereference them without further
    // tests.
    if (!mPrintArray || !mDisplayArray || !mOcrArray) createOutputSizeObjects();
}

std::shared_ptr<ZEZ1800_OutputSize> ZEZ1800_BaseScanMode::getOutputSizeObject(std::int32_t number) {
    ensureOutputSizeObjects();
    // Print is searched before display and OCR, and the first match is returned when a number
    // occurs more than once.
    for (const OutputSizeList* list : {mPrintArray.get(), mDisplayArray.get(), mOcrArray.get()})
        for (const auto& size : *list)
            if (size->getIndex() == number) return size;
    return nullptr;
}

std::shared_ptr<ZEZ1800_OutputSize> ZEZ1800_BaseScanMode::getOutputSizeObjectAtName(
    const std::optional<std::string>& name, const OutputSizeTriple& width, const OutputSizeTriple& height) {
    if (!name) return nullptr;
    ensureOutputSizeObjects();
    for (const OutputSizeList* list : {mPrintArray.get(), mDisplayArray.get(), mOcrArray.get()})
        for (const auto& size : *list) {
            if (size->getName() != name) continue;
            // The comparison uses the stored size's own unit and ignores the other two values of
            // each triple. It is exact, without tolerance, so the same name with a slightly
            // different side is not a match.
            const std::int32_t unit = size->getUnit();
            if (sideInUnit(size->getOutputWidth(), unit) == sideInUnit(width, unit) &&
                sideInUnit(size->getOutputHeight(), unit) == sideInUnit(height, unit))
                return size;
        }
    return nullptr;
}

std::vector<std::string> ZEZ1800_BaseScanMode::getDefaultOutputSizeName() const {
    // The two fixed menu texts come first, followed by the default names of both modes whatever
    // the current one is. A size found in both modes is listed twice.
    std::vector<std::string> names{text(kFlexible), text(kAdd_Delete)};
    const cf::Dictionary settings = readDictionaryFile(mDefaultSettingPath);
    for (const char* mode : {kStandardMode, kExtendMode}) {
        const cf::Dictionary menu = outputSizeMenuOf(settings, mode);
        if (!menu) continue;
        for (const char* key : {kPrint, kDisplay})
            for (const std::int32_t number : menuNumbers(menu.get(key).array()))
                names.push_back(text(outputSizeKey(number).c_str()));
    }
    return names;
}

// ---- size fitting

SSizeDouble ZEZ1800_BaseScanMode::calcSizeInSize(double a, double b, double c, double d) {
    // A side of zero or not a number has no aspect to fit.
    for (double v : {a, b, c, d})
        if (!std::isfinite(v) || v == 0) return {0, 0};
    // Fits a x b inside c x d with its aspect kept. For 200 x 100 in 50 x 20, the full width would
    // need a height of 25; that exceeds 20, so the height decides and the result is 40 x 20.
    const double h = c * b / a;
    return d < h ? SSizeDouble{d * a / b, d} : SSizeDouble{c, h};
}

SSizeDouble ZEZ1800_BaseScanMode::calcSizeOutSize(double a, double b, double c, double d) {
    for (double v : {a, b, c, d})
        if (!std::isfinite(v) || v == 0) return {0, 0};
    // The counterpart that covers c x d instead of staying inside it: 200 x 100 over 50 x 20 gives
    // 50 x 25, because the height of 25 already reaches past 20.
    const double h = c * b / a;
    return d > h ? SSizeDouble{d * a / b, d} : SSizeDouble{c, h};
}

double ZEZ1800_BaseScanMode::maltipleUnit(double percentage, double value) { return value * percentage / 100; }
