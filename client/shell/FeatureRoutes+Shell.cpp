// The shell's own screens the features open: the user info form, the class and school choosers and the invitation's
// password screen.
#include "common/FeatureRoutes.h"
#include "shell/GGChooseClassViewController.h"
#include "shell/GGChooseSchoolViewController.h"
#include "shell/GGSetupPasswordViewController.h"
#include "shell/GGUserInfoViewController.h"

namespace FeatureRoutes {

// The edit flag is set before the form is handed out, so it is in place before its opener can show
// it.
std::shared_ptr<ui::ViewController> userInfoForm() {
    auto form = ui::make<GGUserInfoViewController>();
    form->setIsEditProfile(true);
    return form;
}

// The optional arguments only add to the chooser: a missing grade and a false showContacts make no
// call, which leaves its own settings in force.
std::shared_ptr<ui::ViewController> classChooser(const std::shared_ptr<GGSchoolItem>& school,
                                                 std::optional<std::string> gradeIndex, bool showContacts) {
    auto chooser = ui::make<GGChooseClassViewController>();
    chooser->setSchool(school);
    if (gradeIndex) chooser->setGradeIndex(std::move(gradeIndex));
    if (showContacts) chooser->setShowContacts(true);
    return chooser;
}

// The delegate is passed as a weak pointer, so this call does not keep it alive; the caller has to
// hold it for as long as it wants answers.
std::shared_ptr<ui::ViewController> schoolChooser(std::weak_ptr<GGChooseSchoolViewControllerDelegate> delegate) {
    auto chooser = ui::make<GGChooseSchoolViewController>();
    chooser->setDelegate(std::move(delegate));
    return chooser;
}

// The invite flag is fixed here, so this road serves invitations only.
std::shared_ptr<ui::ViewController> invitationPassword(const std::string& phone) {
    auto password = ui::make<GGSetupPasswordViewController>();
    password->setPhoneNumber(phone);
    password->setIsInvite(true);
    return password;
}

}  // namespace FeatureRoutes
