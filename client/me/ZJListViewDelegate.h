#pragma once
// The rows of the personal page's entry list: their number and views are required, the
// tap optional (answers whether it was taken, the base answering false).

#include <memory>

#include "ui/View.h"

class ZJListView;

class ZJListViewDelegate {
  public:
    virtual ~ZJListViewDelegate() = default;
    virtual int listViewNumberOfRow() = 0;
    virtual std::shared_ptr<ui::View> listViewCellForIndex(ZJListView& listView, int index) = 0;
    virtual bool listViewDidSelectRowAtIndex(ZJListView& listView, int index) {
        (void)listView, (void)index;
        return false;
    }
};
