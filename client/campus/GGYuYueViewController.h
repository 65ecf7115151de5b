#pragma once
// "学习评测预约": how many bookings of a learning assessment have been made, and a mobile
// number field with a book button for a user who has not booked yet; staff then call the
// user back. The booking state is asked for each time the screen shows.

#include <memory>

#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"

class GGYuYueViewController : public SubBaseViewController {
  public:
    static constexpr const char* kNibName = "GGYuYueViewController";
    static constexpr const char* kAssessmentPath = "school/assessment.do";
    static constexpr const char* kPrebookPath = "school/assessment/prebook.do";

    ~GGYuYueViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void searchAssessment();
    void assessmentPrebook();
    void bookAction(ui::Control* sender);

    struct Outlets {
        std::weak_ptr<ui::TextField> phoneTextField;
        std::weak_ptr<ui::Label> prebookCountLabel;
        std::weak_ptr<ui::Button> bookButton;
        std::weak_ptr<ui::Label> hadPreBookLabel;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::shared_ptr<GGYuYueViewController> selfScreen();
    void setupSubViews();

    Outlets outlets_;
};
