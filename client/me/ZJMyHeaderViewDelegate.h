/*
 * Declares a callback interface whose operations are all pure virtual, so an implementer has to
 * define each one even if it ignores that tap.
 */
#pragma once
// Every tap of the personal page's header, passed up to the information view.

#include "ui/Button.h"
#include "ui/ImageView.h"

// Forward declarations are enough, as both types appear below only as references.
class ZJListView;
class ZJItemView;

class ZJMyHeaderViewDelegate {
  public:
    virtual ~ZJMyHeaderViewDelegate() = default;
    virtual void headerListViewDidSelectIndex(ZJListView& listView, int index) = 0;
    virtual void headerItemViewDidClickIndex(ZJItemView& itemView, int index) = 0;
    virtual void headerViewClickHeaderImageView(ui::ImageView& imageView) = 0;
    virtual void headerViewClickHelp() = 0;
    virtual void headerViewClickMessage() = 0;
    virtual void headerViewClickPhone() = 0;
    virtual void headerPersonalViewClickModify() = 0;
    virtual void headerDetailViewClickModify() = 0;
    virtual void headerViewClickAddInfo() = 0;
    virtual void headerViewClickFollow(ui::Button& button) = 0;
};
