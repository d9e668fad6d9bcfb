// The pop-up widgets of the advanced tab: each a base pop-up widget whose choice posts a fixed
// name with the pop-up button as object. The list-backed ones remember every item the creator
// offered and show a filtered menu of one list at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/module/views/widgets/base_widgets.h"

// What the list-backed pop-ups share: two lists and the rebuild of the menu from one of them.
class ZEZ1800_UI_Adv_ListPopup : public ZEZ1800_UI_PopupButton {
protected:
    explicit ZEZ1800_UI_Adv_ListPopup(const char* postName);
    void addEntry(const std::string& title, int number, bool second);
    // Removes every item, then adds the entries of the list that pass (list order).
    template <class Pass>
    void rebuild(bool second, Pass pass) {
        refill(second ? mSecondList : mFirstList, pass);
    }
    std::vector<Entry> mFirstList, mSecondList;
};

class ZEZ1800_UI_Adv_FavoritePopup : public ZEZ1800_UI_PopupButton {
public:
    ZEZ1800_UI_Adv_FavoritePopup();
};

class ZEZ1800_UI_Adv_PaperSizePopup : public ZEZ1800_UI_Adv_ListPopup {
public:
    ZEZ1800_UI_Adv_PaperSizePopup();
    void addPopupItemWithTitle_number_isADF(const std::string& title, int number, bool isADF) {
        addEntry(title, number, isADF);
    }
    void setPlatenMenu();
    // Both sides: only A4 and Letter.
    void setADFMenu(bool bothSides);
    bool isADFMenu() const { return mADFMenu; }
    bool isBothSideADFMenu() const { return mBothSideADFMenu; }

private:
    bool mADFMenu = false;
    bool mBothSideADFMenu = false;
};

class ZEZ1800_UI_Adv_FilmSizePopup : public ZEZ1800_UI_PopupButton {
public:
    ZEZ1800_UI_Adv_FilmSizePopup();
    void setTitleTxtTitleForCrop(const std::string& title);
    void setTitleTxtTitleForFrame(const std::string& title);
    void changeCropTitle(bool crop);

private:
    std::optional<std::string> mCropTitle, mFrameTitle;
};

class ZEZ1800_UI_Adv_ColorModePopup : public ZEZ1800_UI_Adv_ListPopup {
public:
    ZEZ1800_UI_Adv_ColorModePopup();
    void addPopupItemWithTitle_number_isFilm(const std::string& title, int number, bool isFilm) {
        addEntry(title, number, isFilm);
    }
    // Without bit depth the 16-bit gray and 48-bit colour modes are left out.
    void setPlatenModeMenu(bool bitEnabled);
    void setFilmModeMenu(bool bitEnabled);
    bool isBitEnabledMenu() const { return mBitEnabled; }
    bool isFilmModeMenu() const { return mFilmMode; }

private:
    void show(bool film, bool bitEnabled);
    bool mFilmMode = false;
    bool mBitEnabled = true;
};

class ZEZ1800_UI_Adv_AutoTonePopup : public ZEZ1800_UI_Adv_ListPopup {
public:
    ZEZ1800_UI_Adv_AutoTonePopup();
    void addPopupItemWithTitle_number_isDataPersistence(const std::string& title, int number, bool dataPersistence) {
        addEntry(title, number, dataPersistence);
    }
    void setNormalMenu();
    void setDataPersistenceMenu();
    bool isDataPersistence() const { return mDataPersistence; }

private:
    bool mDataPersistence = false;
};

class ZEZ1800_UI_Adv_ColorAdjustmentPopup : public ZEZ1800_UI_Adv_ListPopup {
public:
    ZEZ1800_UI_Adv_ColorAdjustmentPopup();
    void addPopupItemWithTitle_number_isFilm(const std::string& title, int number, bool isFilm) {
        addEntry(title, number, isFilm);
    }
    void setPlatenModeMenu();
    void setFilmModeMenu();
    bool isFilmModeMenu() const { return mFilmMode; }

private:
    bool mFilmMode = false;
};

class ZEZ1800_UI_Adv_ShowThroughPopup : public ZEZ1800_UI_PopupButton {
public:
    ZEZ1800_UI_Adv_ShowThroughPopup();
};

// With an optional feature mark picture beside it.
class ZEZ1800_UI_Adv_RemoveDustPopup : public ZEZ1800_UI_PopupButton {
public:
    ZEZ1800_UI_Adv_RemoveDustPopup();
    void setLuneImage(const std::string& name);
    const std::shared_ptr<NoFocusImageViewC1400>& getLuneImageView() const { return luneImageView; }
    ui::Rect getLuneImageViewRect() const { return luneImageView ? luneImageView->frame() : ui::Rect(); }
    void setLuneImageViewRect(double x, double y, double width, double height);
    void setHidden(bool hidden);

private:
    std::shared_ptr<ui::Image> luneImage;
    std::shared_ptr<NoFocusImageViewC1400> luneImageView;
};
