/*
 * Turns server lists into users, users into table rows and pages, and a typed name into a search.
 * Nothing is kept between calls: the caller owns the list and passes it to both cell and height,
 * which have to get the same one to agree. Search results come from GGUserItem::usersIn and do not
 * pass through namedUsersIn.
 */
#include "contacts/TeacherRows.h"

#include <memory>

#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "widgets/ProgressPrompt.h"

namespace teacher_rows {

namespace {

// The type is tested before the text is viewed, and a failed "name" falls through to "nickName": a
// name of 5 with the nickname "Li" still counts.
bool givesName(const foundation::Value& entry) {
    for (const char* key : {"name", "nickName"}) {
        const foundation::Value& name = entry[key];
        if (name.isString() && outside_text::hasVisible(name.view())) return true;
    }
    return false;
}

}  // namespace

Users namedUsersIn(const foundation::Value& list) {
    Users named;
    const foundation::Array* entries = list.asArray();
    // Anything but an array, a missing list included, gives an empty result.
    if (!entries) return named;
    for (const auto& entry : *entries) {
        if (!givesName(entry)) continue;
        auto user = GGUserItem::createByParamters(entry);
        // Skipped entries close the gap, so positions here differ from the reply's: of A, a
        // nameless entry and B, B gets index 1.
        if (outside_text::hasVisible(outside_text::text(user->userId))) named.push_back(std::move(user));
    }
    return named;
}

std::shared_ptr<GGRecommendCell> cell(ui::TableView& table, const ui::IndexPath& path, const Users& users,
                                      const std::shared_ptr<GGRecommendCellDelegate>& delegate, bool plain) {
    // The cast gives null both for an empty queue and for a cell of another class; either way a
    // new row is made.
    auto row = std::dynamic_pointer_cast<GGRecommendCell>(
        table.dequeueReusableCellWithIdentifier(GGRecommendCell::kReuseIdentifier));
    if (!row) {
        row = GGRecommendCell::cellFromNib();
        // Set only on creation; a reused row keeps its look, so one table should pass the same
        // `plain` throughout.
        if (plain) row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto index = static_cast<std::size_t>(path.row);
    if (path.row >= 0 && index < users.size()) {
        row->user = users[index];
        row->indexPath = path;
        row->delegate = delegate;
    }
    return row;
}

double height(const Users& users, const ui::IndexPath& path) {
    const auto index = static_cast<std::size_t>(path.row);
    // With three users, rows -1 and 3 both give 0.0 and never index the list.
    if (path.row < 0 || index >= users.size()) return 0.0;
    return GGRecommendCell::cellHeightWith(users[index]);
}

std::shared_ptr<ui::ViewController> page(const std::shared_ptr<GGUserItem>& user,
                                         std::weak_ptr<GGMyViewControllerDelegate> delegate) {
    if (!user || outside_text::text(user->userId).empty()) return nullptr;
    FeatureRoutes::UserPageIds ids;
    if (user->role.boolValue()) {
        ids.uid = user->userId;
    } else {
        ids.parentId = user->userId;
    }
    return FeatureRoutes::userPage(ids, std::move(delegate));
}

void searchByName(ui::ViewController& screen, const std::string& name, std::function<bool()> ended,
                  std::function<void(Users)> found) {
    // `ended` may have side effects, as latestSearchOf's lowers the pending count, so it runs once
    // and its answer is shared with the blocks below. A second call would take a count of 1 to -1.
    auto wanted = std::make_shared<bool>(false);
    ScreenRequest::post(kSearchPath, foundation::Value{{"name", name}})
        .quietRefusal()
        .onEnd([ended, wanted] { *wanted = ended(); })
        .onRefusal([wanted](const ReplyEnvelope& reply) {
            if (*wanted) widgets::ProgressPrompt::showWarning(reply.refusalText());
        })
        .send(screen, [wanted, found](ReplyEnvelope& reply) {
            if (!*wanted) return;
            found(GGUserItem::usersIn(reply.payload("teachers")));
        });
}

}  // namespace teacher_rows
