// Tab views: a strip of labels over one content view at a time.
//
// Every selection, by a click on a label or in code (also while the window is hidden), asks the
// delegate's shouldSelect (NO: nothing changes), then tells willSelect, swaps the views, then
// tells didSelect. The labels' sizes come from the text metrics through the item's sizeOfLabel,
// which a subclass may override together with drawLabel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/view.h"

namespace ui {

class TabView;

class TabViewItem : public std::enable_shared_from_this<TabViewItem> {
public:
    explicit TabViewItem(std::string identifier = {}) : identifier_(std::move(identifier)) {}
    virtual ~TabViewItem() = default;

    const std::string& identifier() const { return identifier_; }
    const std::string& label() const { return label_; }
    void setLabel(const std::string& label);
    View* view() const { return view_.get(); }
    void setView(std::shared_ptr<View> view);
    TabView* tabView() const { return tabView_; }

    // The label's size in the tab view's font, and its drawing in rect.
    virtual Size sizeOfLabel(bool shouldTruncateLabel) const;
    virtual void drawLabel(bool shouldTruncateLabel, const Rect& labelRect);

private:
    friend class TabView;
    std::string identifier_;
    std::string label_;
    std::shared_ptr<View> view_;
    TabView* tabView_ = nullptr;
};

class TabViewDelegate {
public:
    virtual ~TabViewDelegate() = default;
    virtual bool shouldSelectTabViewItem(TabView*, TabViewItem*) { return true; }
    virtual void willSelectTabViewItem(TabView*, TabViewItem*) {}
    virtual void didSelectTabViewItem(TabView*, TabViewItem*) {}
};

class TabView : public View {
public:
    static constexpr double kTabHeight = 22;
    static constexpr double kLabelInset = 10;  // each side of a label
    static constexpr double kContentInset = 7;

    explicit TabView(const Rect& frame = Rect());

    void addTabViewItem(std::shared_ptr<TabViewItem> item);
    void insertTabViewItem(std::shared_ptr<TabViewItem> item, int index);
    void removeTabViewItem(TabViewItem* item);
    int numberOfTabViewItems() const { return static_cast<int>(items_.size()); }
    TabViewItem* tabViewItemAtIndex(int index) const;
    int indexOfTabViewItem(const TabViewItem* item) const;  // -1 when not there
    int indexOfTabViewItemWithIdentifier(const std::string& identifier) const;

    TabViewItem* selectedTabViewItem() const { return tabViewItemAtIndex(selected_); }
    int indexOfSelectedTabViewItem() const { return selected_; }
    // Through the delegate, as a click would.
    void selectTabViewItemAtIndex(int index);
    void selectTabViewItem(TabViewItem* item) { selectTabViewItemAtIndex(indexOfTabViewItem(item)); }
    void selectTabViewItemWithIdentifier(const std::string& identifier) {
        selectTabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier));
    }

    void setDelegate(const std::shared_ptr<TabViewDelegate>& delegate) { delegate_ = delegate; }
    const Font& font() const { return font_; }
    void setFont(const Font& font);

    // Where the selected item's view goes, and each label (the view's coordinates).
    Rect contentRect() const;
    Rect labelRect(int index) const;
    TabViewItem* tabViewItemAtPoint(const Point& p) const;

    void mouseDown(const Event& e) override;
    void drawRect(const Rect& dirtyRect) override;
    void setFrameSize(const Size& size) override;
    std::string title() const override;

private:
    void placeSelectedView();

    std::vector<std::shared_ptr<TabViewItem>> items_;
    int selected_ = -1;
    std::weak_ptr<TabViewDelegate> delegate_;
    Font font_ = Font::systemFontOfSize(13);
};

}  // namespace ui
