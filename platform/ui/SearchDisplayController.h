#pragma once
// A search bar plus a results table laid over a screen while a search runs (the
// platform's search display controller). Editing the bar begins the search (will/did
// begin); each text change asks the delegate whether to reload and then shows the results
// table over the contents controller's view (an empty text hides it); the bar's cancel
// button, or setActive(false), ends the search: the text is emptied, the bar resigns, the
// table goes away (will/did end).

#include <memory>

#include "foundation/ValueDecl.h"

namespace ui {

class SearchBar;
class SearchDisplayDelegate;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;

class SearchDisplayController : public foundation::Object {
  public:
    // Watches the bar (the bar's own delegate stays the caller's).
    static std::shared_ptr<SearchDisplayController> create(std::shared_ptr<SearchBar> searchBar,
                                                           std::shared_ptr<ViewController> contentsController);
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar, std::weak_ptr<ViewController> contentsController);
    ~SearchDisplayController() override;

    const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    std::shared_ptr<ViewController> searchContentsController() const { return contents_.lock(); }
    // Made on first use (plain style); the delegate hears didLoadSearchResultsTableView.
    std::shared_ptr<TableView> searchResultsTableView();
    bool isShowingResults() const;

    std::shared_ptr<TableViewDataSource> searchResultsDataSource() const { return resultsDataSource_.lock(); }
    void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> searchResultsDelegate() const { return resultsDelegate_.lock(); }
    void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isActive() const { return active_; }
    void setActive(bool active, bool animated = false);

  private:
    void watchBar();
    void searchTextChanged(const std::string& text);
    void scopeChanged(int scope);
    void showResults();
    void hideResults();

    std::shared_ptr<SearchBar> searchBar_;
    std::weak_ptr<ViewController> contents_;
    std::shared_ptr<TableView> resultsTable_;
    std::weak_ptr<TableViewDataSource> resultsDataSource_;
    std::weak_ptr<TableViewDelegate> resultsDelegate_;
    std::weak_ptr<SearchDisplayDelegate> delegate_;
    bool active_ = false;
    bool ending_ = false;
};

}  // namespace ui
