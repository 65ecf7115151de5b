// The me tab's screens other folders open: the notices, a user's page, profile editing and the add-a-child form.
#include "common/FeatureRoutes.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "me/ZJAddChildViewController.h"

namespace FeatureRoutes {

// The list is marked for dismissal before it is handed out, so the opener gets a screen that is
// ready to show and needs no further call.
std::shared_ptr<ui::ViewController> messageList() {
    auto list = ui::make<GGMessageViewController>();
    list->setShouldDismiss(true);
    return list;
}

// Ids that are nil are not passed on, so a caller fills in just the ones it has and the page keeps
// its own initial value for the rest.
std::shared_ptr<ui::ViewController> userPage(const UserPageIds& ids,
                                             std::weak_ptr<GGMyViewControllerDelegate> delegate) {
    auto page = ui::make<GGMyViewController>();
    if (!ids.uid.isNil()) page->setUid(ids.uid);
    if (!ids.parentId.isNil()) page->setParentId(ids.parentId);
    if (!ids.sid.isNil()) page->setSid(ids.sid);
    // The test is on presence, not on value: a given false reaches the page too, while an empty
    // one leaves the page's setting alone.
    if (ids.shouldHideBottomBar) page->setShouldHideBottomBar(*ids.shouldHideBottomBar);
    page->setDelegate(std::move(delegate));
    // This flag can only be switched on from here.
    if (ids.hidesBottomBarWhenPushed) page->setHidesBottomBarWhenPushed(true);
    return page;
}

// The check goes by runtime type, so a subclass of the page counts as a user page as well.
bool isUserPage(const ui::ViewController& screen) {
    return dynamic_cast<const GGMyViewController*>(&screen) != nullptr;
}

std::shared_ptr<ui::ViewController> modifyProfile() { return ui::make<GGModifyProfileViewController>(); }

std::shared_ptr<ui::ViewController> addChild() { return ui::make<ZJAddChildViewController>(); }

}  // namespace FeatureRoutes
