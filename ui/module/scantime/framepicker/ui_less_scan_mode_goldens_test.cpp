// Pictures of the frame picker's layouts with solid thumbnails of the fake scan module.
#include "ui/module/scantime/framepicker/testing/picker_fixture.h"

#include "platform/ui/event.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/view_down_gate.h"

namespace {

using namespace framepicker::testing;

// Adds nothing to the fixture; it gives the picture tests a suite name of their own.
class uim_framepicker_goldens : public PickerTest {};

TEST_F(uim_framepicker_goldens, NewestLayout) {
    make(1600);
    preview(4);
    EXPECT_TRUE(matches("picker_1400_4"));
    picker.reset();
    make(1600);
    // Twelve frames exceed one row of nine in the preview, so the last three come from its second
    // row.
    preview(12);
    EXPECT_TRUE(matches("picker_1400_12"));
    // The second thumbnail zoomed over the whole area.
    const auto& t = picker->getThumbnailList()[1];
    // Posted directly with the thumbnail's frame view as sender, standing in for a real double
    // click.
    ns::NotificationCenter::defaultCenter().post(uim::kMouseEventOnThumbnailFramePost, t->getFrameView().get(), [&] {
        cf::Dictionary info;
        ns::Event raw;
        raw.type = ns::Event::LeftMouseDown;
        raw.clickCount = 2;
        info.set(uim::kEventKey, cf::Value::object(std::make_shared<ui::Event>(raw)));
        // The number is zero-based, so 1 is the second thumbnail.
        info.set(uim::kThumbnailNoKey, 1);
        return info;
    }());
    // Stops here if the zoom did not happen, before an unzoomed window is compared with the
    // picture.
    ASSERT_TRUE(t->isZoom());
    EXPECT_TRUE(matches("picker_1400_zoomed"));
}

TEST_F(uim_framepicker_goldens, OlderLayouts) {
    make(1300);
    preview(2);
    EXPECT_TRUE(matches("picker_1300_2"));
    picker.reset();
    // Generation 1200 leaves all four version flags false.
    make(1200);
    preview(2);
    EXPECT_TRUE(matches("picker_1200_2"));
}

}  // namespace
