// The enabling rules of the preview toolbar: four tables (basic and advanced, before and from
// generation 1500) of one cell per button and scan mode, the whole-set switch, the mouse-down gate
// of the advanced set and the tool tips.
#include <array>
#include <functional>
#include <optional>

#include "ui/module/modes/toolbar/toolbar.h"

using Toolbar = ZEZ1800_Toolbar;

namespace {

// The buttons that the tables name, in table order.
enum Button : int {
    // The values are the row numbers of the rule tables and of Controls alike. They start at 0
    // without gaps, and kButtonCount has to stay last because it gives both their size.
    PlatenThumb,
    FilmThumb,
    ShowAllCrop,
    ClearPrev,
    Crop,
    Zoom,
    Hand,
    Mirror,
    Left,
    Right,
    CheckOn,
    CheckOff,
    AutoCrop,
    DeleteCrop,
    SelectAllCropPush,
    SelectAllCrop,
    SelectAllFramePush,
    SelectAllFrame,
    MultiCropPush,
    Info,
    Help,
    kButtonCount
};

// A cell: what the button's enabled state becomes. Keep leaves it; the others are the conditions
// of the rules over P (preview shown), T (hand can act), N (crop count), M (multi-crop mode),
// Z (zoom scan shown) and the colour mode.
enum class Cell : unsigned char {
    // Keep is the first value, so a zero-initialised cell leaves its button alone rather than
    // switching it off.
    Keep,
    Off,
    On,
    P,
    T,
    N1,
    N2,
    P_N2,
    P_nZ,
    P_nZ_N_ne1,
    P_or_M,
    P_nM,
    T_nM,
    N1_and_M_or_nZ,
    N1_nZ,
    N2_nM_nZ,
    N2_nZ,
    Off_if_M,
    MultiCrop,
};

// The values are filled by position, mostly with neighbouring bools, so the order of the arguments
// has to match. The colour mode is read only by the MultiCrop cell.
struct State {
    bool p, t;
    std::int32_t n;
    bool m, z;
    std::int32_t colorMode;
};

// An empty result means that the button keeps its state, which is not the same as false. Callers
// must test for a value before they use it.
std::optional<bool> evaluate(Cell c, const State& s) {
    switch (c) {
    case Cell::Keep: return std::nullopt;
    case Cell::Off: return false;
    case Cell::On: return true;
    case Cell::P: return s.p;
    case Cell::T: return s.t;
    case Cell::N1: return s.n >= 1;
    case Cell::N2: return s.n >= 2;
    case Cell::P_N2: return s.p && s.n >= 2;
    case Cell::P_nZ: return s.p && !s.z;
    // A count of 0 passes as well as 2 or more; only exactly 1 switches the button off.
    case Cell::P_nZ_N_ne1: return s.p && !s.z && s.n != 1;
    case Cell::P_or_M: return s.p || s.m;
    case Cell::P_nM: return s.p && !s.m;
    case Cell::T_nM: return s.t && !s.m;
    // The crop is needed in both cases. One crop with the zoom scan shown gives false, unless
    // multi-crop mode is on.
    case Cell::N1_and_M_or_nZ: return s.n >= 1 && (s.m || !s.z);
    case Cell::N1_nZ: return s.n >= 1 && !s.z;
    case Cell::N2_nM_nZ: return s.n >= 2 && !s.m && !s.z;
    case Cell::N2_nZ: return s.n >= 2 && !s.z;
    // This cell can only switch off. When multi-crop mode ends, the button is not switched on
    // again by it.
    case Cell::Off_if_M: return s.m ? std::optional<bool>(false) : std::nullopt;
    // The order of the tests counts. With multi-crop mode on, the result is true even without a
    // preview or in colour mode 2; with it off, colour modes 2 and 4 give false before the preview
    // is looked at.
    case Cell::MultiCrop:
        if (s.m) return true;
        if (s.colorMode == 2 || s.colorMode == 4) return false;
        return s.p && !s.z;
    }
    // Reached only by a value outside the enumeration; it leaves the button alone.
    return std::nullopt;
}

// Columns: scan modes 0 platen, 1 platen with thumbnails, 2 film, 3 film with thumbnails,
// 4 feeder, and any other scan mode.
using Rule = std::array<std::array<Cell, 6>, kButtonCount>;
// The short names keep the columns of the tables aligned; cells that depend on a condition are
// written out.
constexpr Cell K = Cell::Keep, F = Cell::Off, O = Cell::On;

// Basic set, generations before 1500 (rows the set lacks stay Keep).
constexpr Rule kBasic14 = [] {
    // Each table is built by a constexpr lambda that is called at once, so rows can be assigned by
    // name in whatever order while the result is still a compile-time constant.
    Rule r{};
    for (auto& row : r) row.fill(K);
    //                 0 platen        1  2 film        3 film, thumbs  4 feeder  other
    r[PlatenThumb] = {F, K, F, F, F, K};
    r[FilmThumb] = {F, K, O, O, F, K};
    r[AutoCrop] = {Cell::P, K, F, F, F, K};
    r[DeleteCrop] = {Cell::N1, K, Cell::N1, F, F, K};
    r[SelectAllCrop] = {F, K, F, F, F, K};
    r[Mirror] = {F, K, Cell::P, Cell::P, F, K};
    r[Left] = {Cell::P, K, Cell::P, Cell::P, F, K};  // rotate left, rotate right
    // This copies the row as it stands now, so the row on the right must be filled before. The
    // same holds for the other copied rows.
    r[Right] = r[Left];
    r[CheckOn] = {F, K, F, Cell::P, F, K};  // check all, uncheck all
    r[CheckOff] = r[CheckOn];
    r[SelectAllFrame] = {F, K, F, F, F, K};
    // On in the last column too, so these two are enabled even for a scan mode outside 0 to 4. The
    // tables for 1500 and later keep their state there.
    r[Info] = {O, O, O, O, O, O};  // information, help
    r[Help] = r[Info];
    return r;
}();

// Basic set, generation 1500 and later.
constexpr Rule kBasic15 = [] {
    Rule r{};
    for (auto& row : r) row.fill(K);
    //                 0 platen   1 platen, thumbs   2 film     3 film, thumbs    4 feeder  other
    r[PlatenThumb] = {O, O, F, F, F, K};
    r[FilmThumb] = {F, F, O, O, F, K};
    r[AutoCrop] = {Cell::P, F, F, F, F, K};
    r[DeleteCrop] = {Cell::N1, F, Cell::N1, F, F, K};
    r[SelectAllCrop] = {Cell::N2, F, Cell::N2, F, F, K};
    r[Mirror] = {F, F, Cell::P, Cell::P, F, K};
    r[Left] = {Cell::P, Cell::P, Cell::P, Cell::P, F, K};
    r[Right] = r[Left];
    // At least two frames are needed here, while the older table asks only for a preview. With a
    // preview and one frame, both check buttons are off.
    r[CheckOn] = {F, Cell::P_N2, F, Cell::P_N2, F, K};
    r[CheckOff] = r[CheckOn];
    r[SelectAllFrame] = {F, Cell::P_nZ_N_ne1, F, Cell::P_nZ_N_ne1, F, K};
    r[Info] = {O, O, O, O, O, K};
    r[Help] = r[Info];
    return r;
}();

// Advanced set, generations before 1500.
constexpr Rule kAdvanced14 = [] {
    Rule r{};
    for (auto& row : r) row.fill(K);
    //                       0 platen              1  2 film          3 film, thumbs  4 feeder  other
    r[PlatenThumb] = {F, K, F, F, F, K};
    r[FilmThumb] = {F, K, O, O, F, K};
    r[ShowAllCrop] = {F, K, Cell::P_nZ, F, F, K};
    // In the platen column the button also works without a preview as long as multi-crop mode is
    // on. That mode plays a part in this column only; the film columns never ask for it.
    r[ClearPrev] = {Cell::P_or_M, K, Cell::P, Cell::P, F, K};
    r[Crop] = {Cell::P_nM, K, Cell::P, F, F, K};  // crop, zoom
    r[Zoom] = r[Crop];
    r[Hand] = {Cell::T_nM, K, Cell::T, F, F, K};
    r[Mirror] = {F, K, Cell::P, Cell::P, F, K};
    r[Left] = {Cell::P_nM, K, Cell::P, Cell::P, F, K};
    r[Right] = r[Left];
    r[CheckOn] = {F, K, F, Cell::P, F, K};
    r[CheckOff] = r[CheckOn];
    r[AutoCrop] = {Cell::P_nM, K, F, F, F, K};
    r[DeleteCrop] = {Cell::N1_and_M_or_nZ, K, Cell::N1_nZ, F, F, K};
    // The tool button of the same purpose is off in its own row below, because this older layout
    // places the push button instead.
    r[SelectAllCropPush] = {Cell::N2_nM_nZ, K, Cell::N2_nZ, F, F, K};
    r[SelectAllCrop] = {F, K, F, F, F, K};
    r[SelectAllFramePush] = {F, K, F, Cell::P_nZ, F, K};
    r[SelectAllFrame] = {Cell::Off_if_M, K, F, F, F, K};
    r[MultiCropPush] = {Cell::MultiCrop, K, F, F, F, K};
    r[Info] = {O, O, O, O, O, O};
    r[Help] = r[Info];
    return r;
}();

// Advanced set, generation 1500 and later; the three push buttons of the older layout play no part.
constexpr Rule kAdvanced15 = [] {
    // The rows of the push buttons are not assigned and so stay Keep in every column.
    Rule r{};
    for (auto& row : r) row.fill(K);
    //                   0 platen      1 platen, thumbs   2 film        3 film, thumbs    4 feeder  other
    r[PlatenThumb] = {O, O, F, F, F, K};
    r[FilmThumb] = {F, F, O, O, F, K};
    r[ClearPrev] = {Cell::P, Cell::P, Cell::P, Cell::P, F, K};
    r[ShowAllCrop] = {F, F, Cell::P_nZ, F, F, K};
    r[Crop] = {Cell::P, F, Cell::P, F, F, K};
    r[Zoom] = r[Crop];
    r[Hand] = {Cell::T, F, Cell::T, F, F, K};
    r[Mirror] = {F, Cell::P, Cell::P, Cell::P, F, K};
    r[Left] = {Cell::P, Cell::P, Cell::P, Cell::P, F, K};
    r[Right] = r[Left];
    r[CheckOn] = {F, Cell::P_N2, F, Cell::P_N2, F, K};
    r[CheckOff] = r[CheckOn];
    r[AutoCrop] = {Cell::P, F, F, F, F, K};
    r[DeleteCrop] = {Cell::N1_nZ, F, Cell::N1_nZ, F, F, K};
    r[SelectAllCrop] = {Cell::N2_nZ, F, Cell::N2_nZ, F, F, K};
    r[SelectAllFrame] = {K, Cell::P_nZ_N_ne1, F, Cell::P_nZ_N_ne1, F, K};
    r[Info] = {O, O, O, O, O, K};
    r[Help] = r[Info];
    return r;
}();

// The set's controls by table row: what a rule enables and the tool tip refresh reads.
struct Control {
    // At most one pointer is set, and both are null for a button that the set lacks. They do not
    // own the controls; the toolbar's slots do, so a Control is meant for use within one call.
    ZEZ1800_UI_ToolButtonBase* tool = nullptr;
    ZEZ1800_UI_PushButton* push = nullptr;
    explicit operator bool() const { return tool || push; }
    void setEnabled(bool on) const {
        if (tool) tool->setEnabled(on);
        if (push) push->setEnabled(on);
    }
    // The tool button keeps its own enabled state beside the control's.
    bool isEnabled() const { return tool ? tool->isEnabled() : push && push->getPushBT()->isEnabled(); }
    // Gives the control inside the wrapper, which is where tool tips are kept, or null for an
    // empty row.
    ui::Control* inner() const {
        if (tool) return tool->getToolBT().get();
        if (push) return push->getPushBT().get();
        return nullptr;
    }
};
using Controls = std::array<Control, kButtonCount>;

// Rows for buttons that the basic set does not have stay empty, and the code that walks the table
// skips them.
Controls controlsOf(const Toolbar::BasicSet& s) {
    Controls c{};
    c[PlatenThumb].tool = s.platenThumbnail.get();
    c[FilmThumb].tool = s.filmThumbnail.get();
    c[Mirror].tool = s.mirror.get();
    c[Left].tool = s.left.get();
    c[Right].tool = s.right.get();
    c[CheckOn].tool = s.checkOnAllFrame.get();
    c[CheckOff].tool = s.checkOffAllFrame.get();
    c[AutoCrop].tool = s.autoCrop.get();
    c[DeleteCrop].tool = s.deleteCrop.get();
    c[SelectAllCrop].tool = s.selectAllCrop.get();
    c[SelectAllFrame].tool = s.selectAllFrame.get();
    c[Info].tool = s.info.get();
    c[Help].tool = s.help.get();
    return c;
}

// The shared rows come from the basic overload, which is handed the base part of the same set. The
// select-all tool and push buttons have separate rows, so a table can rule each of them on its
// own.
Controls controlsOf(const Toolbar::AdvancedSet& s) {
    Controls c = controlsOf(static_cast<const Toolbar::BasicSet&>(s));
    c[ShowAllCrop].tool = s.showAllCrop.get();
    c[ClearPrev].tool = s.clearPrev.get();
    c[Crop].tool = s.crop.get();
    c[Zoom].tool = s.zoom.get();
    c[Hand].tool = s.hand.get();
    c[SelectAllCropPush].push = s.selectAllCropPush.get();
    c[SelectAllFramePush].push = s.selectAllFramePush.get();
    c[MultiCropPush].push = s.multiCropPush.get();
    return c;
}

void apply(const Rule& rule, std::int32_t scanMode, const State& state, const Controls& controls) {
    // A negative scan mode or one above 4 takes the last column, which also keeps the index within
    // the row.
    const std::size_t column = scanMode >= 0 && scanMode <= 4 ? static_cast<std::size_t>(scanMode) : 5;
    for (int b = 0; b < kButtonCount; ++b) {
        if (!controls[b]) continue;
        // The optional is tested for holding a value, not for being true, so a false still reaches
        // setEnabled and switches the button off.
        if (const std::optional<bool> on = evaluate(rule[b][column], state)) controls[b].setEnabled(*on);
    }
}

// The tool-tip key of a table row.
const char* toolTipKey(int b, const ZEZ1800_UIScannerInfo* info, const ZEZ1800_UI_Tool_MultiCropButton* multi) {
    // Without scanner info all three are false and the oldest keys are used.
    const bool v14 = info && info->isVer1400Later(), v15 = info && info->isVer1500Later(),
               v16 = info && info->isVer1600Later();
    switch (b) {
    case PlatenThumb:
    case FilmThumb: return v14 ? "TT_VIEW_THUMBNAIL_1400" : "TT_VIEW_THUMBNAIL";
    case ShowAllCrop: return v16 ? "TT_VIEW_MULTI_MARQUEE_SET_1600" : "TT_VIEW_MULTI_MARQUEE_SET";
    case ClearPrev: return "TT_FORM_CLEAR";
    case Crop: return "TT_TOOL_SELECT";
    case Hand: return "TT_TOOL_HAND";
    case Zoom: return "TT_TOOL_RUPE";
    case Mirror: return "TT_VIEW_MIRROR";
    case Left: return "TT_VIEW_ROTLEFT";
    case Right: return "TT_VIEW_ROTRIGHT";
    case CheckOn: return "TT_SW_ALFRM_ON";
    case CheckOff: return "TT_SW_ALFRM_OFF";
    case SelectAllFrame:
    case SelectAllFramePush: return "TT_PGADV_ALFRMAPPLY_BTN";
    case Info: return "TT_VIEW_INFORMATION";
    case Help: return v15 ? "TT_VIEW_HELP_1500" : "TT_VIEW_HELP";
    case AutoCrop: return "TT_VIEW_AUTOCROP";
    case DeleteCrop: return "TT_VIEW_MULTI_MARQUEE_DEL";
    case SelectAllCrop:
    case SelectAllCropPush: return "TT_PGADV_ALCRPAPPLY_BTN";
    // The key depends on the state of the button at the time of the lookup: on gives the reset
    // text, off or no button gives the apply text.
    case MultiCropPush: return multi && multi->isOnState() ? "TT_PGADV_MULTIRESET_BTN" : "TT_PGADV_MULTIAPPLY_BTN";
    default: return "";
    }
}

}  // namespace

