#pragma once
// "提问": a parent writes a question to the school's experts and publishes it; a teacher
// may be chosen to address it to (shown here, not sent). A published question makes the
// question list reload.

#include <memory>
#include <string>

#include "campus/GGVipTeacherViewControllerDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "widgets/GrowingTextViewInternal.h"

class GGTiWenViewController : public SubBaseViewController, public GGVipTeacherViewControllerDelegate {
  public:
    static constexpr const char* kAskPath = "question/ask.do";

    void viewDidLoad() override;
    void backBtnAction(ui::Control* sender) override;
    void checkButtonAction();
    void didSelectedVipTeacher(const std::string& name) override;
    void askQuestion();
    // The right button "发布".
    void publishAction();

    const std::shared_ptr<widgets::GrowingTextViewInternal>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Button>& checkButton() const { return checkButton_; }

  private:
    void setupSubView();
    std::shared_ptr<widgets::GrowingTextViewInternal> contentTextView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Button> checkButton_;
};
