// The screens the campus tab's links open. They sit apart from the other roads because
// some of them (the add-a-child form) reach the address-book picker through the routes
// themselves.
#include "common/FeatureRoutes.h"
#include "contacts/GGInviteViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/ZJAddChildViewController.h"
#include "meetings/GGMeetingListViewController.h"
#include "meetings/GGSelectMeetingViewController.h"

namespace FeatureRoutes {

std::shared_ptr<ui::ViewController> meetingChooser() { return ui::make<GGSelectMeetingViewController>(); }

std::shared_ptr<ui::ViewController> meetingList(const std::shared_ptr<GGClassItem>& classItem, int meetingType) {
    auto list = ui::make<GGMeetingListViewController>();
    list->setClassItem(classItem);
    list->setMeetingType(meetingType);
    return list;
}

std::shared_ptr<ui::ViewController> invitation() { return ui::make<GGInviteViewController>(); }

std::shared_ptr<ui::ViewController> profileEditor() { return ui::make<GGModifyProfileViewController>(); }

std::shared_ptr<ui::ViewController> addChild() { return ui::make<ZJAddChildViewController>(); }

}  // namespace FeatureRoutes
