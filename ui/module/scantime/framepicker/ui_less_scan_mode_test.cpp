// The frame picker through the headless driver: the host's request, the two requests, the check
// boxes, the buttons and the messages, the zoom, the blocking and the window.
#include "ui/module/scantime/framepicker/testing/picker_fixture.h"

#include "platform/ui/screen.h"
#include "ui/module/scantime/framepicker/frame_geometry.h"
#include "ui/module/views/thumbnail_views.h"

namespace {

using namespace framepicker::testing;

// A host request: the "ScanSetting" and the first crop's keys as given.
cf::Dictionary hostRequest(std::initializer_list<std::pair<const char*, cf::Value>> setting,
                           std::initializer_list<std::pair<const char*, cf::Value>> crop, bool withCrop = true) {
    // The "ScanSetting" dictionary goes in even when its list is empty, so a case can show a
    // missing key inside a present dictionary. The crop becomes the single element of the
    // "CropItem" array; withCrop = false leaves that key out altogether, which is a different case
    // from an empty crop.
    cf::Dictionary d;
    cf::Dictionary s;
    for (const auto& [k, v] : setting) s.set(k, v);
    d.set(scaninfo::kScanSetting, s);
    if (withCrop) {
        cf::Dictionary c;
        for (const auto& [k, v] : crop) c.set(k, v);
        cf::Array items;
        items.push_back(c);
        d.set(scaninfo::kCropItem, items);
    }
    return d;
}

// The rectangle starts at the origin because the cases look at the width alone. For 300 at
// resolution 600 the expected value is 300 * 2400 / 600 = 1200.
cf::Dictionary scanRect(double w, double h) {
    cf::Dictionary r;
    r.set(scaninfo::kX, 0);
    r.set(scaninfo::kY, 0);
    r.set(scaninfo::kWidth, w);
    r.set(scaninfo::kHeight, h);
    return r;
}

class uim_framepicker : public PickerTest {};

TEST_F(uim_framepicker, HostRequestIntoTheTemplate) {
    make();
    ZEZ1800_CropInfo& t = *picker->getTemplateCrop();
    // Each row gives the request and what the template crop must hold afterwards. The width
    // depends on the resolution: equal to the platen's 2400 it passes through as 123, and with no
    // resolution there is nothing to divide by, so 0 is stored.
    const struct {
        const char* what;
        cf::Dictionary request;
        std::int32_t colourMode, resolution;
        double inputWidth;
    } cases[] = {
        {"colour mode 2 becomes 3, the width converted to the platen's 2400",
         hostRequest({{"ColorMode", 2}}, {{"Resolution", 600}, {"ScanRect", scanRect(300, 200)}}), 3, 600, 1200},
        {"gray stays gray; no ScanRect: width 0", hostRequest({{"ColorMode", 1}}, {{"Resolution", 300}}), 1, 300, 0},
        {"black and white; the platen's own resolution leaves the width",
         hostRequest({{"ColorMode", 0}}, {{"Resolution", 2400}, {"ScanRect", scanRect(123, 5)}}), 0, 2400, 123},
        {"no resolution anywhere: no division, width 0", hostRequest({}, {{"ScanRect", scanRect(300, 200)}}), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resolution and width are reset before each row so that no row passes on a value left by
        // the one before. Without it the last row, which has no "Resolution" key, would meet the
        // 2400 of the row above; the -1 shows that an expected width of 0 was really written.
        t.setResolution(0);
        t.setInputWidth_Pixel96(-1);
        picker->setScanDic(c.request);
        EXPECT_EQ(t.getColorMode(), c.colourMode);
        EXPECT_EQ(t.getResolution(), c.resolution);
        EXPECT_DOUBLE_EQ(t.getInputWidth_Pixel96(), c.inputWidth);
    }
    // The corrections of the first crop, each only when its key is there.
    t.setUnsharpMask(5);
    picker->setScanDic(hostRequest(
        {}, {{"Resolution", 300}, {"AutoTone", 1}, {"GrainCorrect", 2}, {"Threshold", 90}, {"AUTOFINEPHOTO", 1}}));
    EXPECT_EQ(t.getAutoTone(), 1);
    EXPECT_EQ(t.getGrainCorrect(), 2);
    EXPECT_EQ(t.getThreshold(), 90);
    EXPECT_EQ(t.getAutoPhotoCorrect(), 1);
    EXPECT_EQ(t.getUnsharpMask(), 5) << "missing key: kept";
    // Without "CropItem" the crop keys are skipped; the dictionary is kept whatever it holds.
    t.setResolution(1200);
    // 77 is a marker. A request with a crop but no "ScanRect" writes 0, as the gray row shows, so
    // an unchanged 77 proves that the crop step did not run.
    t.setInputWidth_Pixel96(77);
    const cf::Dictionary noCrop = hostRequest({{"ColorMode", 1}}, {}, false);
    picker->setScanDic(noCrop);
    EXPECT_EQ(t.getResolution(), 1200);
    EXPECT_DOUBLE_EQ(t.getInputWidth_Pixel96(), 77);
    EXPECT_EQ(picker->getScanDic(), noCrop);
}

TEST_F(uim_framepicker, PreviewAndScanRequests) {
    make();
    picker->setScanDic(hostRequest({{"ColorMode", 2}}, {{"Resolution", 600}, {"ScanRect", scanRect(300, 200)}}));
    // The request is posted as a notification with the module as its object. The window is not
    // shown yet; that waits for the preview's result, which the helper delivers below.
    picker->previewStart();
    ASSERT_EQ(count("Preview_Scan"), 1);
    const Post* p = last("Preview_Scan");
    EXPECT_EQ(p->object, &module);
    // The document size key tells the two requests apart: it must be in the preview request and
    // must be missing from the scan request further down.
    EXPECT_TRUE(p->userInfo.contains(scaninfo::kINPUTDOCUMENTSIZE)) << "the preview form";
    EXPECT_FALSE(window()->isVisible()) << "the window waits for the preview's end";

    preview(3);
    // Frames 1 and 3 checked: one crop per checked frame, in list order.
    click(box(2));
    // The first frame starts checked and the click adds the third, so the gap in the middle shows
    // that unchecked frames are skipped rather than sent empty.
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, true}));
    click(picker->scanButton());
    EXPECT_FALSE(window()->isVisible());
    ASSERT_EQ(count("UILessMode_Scan"), 1);
    const Post* s = last("UILessMode_Scan");
    EXPECT_EQ(s->object, &module);
    EXPECT_FALSE(s->userInfo.contains(scaninfo::kINPUTDOCUMENTSIZE));
    ScanInfo info;
    // The posted dictionary is read back into the structure with the shared reader, where 0 means
    // success. This is an ASSERT because the checks below index into CropItem.
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(s->userInfo, info), 0);
    ASSERT_EQ(info.crop_num, 3) << "slot 0 and the two checked frames";
    const auto& crops = picker->getCropList();
    // The checked frames start at index 1, so slot 1 belongs to the first crop of the list and
    // slot 2 to the third. Scale carries the crop's magnification.
    EXPECT_DOUBLE_EQ(info.CropItem[1]->Scale, crops[0]->getMagnification());
    EXPECT_LT(info.CropItem[1]->ScanRect.x, info.CropItem[2]->ScanRect.x) << "frame 1 before frame 3";
    EXPECT_EQ(messagesShown, 0);
}

