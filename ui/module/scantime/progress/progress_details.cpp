// The scanning details: the box with the scanning line and the remaining time, the foldable list
// of the scan settings of the crop being scanned, and what fills them.
#include <algorithm>

#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/scantime/progress/progress_layout.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/scantime/progress/progress_window.h"

using namespace progress_window;

namespace {

using R = SettingRow;

// Indexed by the numeric value of SettingRow, so the order here has to follow that enum. The
// repeated ADV_LABEL_REDUCEDUST gives two different rows the same label text.
constexpr const char* kRowLabelKeys[kSettingRows] = {
    "LABEL_SELECT_IMAGE_SOURCE",
    "LABEL_COLOR_MODE",
    "LABEL_OUTPUT_RESOLUTION",
    "INFODLG_LABEL_DOCCORRECT",
    "LABEL_IMAGE_ADJUST",
    "LABEL_COPYGAMMA",
    "LABEL_UNSHARP_MASK",
    "LABEL_DESCREEN",
    "ADV_LABEL_REDUCEDUST",
    "ADV_LABEL_REDUCEDUST",
    "LABEL_REMOVEDUST",
    "LABEL_FADING_CORRECTION",
    "ADV_LABEL_GRAINCORRECT",
    "LABEL_BACKLIGHT_CORRECTION",
    "ADV_LABEL_BOOKSHADOWCORRECT",
};

// Indexed by mImageAdjustNum, 0 to 5; for example 2 gives the photo text. fillSettingValues checks
// the range before it looks here.
constexpr const char* kImageAdjustKeys[] = {kNone,
                                            "IMAGE_ADJUST_AUTO",
                                            "IMAGE_ADJUST_PHOTO",
                                            "IMAGE_ADJUST_DOCUMENT",
                                            "IMAGE_ADJUST_MAGAZINE",
                                            "IMAGE_ADJUST_NEWSPAPER"};

// Scanning-line sources.
constexpr std::int16_t kSourceCrop = 1;
// Reads the crop slot of the given number just as an area does; the wording of the line is the
// difference.
constexpr std::int16_t kSourceFrame = 2;
// Shows the page number without a total, and reads slot 1 whatever the page is.
constexpr std::int16_t kSourcePage = 3;

// Measures with the field's current font, so the result holds only as long as that font stays.
double widthOf(const ui::TextField& field, const std::string& s) {
    return ui::TextMetrics::shared().width(s, field.font());
}

// Only 1 counts as on; 0 and other numbers both read as off.
const char* onOff(std::int32_t v) { return v == 1 ? kOn : kOff; }

std::size_t index(SettingRow r) { return static_cast<std::size_t>(r); }

}  // namespace

// ---- building ----

