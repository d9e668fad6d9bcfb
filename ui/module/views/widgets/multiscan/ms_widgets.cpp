/*
 * Fits out inherited text fields and buttons for the multi-scan tab, and keeps a picture list from
 * which one entry at a time is put into an image view. The constructors set fonts, anchoring and
 * actions; a click then runs the stored action, which calls the widget's own method, which posts a
 * notification. Pictures have to be added before changeImage can show them, since an index is
 * checked against the list as it stands at that moment.
 */
#include "ui/module/views/widgets/multiscan/ms_widgets.h"

#include <cstdio>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

// ---- title ----

ZEZ1800_UI_Ms_ScanSettingTitle::ZEZ1800_UI_Ms_ScanSettingTitle() {
    mTxtF->setFont(ui::Font::boldSystemFontOfSize(12));
    mTxtF->setTextColor(ui::Color::colorWithCalibratedRed(0.192, 0.388, 0.612, 1.0));
    mTxtF->setAutoresizingMask(kAnchorTop);
    mTxtF->setChangeCursor(false);
}

// ---- pictures ----

ZEZ1800_UI_Ms_PictureListView::ZEZ1800_UI_Ms_PictureListView() : mImageView(std::make_shared<NoFocusImageViewC1400>()) {
    // Pictures are drawn at their own size, so a frame given to setImageViewRect does not stretch
    // them.
    mImageView->setImageScaling(ui::ImageScaleNone);
    mImageView->setAutoresizingMask(kAnchorTop);
}

void ZEZ1800_UI_Ms_PictureListView::addImage(std::int32_t index, const std::string& name) {
    // An index equal to the count is allowed and appends: with 3 places held, 3 is accepted and 4
    // is refused.
    if (index < 0 || static_cast<std::size_t>(index) > mImageArray.size()) {
        std::fprintf(stderr, "QLUIM_10: picture \"%s\" refused: index %d outside 0 ... %zu\n", name.c_str(), index,
                     mImageArray.size());
        return;
    }
    // The result of picture() goes in even when it is null, and the places from index on move up
    // by one.
    mImageArray.insert(mImageArray.begin() + index, picture(name));
}

void ZEZ1800_UI_Ms_PictureListView::changeImage(std::int32_t index) {
    // Stricter than addImage: the count itself is refused here, because no picture is held there
    // yet.
    if (index < 0 || static_cast<std::size_t>(index) >= mImageArray.size()) return;
    // An empty place passes a null picture on, which blanks the view and does not leave the
    // previous picture up.
    mImageView->setImage(mImageArray[static_cast<std::size_t>(index)]);
}

void ZEZ1800_UI_Ms_PictureListView::setImageViewRect(double x, double y, double width, double height) {
    mImageView->setFrame(rect(x, y, width, height));
}

std::shared_ptr<ui::Image> ZEZ1800_UI_Ms_PictureListView::imageAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mImageArray.size()) return nullptr;
    return mImageArray[static_cast<std::size_t>(index)];
}

// ---- buttons ----

namespace {

// Shared by the two icon buttons, so that their title font and anchoring stay the same.
void msIconButton(ZEZ1800_IconBezelButton& icon, NoFocusTextFieldC1400& title) {
    title.setFont(ui::Font::systemFontOfSize(13));
    title.setAutoresizingMask(kAnchorTop);
    icon.setAutoresizingMask(kAnchorTop);
}

}  // namespace

ZEZ1800_UI_Ms_HowToPutButton::ZEZ1800_UI_Ms_HowToPutButton() {
    msIconButton(*mIconBT, *mTitleTxt);
    mIconBT->setTarget(this);
    // The action captures this, so it may run only while the widget is alive.
    mIconBT->setAction({"HowToPutBTAction", [this](ui::Responder*) { HowToPutBTAction(); }});
}

// The object posted is the inner icon button, not this widget; observers have to compare it with
// getIconBT().
void ZEZ1800_UI_Ms_HowToPutButton::HowToPutBTAction() { post(kMsShowHowToPutPost, mIconBT.get()); }

ZEZ1800_UI_Ms_HelpButton::ZEZ1800_UI_Ms_HelpButton() {
    msIconButton(*mIconBT, *mTitleTxt);
    mIconBT->setTarget(this);
    mIconBT->setAction({"HelpBTAction", [this](ui::Responder*) { HelpBTAction(); }});
}

void ZEZ1800_UI_Ms_HelpButton::HelpBTAction() { post(kMsShowHelpPost, mIconBT.get()); }

ZEZ1800_UI_Ms_ScanButton::ZEZ1800_UI_Ms_ScanButton() {
    mPushBT->setAutoresizingMask(kAnchorTop);
    mPushBT->setTarget(this);
    mPushBT->setAction({"ScanBTAction", [this](ui::Responder*) { ScanBTAction(); }});
}

void ZEZ1800_UI_Ms_ScanButton::ScanBTAction() { post(kMsScanStartPost, mPushBT.get()); }
