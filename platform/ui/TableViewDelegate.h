#pragma once
// The table's delegate (also its scroll view delegate). Every method is optional; those
// with an answer return std::nullopt (or nullptr for views) when not implemented.

#include <memory>
#include <optional>
#include <string>

#include "ui/IndexPath.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/TableViewTypes.h"

namespace ui {

class TableView;
class TableViewCell;
class View;

class TableViewDelegate : public virtual ScrollViewDelegate {
  public:
    // --- Heights (default: the table's rowHeight / section header and footer heights) ---
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int /*section*/) { return std::nullopt; }

    // --- Section views (nullptr: the title, if any) ---
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }

    // --- Display ---
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void willDisplayHeaderView(TableView&, View&, int /*section*/) {}
    virtual void willDisplayFooterView(TableView&, View&, int /*section*/) {}

    // --- Selection. willSelect/willDeselect may redirect to another row or refuse with
    // IndexPath::none(). ---
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    // Default yes.
    virtual std::optional<bool> shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual void didHighlightRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didUnhighlightRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}

    // --- Editing (default: delete for editable rows) ---
    virtual std::optional<TableViewCellEditingStyle> editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
};

}  // namespace ui