void ZEZ1800_ProgressWindowObject::buildDetailsBox() {
    // Creates the controls at their starting places and settles the widths that depend on the
    // language. In the newer layout layoutDetailsBox later changes the vertical places, but the x
    // positions and widths chosen here stay.
    const Layout& l = layoutOf(layoutType);
    const double W = l.width, L = l.labelColumn, V = l.valueColumn;
    Separator1 = std::make_shared<ui::Box>(ui::Rect(10, 0, W - 20, 5));
    Separator1->setBoxType(ui::BoxSeparator);
    InfoView->addSubview(Separator1);
    const auto field = [&](const ui::Rect& frame, std::int32_t alignment, const std::optional<std::string>& key) {
        auto f = std::make_shared<NoFocusTextFieldC1400>(frame);
        setTextFieldInfo(f.get(), alignment, key);
        InfoView->addSubview(f);
        return f;
    };
    const std::int32_t valueAlignment = layoutType == 1 ? 1 : 0;
    ScanStLabel = field(ui::Rect(15, 15, L, 16), 0, std::string(kScanFrameLabel));
    ScanStInfo = field(ui::Rect(15 + L, 15, V, 16), valueAlignment, std::nullopt);
    // The unfilled line pattern is measured, not a finished line. If it is too wide, the label
    // gives 35 to the value, and the right edge stays at 15 + L + V.
    if (widthOf(*ScanStInfo, text(kScanCrop)) > V) {
        ScanStLabel->setFrame(ui::Rect(15, 15, L - 35, 16));
        ScanStInfo->setFrame(ui::Rect(15 + L - 35, 15, V + 35, 16));
    }
    RemainTimeLabel = field(ui::Rect(15, 39, L, 16), 0, std::string(kScanTimeLabel));
    RemainTimeInfo = field(ui::Rect(15 + L, 39, V, 16), valueAlignment, std::nullopt);
    const double labelWidth = widthOf(*RemainTimeLabel, RemainTimeLabel->stringValue());
    // A label that is too wide comes first: it gets its full measured width and the value starts
    // 15 later and is 15 narrower. The value can borrow 5 from the label only if the label fits
    // its column. The value's right edge is the same in each case.
    if (labelWidth > L) {
        RemainTimeLabel->setFrame(ui::Rect(15, 39, labelWidth, 16));
        RemainTimeInfo->setFrame(ui::Rect(15 + L + 15, 39, V - 15, 16));
    } else if (widthOf(*RemainTimeInfo, text(kScanOneHour)) > V) {
        RemainTimeLabel->setFrame(ui::Rect(15, 39, L - 5, 16));
        RemainTimeInfo->setFrame(ui::Rect(15 + L - 5, 39, V + 5, 16));
    }
    // Two frames are kept for one field, and setEstimatedRemainingTimeMainThreadMode switches
    // between them. The second grows to the left for the processing text: with x 115, width 100
    // and a text 130 wide it becomes x 85, width 130, and the right edge stays at 215.
    RemainTimeInfoRect = RemainTimeInfo->frame();
    RemainTimeProcRect = RemainTimeInfoRect;
    const double processing = widthOf(*RemainTimeInfo, text(kProcessImage));
    if (processing > RemainTimeProcRect.size.width) {
        const double right = RemainTimeProcRect.origin.x + RemainTimeProcRect.size.width;
        RemainTimeProcRect.size.width = processing;
        RemainTimeProcRect.origin.x = right - processing;
    }
    // The older layout's window is too narrow for the newer header's places: the header keeps
    // x 10 and the button sits 30 from the right edge.
    const double buttonX = layoutType == 1 ? l.headerX + 335 : W - 30;
    // The older header ends 5 before the button: in a window 300 wide the button is at 270, so a
    // header starting at 10 is 255 wide.
    const double headerWidth = layoutType == 1 ? 330 : buttonX - 5 - l.headerX;
    DetailInfoLabel = field(ui::Rect(l.headerX, 63, headerWidth, 16), 1, std::string(kInformation));
    foldItem = picture(layoutType == 1 ? kFoldNewer : kFoldOlder);
    spreadItem = picture(layoutType == 1 ? kSpreadNewer : kSpreadOlder);
    DisclosereButton = std::make_shared<NoFocusButtonC1400>(ui::Rect(buttonX, 62, 20, 20));
    DisclosereButton->setButtonType(ui::OnOffButton);
    DisclosereButton->setBezelStyle(ui::ShadowlessSquareBezelStyle);
    DisclosereButton->setBordered(true);
    DisclosereButton->setTitle("");
    DisclosereButton->setImagePosition(ui::ImageOnly);
    // State 0 goes with the spread picture, the same pair that DisclosereBTAction sets when the
    // list is folded.
    DisclosereButton->setState(0);
    DisclosereButton->setImage(spreadItem);
    // The window holds the button and the button holds this action, so a shared pointer here would
    // form a cycle and keep the window alive. The window must already be owned by a shared_ptr
    // when this runs; otherwise the weak pointer is empty and a click does nothing.
    std::weak_ptr<ZEZ1800_ProgressWindowObject> weak = weak_from_this();
    DisclosereButton->setAction({"DisclosereBTAction", [weak](ui::Responder*) {
                                     if (auto self = weak.lock()) self->DisclosereBTAction();
                                 }});
    InfoView->addSubview(DisclosereButton);
}