// With no module set the picker names itself as the sender. The notification still goes out, but
// an observer that filters on a module object does not receive it.
TEST_F(uim_framepicker, WithoutAModuleTheRequestsReachNobody) {
    make();
    picker->setUIMObject(nullptr);
    picker->previewStart();
    ASSERT_EQ(count("Preview_Scan"), 1);
    EXPECT_EQ(last("Preview_Scan")->object, picker.get());
}

TEST_F(uim_framepicker, CheckBoxesAndSelectAll) {
    make();
    preview(1);
    EXPECT_EQ(picker->selectAllBox()->state(), 1) << "one frame: select-all on";
    EXPECT_EQ(checked(), std::vector<bool>{true});
    // The first picker is released and the recorded posts are dropped before another is made, so
    // the counts below belong to the second picker alone.
    picker.reset();
    posts.clear();

    make();
    preview(3);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false})) << "only the first starts checked";
    EXPECT_EQ(picker->selectAllBox()->state(), 0);
    click(picker->selectAllBox());
    EXPECT_EQ(checked(), (std::vector<bool>{true, true, true}));
    // Clearing one box of a full set must also clear select-all, and checking it again makes the
    // set full and turns select-all back on. The link therefore works in both directions.
    click(box(1));
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(picker->selectAllBox()->state(), 0);
    click(box(1));
    EXPECT_EQ(picker->selectAllBox()->state(), 1);
    // Select-all off, then Scan: 1311 and the window stays.
    click(picker->selectAllBox());
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(box(0)->state(), 0);
    click(picker->scanButton());
    EXPECT_EQ(messagesShown, 1);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(count("UILessMode_Scan"), 0);
}

