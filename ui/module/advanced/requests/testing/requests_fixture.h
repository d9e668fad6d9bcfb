// What the advanced tab's request and section tests share: the tab shown in its key window with
// the preview model observing its setting posts, a recording observer, every modal window answered
// through the toolkit's driver (its text recorded), and crops and previews set up as the tab holds
// them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace uim::adv::testing {

// Preview pixels and scan pixels are the same at this platen resolution and 600 dpi crops.
inline constexpr std::int32_t kPlatenDpi = 600;

struct RequestsTab {
    ui::testing::Driver driver;
    AdvTab t;
    ZEZ1800_ExtendMode& m;
    int module = 0;  // the user-interface module's identity as the requests' object
    ZEZ1800_PreviewInfo model;
    // How the next modal windows are answered, and what they showed.
    bool answerOk = true;
    bool tickBox = false;
    std::vector<std::string> shown;
    // Run inside the preferences dialog's modal session before OK (or Cancel) is clicked.
    std::function<void(ZEZ1800_PrefsDialog&)> inPreferences;

    explicit RequestsTab(const std::string& generation = "1600",
                         std::initializer_list<cf::Dictionary::Entry> extra = {})
        : t(generation, false), m(*t.mode) {
        const auto info = uim::modes::testing::scannerOf(generation, extra);
        m.setScannerInfo(info);
        m.createExtendItem(t.tab);
        auto frame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        frame->setFrameViewRect(10, 10, 450, 720);
        m.createPreviewAreaItem(frame);
        m.setTWAINObject(nullptr, &module);
        m.setPlatenResolution(kPlatenDpi);
        model.setScannerInfo(info);
        model.setPlatenResolution(kPlatenDpi);
        model.setUIMObject(&module);
        t.prefs->setTempPath("/tmp/");
        t.scripted->paperSizes[0] = {5100, 7020};
        t.scripted->paperSizes[21] = {900, 5400};
        t.tab->selectTabViewItemAtIndex(1);
        m.setFrameExtendItem();
        m.initModelessDialogs();
        t.window->getWindow()->makeKeyAndOrderFront();
        driver.runUntilIdle();
        driver.onModal([](ui::Window* w) { return w != nullptr; }, [this](ui::testing::Driver& d) { answer(d); });
        // A window held open (releaseWhen) is answered once the condition holds; meanwhile the
        // session keeps serving what other threads queue for the main thread.
        driver.onModalIdle([this](ui::testing::Driver& d) {
            if (!held) return false;
            if (releaseWhen && !releaseWhen()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            }
            held = false;
            answer(d);
            return true;
        });
    }

    std::function<bool()> releaseWhen;
    bool held = false;

    void answer(ui::testing::Driver& d) {
        if (releaseWhen && !releaseWhen()) {
            held = true;
            return;
        }
        // Never a double click: two answers at one place follow each other closely.
        d.advance(1.0);
        ui::Window* w = ui::Application::sharedApplication().keyWindow();
        ASSERT_TRUE(w);
        if (m.mPrefsDialog) {
            shown.push_back("preferences");
            if (inPreferences) inPreferences(*m.mPrefsDialog);
            ui::View* button = ui::testing::Finder::byIdentifier(w, answerOk ? "mOkBtn" : "mCancelBtn");
            ASSERT_TRUE(button);
            d.click(w, ui::testing::Finder::centre(button));
            return;
        }
        auto* label = ui::testing::Finder::byType<NoFocusTextFieldC1400>(w);
        shown.push_back(label ? label->stringValue() : "");
        if (auto* box = dynamic_cast<ZEZ1800_CheckBoxDialog*>(w)) {
            if (tickBox) d.click(w, ui::testing::Finder::centre(box->checkBox()));
            d.click(w, ui::testing::Finder::centre(answerOk ? box->okButton() : box->cancelButton()));
            return;
        }
        if (auto* notice = dynamic_cast<ZEZ1800_BookCorrectDialog*>(w)) {
            if (tickBox) d.click(w, ui::testing::Finder::centre(notice->checkBox()));
            d.click(w, ui::testing::Finder::centre(notice->okButton()));
            return;
        }
        ui::View* button = ui::testing::Finder::byTitle(w, answerOk ? "OK" : "Cancel");
        if (!button || button->isHidden()) button = ui::testing::Finder::byTitle(w, "OK");
        ASSERT_TRUE(button);
        d.click(w, ui::testing::Finder::centre(button));
    }

    // A crop with an outline in the preview, of that input and output size in preview pixels.
    std::shared_ptr<ZEZ1800_CropInfo> addCrop(double width, double height, bool focus = false,
                                              std::int32_t colorMode = 3, std::int32_t resolution = kPlatenDpi) {
        auto crop = m.createCropWithView({10, 10, 100, 100});
        crop->setInputRect_Pixel96({0, 0, width, height});
        crop->setOutputSize_Pixel96({width, height});
        crop->setResolution(resolution);
        crop->setColorMode(colorMode);
        crop->setMagnification(100);
        crop->setSelect(true);
        if (focus) m.setFocus(crop.get());
        return crop;
    }
    // The colour mode of the current source in its record, as the tab reads it.
    void colourMode(std::int32_t mode) {
        m.mImgSrcSetting[0].colorMode[0] = mode;
        m.mImgSrcSetting[1].colorMode[0] = m.mImgSrcSetting[1].colorMode[1] = mode;
        m.getTemplateCrop()->setColorMode(mode);
        for (const auto& c : m.mCropList) c->setColorMode(mode);
    }
    // A preview picture in the preview area and the preview flags.
    std::shared_ptr<ui::Image> showPreview(int width = 40, int height = 30) {
        auto rep = std::make_shared<ui::BitmapImageRep>(width, height, 8, 3, false, width * 3,
                                                        std::vector<std::uint8_t>(std::size_t(width) * height * 3, 90));
        auto image = ui::Image::withRep(rep);
        if (m.mPreview) m.mPreview->setImage(image);
        m.mHasPreview = m.mHasNonThumPreview = true;
        return m.getPreviewImage();
    }
    void film(std::int32_t scanMode = uim::modes::kScanFilm) {
        m.mImageSource = 1;
        m.mScanMode = scanMode;
        m.getTemplateCrop()->setImageSource(1);
        m.getTemplateCrop()->setPaperSize(21);
        m.mImgSrcSetting[1].paperSize = 21;
    }
    std::shared_ptr<ZEZ1800_ThumbnailInfo> addThumbnail(bool checked, double width, double height) {
        auto thumbnail = ZEZ1800_ThumbnailInfo::initWithNo(static_cast<std::int32_t>(m.mThumbnailList.size()));
        thumbnail->setChecked(checked);
        auto crop = ZEZ1800_CropInfo::init();
        crop->setOutputSize_Pixel96({width, height});
        crop->setResolution(kPlatenDpi);
        crop->setColorMode(m.getTemplateCrop()->getColorMode());
        thumbnail->setCropInfo(crop);
        m.mThumbnailList.push_back(thumbnail);
        m.mCropList.push_back(crop);
        return thumbnail;
    }
    void click(ui::View* v) {
        driver.advance(1.0);
        driver.click(t.window->getWindow().get(), ui::testing::Finder::centre(v));
        driver.runUntilIdle();
    }
    void run() { driver.runUntilIdle(); }
    // What the module does when a preview or scan ends: the window and the controls enabled again.
    void endOfRequest() {
        m.setEnabledMainWindow(true);
        m.setEnabledAllControl(true);
    }
};

}  // namespace uim::adv::testing