void Toolbar::setEnabledToolbar_scanMode(std::int32_t scanMode, bool hasPreview, bool zoomTool, std::int32_t cropCount,
                                         bool multiCropMode, bool zoomScanMode, std::int32_t colorMode) {
    // The tool tips come after the tables because they read the enabled state that the tables have
    // just set. UI mode 2 matches neither branch, so nothing changes for it.
    if (mUIMode == 0) {
        if (isVer1500Later())
            setEnabledForStandard_V15_scanMode(scanMode, hasPreview, cropCount, zoomScanMode);
        else
            setEnabledForStandard_scanMode(scanMode, hasPreview, cropCount);
        setEnabledStandardToolTips();
    } else if (mUIMode == 1) {
        // The newer layout has no use for the multi-crop and colour modes, so they are not passed
        // on.
        if (isVer1500Later())
            setEnabledForAdvanced_V15_scanMode(scanMode, hasPreview, zoomTool, cropCount, zoomScanMode);
        else
            setEnabledForAdvanced_scanMode(scanMode, hasPreview, zoomTool, cropCount, multiCropMode, zoomScanMode,
                                           colorMode);
        setEnabledExtendToolTips();
    }
}

void Toolbar::setEnabledForStandard_scanMode(std::int32_t scanMode, bool hasPreview, std::int32_t cropCount) {
    // The hand, multi-crop and zoom values and the colour mode are filled with false and 0, as no
    // cell of this table reads them. A new cell that does would need the real value here.
    apply(kBasic14, scanMode, State{hasPreview, false, cropCount, false, false, 0}, controlsOf(basicSet()));
}