TEST_F(uim_framepicker, CancelAndTheCloseBox) {
    make();
    preview(2);
    // The answer is what the driver gives to the message: 0 declines and keeps the picker open, 1
    // confirms the cancel.
    answer = 0;
    click(picker->backButton());
    EXPECT_EQ(messagesShown, 1) << "1400";
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(count("UILessMode_CancelClosePost"), 0);
    // The title bar's close button takes the delegate's route and must ask the same question as
    // Cancel, so the message count goes to 2 and the window stays.
    driver.clickTitleButton(window(), ui::WindowCloseButton);
    driver.runUntilIdle();
    EXPECT_EQ(messagesShown, 2);
    EXPECT_TRUE(window()->isVisible());
    // While the thumbnails are being made the close box is refused without a message.
    picker->setEnabledAllControl(false, true);
    driver.clickTitleButton(window(), ui::WindowCloseButton);
    driver.runUntilIdle();
    EXPECT_EQ(messagesShown, 2);
    EXPECT_TRUE(window()->isVisible());
    // With true as the second argument the controls themselves are disabled. The window test uses
    // false, which covers them and leaves them enabled.
    EXPECT_FALSE(picker->selectAllBox()->isEnabled());
    picker->setEnabledAllControl(true, true);
    EXPECT_TRUE(picker->selectAllBox()->isEnabled());
    answer = 1;
    click(picker->backButton());
    EXPECT_EQ(messagesShown, 3);
    EXPECT_FALSE(window()->isVisible());
    // The count is asserted first because the next line dereferences the result of last().
    ASSERT_EQ(count("UILessMode_CancelClosePost"), 1);
    EXPECT_EQ(last("UILessMode_CancelClosePost")->object, &module);
    EXPECT_EQ(count("UILessMode_Scan"), 0);
}

TEST_F(uim_framepicker, DeferredButtonsHoldThePicker) {
    make();
    preview(1);
    // The click only schedules; the picker released meanwhile still answers it.
    picker->clickNextBtn();
    // The weak pointer is taken while the click is still pending. The window is kept separately so
    // that its visibility can be read after the picker is gone.
    std::weak_ptr<ZEZ1800_UILessScanMode> weak = picker;
    auto window = picker->getWindow();
    picker.reset();
    // The pending step holds a reference of its own. Running it posts the scan, closes the window
    // and then drops the last reference, which is why the pointer has expired afterwards.
    EXPECT_FALSE(weak.expired());
    driver.runUntilIdle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(count("UILessMode_Scan"), 1);
    EXPECT_FALSE(window->isVisible());
    // Closed before the deferred step runs: nothing happens.
    make();
    preview(1);
    // Both steps are queued before the window closes, and each has to notice on running that it is
    // closed. The scan count stays at 1, not 0, because the posts of the first half were not
    // cleared.
    picker->clickBackBtn();
    picker->clickNextBtn();
    picker->closeDialog();
    driver.runUntilIdle();
    EXPECT_EQ(count("UILessMode_CancelClosePost"), 0);
    EXPECT_EQ(count("UILessMode_Scan"), 1);
}

