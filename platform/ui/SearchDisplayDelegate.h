#pragma once
// The search display controller's delegate; every method optional. The reload questions
// answer std::nullopt when not implemented (the results table then reloads).

#include <optional>
#include <string>

namespace ui {

class SearchDisplayController;
class TableView;

class SearchDisplayDelegate {
  public:
    virtual ~SearchDisplayDelegate() = default;

    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
    virtual void didLoadSearchResultsTableView(SearchDisplayController&, TableView&) {}
    virtual void willShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
    virtual void didShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
    virtual void willHideSearchResultsTableView(SearchDisplayController&, TableView&) {}
    virtual void didHideSearchResultsTableView(SearchDisplayController&, TableView&) {}
    // Whether the results table reloads for the new search text / scope.
    virtual std::optional<bool> shouldReloadTableForSearchString(SearchDisplayController&,
                                                                 const std::string& /*searchString*/) {
        return std::nullopt;
    }
    virtual std::optional<bool> shouldReloadTableForSearchScope(SearchDisplayController&, int /*searchOption*/) {
        return std::nullopt;
    }
};

}  // namespace ui