// Makes a label and a value field for every row, shown or not, at provisional places 18 apart, so
// row 3 starts at 69. layoutSettingsList decides later which rows are visible and where they
// stand.
void ZEZ1800_ProgressWindowObject::buildSettingsList() {
    const Layout& l = layoutOf(layoutType);
    Separator2 = std::make_shared<ui::Box>(ui::Rect(10, 0, l.width - 20, 5));
    Separator2->setBoxType(ui::BoxSeparator);
    DetailView->addSubview(Separator2);
    for (int i = 0; i < kSettingRows; ++i) {
        const double y = 15 + 18.0 * i;
        auto label = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(15, y, l.listColumn, kRowHeight));
        setTextFieldInfo(label.get(), 0, std::string(kRowLabelKeys[i]));
        // Wrapping is needed because layoutSettingsList gives a text that is too wide a field of
        // two lines instead of a wider one.
        label->textFieldCell()->setWraps(true);
        auto value = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(17 + l.listColumn, y, l.listColumn, kRowHeight));
        setTextFieldInfo(value.get(), 0, std::nullopt);
        value->textFieldCell()->setWraps(true);
        DetailView->addSubview(label);
        DetailView->addSubview(value);
        // Moved into the arrays last, since the local pointers are null after the move and could
        // no longer be added to the view.
        mRowLabels[static_cast<std::size_t>(i)] = std::move(label);
        mRowValues[static_cast<std::size_t>(i)] = std::move(value);
    }
}

// The row arrays keep ownership; the pointer is for reading or changing the field, not for
// deleting it.
ui::TextField* ZEZ1800_ProgressWindowObject::rowLabel(SettingRow row) const { return mRowLabels[index(row)].get(); }
ui::TextField* ZEZ1800_ProgressWindowObject::rowValue(SettingRow row) const { return mRowValues[index(row)].get(); }

// ---- the request ----

void ZEZ1800_ProgressWindowObject::takeScanInfo(const cf::Dictionary& scanInfo) {
    // The colour setting and the copy gamma are written straight into this window's members, next
    // to the crop copies, so they can change even when the request brings no crops.
    mCropSetting.take(scanInfo, &colorSetting, &mCopyGamma);
}

// ---- laying out ----

void ZEZ1800_ProgressWindowObject::layoutDetailsBox(const Information& in) {
    // Needs mMessageBoxHeight to be settled already, because the box is placed right below the
    // message part. It leaves behind the heights that the fold button uses later: windowMid, and
    // with the list also windowHeight.
    const Layout& l = layoutOf(layoutType);
    DisclosereButton->setHidden(false);
    DetailInfoLabel->setHidden(false);
    const bool remaining = in.remainTimeInfo.value_or(false);
    RemainTimeLabel->setHidden(!remaining);
    RemainTimeInfo->setHidden(!remaining);
    if (remaining) RemainTimeInfo->setStringValue("");
    // The newer layout stacks what is shown from the top down. With the scanning line at 15 and 16
    // high, the time goes to 39, the button to 63 and the header to 65, and the box is 100 high.
    // Without the time, the button moves up to 39 and the height is 76.
    if (layoutType == 1) {
        const ui::Rect scanning = ScanStLabel->frame();
        double y = scanning.origin.y + scanning.size.height + 8;
        const auto moveTo = [](ui::View* v, double top) {
            ui::Rect r = v->frame();
            r.origin.y = top;
            v->setFrame(r);
        };
        if (remaining) {
            moveTo(RemainTimeLabel.get(), y);
            moveTo(RemainTimeInfo.get(), y);
            // Both stored frames have to move along, or the next time update would put the field
            // back at its old height.
            RemainTimeInfoRect.origin.y = RemainTimeProcRect.origin.y = y;
            y += RemainTimeLabel->frame().size.height + 8;
        }
        if (DetailSimpleDisp) {
            moveTo(DetailInfoLabel.get(), y + 2);
            moveTo(DisclosereButton.get(), y);
            y += DisclosereButton->frame().size.height + 8;
        }
        mDetailsBoxHeight = static_cast<int>(y + 9);
    } else {
        mDetailsBoxHeight = kDetailsBoxHeight;
    }
    InfoBox->setFrame(ui::Rect(0, mMessageBoxHeight, l.width, mDetailsBoxHeight));
    windowMid = mMessageBoxHeight + mDetailsBoxHeight;
    // Without the list windowMid is already set, but windowHeight keeps its earlier value.
    if (!DetailSimpleDisp) return;
    const int list = layoutSettingsList();
    DetailBox->setFrame(ui::Rect(0, windowMid, l.width, list));
    windowHeight = layoutType == 1 ? list + windowMid + kNewerListMargin : list + kOlderListBase;
}

