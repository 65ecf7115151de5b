/*
 * Puts a placeholder into a view whose list failed to load, unless the failure says nothing, rows
 * are there to keep or there is no view. The three overloads share that test and differ in the
 * placeholder and in what its refresh button does. Each then calls placeBelowHeader, which has to
 * come after the placeholder is added because it looks for it among the host's subviews.
 */
#include "kit/FailedListLoad.h"

#include <algorithm>
#include <utility>

#include "kit/GGLoadingView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace {

// The placeholder's words and button take this much height at least.
constexpr double kLeastHeight = 260;

// In a table with a header of its own, the placeholder starts below the header: what the
// header shows (a profile, a question) stays uncovered and keeps its taps.
void placeBelowHeader(const std::shared_ptr<ui::View>& host) {
    // A host that is not a table, or a table without a header, keeps the placeholder where it was
    // put.
    auto table = std::dynamic_pointer_cast<ui::TableView>(host);
    if (!table || !table->tableHeaderView()) return;
    const double top = table->tableHeaderView()->frame().maxY();
    for (const auto& placeholder : GGLoadingView::allLoadingViewForView(host)) {
        ui::Rect frame = placeholder->frame();
        // The bottom edge is taken before the top moves. With a header ending at 200, a
        // placeholder from 0 to 600 becomes 200 to 600; one from 0 to 400 would keep just 200, so
        // it gets 260 and ends at 460.
        const double bottom = frame.maxY();
        frame.origin.y = std::max(frame.y(), top);
        frame.size.height = std::max(kLeastHeight, bottom - frame.y());
        placeholder->setFrame(frame);
    }
}

}  // namespace

void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& table, bool hasRows) {
    if (failure.saysNothing()) return;
    if (hasRows || !table) return;
    GGLoadingView::showLoadingEmptyData1To(table);
    placeBelowHeader(table);
}

void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& host, bool hasRows,
                        std::function<void()> reload) {
    if (failure.saysNothing() || hasRows || !host) return;
    GGLoadingView::showLoadingEmptyData1To(host);
    placeBelowHeader(host);
    // This kind of placeholder starts with its button and hint hidden and has no delegate, so both
    // are revealed here and the tap is wired to `reload` directly.
    for (const auto& placeholder : GGLoadingView::allLoadingViewForView(host)) {
        if (auto hint = placeholder->clickRefreshTip()) hint->setHidden(false);
        auto button = placeholder->refreshButton();
        if (!button) continue;
        button->setHidden(false);
        button->addTarget(ui::ControlEvent::TouchUpInside, [reload](ui::Control&) {
            if (reload) reload();
        });
    }
}

void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& table, bool hasRows,
                        std::weak_ptr<GGLoadingViewDelegate> delegate) {
    if (failure.saysNothing() || hasRows || !table) return;
    GGLoadingView::showLoadingErrorViewTo(table, std::move(delegate));
    placeBelowHeader(table);
}
