#include "ui/module/views/interim_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/menu.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/views/main_window.h"

namespace {

TEST(uim_views_interim, PopupAnswersByRepresentedNumber) {
    ui::testing::Driver driver;
    ZEZ1800_UI_PopupButton popup;
    EXPECT_EQ(popup.getRepresentedNumber(), 0) << "nothing selected";
    popup.addPopupItemWithTitle("One", 1);
    popup.addPopupItemWithTitle("Six", 6);
    popup.addPopupItemWithTitle("Six again", 6);
    popup.getPopupBT()->ui::PopUpButton::addItemWithTitle("Plain");
    popup.selectAtRepresentedNumber(6);
    EXPECT_EQ(popup.getPopupBT()->indexOfSelectedItem(), 1);
    EXPECT_EQ(popup.getRepresentedNumber(), 6);
    popup.getPopupBT()->itemAtIndex(1)->setEnabled(false);
    EXPECT_EQ(popup.getTitleAtAtRepresentedNumber(6), "Six again") << "the first enabled item";
    EXPECT_EQ(popup.getTitleAtAtRepresentedNumber(9), "");
    popup.selectAtRepresentedNumber(9);
    EXPECT_EQ(popup.getPopupBT()->indexOfSelectedItem(), -1);
    EXPECT_EQ(popup.getRepresentedNumber(), 0);
    popup.getPopupBT()->selectItemAtIndex(3);
    EXPECT_EQ(popup.getRepresentedNumber(), -1) << "an item without a number";
    popup.setHidden(true);
    EXPECT_TRUE(popup.isHidden());
    EXPECT_TRUE(popup.getTitleTxt()->isHidden());
}

TEST(uim_views_interim, PushButtonPostsItsNameWithTheButtonOnAClick) {
    ui::testing::Driver driver;
    ZEZ1800_UI_MainWindow main;
    main.setWindowTitie("Title");
    EXPECT_EQ(main.getWindow()->title(), "Title");
    ZEZ1800_UI_PushButton button;
    button.setPushBTRect(20, 20, 100, 32);
    button.setPushBTTitle("Press");
    main.addWindowItem(button.getPushBT());
    main.getWindow()->orderFront();

    std::vector<std::string> posts;
    int observer = 0;
    ns::NotificationCenter::defaultCenter().addObserver(&observer, "", button.getPushBT().get(),
                                                        [&](const ns::Notification& n) { posts.push_back(n.name); });
    driver.click(main.getWindow().get(), ui::Point{60, 36});
    const auto before = posts.size();
    button.setPushBTActionPostNtf("PressedPost");
    driver.advance(1.0);  // not a double click, which the button ignores
    driver.click(main.getWindow().get(), ui::Point{60, 36});
    ASSERT_GT(posts.size(), before);
    EXPECT_EQ(posts.back(), "PressedPost");
    EXPECT_EQ(std::count(posts.begin(), posts.end(), "PressedPost"), 1);
    ns::NotificationCenter::defaultCenter().removeObserver(&observer);
}

}  // namespace
