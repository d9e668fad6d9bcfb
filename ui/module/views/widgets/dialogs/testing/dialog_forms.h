// Fixture dialogs: the widgets of each dialog family placed as their dialogs place them, with
// plain texts in place of the string tables, for the goldens of this folder and for the tests of
// the adjustment and settings dialogs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/table_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/widgets/dialogs/histogram_widgets.h"
#include "ui/module/views/widgets/dialogs/output_size_widgets.h"
#include "ui/module/views/widgets/dialogs/pixel_value_views.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/dialogs/threshold_widgets.h"
#include "ui/module/views/widgets/dialogs/tone_widgets.h"

namespace zez1800::testing {

// w × h pixels of three bytes: red rises to the right, green upwards, blue falls to the right.
std::vector<std::uint8_t> rgbGradient(int w, int h);

// Rows of one-column text for the lists.
class TextRows : public ui::TableViewDataSource {
public:
    explicit TextRows(std::vector<std::string> rows) : mRows(std::move(rows)) {}
    int numberOfRowsInTableView(ui::TableView*) override { return static_cast<int>(mRows.size()); }
    cf::Value objectValueForTableColumn(ui::TableView*, ui::TableColumn*, int row) override;

private:
    std::vector<std::string> mRows;
};

// The threshold dialog: graph (threshold 128 over a gradient), level input, the two end labels.
struct ThresholdForm {
    static constexpr double kWidth = 190, kHeight = 260;
    ThresholdForm();
    std::shared_ptr<NoFocusViewC1400> view;
    std::vector<std::uint8_t> pixels;
    ZEZ1800_UI_ThresholdGraph graph;
    ZEZ1800_UI_ThresholdText light, dark;
    ZEZ1800_UI_ThresholdInput input;
};

// The tone dialogs side by side: brightness-contrast (channel, graph, two inputs, end labels) and
// tone curve (channel, presets, a custom curve of five points).
struct ToneForm {
    static constexpr double kWidth = 400, kHeight = 300;
    ToneForm();
    std::shared_ptr<NoFocusViewC1400> view;
    ZEZ1800_UI_ToneBCChannel bcChannel;
    ZEZ1800_UI_ToneBCGraph bcGraph;
    ZEZ1800_UI_ToneBCText dark, bright;
    ZEZ1800_UI_ToneBCInput brightness, contrast;
    ZEZ1800_UI_ToneBCChannel curveChannel;
    ZEZ1800_UI_ToneCrvPopup presets;
    ZEZ1800_UI_ToneCurveGraph curve;
};

// The histogram and final-review dialogs in colour (colour mode 3) or gray (1).
struct HistogramForm {
    static constexpr double kWidth = 380, kHeight = 300;
    explicit HistogramForm(bool colour);
    std::shared_ptr<NoFocusViewC1400> view;
    std::vector<std::uint8_t> pixels;
    ZEZ1800_UI_HistoChannel histoChannel;
    ZEZ1800_UI_HistogramGraph histogram;
    std::shared_ptr<ZEZ1800_FRPixelValueView> histoValues;
    ZEZ1800_UI_FinalChannel finalChannel;
    ZEZ1800_UI_FinalReviewGraph finalReview;
    ZEZ1800_UI_FinalReviewZoomView zoom;
    std::shared_ptr<ZEZ1800_FRPixelValueView> finalValues;
};

// The output-size dialog: destination, name, width, height, unit and the two lists.
struct OutputSizeForm {
    static constexpr double kWidth = 420, kHeight = 260;
    OutputSizeForm();
    ~OutputSizeForm();
    std::shared_ptr<NoFocusViewC1400> view;
    TextRows printRows{{"L 89 x 127 mm", "2L 127 x 178 mm", "Postcard"}};
    TextRows screenRows{{"640 x 480", "800 x 600", "1024 x 768"}};
    ZEZ1800_UI_OUT_DestinationPopup destination;
    ZEZ1800_UI_OUT_SetNameTextF name;
    ZEZ1800_UI_OUT_OutputSizeWidth width;
    ZEZ1800_UI_OUT_OutputSizeHeight height;
    ZEZ1800_UI_OUT_UnitPopup unit;
    ZEZ1800_UI_OUT_PrintListView printList{10, 20, 190, 120};
    ZEZ1800_UI_OUT_ScrenDispView screenList{220, 20, 190, 120};
};

// The preferences dialog's four tabs (preview, scan, colour settings, scanner) with their widgets.
struct PreferencesForm {
    static constexpr double kWidth = 420, kHeight = 300;
    PreferencesForm();
    std::shared_ptr<NoFocusViewC1400> view;
    ZEZ1800_UI_PREF_TabView tabs{ui::Rect(0, 0, kWidth, kHeight)};
    ZEZ1800_UI_PREF_Text previewText;
    ZEZ1800_UI_PREF_ADFDocSizePopUp adfSize;
    ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp adfDuplexSize;
    ZEZ1800_UI_PREF_TempDirTextF tempDir;
    ZEZ1800_UI_PREF_PlaySoundTextF sound;
    ZEZ1800_UI_PREF_ColorSetting colorSetting;
    ZEZ1800_UI_PREF_InputPopupButton inputProfile;
    ZEZ1800_UI_PREF_OutputPopupButton outputProfile;
    ZEZ1800_UI_PREF_MonitorGammaTextF gamma;
    ZEZ1800_UI_PREF_CalibrationPopupButton calibration;
    ZEZ1800_UI_PREF_LampOffTimeTextF lampOff;
};

}  // namespace zez1800::testing
