// The multi-scan widgets: the picture lists aligned with the mode's numbers, and the buttons'
// notifications with their inner controls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/views/widgets/multiscan/ms_widgets.h"
#include "ui/module/views/widgets/widget_support.h"

namespace {

TEST(uim_multiscan_widgets, ThePictureListKeepsItsPlacesAndIgnoresIndexesOutside) {
    // Declared first, so it is destroyed after the view that is used under it.
    ui::testing::Driver driver;
    ZEZ1800_UI_Ms_ImageSourceView view;
    view.addImage(0, "MsImageSource0.icns");
    view.addImage(1, "NoSuchPicture.tiff");  // an empty place keeps the numbers aligned
    view.addImage(2, "MsImageSource2.icns");
    // Three places are held here, so 3 would still append, while 5 would leave a gap and is turned
    // away. The count of 3 below shows that neither refused call added a place.
    view.addImage(5, "MsImageSource3.icns");  // beyond the count: refused
    view.addImage(-1, "MsImageSource3.icns");
    ASSERT_EQ(view.imageCount(), 3u);
    EXPECT_TRUE(view.imageAt(0));
    EXPECT_FALSE(view.imageAt(1));
    // Kept to compare by pointer after the later insertion has moved this picture.
    const auto second = view.imageAt(2);
    view.changeImage(2);
    const auto shown = view.getImageView()->image();
    ASSERT_TRUE(shown);
    // 3 is the first index past the end, 7 lies well beyond it and -1 below it; each must leave
    // the same picture object on show.
    for (int outside : {3, 7, -1}) {
        view.changeImage(outside);
        EXPECT_EQ(view.getImageView()->image(), shown) << outside;
    }
    view.changeImage(1);
    EXPECT_FALSE(view.getImageView()->image()) << "the empty place shows nothing";
    // Inserting in the middle moves the later pictures on.
    view.addImage(0, "MsImageSource6.icns");
    EXPECT_EQ(view.imageCount(), 4u);
    // The insertion at 0 moves the picture from place 2 to place 3; it is the same object, not one
    // loaded again.
    EXPECT_EQ(view.imageAt(3), second);
    view.setImageViewRect(20, 0, 60, 60);
    EXPECT_EQ(view.getImageViewRect(), ui::Rect(20, 0, 60, 60));
    // 8 is the mask the constructor set through kAnchorTop; setting the frame must not alter it.
    EXPECT_EQ(view.getImageView()->autoresizingMask(), 8u);
}

TEST(uim_multiscan_widgets, ButtonsPostTheirNamesWithTheInnerControl) {
    ui::testing::Driver driver;
    ZEZ1800_UI_Ms_HowToPutButton howTo;
    ZEZ1800_UI_Ms_HelpButton help;
    ZEZ1800_UI_Ms_ScanButton scan;
    // Holds the raw address of each posted object, which is enough to tell which control was sent.
    std::vector<std::pair<std::string, const void*>> posts;
    int observer = 0;
    // The null object means no filter by sender, so posts from three different controls reach the
    // one observer.
    for (const char* name : {"MsShowHowToPutPost", "MsShowHelpPost", "MsScanStartPost"})
        ns::NotificationCenter::defaultCenter().addObserver(
            &observer, name, nullptr, [&](const ns::Notification& n) { posts.emplace_back(n.name, n.object); });
    // The action methods are called directly, so this covers the posts and not the wiring from a
    // click to the method.
    howTo.HowToPutBTAction();
    help.HelpBTAction();
    scan.ScanBTAction();
    // The observer's callback refers to the local posts vector, so it has to be removed before the
    // test returns.
    ns::NotificationCenter::defaultCenter().removeObserver(&observer);
    const std::vector<std::pair<std::string, const void*>> expected = {
        {"MsShowHowToPutPost", howTo.getIconBT().get()},
        {"MsShowHelpPost", help.getIconBT().get()},
        {"MsScanStartPost", scan.getColorPushBT().get()}};
    // Comparing whole vectors also checks order and count: a post sent twice would fail.
    EXPECT_EQ(posts, expected);
    // 13 points comes from the setup shared by the two icon buttons.
    EXPECT_EQ(help.getTitleTxt()->font().pointSize(), 13);
    EXPECT_EQ(scan.getColorPushBT()->autoresizingMask(), 8u);
}

TEST(uim_multiscan_widgets, TheSettingsTitleIsBoldBlueAndKeepsTheCursor) {
    ui::testing::Driver driver;
    ZEZ1800_UI_Ms_ScanSettingTitle title;
    EXPECT_TRUE(title.getTextF()->font().isBold());
    EXPECT_FALSE(title.getTextF()->isChangeCursor());
    EXPECT_EQ(title.getTextF()->autoresizingMask(), 8u);
}

}  // namespace