// Stacks the visible rows without gaps for hidden ones and returns the height the list needs. If
// no row is visible, that is still the first row's top plus one step.
int ZEZ1800_ProgressWindowObject::layoutSettingsList() {
    const double N = layoutOf(layoutType).rowColumn;
    RowInputs inputs;
    inputs.colorSetting = colorSetting;
    inputs.colorModeNum = colorModeNum;
    inputs.scanMode = scanMode;
    inputs.imageSourceNum = imageSourceNum;
    inputs.ver16 = mVer16L;
    inputs.ver17 = mVer17L.load();
    inputs.flags = mFlags;
    const RowMask shown = visibleSettingRows(inputs);
    // visibleSettingRows can change the source number in its inputs. Copying it back matters
    // later, when setScanningInfoMainThreadMode picks the crop slot by that number.
    imageSourceNum = inputs.imageSourceNum;
    // The two texts of the module are measured as they are now, then emptied for the next line.
    mRowValues[index(R::ImageSource)]->setStringValue(imageSourceStr.value_or(""));
    mRowValues[index(R::ColorMode)]->setStringValue(colorModeStr.value_or(""));
    // top is where the current row starts, lastLineTop where its last text line starts. With a
    // first top of 13, a step of 24 and lines of 16, rows start at 13 and 37; if the second takes
    // two lines, its last line is at 53 and the third row starts at 77 instead of 61.
    double top = kFirstRowTop;
    double lastLineTop = kFirstRowTop;
    bool first = true;
    for (int i = 0; i < kSettingRows; ++i) {
        const auto row = static_cast<SettingRow>(i);
        auto& label = mRowLabels[static_cast<std::size_t>(i)];
        auto& value = mRowValues[static_cast<std::size_t>(i)];
        const bool on = (shown & rowBit(row)) != 0;
        label->setHidden(!on);
        value->setHidden(!on);
        if (!on) continue;
        if (!first) top = lastLineTop + kRowStep;
        first = false;
        const bool wideLabel = widthOf(*label, label->stringValue()) > N;
        // Only these two values hold free text set from outside, so only they are checked for
        // width; the other values get one line.
        const bool measured = row == R::ImageSource || row == R::ColorMode;
        const bool wideValue = measured && widthOf(*value, value->stringValue()) > N;
        label->setFrame(ui::Rect(15, top, N, wideLabel ? 2 * kRowHeight : kRowHeight));
        // Beside a wrapped label the value moves down to the label's second line and gets a single
        // line, even if its own text is too wide.
        if (wideLabel)
            value->setFrame(ui::Rect(N + 17, top + kRowHeight, N, kRowHeight));
        else
            value->setFrame(ui::Rect(N + 17, top, N, wideValue ? 2 * kRowHeight : kRowHeight));
        lastLineTop = top + (wideLabel || wideValue ? kRowHeight : 0);
    }
    mRowValues[index(R::ImageSource)]->setStringValue("");
    mRowValues[index(R::ColorMode)]->setStringValue("");
    return static_cast<int>(lastLineTop + kRowStep);
}

