// Interim: the advanced tab's operations that later work fills in (the table in extend_mode.h).
// Each stores its value or selects its item, shows no message, and records its call.
#include <cstdlib>
#include <string>

#include "ui/controls/notification_names.h"
#include "ui/controls/number_fields.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/extend_names.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/views/advanced/sections.h"

namespace {
std::string flag(bool on) { return on ? "1" : "0"; }
}  // namespace

// interim: favourites
void ZEZ1800_ExtendMode::setMenuItem_FavoritePopupBT() { log("setMenuItem_FavoritePopupBT"); }
// interim: tone settings
void ZEZ1800_ExtendMode::setMenuItem_ToneCurvePopupBT(std::int32_t colorMode) {
    log("setMenuItem_ToneCurvePopupBT:" + std::to_string(colorMode));
}
// interim: colour dialogs. The dialogs stay absent; the text entry's observers that their
// creation registers are registered here.
void ZEZ1800_ExtendMode::initModelessDialogs() {
    log("initModelessDialogs");
    removeObserver(nullptr, qlcommon::kControlYes);
    registObserver(nullptr, [this](const ns::Notification& n) { controlSetYes(n); }, qlcommon::kControlYes);
    removeObserver(nullptr, adjust::kMainMakeKeyFromDlg);
    registObserver(nullptr, [this](const ns::Notification& n) { enterTextFByOtherWindow(n); }, adjust::kMainMakeKeyFromDlg);
}


// interim: sizes and resolution
void ZEZ1800_ExtendMode::updateCropByResolusion(std::int32_t resolution, ZEZ1800_CropInfo& crop) {
    log("updateCropByResolusion:" + std::to_string(resolution));
    crop.setResolution(resolution);
}
// interim: toolbar tools
void ZEZ1800_ExtendMode::setEnabledToolbar() { log("setEnabledToolbar"); }
// interim: toolbar tools
void ZEZ1800_ExtendMode::setHiddenToolbar(std::int32_t scanMode, std::int32_t cropCount) {
    log("setHiddenToolbar:" + std::to_string(scanMode) + ":" + std::to_string(cropCount));
}
// interim: toolbar tools
void ZEZ1800_ExtendMode::toolMultiCropButtonClick(const ns::Notification*) {
    log("toolMultiCropButtonClick");
    mMultiCrop = false;
}
// interim: toolbar tools
void ZEZ1800_ExtendMode::updateCropsByEndMultiCrop() { log("updateCropsByEndMultiCrop"); }
// interim: colour dialogs
void ZEZ1800_ExtendMode::showImageDialogs(std::int32_t colorMode) { log("showImageDialogs:" + std::to_string(colorMode)); }
// interim: colour dialogs
void ZEZ1800_ExtendMode::closeModelessDialogs(bool keepHidden) { log("closeModelessDialogs:" + flag(keepHidden)); }

