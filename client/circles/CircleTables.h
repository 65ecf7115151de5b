#pragma once
// What the circle views' kit tables share: the set-up under the 64-point header with the
// view as delegate, data source and lazy-load delegate, and handing a pull or a load to the
// view's own delegate.

#include <memory>

#include "foundation/Calendar.h"
#include "kit/QVTable.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

namespace circle_tables {

// A prepared table with pull-to-refresh and, when `loadMore`, load-more below the content.
template <class Owner>
std::shared_ptr<QVTable> makeTable(const ui::Rect& frame, bool loadMore, double bottomInset,
                                   const std::shared_ptr<Owner>& owner) {
    auto table = QVTable::tableWithFrame(frame);
    table->setSupportRefresh(true);
    table->setRefreshLastEventDate(foundation::Calendar::now());
    table->setSupportLoadMore(loadMore);
    if (loadMore) {
        table->setLoadMoreLastEventDate(foundation::Calendar::now());
        table->setIsLoadMoreInsideContent(false);
    }
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(owner));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(owner));
    table->setLazyLoadDelegate(std::static_pointer_cast<QVTableLazyLoadDelegate>(owner));
    table->setTEdgeInsets(ui::EdgeInsets{64, 0, bottomInset, 0});
    table->prepared();
    return table;
}

// The delegate's `action` takes the pull or load and ends it; without a delegate it ends
// at once. Always taken.
template <class Delegate, class Action>
bool askDelegate(const std::shared_ptr<Delegate>& delegate, Action action,
                 QVTableLazyLoadDelegate::Completion completion) {
    if (delegate) {
        ((*delegate).*action)(std::move(completion));
    } else if (completion) {
        completion();
    }
    return true;
}

}  // namespace circle_tables