// ---- the scanning line and the remaining time ----

std::int32_t ZEZ1800_ProgressWindowObject::setScanningInfoMainThreadMode(std::int16_t now, std::int16_t total,
                                                                         std::int16_t source) {
    // Without a window, after a cancel or with the details off, neither the line nor mCropNow
    // changes. The result is 0 in every case.
    if (!pWindow || cancelled() || !DetailDisp) return 0;
    // Stored before the values are filled, because the observers asked in fillSettingValues choose
    // their answer by the current crop.
    mCropNow = now;
    std::string line;
    const CropSetting* crop = nullptr;
    const std::vector<mes::Arg> counts = {mes::Arg(std::int32_t{now}), mes::Arg(std::int32_t{total})};
    switch (source) {
    case kSourceCrop:
    case kSourceFrame:
        line = mes::format(text(source == kSourceCrop ? kScanCrop : kScanFrame), counts);
        // A number outside the slots, such as -1 or 61, gives no crop; the line is still written
        // and the values are left alone.
        crop = mCropSetting.at(now);
        break;
    case kSourcePage:
        line = mes::format(text(kScanPage), {mes::Arg(std::int32_t{now})});
        crop = mCropSetting.at(1);
        break;
    default: break;
    }
    // Overrides the slot chosen above: in this mode these two sources read slot 0 for every line,
    // so crop 1 still shows the settings of slot 0.
    if (scanMode == 2 && (imageSourceNum == 5 || imageSourceNum == 6)) crop = mCropSetting.at(0);
    ScanStInfo->setStringValue(line);
    if (DetailSimpleDisp && crop) fillSettingValues(*crop);
    return 0;
}

// Writes the crop's values in three stages: the plain ones, then the image adjustment that an
// observer supplies, and last the hyphens that replace two of them.
void ZEZ1800_ProgressWindowObject::fillSettingValues(const CropSetting& crop) {
    const auto set = [this](SettingRow row, const std::string& s) { mRowValues[index(row)]->setStringValue(s); };
    // A text that was not set yet leaves its row as it stands.
    if (imageSourceStr) set(R::ImageSource, *imageSourceStr);
    if (colorModeStr) set(R::ColorMode, *colorModeStr);
    set(R::Resolution, mes::format("%d %@", {mes::Arg(crop.Resolution), mes::Arg(text(kDpi))}));
    set(R::CopyGamma, text(mCopyGamma == 1 ? kLow : mCopyGamma == 2 ? kHigh : kNone));
    set(R::Unsharp, text(onOff(crop.UnsharpMask)));
    set(R::Descreen, text(onOff(crop.Descreen)));
    set(R::ReduceDust, text(levelKey(crop.ReduceDust)));
    set(R::SoftDust, text(levelKey(crop.SIRScan)));
    set(R::Dust, text(levelKey(crop.IRScan)));
    set(R::Fading, text(levelKey(crop.FadingCorrect)));
    set(R::Grain, text(levelKey(crop.GrainCorrect)));
    set(R::Backlight, text(levelKey(crop.BacklightCorrect)));
    set(R::Gutter, text(levelKey(crop.RuZE)));
    // Copied before the post, since an observer runs in between and the crop is a reference to
    // data it might reach through the window.
    const std::int32_t autoFine = crop.AUTOFINEDOCUMENT;
    // The observers answer during this call by setting mImageAdjustNum. They get the object as an
    // untyped pointer and cast it back to ScanningImageAdjustTarget, so it has to be converted to
    // exactly that base here; a plain this could have another address.
    ns::NotificationCenter::defaultCenter().post(kSetScanningInfoImageAdjustPost,
                                                 static_cast<uim::ScanningImageAdjustTarget*>(this));
    // Checked again because the window may have gone while the observers ran.
    if (!pWindow) return;
    const bool known = mImageAdjustNum >= 0 && mImageAdjustNum < static_cast<std::int32_t>(std::size(kImageAdjustKeys));
    set(R::ImageAdjust, text(known ? kImageAdjustKeys[mImageAdjustNum] : kNone));
    set(R::AutoFineDoc, text(onOff(autoFine)));
    // Has to come last: set earlier, the hyphens would be overwritten by the image adjustment and
    // the unsharp value above.
    if (autoFine == 1) {
        set(R::ImageAdjust, text(kHyphen));
        set(R::Unsharp, text(kHyphen));
    }
}

