// The header's edit action. It sits apart from the page because the profile form belongs
// to the shell, which reaches into the page for its own roads.
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "me/GGMyViewController.h"
#include "services/AnalyticsReporter.h"

void GGMyViewController::editButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("me_edit");
    pushHidingBottomBar(FeatureRoutes::userInfoForm());
}
