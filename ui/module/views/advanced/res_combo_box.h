// ZEZ1800_UI_Adv_ResComboBox: the output resolution: a number field the user types into, with an
// arrow button beside it whose menu offers the resolutions of the current input source, and a
// unit text. One list per kind of input and a general list; the menu is rebuilt from the list
// that applies, filtered by the platen's maximum and the multifunction generation's fixed steps.
// Typed values are not checked here: the advanced mode validates them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "ui/module/views/widgets/base_widgets.h"

class ZEZ1800_UI_Adv_ResComboBox : public ZEZ1800_UI_PopupButton {
public:
    static constexpr int kDefaultPlatenMaxResolusion = 1200;
    // The fixed limit of the multi-crop and feeder fallbacks.
    static constexpr int kFallbackMaxResolusion = 600;

    ZEZ1800_UI_Adv_ResComboBox();
    ~ZEZ1800_UI_Adv_ResComboBox() override;

    const std::shared_ptr<NumberFieldC1400>& getNumberTxtF() const { return mNumberTxtF; }
    ui::Rect getNumberTxtFRect() const { return mNumberTxtF->frame(); }
    void setNumberTxtFRect(double x, double y, double width, double height);
    const std::shared_ptr<ui::TextField>& getUnitTxt() const { return mUnitTxt; }
    void setUnitTxtTitle(const std::string& title) { mUnitTxt->setStringValue(title); }
    ui::Rect getUnitTxtRect() const { return mUnitTxt->frame(); }
    void setUnitTxtRect(double x, double y, double width, double height);

    void setIntValue(int value) { mNumberTxtF->setIntValue(value); }
    int getIntValue() const { return mNumberTxtF->intValue(); }
    void setStringValue(const std::optional<std::string>& value);
    std::string getStringValue() const { return mNumberTxtF->stringValue(); }
    // The number field and the arrow button.
    void setEnabled(bool enabled);

    void setPlatenMaxResolusion(int value) { mPlatenMaxResolusion = value; }
    void setVerion12MFP(bool on) { mVer12MFP = on; }
    void setUnitString(const std::optional<std::string>& unit);
    // Elements answering an integer value (numbers or numeric strings); nil or empty keeps the
    // earlier list.
    void setAllMenuNumList(const std::optional<cf::Array>& list);
    void setPlatenMenuNumList(const std::optional<cf::Array>& list);
    void setMultiCropMenuNumList(const std::optional<cf::Array>& list);
    void setFilmMenuNumList(const std::optional<cf::Array>& list);
    void setADFMenuNumList(const std::optional<cf::Array>& list);

    void setPlatenModeMenu();
    void setMultiCropMenu();
    void setFilmModeMenu();
    void setADFModeMenu();
    bool isPlatenModeMenu() const { return mPlatenMode; }
    bool isMultiCropMenu() const { return mMultiCropMode; }
    bool isFilmModeMenu() const { return mFilmMode; }
    bool isADFModeMenu() const { return mADFMode; }

    void TextFiledAction();
    void PopupBTAction();

private:
    using NumList = std::optional<std::vector<int>>;
    enum class Menu { Platen, MultiCrop, Film, ADF };
    struct Source {
        const NumList* list;
        bool (*pass)(const ZEZ1800_UI_Adv_ResComboBox&, int);
    };
    static void keepList(NumList& field, const std::optional<cf::Array>& list);
    void switchTo(Menu menu, std::initializer_list<Source> row);
    static bool passAll(const ZEZ1800_UI_Adv_ResComboBox&, int) { return true; }
    static bool passPlatenGeneral(const ZEZ1800_UI_Adv_ResComboBox& self, int value);
    static bool passFallback(const ZEZ1800_UI_Adv_ResComboBox& self, int value);
    static bool passFilmGeneral(const ZEZ1800_UI_Adv_ResComboBox& self, int value);

    std::shared_ptr<NumberFieldC1400> mNumberTxtF;
    std::shared_ptr<ui::TextField> mUnitTxt;
    std::optional<std::string> mUnitString;
    NumList mAllMenuNumList, mPlatenMenuNumList, mMultiCropMenuNumList, mFilmMenuNumList, mADFMenuNumList;
    bool mPlatenMode = false, mMultiCropMode = false, mFilmMode = false, mADFMode = false;
    int mPlatenMaxResolusion = kDefaultPlatenMaxResolusion;
    bool mVer12MFP = false;
};
