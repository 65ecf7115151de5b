#pragma once
// The search of the city and school choosers: a flat grey bar with a placeholder over the
// chooser's table, results filtered from the chooser's own list as the user types, and a
// bar that dims a little while searching.

#include <memory>
#include <string>
#include <string_view>

#include "ui/ImageView.h"
#include "ui/SearchDisplayController.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class ChooserSearch : public ui::SearchDisplayDelegate {
  public:
    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                         const std::string& searchString) final;
    std::optional<bool> shouldReloadTableForSearchScope(ui::SearchDisplayController& controller,
                                                        int searchOption) final;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) final;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) final;

  protected:
    // Refills the chooser's results for the typed text.
    virtual void filterFor(const std::string& text) = 0;

    // The display answers to `chooser` (its delegate, and the results table's data source
    // and delegate); its bar gets the flat look and `placeholder`.
    template <class Chooser>
    static void setUpSearch(ui::SearchDisplayController& display, const std::shared_ptr<Chooser>& chooser,
                            std::string_view placeholder) {
        display.setDelegate(std::static_pointer_cast<ui::SearchDisplayDelegate>(chooser));
        display.setSearchResultsDataSource(std::static_pointer_cast<ui::TableViewDataSource>(chooser));
        display.setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(chooser));
        styleBar(display, placeholder);
    }

    // The rounded field drawn behind the search bar's text.
    static void setSearchBackground(ui::ImageView& background);

  private:
    static void styleBar(ui::SearchDisplayController& display, std::string_view placeholder);
};