TEST_F(uim_framepicker, DoubleClickZooms) {
    make();
    preview(3);
    const auto& list = picker->getThumbnailList();
    const ui::Rect before = list[1]->getFrameView()->frame();
    const auto doubleClick = [&](std::size_t i) {
        // The clock moves on by a second so that the second double click counts as a new pair and
        // does not join the clicks before it.
        driver.clock().advance(ns::toDuration(1.0));
        ui::View* tile = list[i]->getFrameView().get();
        const ui::Rect f = tile->frame();
        // A point of the tile outside its image and check box.
        const ui::Point inTile = tile->superview()->convertPointToView({f.minX() + 4, f.maxY() - 4}, nullptr);
        driver.doubleClick(window(), inTile);
        driver.runUntilIdle();
    };
    doubleClick(1);
    EXPECT_TRUE(list[1]->isZoom());
    EXPECT_TRUE(list[0]->isHidden());
    EXPECT_TRUE(list[2]->isHidden());
    // A zoomed tile is laid out as index 0 of 1, so it takes the room a lone thumbnail would get.
    // The last argument picks the layout generation of the model the fixture makes by default.
    EXPECT_EQ(list[1]->getFrameView()->frame(),
              framepicker::makeThumbnailRect(0, 1, picker->previewFrame()->frame().size, true));
    doubleClick(1);
    EXPECT_FALSE(list[1]->isZoom());
    EXPECT_FALSE(list[0]->isHidden());
    // Zooming out computes the place again from the tile's index and the number of tiles, and must
    // arrive at exactly the old frame.
    EXPECT_EQ(list[1]->getFrameView()->frame(), before);
    // A single thumbnail has nothing to zoom out of.
    picker.reset();
    make();
    preview(1);
    const ui::Rect one = picker->getThumbnailList()[0]->getFrameView()->frame();
    // The notification is posted directly, with the tile's view as its object, because the
    // picker's observer is registered for that one sender.
    ns::NotificationCenter::defaultCenter().post(uim::kMouseEventOnThumbnailFramePost,
                                                 picker->getThumbnailList()[0]->getFrameView().get());
    EXPECT_FALSE(picker->getThumbnailList()[0]->isZoom());
    EXPECT_EQ(picker->getThumbnailList()[0]->getFrameView()->frame(), one);
}

