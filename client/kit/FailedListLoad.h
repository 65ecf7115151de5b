#pragma once
// A list screen whose load brought no list (offline, a failed transfer, a refusal, a reply that
// is no envelope or a success without the list it `wants`: whatever ScreenRequest's failure
// block hears) must not look like a person with nothing to list. The rows shown or kept stay; a
// list that never came shows the empty-data placeholder ("服务器君开小差了，暂时没有数据！")
// inside the table, where the pull that asks again reaches it. The screen's success handler
// takes it away (GGLoadingView::hideAllLoadingViews on the table).

#include <functional>
#include <memory>

#include "kit/GGLoadingViewDelegate.h"
#include "kit/ScreenRequest.h"
#include "ui/View.h"

// From a list load's failure block: `hasRows` whether the screen has rows to keep. A request
// cancelled, or of a session that ended, says nothing of the list and shows nothing.
void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& table, bool hasRows);

// The same on a screen that no pull reaches: the placeholder also shows its refresh button
// and hint, whose tap runs `reload` (the screen's own load, holding the screen weakly).
void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& host, bool hasRows,
                        std::function<void()> reload);

// The same on a screen whose words for a list that could not be had are the network-error
// placeholder ("网络异常，刷新一下吧!"): its refresh button asks `delegate` to refreshData.
void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& table, bool hasRows,
                        std::weak_ptr<GGLoadingViewDelegate> delegate);
