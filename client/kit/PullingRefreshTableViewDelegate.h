#pragma once
// What a pull-to-refresh table tells its owner. Only the refresh is required; the owner
// sends its request and, when the reply has been handled, calls the table's
// tableViewDidFinishedLoading.

#include <optional>

#include "foundation/ValueDecl.h"

class PullingRefreshTableView;

class PullingRefreshTableViewDelegate {
  public:
    virtual ~PullingRefreshTableViewDelegate() = default;

    virtual void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) = 0;
    // Lists that load more implement it.
    virtual void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) { (void)tableView; }
    // The date the last-update line shows after a refresh (a load); nullopt (not
    // implemented): now.
    virtual std::optional<foundation::Date> pullingTableViewRefreshingFinishedDate() { return std::nullopt; }
    virtual std::optional<foundation::Date> pullingTableViewLoadingFinishedDate() { return std::nullopt; }
};
