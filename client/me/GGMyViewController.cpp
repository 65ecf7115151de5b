#include "me/GGMyViewController.h"

#include "core/NotificationNames.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Font.h"
#include "ui/Label.h"

void GGMyViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    addObserver<GGMyViewController>(NOII_RELOAD_USER_INFO, [](GGMyViewController&, const foundation::Notification&) {});
    addObserver<GGMyViewController>(NOTI_RECIVE_NEW_MESSAGE,
                                    [](GGMyViewController& self, const foundation::Notification& note) {
                                        self.newMessageCount_ = note.object.integerValue();
                                    });
    addObserver<GGMyViewController>(NOTI_RECIVE_NEW_IMAGE, [](GGMyViewController&, const foundation::Notification&) {});
    if (isOwnPage()) ZJLaunchProgress::sharedInstance()->initMyBadgeBehavior();
}

std::vector<std::shared_ptr<ui::View>> GGMyViewController::getQVHeaderMidViewsGroup() {
    auto label = createNavLabelWithFont(ui::Font::boldSystemFont(17));
    label->setText(kTitle);
    return {label};
}
