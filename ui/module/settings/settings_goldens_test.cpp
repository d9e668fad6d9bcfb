// The pictures of the list dialogs and the orientation dialog against their goldens.
#include "ui/module/settings/favorite_dialog.h"
#include "ui/module/settings/orientation_dialog.h"
#include "ui/module/settings/testing/list_fixtures.h"
#include "ui/module/settings/tone_setting_dialog.h"

namespace {

using namespace namedlist::testing;

// The empty subclasses give each dialog its own suite name while sharing one fixture.
class uim_favorite_goldens : public ListDialogTest {};
class uim_tone_goldens : public ListDialogTest {};
class uim_orientation_goldens : public ListDialogTest {};

TEST_F(uim_favorite_goldens, AFullGroup) {
    std::vector<cf::Value> v;
    for (int i = 1; i <= 10; ++i) v.emplace_back(favoriteEntry("Favourite " + std::to_string(i), i, 0));
    writeList(folder / "Favorite.xml", v);
    // The dialog receives crops, templ and info as raw pointers. They are declared before it and
    // so are destroyed after it.
    const namedlist::CropList crops;
    ZEZ1800_CropInfo templ;
    const auto info = scannerInfo(true);
    // The folder is passed with a trailing slash, and the list file has to be written there before
    // the dialog is made.
    auto d = ZEZ1800_FavoriteDialog::initWithCropList(&crops, &templ, nullptr, folder.string() + "/", {}, info.get());
    d->setImageSource(0);
    // The window is created, then given its initial settings, then shown; the picture is compared
    // only after all three.
    d->createFavoriteDialog();
    d->setInitSetting();
    d->showFavoriteDialog();
    EXPECT_TRUE(matches(d->getWindow(), "favorite_full_group"));
}

TEST_F(uim_tone_goldens, BlackAndWhite) {
    // Two entries end in 0 and the third in 2, while the color mode below is 0, so the golden
    // fixes how an entry with a different value appears in that mode.
    writeList(folder / "Tone.xml",
              {toneEntry("Sharp lines", 1, 0), toneEntry("Soft text", 2, 0), toneEntry("Colour only", 3, 2)});
    const namedlist::CropList crops;
    ZEZ1800_CropInfo templ;
    const auto info = scannerInfo(true);
    auto d = ZEZ1800_ToneSettingDialog::initWithCropList(&crops, &templ, folder.string() + "/", {}, info.get());
    d->setColorMode(0);
    d->createToneSetDialog();
    d->setInitSetting();
    d->showToneSetDialog();
    EXPECT_TRUE(matches(d->getWindow(), "tone_black_and_white"));
}

// The version flags build up: the 1600 row also sets 1500, as a newer scanner meets the older
// conditions too. The last row repeats the 1500 flags with changeable off, so it differs from the
// second in that one input.
TEST_F(uim_orientation_goldens, EachLayoutAndTheGreyedOne) {
    struct Row {
        const char* golden;
        bool v1500, v1600, changeable;
    } rows[] = {{"orientation_1400", false, false, true},
                {"orientation_1500", true, false, true},
                {"orientation_1600", true, true, true},
                {"orientation_1500_greyed", true, false, false}};
    auto parent = std::make_shared<ui::Window>(ui::Rect(100, 100, 800, 600), ui::TitledWindowMask);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.golden);
        cf::Dictionary d;
        d.set("Ver1400Later", true);
        d.set("Ver1500Later", r.v1500);
        d.set("Ver1600Later", r.v1600);
        const ZEZ1800_UIScannerInfo info(d);
        // Each row gets a new dialog, so no layout carries over. The scanner info is set before
        // the window is created and outlives the dialog, which holds a plain pointer to it.
        ZEZ1800_OrientationDialog dialog(0, 0, true, r.changeable);
        dialog.setScannerInfo(&info);
        dialog.createOrientationDialog();
        dialog.showOrientationDialog(parent.get());
        EXPECT_TRUE(matches(dialog.getWindow(), r.golden));
    }
}

}  // namespace
