/*
 * Builds the pop-ups of the advanced tab, which report a choice by posting one fixed name with the
 * inner pop-up button as object. The list-backed ones first collect entries in two lists without
 * touching the menu; a later menu switch picks one list, filters it and refills the menu from it.
 * The switch also stores the flags that the getters answer, so flags and menu change together. The
 * remaining pop-ups take their items through the base class and add a title choice or a picture.
 */
#include "ui/module/views/advanced/adv_popups.h"

#include "platform/ui/view.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_support.h"

namespace {

using namespace zez1800::adv;

// The widget's own action in place of the base's, so that the settable name is never posted.
void postOnChoice(ZEZ1800_UI_PopupButton& widget, const char* name) {
    // Held as a raw pointer because the action is stored in the button itself; a shared pointer
    // there would keep the button alive for ever.
    CUIM_PopUpButtonC1400* popup = widget.getPopupBT().get();
    popup->setAction({name, [name, popup](ui::Responder*) { post(name, popup); }});
}

void titleIn13(ZEZ1800_UI_PopupButton& widget) { widget.getTitleTxt()->setFont(titleFont()); }

}  // namespace

// ---- list-backed pop-ups ----

ZEZ1800_UI_Adv_ListPopup::ZEZ1800_UI_Adv_ListPopup(const char* postName) {
    titleIn13(*this);
    postOnChoice(*this, postName);
}

// Fills a list only. The entry appears in the menu at the next switch, so entries have to be added
// before it.
void ZEZ1800_UI_Adv_ListPopup::addEntry(const std::string& title, int number, bool second) {
    (second ? mSecondList : mFirstList).push_back({title, number});
}

ZEZ1800_UI_Adv_PaperSizePopup::ZEZ1800_UI_Adv_PaperSizePopup() : ZEZ1800_UI_Adv_ListPopup(kAdvPaperSizeChangePost) {}

void ZEZ1800_UI_Adv_PaperSizePopup::setPlatenMenu() {
    mADFMenu = false;
    mBothSideADFMenu = false;
    rebuild(false, [](int) { return true; });
}

void ZEZ1800_UI_Adv_PaperSizePopup::setADFMenu(bool bothSides) {
    mADFMenu = true;
    mBothSideADFMenu = bothSides;
    // With bothSides the filter lets 10 and 17 through and drops the rest; otherwise each entry
    // passes. The list keeps its entries, so a later one-sided switch shows them all again.
    rebuild(true, [bothSides](int n) { return !bothSides || n == kPaperA4 || n == kPaperLetter; });
}

ZEZ1800_UI_Adv_ColorModePopup::ZEZ1800_UI_Adv_ColorModePopup() : ZEZ1800_UI_Adv_ListPopup(kAdvColorModeChangePost) {}

void ZEZ1800_UI_Adv_ColorModePopup::show(bool film, bool bitEnabled) {
    mFilmMode = film;
    // The flag is stored for the getter, while the filter below works on its own copy of the
    // argument.
    mBitEnabled = bitEnabled;
    rebuild(film,
            [bitEnabled](int n) { return bitEnabled || (n != kColorMode16BitGray && n != kColorMode48BitColor); });
}

void ZEZ1800_UI_Adv_ColorModePopup::setPlatenModeMenu(bool bitEnabled) { show(false, bitEnabled); }
void ZEZ1800_UI_Adv_ColorModePopup::setFilmModeMenu(bool bitEnabled) { show(true, bitEnabled); }

ZEZ1800_UI_Adv_AutoTonePopup::ZEZ1800_UI_Adv_AutoTonePopup() : ZEZ1800_UI_Adv_ListPopup(kAdvAutoToneChangePost) {}

void ZEZ1800_UI_Adv_AutoTonePopup::setNormalMenu() {
    mDataPersistence = false;
    rebuild(false, [](int) { return true; });
}

void ZEZ1800_UI_Adv_AutoTonePopup::setDataPersistenceMenu() {
    mDataPersistence = true;
    rebuild(true, [](int) { return true; });
}

ZEZ1800_UI_Adv_ColorAdjustmentPopup::ZEZ1800_UI_Adv_ColorAdjustmentPopup()
    : ZEZ1800_UI_Adv_ListPopup(kAdvColorAdjustmentChangePost) {}

void ZEZ1800_UI_Adv_ColorAdjustmentPopup::setPlatenModeMenu() {
    mFilmMode = false;
    rebuild(false, [](int) { return true; });
}

void ZEZ1800_UI_Adv_ColorAdjustmentPopup::setFilmModeMenu() {
    mFilmMode = true;
    rebuild(true, [](int) { return true; });
}

// ---- the others ----

// Bold title; both keep their distance to the top of the superview.
ZEZ1800_UI_Adv_FavoritePopup::ZEZ1800_UI_Adv_FavoritePopup() {
    getTitleTxt()->setFont(ui::Font::boldSystemFontOfSize(13));
    getTitleTxt()->setAutoresizingMask(ui::ViewMinYMargin);
    getPopupBT()->setAutoresizingMask(ui::ViewMinYMargin);
    postOnChoice(*this, kAdvFavoriteChangePost);
}

ZEZ1800_UI_Adv_FilmSizePopup::ZEZ1800_UI_Adv_FilmSizePopup() {
    titleIn13(*this);
    postOnChoice(*this, kAdvFilmSizeChangePost);
}

void ZEZ1800_UI_Adv_FilmSizePopup::setTitleTxtTitleForCrop(const std::string& title) {
    mCropTitle = title;
    setTitleTxtTitle(title);
}

void ZEZ1800_UI_Adv_FilmSizePopup::setTitleTxtTitleForFrame(const std::string& title) {
    mFrameTitle = title;
    setTitleTxtTitle(title);
}

// A title never set shows as empty.
void ZEZ1800_UI_Adv_FilmSizePopup::changeCropTitle(bool crop) {
    setTitleTxtTitle((crop ? mCropTitle : mFrameTitle).value_or(""));
}

ZEZ1800_UI_Adv_ShowThroughPopup::ZEZ1800_UI_Adv_ShowThroughPopup() {
    titleIn13(*this);
    postOnChoice(*this, kAdvShowThroughChangePost);
}

ZEZ1800_UI_Adv_RemoveDustPopup::ZEZ1800_UI_Adv_RemoveDustPopup() {
    titleIn13(*this);
    postOnChoice(*this, kAdvRemoveDustChangePost);
}

void ZEZ1800_UI_Adv_RemoveDustPopup::setLuneImage(const std::string& name) {
    luneImage = picture(name);
    // The picture view is made on the first call and reused later, so a frame set in between
    // survives a change of picture.
    if (!luneImageView) luneImageView = std::make_shared<NoFocusImageViewC1400>(ui::Rect(0, 0, 50, 25));
    luneImageView->setImage(luneImage);
}

void ZEZ1800_UI_Adv_RemoveDustPopup::setLuneImageViewRect(double x, double y, double width, double height) {
    // Before setLuneImage there is no view, and the rect is dropped, not remembered. The picture
    // has to be set first.
    if (luneImageView) luneImageView->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_RemoveDustPopup::setHidden(bool hidden) {
    // The base call covers the title and the button; the picture view is unknown to the base and
    // has to follow by hand.
    ZEZ1800_UI_PopupButton::setHidden(hidden);
    if (luneImageView) luneImageView->setHidden(hidden);
}
