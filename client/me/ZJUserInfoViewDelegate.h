#pragma once
// Every tap of the personal page, as the information view hands it to the page. All
// optional: each answers whether it was taken, the base answering false.

#include "ui/Button.h"
#include "ui/ImageView.h"

class ZJListView;
class ZJItemView;

class ZJUserInfoViewDelegate {
  public:
    virtual ~ZJUserInfoViewDelegate() = default;
    virtual bool headerListViewDidSelectIndex(ZJListView&, int) { return false; }
    virtual bool headerItemViewDidClickIndex(ZJItemView&, int) { return false; }
    virtual bool headerViewClickHeaderImageView(ui::ImageView&) { return false; }
    virtual bool headerViewClickHelp() { return false; }
    virtual bool headerViewClickMessage() { return false; }
    virtual bool headerViewClickPhone() { return false; }
    virtual bool headerPersonalViewClickModify() { return false; }
    virtual bool headerDetailViewClickModify() { return false; }
    virtual bool headerViewClickAddInfo() { return false; }
    virtual bool headerViewClickFollow(ui::Button&) { return false; }
};