void Toolbar::setEnabledForStandard_V15_scanMode(std::int32_t scanMode, bool hasPreview, std::int32_t cropCount,
                                                 bool zoomScanMode) {
    // The zoom state is passed because the select-all-frames row depends on it; the remaining
    // constants are not read by this table.
    apply(kBasic15, scanMode, State{hasPreview, false, cropCount, false, zoomScanMode, 0}, controlsOf(basicSet()));
}

void Toolbar::setEnabledForAdvanced_scanMode(std::int32_t scanMode, bool hasPreview, bool zoomTool,
                                             std::int32_t cropCount, bool multiCropMode, bool zoomScanMode,
                                             std::int32_t colorMode) {
    apply(kAdvanced14, scanMode, State{hasPreview, zoomTool, cropCount, multiCropMode, zoomScanMode, colorMode},
          controlsOf(advancedSet()));
}

void Toolbar::setEnabledForAdvanced_V15_scanMode(std::int32_t scanMode, bool hasPreview, bool zoomTool,
                                                 std::int32_t cropCount, bool zoomScanMode) {
    Controls controls = controlsOf(advancedSet());
    // An emptied entry is skipped by apply, so the three push buttons keep their state whatever
    // the table says.
    for (int b : {SelectAllCropPush, SelectAllFramePush, MultiCropPush}) controls[b] = Control{};
    apply(kAdvanced15, scanMode, State{hasPreview, zoomTool, cropCount, false, zoomScanMode, 0}, controls);
}