// interim: toolbar tools, pointer and preview handlers
#define QL_RECORDING_HANDLER(name) \
    void ZEZ1800_ExtendMode::name(const ns::Notification&) { log(#name); }
QL_RECORDING_HANDLER(toolPlatenThumbnailButtonClick)
QL_RECORDING_HANDLER(toolFilmThumbnailButtonClick)
QL_RECORDING_HANDLER(toolShowAllCropButtonClick)
QL_RECORDING_HANDLER(toolClearPrevButtonClick)
QL_RECORDING_HANDLER(toolCropButtonClick)
QL_RECORDING_HANDLER(toolHandButtonClick)
QL_RECORDING_HANDLER(toolZoomButtonClick)
QL_RECORDING_HANDLER(toolMirrorButtonClick)
QL_RECORDING_HANDLER(toolLeftRotateButtonClick)
QL_RECORDING_HANDLER(toolRightRotateButtonClick)
QL_RECORDING_HANDLER(toolAllCheckButtonClick)
QL_RECORDING_HANDLER(toolAllCheckResetButtonClick)
QL_RECORDING_HANDLER(toolScanInfoButtonClick)
QL_RECORDING_HANDLER(toolHelpButtonClick)
QL_RECORDING_HANDLER(toolAutoCropButtonClick)
QL_RECORDING_HANDLER(toolDeleteCropButtonClick)
QL_RECORDING_HANDLER(toolSelectAllCropButtonClick)
QL_RECORDING_HANDLER(toolSelectAllFrameButtonClick)
QL_RECORDING_HANDLER(nextThumbnail)
QL_RECORDING_HANDLER(backThumbnail)
QL_RECORDING_HANDLER(deleteKeyDownOnPreview)
QL_RECORDING_HANDLER(mouseEventOnPreview)
QL_RECORDING_HANDLER(mouseExitedOnPreview)
#undef QL_RECORDING_HANDLER
// ---- interim: the display operations the refresh calls (sizes, paper size, colour mode, image
// settings, exposure, tone and favourite pop-ups, colour dialogs). They show nothing yet; the number
// fields' rows remember the text their field shows, which typing is compared with.
namespace {
using Field = ZEZ1800_ExtendMode::NumberField;
void noteShown(ZEZ1800_ExtendMode& m, Field which) {
    if (NumberFieldC1400* field = m.numberFieldOf(which)) m.mShownFieldText[static_cast<std::size_t>(which)] = field->stringValue();
}
// Typing: the gates close while the text differs from the shown value; an invalid text keeps the
// focus in its field.
void followTyping(ZEZ1800_ExtendMode& m, Field which) {
    NumberFieldC1400* field = m.numberFieldOf(which);
    if (!field) return;
    const std::string text = field->stringValue();
    m.setEnabledMouseDownOnControl(text == m.mShownFieldText[static_cast<std::size_t>(which)]);
    field->setFocus(!m.mTypedValueCheck || m.mTypedValueCheck(which, text));
}
constexpr std::int32_t kMsgInvalidValue = 1110;
}  // namespace

// interim: favourites
void ZEZ1800_ExtendMode::setValueFavoritePopupBT() {}
// interim: tone settings
void ZEZ1800_ExtendMode::setValueToneCurzePopupBT(std::int32_t) {}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueInputWidthTextF(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) {
    noteShown(*this, Field::InputWidth);
}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueInputHeightTextF(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) {
    noteShown(*this, Field::InputHeight);
}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueOutputWidthTextF(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) {
    noteShown(*this, Field::OutputWidth);
}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueOutputHeightTextF(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) {
    noteShown(*this, Field::OutputHeight);
}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueDataSizeTextF_DataSize(std::uint64_t, std::int32_t) {}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValuePaperSizePopupBT(std::int32_t) {}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueFixesRatioBT(std::int32_t, bool, std::int32_t) {}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueUnitPopupBT(std::int32_t) {}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueResolutionComboBox(std::int32_t) { noteShown(*this, Field::Resolution); }
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueOutputSizePopupBT(std::int32_t) {}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueMagnificationTextFS(std::int32_t, std::int32_t, std::int32_t) {
    noteShown(*this, Field::Magnification);
}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::setValueDirectionBT(std::int32_t) {}
// interim: colour dialogs
void ZEZ1800_ExtendMode::setValueColorSettingDialog() {}

// interim: sizes and resolution (typing). Every typed value is valid unless a test injects a check.
void ZEZ1800_ExtendMode::controlTextDidChange_SizeTextField(std::int32_t which) {
    static constexpr Field kSizes[] = {Field::InputWidth, Field::InputHeight, Field::OutputWidth, Field::OutputHeight};
    if (which >= 0 && which < 4) followTyping(*this, kSizes[which]);
}
void ZEZ1800_ExtendMode::controlTextDidChange_Resolution() { followTyping(*this, Field::Resolution); }
void ZEZ1800_ExtendMode::controlTextDidChange_Magnification() { followTyping(*this, Field::Magnification); }

// interim: the entering of inputWidthChange: ... exposureChange: (recorded as "enter:<handler>"
// when a changed value is entered). A refused value shows message
// 1110 and the shown text again; an accepted one becomes the shown text (resolution and
// magnification also go into the crop shown).
bool ZEZ1800_ExtendMode::enterTypedValue(NumberField which) {
    static constexpr const char* kHandlers[] = {"inputWidthChange", "inputHeightChange", "resolusionChange",
                                                "magnificationChange", "outputWidthChange", "outputHeightChange",
                                                "exposureChange"};
    // The exposure field's entry is the exposure section's own.
    if (which == NumberField::Exposure) return exposureChange();
    const auto index = static_cast<std::size_t>(which);
    NumberFieldC1400* field = numberFieldOf(which);
    if (!field) return false;
    const std::string text = field->stringValue();
    if (text == mShownFieldText[index]) return false;
    log(std::string("enter:") + kHandlers[index]);
    if (mTypedValueCheck && !mTypedValueCheck(which, text)) {
        showMessageBracketed(kMsgInvalidValue);
        field->setStringValue(mShownFieldText[index]);
        setValueOfSelectedCrop(0);
        return true;
    }
    mShownFieldText[index] = text;
    if (auto crop = getDisplayedCrop()) {
        const int value = std::atoi(text.c_str());
        if (which == Field::Resolution) updateCropByResolusion(value, *crop);
        if (which == Field::Magnification) crop->setMagnification(value);
    }
    setValueOfSelectedCrop(0);
    return true;
}

// interim: sizes and resolution
void ZEZ1800_ExtendMode::updateCropByMagnification(std::int32_t magnification, ZEZ1800_CropInfo& crop) {
    log("updateCropByMagnification:" + std::to_string(magnification));
    crop.setMagnification(magnification);
}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::updateCropByOutputSize(std::int32_t selection, ZEZ1800_CropInfo&, bool) {
    log("updateCropByOutputSize:" + std::to_string(selection));
}
// interim: toolbar tools
void ZEZ1800_ExtendMode::toolShowAllCropButtonClick(const ns::Notification*) { log("toolShowAllCropButtonClick"); }
