#pragma once
// The table's data source. Rows and cells are required; the rest is optional and returns
// std::nullopt when not implemented (the table then uses the platform's default).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/IndexPath.h"
#include "ui/TableViewTypes.h"

namespace ui {

class TableView;
class TableViewCell;

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    // A nullptr cell leaves the row empty (the platform would stop the program).
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;

    // Default 1.
    virtual std::optional<int> numberOfSectionsInTableView(TableView&) { return std::nullopt; }
    // A title gives the section a header (or footer) of the table's standard height.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int /*section*/) { return std::nullopt; }
    // The section index along the right edge.
    virtual std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(TableView&) { return std::nullopt; }
    // Which section an index title jumps to (default: the title's position).
    virtual std::optional<int> sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, int /*index*/) {
        return std::nullopt;
    }
    // Default yes.
    virtual std::optional<bool> canEditRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    // A delete (or insert) the user confirmed in editing mode.
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
};

}  // namespace ui
