// The test desk of the adjustment panels: everything a panel meets in the driver, without the
// driver. A main-side double with the module's and the advanced mode's handlers of the protocol
// (its flags, the main-window gates, the title-bar lock, "MAIN_MAKEKEY_FROM_DLG", the message
// bracket, the cascade, the folder chooser's level change), follower panels standing for the
// panels not built here, crop-list fixtures, a data-source bundle with the real string tables,
// a spy that records every protocol post with its object and nesting depth (and each message
// shown), and a scripted user on the toolkit's test driver.
//
// Every scenario runs in two registration orders (Order::Forward builds the main side first,
// Order::Reverse last), so that no test depends on the order in which observers run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/module/adjust/protocol/panel_protocol.h"
#include "ui/module/views/main_window.h"

namespace adjust::testing {

// ---- the spy

struct Post {
    std::string name;
    const void* object;
    bool operator==(const Post&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Post& p);

// The name under which the spy records a message window: "message 1458".
std::string messageEntry(int id);

class PostSpy {
public:
    PostSpy();
    ~PostSpy();
    PostSpy(const PostSpy&) = delete;
    PostSpy& operator=(const PostSpy&) = delete;

    void note(const std::string& name, const void* object) { records_.push_back({name, object, 0, false}); }
    void clear() { records_.clear(); }
    const std::vector<PostRecord>& records() const { return records_; }
    // What was posted (dropped posts left out), with its object.
    std::vector<Post> posts() const;
    // Only the names in keep, in order.
    std::vector<Post> posts(const std::vector<std::string>& keep) const;
    int count(const std::string& name) const;
    int dropped() const;
    int maxDepth() const;

private:
    std::vector<PostRecord> records_;
};

// ---- crops

// Colour-balance records of a list and the template crop; what each fixture lists.
struct CropDesk {
    CropList list;
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = ZEZ1800_CropInfo::init();
    // Records of every crop of the list, then the template's.
    std::vector<ColorBalanceValues> colorBalances() const;
};
std::shared_ptr<ZEZ1800_CropInfo> crop(bool selected, bool focus, const ColorBalanceValues& v);
// Three selected crops, the focus on the second; the first focused one differs from the last.
CropDesk focusedNotFirst();
// Three selected crops, the first and the third focused (values 11 and 33 in every member).
CropDesk severalFocused();
// Two selected crops, none focused.
CropDesk noneFocused();
// No crop: writes go to the template crop (values 5).
CropDesk emptyList();

// A model of generation gen (1200 to 1800): the VerNLater flags up to gen answer YES.
std::shared_ptr<ZEZ1800_UIScannerInfo> modelOfGeneration(int gen);

// A preview of w x h pixels: red rises to the right, green downwards, blue stays low.
std::unique_ptr<uim::RGBImage> gradient(int w, int h);

// ---- the main side

class MainSideDouble : public ui::WindowDelegate {
public:
    MainSideDouble();
    ~MainSideDouble() override;
    // Registers the observers and shows the main window key; call once it is shared.
    void start();

    ZEZ1800_MainWindow* window() const { return mWindow.get(); }

    // The module's flags (mColorBlcChgFlg, mToneBCChgFlg, mHistChgFlg, mThresholdChgFlg).
    bool chgFlag(Tag x) const { return mChg[index(x)] != 0; }
    // The advanced mode's main-window gates and the main window's title bar.
    bool gatesOpen() const { return mGatesOpen; }
    bool titleBarFree() const { return mTitleBarFree; }
    bool canBecomeKey() const { return mCanBecomeKey; }
    int enterTextCount() const { return mEnterText; }
    int dialogValueChangeCount() const { return mDialogValueChange; }

