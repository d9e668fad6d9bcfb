/*
 * Builds a box and a scrolling one-column list, each with a separate title label that the creator
 * positions on its own. The list is assembled in two stages: the constructor makes and configures
 * the views, then endScrollView makes the table the clip view's document. Until that call the
 * table is held here but is not part of the scroll view.
 */
#include "ui/module/views/widgets/list_widgets.h"

#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

// ---- ZEZ1800_UI_Box ----

ZEZ1800_UI_Box::ZEZ1800_UI_Box()
    : mBox(std::make_shared<ui::Box>(rect(10, 10, 300, 200))), mTitleTxt(std::make_shared<ui::TextField>()) {
    mBox->setBoxType(ui::BoxSecondary);
    mBox->setBorderType(ui::LineBorder);
    // The box's own title is off because mTitleTxt serves as the title.
    mBox->setTitlePosition(ui::NoTitle);
    makePlainLabel(*mTitleTxt, ui::Font::boldSystemFontOfSize(13));
}

void ZEZ1800_UI_Box::setBoxRect(double x, double y, double width, double height) {
    mBox->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_Box::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_Box::setItem(const std::shared_ptr<ui::View>& view) {
    // A null view is ignored; a box without a content view takes the view directly.
    if (!view) return;
    if (ui::View* content = mBox->contentView())
        content->addSubview(view);
    else
        mBox->addSubview(view);
}

// ---- ZEZ1800_UI_ScrollView ----

ZEZ1800_UI_ScrollView::ZEZ1800_UI_ScrollView(double x, double y, double width, double height)
    : mScrollView(std::make_shared<ScrollViewC1400>(rect(x, y, width, height))),
      mTableView(std::make_shared<ZEZ1800_TableView>(rect(x, y, width, height))),
      mTableColumn(std::make_shared<ui::TableColumn>("column1")), mTitleTxt(std::make_shared<ui::TextField>()) {
    // No header view, so the single column shows no heading row.
    mTableView->setHeaderView(nullptr);
    mTableColumn->setEditable(false);
    mTableView->addTableColumn(mTableColumn);
    // A plain pointer into mScrollView, which must go on holding this clip view for as long as it
    // is used here.
    mClipView = mScrollView->contentView();
    mClipView->setFrame(rect(x, y, width, height));
    mScrollView->setHasVerticalScroller(true);
    mScrollView->setHasHorizontalScroller(true);
    mScrollView->setBorderType(ui::BezelBorder);
    mScrollView->setAutoresizingMask(ui::ViewHeightSizable);
    makePlainLabel(*mTitleTxt);
}

void ZEZ1800_UI_ScrollView::setScrollViewRect(double x, double y, double width, double height) {
    mScrollView->setFrame(rect(x, y, width, height));
}

// Clip view and table get the same frame; the scroll view keeps its own, which setScrollViewRect
// changes separately.
void ZEZ1800_UI_ScrollView::setTableViewRect(double x, double y, double width, double height) {
    mTableView->setFrame(rect(x, y, width, height));
    mClipView->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_ScrollView::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

// The clip view is already the scroll view's content view, so attaching the table completes the
// chain.
void ZEZ1800_UI_ScrollView::endScrollView() { mClipView->setDocumentView(mTableView); }
