#include "contacts/TeacherRows.h"

#include <cstdint>

#include "core/APIEngine.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "kit/ShownText.h"
#include "shell/FeatureRoutes.h"
#include "widgets/ProgressPrompt.h"

namespace teacher_rows {

std::shared_ptr<GGRecommendCell> cell(ui::TableView& table, const ui::IndexPath& path, const Users& users,
                                      const std::shared_ptr<GGRecommendCellDelegate>& delegate, bool plain) {
    auto row = std::dynamic_pointer_cast<GGRecommendCell>(
        table.dequeueReusableCellWithIdentifier(GGRecommendCell::kReuseIdentifier));
    if (!row) {
        row = GGRecommendCell::cellFromNib();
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
    if (path.row < 0 || index >= users.size()) return 0.0;
    return GGRecommendCell::cellHeightWith(users[index]);
}

std::shared_ptr<ui::ViewController> page(const std::shared_ptr<GGUserItem>& user,
                                         std::weak_ptr<GGMyViewControllerDelegate> delegate) {
    if (!user || shownText(user->userId).empty()) return nullptr;
    FeatureRoutes::UserPageIds ids;
    if (user->role.boolValue()) {
        ids.uid = user->userId;
    } else {
        ids.parentId = user->userId;
    }
    return FeatureRoutes::userPage(ids, std::move(delegate));
}

void searchByName(const std::string& name, std::function<bool()> ended, std::function<void(Users)> found) {
    const std::uint64_t generation = SessionStore::generation();
    APIEngine::POST(
        kSearchPath, foundation::Value{{"name", name}},
        [ended](bool reachable) {
            if (!reachable) ended();
        },
        [ended, found, generation](const foundation::Value& reply) {
            if (!ended() || !SessionStore::isGeneration(generation) || !reply.isDictionary()) return;
            if (reply["code"].str() != "00000") {
                widgets::ProgressPrompt::showWarning(shownText(reply["desc"]));
                return;
            }
            Users teachers;
            if (const foundation::Array* list = reply["teachers"].asArray())
                for (const auto& element : *list) teachers.push_back(GGUserItem::createByParamters(element));
            found(std::move(teachers));
        },
        [ended](const foundation::Error&) { ended(); });
}

}  // namespace teacher_rows
