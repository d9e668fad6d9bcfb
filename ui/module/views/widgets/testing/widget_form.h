// Fixture forms: one of each composite widget placed as its creators place them, for the goldens
// of this folder and for the tests of the windows built from the widgets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/table_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace zez1800::testing {

// Rows of one-column text for the list.
class RowsSource : public ui::TableViewDataSource {
public:
    explicit RowsSource(std::vector<std::string> rows) : mRows(std::move(rows)) {}
    int numberOfRowsInTableView(ui::TableView*) override { return static_cast<int>(mRows.size()); }
    cf::Value objectValueForTableColumn(ui::TableView*, ui::TableColumn*, int row) override;

private:
    std::vector<std::string> mRows;
};

// The twelve base widgets with a separator and an on/off picture button.
struct WidgetForm {
    static constexpr double kWidth = 420, kHeight = 400;
    WidgetForm();
    ~WidgetForm();
    void setEnabled(bool enabled);

    std::shared_ptr<NoFocusViewC1400> view;
    RowsSource rows{{"First row", "Second row", "Third row"}};
    ZEZ1800_UI_RadioButton radio;
    ZEZ1800_UI_PREF_RadioButton prefRadio;
    ZEZ1800_UI_CheckBox checkBox;
    ZEZ1800_UI_Box box;
    ZEZ1800_UI_ScrollView list{210, 200, 200, 100};
    ZEZ1800_UI_TextField text;
    ZEZ1800_UI_PopupButton popup;
    ZEZ1800_UI_PushButton push;
    ZEZ1800_UI_ColorPushButton colour;
    ZEZ1800_UI_IconBezelButton icon;
    ZEZ1800_UI_IconBezelCGButton iconCG;
    ZEZ1800_UI_NumberTextField number;
    ZEZ1800_UI_Separator separator;
    ZEZ1800_UI_IconOnOffButton onOff;
};

// The basic mode's step widgets in a column.
struct StepForm {
    static constexpr double kWidth = 300, kHeight = 400;
    StepForm();
    void setEnabled(bool enabled);

    std::shared_ptr<NoFocusViewC1400> view;
    ZEZ1800_UI_ImageSourcePopup source;
    ZEZ1800_UI_PreviewButton preview;
    ZEZ1800_UI_DestinationPopup destination;
    ZEZ1800_UI_OutputSizePopup outputSize;
    ZEZ1800_UI_DirectionButton direction;
    ZEZ1800_UI_AdjustCropText adjustCrop;
    ZEZ1800_UI_ImageCorrectText correctTitle;
    ZEZ1800_UI_STD_CheckBox backlight;
    ZEZ1800_UI_STD_CheckBox gutter;
    ZEZ1800_UI_ColorPatternButton pattern{ZEZ1800_UI_ColorPatternButton::Init::initWithImageView};
    ZEZ1800_UI_ScanButton scan;
};

// The toolbar strip: stay-on and momentary tool buttons, the thumbnail button and the three push
// buttons.
struct ToolbarStrip {
    static constexpr double kWidth = 455, kHeight = 60;
    ToolbarStrip();

    std::shared_ptr<NoFocusViewC1400> view;
    ZEZ1800_UI_ToolbarView toolbar;
    ZEZ1800_UI_ToolButton crop, hand, rotate, help;
    ZEZ1800_UI_Tool_ThumbnailButton thumbnail;
    ZEZ1800_UI_Separator separator;
    ZEZ1800_UI_Tool_AllCropPushButton allCrop;
    ZEZ1800_UI_Tool_AllFramePushButton allFrame;
    ZEZ1800_UI_Tool_MultiCropButton multiCrop;
};

// A preview with its shadow and title in a preview frame, with the thumbnail buttons.
struct PreviewArea {
    static constexpr double kWidth = 340, kHeight = 300;
    PreviewArea();

    std::shared_ptr<NoFocusViewC1400> view;
    ZEZ1800_UI_PreviewFrame frame;
    ZEZ1800_UI_Preview preview;
    ZEZ1800_UI_NextThumbnailButton thumbs;
};

}  // namespace zez1800::testing
