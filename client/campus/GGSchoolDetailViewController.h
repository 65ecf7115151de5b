/*
 * Keeps the school and weak references to the page's views. The builder registered under kNibName
 * calls connect during loadView, and viewDidLoad uses the result.
 */
#pragma once
// The school's profile, opened from the school page's header: its picture, name and the
// whole description in a scrolling page.

#include <memory>

#include "core/GGSchoolItem.h"
#include "kit/SubBaseViewController.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "widgets/LinkLabel.h"

class GGSchoolDetailViewController : public SubBaseViewController {
  public:
    static constexpr const char* kNibName = "GGSchoolDetailViewController";

    ~GGSchoolDetailViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    const std::shared_ptr<GGSchoolItem>& schoolItem() const { return schoolItem_; }
    // Just stores the school: call it before the view loads, as a later change does not reach the
    // labels.
    void setSchoolItem(std::shared_ptr<GGSchoolItem> school) { schoolItem_ = std::move(school); }

    // Weak because the view tree owns these; lock and check before use.
    struct Outlets {
        std::weak_ptr<ui::ScrollView> contentScrollView;
        std::weak_ptr<ui::Label> schoolNameLabel;
        std::weak_ptr<widgets::LinkLabel> schoolDescriptionLabel;
        std::weak_ptr<ui::ImageView> schoolImageView;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::shared_ptr<GGSchoolItem> schoolItem_;
    Outlets outlets_;
};
