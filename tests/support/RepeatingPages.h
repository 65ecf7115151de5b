#pragma once
// The next pages a paged list is swept with after a first page of the entries numbered 1 to 10:
// the list moved on the server meanwhile (new entries came in above), so each lists again what
// was shown. A list shows every entry once, as the page that listed it first made it.

#include <string>
#include <vector>

namespace tolvane::test {

struct RepeatingPage {
    const char* name;
    std::vector<int> listed;  // the numbers of the entries the next page lists, in its order
    std::vector<int> shown;   // the numbers of the entries shown after it, in order
};

inline std::vector<int> numbered(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

inline std::vector<RepeatingPage> repeatingPages() {
    return {
        {"a next page that begins with the last three of the first", numbered(8, 17), numbered(1, 17)},
        {"a next page of nothing but entries shown", numbered(4, 10), numbered(1, 10)},
        {"one entry twice inside a page", {11, 12, 11, 13}, numbered(1, 13)},
    };
}

// `prefix` and each number: the ids a fixture gives its entries.
inline std::vector<std::string> idsOf(const std::vector<int>& numbers, const std::string& prefix = "") {
    std::vector<std::string> ids;
    for (int n : numbers) ids.push_back(prefix + std::to_string(n));
    return ids;
}

// The JSON array text of the entries `numbers`, in order, where `one(n)` is the array text of
// entry n alone (a fixture's maker of n entries from n, asked for one).
template <class One>
std::string jsonRows(const std::vector<int>& numbers, One one) {
    std::string rows = "[";
    for (int n : numbers) {
        const std::string single = one(n);
        if (rows.size() > 1) rows += ",";
        rows += single.substr(1, single.size() - 2);
    }
    return rows + "]";
}

}  // namespace tolvane::test