TEST_F(uim_framepicker, ThumbnailsFromTheFrames) {
    make(1600, 1.0, false);
    preview(15, 3, 256);
    EXPECT_EQ(picker->getThumbnailCount(), 12) << "frames 13 to 15 are dropped";
    EXPECT_EQ(picker->getThumbnailList().size(), 12u);
    EXPECT_EQ(picker->getCropList().size(), 12u);
    EXPECT_EQ(picker->getInputSource(), 3) << "film type 256";
    EXPECT_EQ(picker->getTemplateCrop()->getPaperSize(), 24);
    // Traced through the scaling: 36 * 800 / 400 = 72 wide and 24 * 600 / 300 = 48 high.
    const auto& crop = *picker->getCropList()[0];
    // 36 x 24 preview pixels of 400 x 300 over an 800 x 600 film area.
    EXPECT_DOUBLE_EQ(crop.getVisiblePreviewSize_Pixel96().width, 72);
    EXPECT_DOUBLE_EQ(crop.getVisiblePreviewSize_Pixel96().height, 48);
    EXPECT_EQ(crop.getRotation(), 0) << "code 24 is never turned";
    EXPECT_EQ(crop.getColorMode(), 3);
    EXPECT_EQ(crop.getMagnification(), 100);
    // Tiles are created hidden and shown once the image step has run, so this loop proves that
    // both steps reached all twelve.
    for (const auto& t : picker->getThumbnailList()) {
        EXPECT_FALSE(t->isHidden());
        EXPECT_TRUE(t->getPreviewView()->getImage());
    }
    // A multifunction model turns every frame to the left.
    picker.reset();
    make(1600, 1.0, true);
    // The target width has to be in the template before the preview arrives, because each crop is
    // copied from the template and magnified at the moment its tile is made.
    picker->getTemplateCrop()->setInputWidth_Pixel96(96);
    preview(2);
    const auto& turned = *picker->getCropList()[1];
    EXPECT_EQ(turned.getRotation(), 1);
    EXPECT_DOUBLE_EQ(turned.getVisiblePreviewSize_Pixel96().width, 48);
    // The left turn swaps the sides, 72 x 48 becoming 48 x 72, so the input width is now 48. At
    // 200 percent that gives an output width of 96, the width asked for.
    EXPECT_DOUBLE_EQ(turned.getInputWidth_Pixel96(), 48);
    EXPECT_EQ(turned.getMagnification(), 200) << "96 over the shorter side 48";
    EXPECT_DOUBLE_EQ(turned.getOutputSize_Pixel96().width, 96);
    // No preview size: no thumbnail.
    picker.reset();
    make();
    // With a preview width of 0 the frames cannot be scaled to the film area, so none may come
    // out, not even an empty tile.
    model->setPreviewWidth(0);
    preview(3);
    EXPECT_EQ(picker->getThumbnailCount(), 0);
}

TEST_F(uim_framepicker, Window) {
    make(1600, 2.0);
    // The scale factor multiplies the content size: 850 * 2 = 1700 and 638 * 2 = 1276.
    const ui::Rect content = window()->contentRectForFrameRect(window()->frame());
    EXPECT_GE(content.size.width, 1700);
    EXPECT_GE(content.size.height, 1276);
    picker.reset();
    make();
    EXPECT_EQ(window()->level(), 9);
    EXPECT_TRUE(window()->styleMask() & ui::ResizableWindowMask);
    const ui::Size made = window()->contentView()->frame().size;
    EXPECT_GE(made.width, 850);
    EXPECT_GE(made.height, 638);
    // For a content of 850 x 638 this is a preview frame of 500 x 618 at (10, 10); the 350 points
    // taken off are the room for the right panel.
    EXPECT_EQ(picker->previewFrame()->frame(), ui::IntegralRect(ui::Rect(10, 10, made.width - 350, made.height - 20)));
    preview(4);
    EXPECT_TRUE(window()->isVisible());
    // Blocked: a resize keeps the frame.
    picker->setEnabledAllControl(false, false);
    const ui::Size frame = window()->frame().size;
    // The proposed size is 200 x 100 larger, but the delegate answers with the current size for as
    // long as the cover lies over the window.
    driver.resize(window(), {frame.width + 200, frame.height + 100});
    EXPECT_EQ(window()->frame().size, frame);
    EXPECT_TRUE(picker->selectAllBox()->isEnabled()) << "covered, not disabled";
    picker->setEnabledAllControl(true, true);
    driver.resize(window(), {frame.width + 200, frame.height + 100});
    driver.runUntilIdle();
    // The extra 1 is the point that showing the window adds to its size. From 850 this gives 850 +
    // 1 + 200 - 350 = 701.
    EXPECT_DOUBLE_EQ(picker->previewFrame()->frame().size.width, made.width + 1 + 200 - 350);
    // The last of the four tiles is the one to spill over the edge if the tiles were not laid out
    // again after the preview frame.
    const ui::Rect last = picker->getThumbnailList()[3]->getFrameView()->frame();
    EXPECT_LE(last.maxX(), picker->previewFrame()->frame().size.width);
    // Release: the thumbnails go and the preview model hears of it.
    posts.clear();
    picker.reset();
    EXPECT_EQ(count("removeThumbnailImagePost"), 1);
}

}  // namespace
