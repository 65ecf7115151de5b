#pragma once
// Hostile values of a reply where a name, a title or a time belongs, for the screens that
// show them: a value of the wrong kind is a missing one, so no row shows "[]", "{}", "true"
// or the epoch's 1970-01-01 for it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Json.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/test/Finders.h"

namespace tolvane::test {

using NamedValue = std::pair<const char*, foundation::Value>;

// Where a text belongs: lists, dictionaries and yes/no.
inline std::vector<NamedValue> wrongKindTexts() {
    return {{"[]", foundation::parseJson("[]")},
            {"{}", foundation::parseJson("{}")},
            {"a list of a name", foundation::parseJson(R"(["王"])")},
            {"a dictionary of a name", foundation::parseJson(R"({"name": "王"})")},
            {"true", foundation::Value(true)},
            {"false", foundation::Value(false)}};
}

// Where a time in milliseconds belongs: missing, a text, a list, a dictionary, negative, zero,
// beyond the year 9999.
inline std::vector<NamedValue> wrongKindTimes() {
    return {{"null", foundation::Value::null()},
            {"a word", foundation::Value("yesterday")},
            {"a list", foundation::parseJson("[1426644000000]")},
            {"a dictionary", foundation::parseJson(R"({"time": 1426644000000})")},
            {"negative", foundation::Value(-1426644000000LL)},
            {"zero", foundation::Value(0)},
            {"huge", foundation::Value(9223372036854775807LL)}};
}

// What a screen never shows for a missing value.
inline void expectNoWrongKindShown(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        for (const char* literal : {"[]", "{}", "[\"", "{\"", "true", "false", "1970"})
            EXPECT_EQ(text.find(literal), std::string::npos) << "\"" << text << "\" shows " << literal;
    }
}

// The texts of every row of `table`, each row scrolled into view in turn.
inline std::vector<std::string> textsOfEveryRow(ui::TableView& table) {
    std::vector<std::string> texts;
    for (int section = 0; section < table.numberOfSections(); ++section) {
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            table.scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
            table.layoutIfNeeded();
            if (auto cell = table.cellForRowAtIndexPath({section, row})) {
                cell->layoutIfNeeded();
                for (std::string& text : ui::test::shownTexts(cell)) texts.push_back(std::move(text));
            }
        }
    }
    return texts;
}

}  // namespace tolvane::test
