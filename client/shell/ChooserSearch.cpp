/*
 * Leads both reload questions of the search display, new text and changed scope, to the subclass's
 * `filterFor`, and answers true so that the results table reloads after the list has been
 * refilled. The rest is the bar's look: its flat background, its placeholder and its dimming
 * during a search.
 */
#include "shell/ChooserSearch.h"

#include "core/GGUtil.h"
#include "ui/Device.h"
#include "ui/SearchBar.h"

namespace {

constexpr ui::Color kBarGrey = ui::Color::rgb255(235, 235, 235);
constexpr double kSearchingAlpha = 0.9;

// Compared as versions because plain text would put "10.0" before "7.0".
bool systemFrom7() { return ui::Device::compareVersions(ui::Device::current().systemVersion(), "7.0") >= 0; }

}  // namespace

std::optional<bool> ChooserSearch::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                    const std::string& searchString) {
    filterFor(searchString);
    return true;
}

std::optional<bool> ChooserSearch::shouldReloadTableForSearchScope(ui::SearchDisplayController& c, int) {
    // A scope change brings no text, so the bar's present text is filtered again, or an empty
    // string without a bar.
    filterFor(c.searchBar() ? c.searchBar()->text() : std::string());
    return true;
}

void ChooserSearch::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& c) {
    if (systemFrom7() && c.searchBar()) c.searchBar()->setAlpha(kSearchingAlpha);
}

void ChooserSearch::searchDisplayControllerWillEndSearch(ui::SearchDisplayController& c) {
    if (systemFrom7() && c.searchBar()) c.searchBar()->setAlpha(1);
}

void ChooserSearch::setSearchBackground(ui::ImageView& background) {
    // The caps of 1 at top and bottom, 4 left and 3 right keep their size when the image is
    // resized.
    background.setImage(ui::Image::named("bg_search").resizable(ui::EdgeInsets{1, 4, 1, 3}));
}

void ChooserSearch::styleBar(ui::SearchDisplayController& display, std::string_view placeholder) {
    auto& bar = *display.searchBar();
    auto flat = ui::make<ui::View>(ui::Rect(0, 0, 320, 64));
    flat->setBackgroundColor(kBarGrey);
    bar.setBackgroundImage(GGUtil::makeAShotWithView(*flat));
    bar.setPlaceholder(std::string(placeholder));
}
