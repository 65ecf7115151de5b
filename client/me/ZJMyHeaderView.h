/*
 * Declares a view that owns three child views and is typed as the delegate of each, so the
 * callbacks of the panel, the strip and the list can all arrive at one object. The list asks it
 * for its row count and cells, and a vector of titles and images is kept here beside those
 * callbacks. Its own delegate is held weakly, so an owner that keeps this header alive and sets
 * itself as delegate forms no ownership cycle.
 */
#pragma once
// The personal page's header: the dark panel, the counter strip under it and the entry
// list under that, laid out again for each user type, every tap passed to its delegate.

#include <memory>
#include <string>
#include <vector>

#include "kit/QVBaseView.h"
#include "me/ZJItemView.h"
#include "me/ZJItemViewDelegate.h"
#include "me/ZJListView.h"
#include "me/ZJListViewDelegate.h"
#include "me/ZJMyHeaderViewDelegate.h"
#include "me/ZJPersonalInfoView.h"
#include "me/ZJPersonalInfoViewDelegate.h"
#include "ui/AttributedString.h"

class GGUserItem;

class ZJMyHeaderView : public QVBaseView,
                       public ZJListViewDelegate,
                       public ZJItemViewDelegate,
                       public ZJPersonalInfoViewDelegate {
  public:
    struct Entry {
        ui::AttributedString title;
        std::string image;
    };

    ~ZJMyHeaderView() override;
    void initParams() override;
    void p_initDataArray();
    void p_initPersonalView();
    void p_initItemView();
    void p_initListView();
    void loadView(const std::shared_ptr<GGUserItem>& user, int type);
    void p_reload(const std::shared_ptr<GGUserItem>& user);

    int listViewNumberOfRow() override;
    std::shared_ptr<ui::View> listViewCellForIndex(ZJListView& listView, int index) override;
    bool listViewDidSelectRowAtIndex(ZJListView& listView, int index) override;
    void itemViewClickIndex(ZJItemView& itemView, int index) override;
    void personalInfoViewClickModify() override;
    void personalInfoViewClickHeaderImageView(ui::ImageView& imageView) override;
    void personalInfoViewClickPhone() override;
    void personalInfoViewClickMessage() override;
    void personalInfoViewClickFollow(ui::Button& button) override;
    void personalInfoViewClickHelp() override;
    void personalInfoViewDetailViewClickModify() override;
    void personalInfoViewDetailViewClickAddInfo() override;

    int userType() const { return userType_; }
    // Stores the number and nothing else: no view is laid out or reloaded by this call.
    void setUserType(int type) { userType_ = type; }
    // Null when no delegate was set or when it has been destroyed, so test the result at each use.
    std::shared_ptr<ZJMyHeaderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJMyHeaderViewDelegate> d) { delegate_ = std::move(d); }
    // This and the next two accessors give a reference to the member itself, null until that view
    // is created.
    const std::shared_ptr<ZJPersonalInfoView>& personalView() const { return personalView_; }
    const std::shared_ptr<ZJItemView>& itemView() const { return itemView_; }
    const std::shared_ptr<ZJListView>& listView() const { return listView_; }
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::shared_ptr<ZJMyHeaderView> selfView();

    // Starts at 0, the number ZJPersonalInfoView::loadView maps to its parent layout.
    int userType_ = 0;
    std::weak_ptr<ZJMyHeaderViewDelegate> delegate_;
    std::shared_ptr<ZJPersonalInfoView> personalView_;
    std::shared_ptr<ZJItemView> itemView_;
    std::shared_ptr<ZJListView> listView_;
    std::vector<Entry> entries_;
};
