// Interim: the advanced tab's operations that later work fills in (the table in extend_mode.h).
// Each stores its value or selects its item, shows no message, and records its call.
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
// interim: requests
void ZEZ1800_ExtendMode::previewStart(const ns::Notification*) {
    log("previewStart");
    mDoublePreview = false;
}
// interim: requests
void ZEZ1800_ExtendMode::clearPreviewWithMessageID(std::int32_t messageId, bool clearColorSetting) {
    log("clearPreview:" + std::to_string(messageId) + ":" + flag(clearColorSetting));
}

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

// interim: exposure and scan settings
void ZEZ1800_ExtendMode::setValueExposureTextFS_Check(bool, std::int32_t, bool, bool, std::int32_t) {
    noteShown(*this, Field::Exposure);
}
void ZEZ1800_ExtendMode::setValueExposureTextFS(bool, std::int32_t, bool, bool, std::int32_t) {
    noteShown(*this, Field::Exposure);
}
void ZEZ1800_ExtendMode::setValueScanningSetting(bool) {}
void ZEZ1800_ExtendMode::setValueCalibrationSetting() {}

// interim: exposure
void ZEZ1800_ExtendMode::controlTextDidChange_Exposure() { followTyping(*this, Field::Exposure); }

// The entering of the fields' values (the handlers' answer to checkAndEnterTextField). The
// exposure field's is interim (recorded as "enter:exposureChange" when a changed value is
// entered): a refused value shows message 1110 and the shown text again; an accepted one becomes
// the shown text.
bool ZEZ1800_ExtendMode::enterTypedValue(NumberField which) {
    switch (which) {
    case Field::InputWidth: return inputSizeTextFieldChange(0);
    case Field::InputHeight: return inputSizeTextFieldChange(1);
    case Field::Resolution: return resolusionEntered();
    case Field::Magnification: return magnificationEntered();
    case Field::OutputWidth: return outputSizeTextFieldChange(0);
    case Field::OutputHeight: return outputSizeTextFieldChange(1);
    case Field::Exposure: break;
    }
    const auto index = static_cast<std::size_t>(which);
    NumberFieldC1400* field = numberFieldOf(which);
    if (!field) return false;
    const std::string text = field->stringValue();
    if (text == mShownFieldText[index]) return false;
    log("enter:exposureChange");
    if (mTypedValueCheck && !mTypedValueCheck(which, text)) {
        showMessageBracketed(kMsgInvalidValue);
        field->setStringValue(mShownFieldText[index]);
        setValueOfSelectedCrop(0);
        return true;
    }
    mShownFieldText[index] = text;
    setValueOfSelectedCrop(0);
    return true;
}

// interim: image settings
void ZEZ1800_ExtendMode::updateCropByExposure(std::int32_t value, ZEZ1800_CropInfo&) {
    log("updateCropByExposure:" + std::to_string(value));
}
// interim: toolbar tools
void ZEZ1800_ExtendMode::toolShowAllCropButtonClick(const ns::Notification*) { log("toolShowAllCropButtonClick"); }
