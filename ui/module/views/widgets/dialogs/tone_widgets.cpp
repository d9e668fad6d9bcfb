/*
 * Sets up the tone dialogs' pop-ups, inputs, labels and name field, mostly by passing ranges and
 * anchors to shared base classes. Choosing a preset curve runs ToneCrvPopupAction, which announces
 * the change through three notifications. Custom curve counts pass through CurveCounts before they
 * reach the graph's view.
 */
#include "ui/module/views/widgets/dialogs/tone_widgets.h"

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "ui/module/views/view_support.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::dialogs;
using zez1800::widgets::kAnchorTop;
using zez1800::widgets::post;

namespace zez1800::dialogs {

// A name the user types: the text background of every editable field, so that it does not read
// as a greyed-out one.
void makeNameField(ui::TextField& field) {
    field.setBackgroundColor(ui::Color::whiteColor());
    field.textFieldCell()->setScrollable(true);
    field.setSelectable(true);
}

}  // namespace zez1800::dialogs

ZEZ1800_UI_ToneBCChannel::ZEZ1800_UI_ToneBCChannel() : ChannelPopup(kAnchorTop) {}

// Moves label and pop-up to the same mask, so that they keep their places relative to each other
// when the parent resizes.
void ZEZ1800_UI_ToneBCChannel::setAutoresizingMask(unsigned mask) {
    mPopupBT->setAutoresizingMask(mask);
    mTitleTxt->setAutoresizingMask(mask);
}

ZEZ1800_UI_ToneCrvPopup::ZEZ1800_UI_ToneCrvPopup() : DialogPopup("ToneCrvPopupAction") {
    zez1800::widgets::makePlainLabel(*mTitleTxt);
}

void ZEZ1800_UI_ToneCrvPopup::ToneCrvPopupAction() {
    post(kToneCrvChangePost, mPopupBT.get());
    cf::Dictionary info;
    info.set(kModule, cf::Value(std::string(kUpdateImageSetSelectByPreview)));
    // Posted directly because this notification carries a dictionary, whereas the posts around it
    // pass just a name and a sender.
    ns::NotificationCenter::defaultCenter().post(kRemakeCropFromCorrectionDlgPost, this, info);
    post(kDrawHistgram, this);
}

void ZEZ1800_UI_ToneCurveGraph::setUserCurveCount(const std::int32_t* counts) {
    // The temporary CurveCounts lives until the call returns, so its clamped copy is there while
    // the view reads it.
    mView->setUserCurveCount(CurveCounts(counts).get());
}

ZEZ1800_UI_ToneBCInput::ZEZ1800_UI_ToneBCInput() : StepSliderInput({-127, 127, true, 4, ui::ViewMaxYMargin}) {
    setTitleTxtFont(ui::Font::systemFontOfSize(10));
}

// The anchor goes through the base constructor, which has created mTitleTxt by the time the
// alignment is set.
ZEZ1800_UI_ToneBCText::ZEZ1800_UI_ToneBCText() : ZEZ1800_UI_ThresholdText(ui::ViewMaxYMargin) {
    mTitleTxt->setAlignment(ui::CenterTextAlignment);
}

ZEZ1800_UI_TONE_SetNameTextF::ZEZ1800_UI_TONE_SetNameTextF() { makeNameField(*mTxtF); }