    // The advanced mode's floating windows and its panel button (colorBalanceOpen:).
    void addDialog(ui::Window* w);
    void setCascadeRect(ui::Window* w);
    void openPanel(AdjustPanel& panel, const std::function<void()>& showAndUpdate);
    // The advanced mode's message bracket around a message of its own.
    void showMainMessage(int id);
    // A main-window number field whose text differs from the crops (NO) or agrees again (YES).
    void setEnabledMouseDownOnControl(bool on);
    // The preferences' folder chooser opens and closes: the main window's level and the post.
    void folderChooser(bool open);
    // What the advanced mode reports as visible.
    std::function<bool()> histIsVisible = [] { return false; };
    std::function<bool()> finalIsVisible = [] { return false; };
    // The storm: the double misses the clear of its COLOR flag and takes the key back on every
    // "MAIN_MAKEKEY_FROM_DLG", so that the panel and the double hand the key to and fro.
    void setStorm(bool on) { mStorm = on; }

    void windowDidBecomeKey(ui::Window*) override;

    static constexpr int kBaseLevel = 3;

private:
    void observeFlag(const char* name, Tag x, bool on);

    std::shared_ptr<ZEZ1800_MainWindow> mWindow;
    std::array<std::uint8_t, kEditingTagCount> mChg{};
    std::vector<ui::Window*> mFloatingWindows;
    bool mGatesOpen = true;
    bool mTitleBarFree = true;
    bool mCanBecomeKey = true;
    bool mStorm = false;
    int mEnterText = 0;
    int mDialogValueChange = 0;
};

// ---- followers standing for the panels not built here

class FollowerDouble : public AdjustPanel {
public:
    FollowerDouble(Tag tag, const CropList* list, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_UIScannerInfo* info,
                   ui::Window* parent);
    static std::shared_ptr<FollowerDouble> make(Tag tag, const CropList* list, ZEZ1800_CropInfo* templateCrop,
                                                const ZEZ1800_UIScannerInfo* info, ui::Window* parent,
                                                const ui::Rect& frame);
    bool gatesOpen() const { return mGatesOpen; }

protected:
    void setMouseDownOnControl(bool on) override { mGatesOpen = on; }
    void enableControls(bool) override {}

private:
    bool mGatesOpen = true;
};

// ---- the desk

// The data source's bundle with its own string tables (resources/twain_source), registered once
// under id, with extra lines appended to its "UserInterface" table.
inline constexpr const char* kDeskDataSource = "com.pelva.test.adjust-desk-ds";
std::string registerDataSource(const std::string& id, const std::string& extraUserInterface = {});

enum class Order { Forward, Reverse };
std::string orderName(const ::testing::TestParamInfo<Order>& info);

class Desk : public ::testing::TestWithParam<Order> {
public:
    void SetUp() override;
    void TearDown() override;

    // Builds the main side and the panels in the order of the test's parameter; each factory
    // creates one panel (or other observer) and keeps it.
    void build(std::vector<std::function<void()>> panels);

    // The scripted user.
    void clickAt(ui::Window* w, const ui::Point& p) { driver.click(w, p); }
    void clickView(ui::View* v);
    // A click on a panel's or window's content where no control lies (its bottom-left corner).
    void clickBackground(ui::Window* w);
    // The release of a press whose handler ran a message window (the translator forgot the press
    // when the message was answered); queued behind what is queued.
    static void releaseLater(ui::Window* w, const ui::Point& p);
    void typeInto(ui::TextField* field, const std::string& text);
    void type(const std::string& text) { driver.type(text); }
    void tab() { driver.key("\t", 48); }
    void key(const std::string& characters, int keyCode) { driver.key(characters, keyCode); }
    void closeByTitleBar(ui::Window* w) { driver.clickTitleButton(w, ui::WindowCloseButton); }
    void zoom(ui::Window* w) { driver.clickTitleButton(w, ui::WindowZoomButton); }
    void pause() { driver.advance(1.0); }

    // The window, drawn now, against the golden picture testdata/goldens/name.png of the test's
    // source folder testDir.
    ::testing::AssertionResult matchesGolden(ui::Window& w, const std::string& testDir, const std::string& name);

    ui::testing::Driver driver;
    PostSpy spy;
    std::shared_ptr<MainSideDouble> main;
    int messages = 0;
    // Runs in the message window's session after its OK was clicked (input only posts there).
    std::function<void(ui::testing::Driver&)> afterMessage;
    std::vector<std::string> guardLines;
    // The bundle the module and the data source name (the panels' and the messages' texts).
    std::string dataSource = kDeskDataSource;
};

}  // namespace adjust::testing
