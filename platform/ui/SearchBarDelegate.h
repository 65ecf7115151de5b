#pragma once
// The search bar's delegate; every method optional (answers std::nullopt when not
// implemented, which means yes).

#include <optional>
#include <string>

#include "ui/Range.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;

    virtual std::optional<bool> searchBarShouldBeginEditing(SearchBar&) { return std::nullopt; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual std::optional<bool> searchBarShouldEndEditing(SearchBar&) { return std::nullopt; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    // After every change of the text, the user's and setText's.
    virtual void textDidChange(SearchBar&, const std::string& /*searchText*/) {}
    virtual std::optional<bool> shouldChangeTextInRange(SearchBar&, Range /*range*/, const std::string& /*text*/) {
        return std::nullopt;
    }
    // The keyboard's search (return) key.
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
    virtual void selectedScopeButtonIndexDidChange(SearchBar&, int /*selectedScope*/) {}
};

}  // namespace ui