// Sets the whole set at once without asking the tables, so the result holds until the next
// setEnabledToolbar_scanMode, and cells with Keep do not undo it then. The set follows the
// argument, not mUIMode, and values other than 0 and 1 are ignored.
void Toolbar::setAllEnabledControl(bool enabled, std::int32_t uiMode) {
    if (uiMode != 0 && uiMode != 1) return;
    const Controls controls = uiMode == 0 ? controlsOf(basicSet()) : controlsOf(advancedSet());
    for (const Control& c : controls)
        if (c) c.setEnabled(enabled);
    if (uiMode == 0)
        setEnabledStandardToolTips();
    else
        setEnabledExtendToolTips();
}

void Toolbar::setEnabledMouseDownOnControl(bool on) {
    Controls controls = controlsOf(advancedSet());
    // Emptying the entry takes the show-all-crops button out of the gate, so its mouse-down
    // setting is left as it was.
    controls[ShowAllCrop] = Control{};
    for (const Control& c : controls) {
        if (c.tool) c.tool->getToolBT()->setDownOnOff(on);
        if (c.push) c.push->getPushBT()->setDownOnOff(on);
    }
}

namespace {

void refreshToolTips(const Controls& controls, const ZEZ1800_UIScannerInfo* info,
                     const ZEZ1800_UI_Tool_MultiCropButton* multi,
                     const std::function<std::string(const char*)>& text) {
    // Walks the rows by number because the key is looked up by row.
    for (int b = 0; b < kButtonCount; ++b) {
        ui::Control* inner = controls[b].inner();
        if (!inner) continue;
        const bool enabled = controls[b].isEnabled();
        // A tip is added only where there is none, so repeated calls do not look the text up
        // again. A disabled button loses its tip, and the next time it is enabled the key is
        // chosen afresh.
        if (enabled && !inner->hasToolTip())
            inner->setToolTip(text(toolTipKey(b, info, multi)));
        else if (!enabled)
            inner->removeAllToolTips();
    }
}

}  // namespace

void Toolbar::setEnabledStandardToolTips() {
    // No multi-crop button is passed, since the basic set has no entry in that row and its key is
    // never asked for.
    refreshToolTips(controlsOf(basicSet()), mScannerInfo.get(), nullptr,
                    [this](const char* key) { return toolTip(key); });
}

void Toolbar::setEnabledExtendToolTips() {
    refreshToolTips(controlsOf(advancedSet()), mScannerInfo.get(), mMultiCropPBtn.get(),
                    [this](const char* key) { return toolTip(key); });
}
