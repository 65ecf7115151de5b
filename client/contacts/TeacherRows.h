#pragma once
// What the lists of teachers with a follow toggle share: their rows, the page a row opens,
// and the search of teachers by name on the server.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/GGRecommendCell.h"
#include "contacts/GGRecommendCellDelegate.h"
#include "foundation/ValueDecl.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class GGUserItem;

class GGMyViewControllerDelegate;

namespace teacher_rows {

using Users = std::vector<std::shared_ptr<GGUserItem>>;

inline constexpr const char* kSearchPath = "teacher/me.do";

// The users of a reply's list that a row can show, in its order: an entry that names no one by
// an id, or gives no name to show (its "name", else its "nickName", a text with something
// visible), is no row: a blank row offering to follow tells no one who that is.
Users namedUsersIn(const foundation::Value& list);

// The row of `users` at `path`, from the table's reuse queue or the cell's interface, told
// its user, place and delegate; a row past the end shows no one. `plain`: a new cell gets
// no selection look.
std::shared_ptr<GGRecommendCell> cell(ui::TableView& table, const ui::IndexPath& path, const Users& users,
                                      const std::shared_ptr<GGRecommendCellDelegate>& delegate, bool plain);
// The height of that row (0 past the end).
double height(const Users& users, const ui::IndexPath& path);

// The page of a row's user: a staff member's by their id, a parent's as a parent; nullptr
// for a user without id. `delegate` hears of follow changes made there.
std::shared_ptr<ui::ViewController> page(const std::shared_ptr<GGUserItem>& user,
                                         std::weak_ptr<GGMyViewControllerDelegate> delegate = {});

// Asks the server, for `screen`, for the teachers whose name holds `name`. `ended` runs first
// on every end and says whether the answer is still wanted (the search is the screen's
// latest); a wanted answer of the same session shows a refusal's text, or hands the
// teachers found to `found`.
void searchByName(ui::ViewController& screen, const std::string& name, std::function<bool()> ended,
                  std::function<void(Users)> found);

// The `ended` of a search that `screen` (held weakly) sends now: the screen counts its
// running requests in `pending` and numbers its searches in `latest`, and wants only the
// answer to its latest one.
template <class Screen>
std::function<bool()> latestSearchOf(const std::shared_ptr<Screen>& screen, int Screen::*pending,
                                     std::uint64_t Screen::*latest) {
    std::weak_ptr<Screen> weak = screen;
    const std::uint64_t serial = (*screen).*latest;
    ++((*screen).*pending);
    return [weak, pending, latest, serial] {
        auto self = weak.lock();
        if (!self) return false;
        --((*self).*pending);
        return serial == (*self).*latest;
    };
}

}  // namespace teacher_rows