std::int32_t ZEZ1800_ProgressWindowObject::setEstimatedRemainingTimeMainThreadMode(std::int16_t minutes) {
    if (!pWindow || cancelled()) return 0;
    // A negative number means that the processing text takes the place of a time: the label is
    // hidden and the field gets the frame that reaches further left.
    if (minutes < 0) {
        RemainTimeInfo->setStringValue(text(kProcessImage));
        RemainTimeInfo->setFrame(RemainTimeProcRect);
        RemainTimeLabel->setHidden(true);
        return 0;
    }
    const mes::Arg m(std::int32_t{minutes});
    // 0 has a text of its own, 1 to 60 use the minutes pattern, and from 61 on the hour pattern
    // still receives the minutes, as in "Over an hour (61 min.)".
    RemainTimeInfo->setStringValue(minutes == 0    ? text(kScanOneMinute)
                                   : minutes <= 60 ? mes::format(text(kScanTime), {m})
                                                   : mes::format(text(kScanOneHour), {m}));
    // Undoes the wider frame in case the processing text was shown before.
    RemainTimeInfo->setFrame(RemainTimeInfoRect);
    RemainTimeLabel->setHidden(false);
    return 0;
}

// ---- folding ----

void ZEZ1800_ProgressWindowObject::DisclosereBTAction() {
    // The button has already switched its state when this runs, so 1 means the list is to be
    // opened now.
    if (!pWindow || !DisclosereButton) return;
    if (DisclosereButton->state() == 1) {
        windowHSt = 3;
        DisclosereButton->setImage(foldItem);
        DetailBox->setHidden(false);
        // This height comes from layoutDetailsBox, which sets it only when the list is in use.
        setWindowHeight(windowHeight);
    } else {
        windowHSt = 2;
        DisclosereButton->setImage(spreadItem);
        DetailBox->setHidden(true);
        // The newer folded height follows windowMid and so changes with the message and the
        // remaining time; the older one is fixed.
        setWindowHeight(layoutType == 1 ? windowMid + kNewerTitleAndMargin : kOlderFolded);
    }
}

// ---- the module's texts and flags ----

void ZEZ1800_ProgressWindowObject::setImageSourceString(const std::string& s, std::int32_t number) {
    // Nothing is drawn here. The next layout measures the text for the row's height and the next
    // scanning line shows it, so a long text has to be set before the request to get its second
    // line.
    imageSourceStr = s;
    imageSourceNum = number;
}

void ZEZ1800_ProgressWindowObject::setColorModeString(const std::string& s, std::int32_t number) {
    colorModeStr = s;
    colorModeNum = number;
}

// The position in the array is the whole contract with the caller; swapping two entries would show
// or hide the wrong rows without any error.
void ZEZ1800_ProgressWindowObject::setScannerDispInfo10(const std::array<bool, 10>& f) {
    mFlags.unsharp = f[0];
    mFlags.descreen = f[1];
    mFlags.reduceDust = f[2];
    mFlags.lune = f[3];
    mFlags.fading = f[4];
    mFlags.grain = f[5];
    mFlags.backlight = f[6];
    mFlags.book = f[7];
    mFlags.softLune = f[8];
    mFlags.copyGamma = f[9];
}

// The first ten places mean the same as in setScannerDispInfo10, which leaves the image adjustment
// flag untouched.
void ZEZ1800_ProgressWindowObject::setScannerDispInfo(const std::array<bool, 11>& f) {
    setScannerDispInfo10({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]});
    mFlags.imageAdjust = f[10];
}
