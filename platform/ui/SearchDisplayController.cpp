/*
 * Runs a search session from the bar's watcher callbacks, which land in setActive,
 * searchTextChanged and scopeChanged. Those check active_ and ending_ before they touch the
 * results table. The table is made once, kept between searches, and only added to or removed from
 * the contents view. The controller owns the bar while the callbacks hold the controller weakly,
 * so the two form no ownership cycle.
 */
#include "ui/SearchDisplayController.h"

#include <algorithm>

#include "ui/SearchBar.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

namespace ui {

std::shared_ptr<SearchDisplayController> SearchDisplayController::create(
    std::shared_ptr<SearchBar> searchBar, std::shared_ptr<ViewController> contentsController) {
    // Watching is a second step because shared_from_this() works only once a shared_ptr owns the
    // object; called from the constructor it would throw. A controller built without create()
    // hears nothing from the bar.
    auto controller = std::make_shared<SearchDisplayController>(std::move(searchBar), contentsController);
    controller->watchBar();
    return controller;
}

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 std::weak_ptr<ViewController> contentsController)
    : searchBar_(std::move(searchBar)), contents_(std::move(contentsController)) {}

SearchDisplayController::~SearchDisplayController() {
    // The bar can outlive the controller, so its callbacks are replaced with empty ones.
    if (searchBar_) searchBar_->setWatcher({});
}

void SearchDisplayController::watchBar() {
    if (!searchBar_) return;
    std::weak_ptr<SearchDisplayController> weak = std::static_pointer_cast<SearchDisplayController>(shared_from_this());
    SearchBar::Watcher watcher;
    // didEndEditing stays unset: losing the keyboard does not end the search, so the results
    // remain while the user scrolls or taps them.
    watcher.didBeginEditing = [weak] {
        if (auto c = weak.lock(); c && !c->active_) c->setActive(true, true);
    };
    watcher.textDidChange = [weak](const std::string& text) {
        if (auto c = weak.lock()) c->searchTextChanged(text);
    };
    watcher.scopeDidChange = [weak](int scope) {
        if (auto c = weak.lock()) c->scopeChanged(scope);
    };
    watcher.cancelClicked = [weak] {
        if (auto c = weak.lock()) c->setActive(false, true);
    };
    searchBar_->setWatcher(std::move(watcher));
}

std::shared_ptr<TableView> SearchDisplayController::searchResultsTableView() {
    if (!resultsTable_) {
        // Stored before the delegate hears of it, so a delegate that asks for the table again gets
        // this one. The size is provisional; showResults sets the real frame.
        resultsTable_ = make<TableView>(Rect{0, 0, 320, 480}, TableViewStyle::Plain);
        resultsTable_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        resultsTable_->setDataSource(resultsDataSource_);
        resultsTable_->setDelegate(resultsDelegate_);
        if (auto d = delegate()) d->didLoadSearchResultsTableView(*this, *resultsTable_);
    }
    return resultsTable_;
}

bool SearchDisplayController::isShowingResults() const {
    return resultsTable_ && resultsTable_->superview() && !resultsTable_->isHidden();
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    resultsDataSource_ = std::move(dataSource);
    if (resultsTable_) resultsTable_->setDataSource(resultsDataSource_);
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    resultsDelegate_ = std::move(delegate);
    if (resultsTable_) resultsTable_->setDelegate(resultsDelegate_);
}

void SearchDisplayController::setActive(bool active, bool animated) {
    // While a search is ending, active_ is still true and further calls are ignored, including
    // those made by the delegate or the bar from inside this method.
    if (active == active_ || ending_) return;
    // Delegate calls may release the last outside reference; this one keeps the object alive until
    // the method returns.
    auto keep = shared_from_this();
    auto d = delegate();
    if (active) {
        if (d) d->searchDisplayControllerWillBeginSearch(*this);
        active_ = true;
        if (searchBar_) searchBar_->setShowsCancelButton(true, animated);
        if (d) d->searchDisplayControllerDidBeginSearch(*this);
        // Text already in the bar sends no change event, so its results are asked for here.
        if (searchBar_ && !searchBar_->text().empty()) searchTextChanged(searchBar_->text());
        return;
    }
    ending_ = true;
    if (d) d->searchDisplayControllerWillEndSearch(*this);
    if (searchBar_) {
        // setText reports back through textDidChange; ending_ makes searchTextChanged ignore it.
        if (!searchBar_->text().empty()) searchBar_->setText("");
        searchBar_->resignFirstResponder();
        searchBar_->setShowsCancelButton(false, animated);
    }
    hideResults();
    // Both flags are reset before the last delegate call, so the delegate may start a new search
    // from it.
    active_ = false;
    ending_ = false;
    if (d) d->searchDisplayControllerDidEndSearch(*this);
}

void SearchDisplayController::searchTextChanged(const std::string& text) {
    if (!active_ || ending_) return;
    if (text.empty()) {
        hideResults();
        return;
    }
    auto table = searchResultsTableView();
    bool reload = true;
    if (auto d = delegate()) reload = d->shouldReloadTableForSearchString(*this, text).value_or(true);
    // A delegate that answers false still gets the table shown, with its old rows, and can reload
    // it later when its results arrive.
    if (reload) table->reloadData();
    showResults();
}

// Reloads only; whether the table is on screen depends on the text alone.
void SearchDisplayController::scopeChanged(int scope) {
    if (!active_) return;
    auto table = searchResultsTableView();
    bool reload = true;
    if (auto d = delegate()) reload = d->shouldReloadTableForSearchScope(*this, scope).value_or(true);
    if (reload) table->reloadData();
}

void SearchDisplayController::showResults() {
    auto contents = searchContentsController();
    // A visible table keeps its frame, so the position is worked out once per showing, not per
    // keystroke.
    if (!contents || isShowingResults()) return;
    auto view = contents->view();
    if (!view) return;
    auto table = searchResultsTableView();
    Rect b = view->bounds();
    double top = b.y();
    if (searchBar_ && searchBar_->isDescendantOf(view.get())) {
        // The table starts under the bar when the bar lies inside the contents view, else at the
        // view's top. With a view 480 high and a bar from 20 to 64, it gets top 64 and height 416.
        top = searchBar_->convertRectToView(searchBar_->bounds(), view.get()).maxY();
    }
    table->setFrame(Rect{b.x(), top, b.width(), std::max(0.0, b.maxY() - top)});
    auto d = delegate();
    if (d) d->willShowSearchResultsTableView(*this, *table);
    table->setHidden(false);
    view->addSubview(table);
    if (d) d->didShowSearchResultsTableView(*this, *table);
}

void SearchDisplayController::hideResults() {
    if (!isShowingResults()) return;
    auto d = delegate();
    if (d) d->willHideSearchResultsTableView(*this, *resultsTable_);
    resultsTable_->removeFromSuperview();
    if (d) d->didHideSearchResultsTableView(*this, *resultsTable_);
}

}  // namespace ui
