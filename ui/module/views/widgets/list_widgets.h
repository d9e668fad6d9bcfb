// The titled box and the one-column list: containers that post nothing; the list's rows come from
// the data source its creator sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/box.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/tone_graphs.h"

class ZEZ1800_UI_Box {
public:
    ZEZ1800_UI_Box();

    const std::shared_ptr<ui::Box>& getBox() const { return mBox; }
    const std::shared_ptr<ui::TextField>& getTitleTxt() const { return mTitleTxt; }
    void setBoxRect(double x, double y, double width, double height);
    ui::Rect getBoxRect() const { return mBox->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setTitleWithMnemonic(title); }
    // Into the box's content.
    void setItem(const std::shared_ptr<ui::View>& view);

private:
    std::shared_ptr<ui::Box> mBox;
    std::shared_ptr<ui::TextField> mTitleTxt;
};

class ZEZ1800_UI_ScrollView {
public:
    ZEZ1800_UI_ScrollView(double x, double y, double width, double height);  // initWithFrame::::

    const std::shared_ptr<ScrollViewC1400>& getScrollView() const { return mScrollView; }
    const std::shared_ptr<ZEZ1800_TableView>& getTableView() const { return mTableView; }
    const std::shared_ptr<ui::TextField>& getTitleTxt() const { return mTitleTxt; }
    void setScrollViewRect(double x, double y, double width, double height);
    ui::Rect getScrollViewRect() const { return mScrollView->frame(); }
    // The table view and the clip view together.
    void setTableViewRect(double x, double y, double width, double height);
    ui::Rect getTableViewRect() const { return mTableView->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtColor(const ui::Color& color) { mTitleTxt->setTextColor(color); }
    void setTitleTxtFont(const ui::Font& font) { mTitleTxt->setFont(font); }
    // Once the frames are set: the table into the clip view, the clip view into the scroll view.
    void endScrollView();

    void setDataSource(ui::TableViewDataSource* source) { mTableView->setDataSource(source); }
    void reloadData() { mTableView->reloadData(); }
    std::int32_t selectedRow() const { return mTableView->selectedRow(); }
    std::int32_t numberOfRows() const { return mTableView->numberOfRows(); }
    void setAllowsEmptySelection(bool on) { mTableView->setAllowsEmptySelection(on); }
    void setAllowsMultipleSelection(bool on) { mTableView->setAllowsMultipleSelection(on); }
    void deselectAll(ui::Responder* sender) { mTableView->deselectAll(sender); }
    void selectRow(std::int32_t row, bool byExtendingSelection) {
        mTableView->selectRowIndexes({row}, byExtendingSelection);
    }
    void setEditable(bool on) { mTableColumn->setEditable(on); }
    void setMaxWidth(double width) { mTableColumn->setMaxWidth(width); }

    // The title stays.
    void setHidden(bool hidden) { mScrollView->setHidden(hidden); }
    bool isHidden() const { return mScrollView->isHidden(); }

private:
    std::shared_ptr<ScrollViewC1400> mScrollView;
    // The scroll view's own clip view: the toolkit's scroll views keep theirs.
    ui::ClipView* mClipView = nullptr;
    std::shared_ptr<ZEZ1800_TableView> mTableView;
    std::shared_ptr<ui::TableColumn> mTableColumn;
    std::shared_ptr<ui::TextField> mTitleTxt;
};
