/*
 * Declares the banner as a passive view: it is handed ready strings and asks nobody for data. Its
 * button carries no action of its own; the list view finds it through topBtn and adds the handler.
 */
#pragma once
// The top of a circle page: the circle's picture with its name, the teachers-only mark and
// its counts (new today, posts, members); the whole banner is one button. Built from the
// interface "GGGroup2ListTopBanner".

#include <memory>
#include <optional>
#include <string>

#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class GGGroup2ListTopBanner : public QVBaseView {
  public:
    static constexpr const char* kNibName = "GGGroup2ListTopBanner";
    static constexpr const char* kPlaceholder = "placeholder_circle_list_top";

    static std::shared_ptr<GGGroup2ListTopBanner> viewFromNib();
    static void registerNib();

    ~GGGroup2ListTopBanner() override;

    // Sets how the picture is scaled. Call it once the outlets are in place, since without
    // topImageView that step is skipped.
    void prepared() override;
    // A missing count shows "0".
    void setImageWithUrlString(const std::optional<std::string>& url, const std::string& title,
                               const std::optional<std::string>& newToday, const std::optional<std::string>& articls,
                               const std::optional<std::string>& membersCount, bool isOnlyTeacher);

    // buildBanner fills this by position, so the order of the fields is part of the contract: five
    // labels in a row share a type and would swap unnoticed.
    struct Outlets {
        std::weak_ptr<ui::ImageView> topImageView;
        std::weak_ptr<ui::Label> titleLabel;
        std::weak_ptr<ui::Label> jurisdictionLabel;
        // Stands beside the 话题 caption, and the page passes the circle's post count for it.
        std::weak_ptr<ui::Label> todayLabel;
        std::weak_ptr<ui::Label> articleLabel;
        std::weak_ptr<ui::Label> memberLabel;
        std::weak_ptr<ui::Button> topBtn;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    std::shared_ptr<ui::ImageView> topImageView() const { return outlets_.topImageView.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return outlets_.titleLabel.lock(); }
    std::shared_ptr<ui::Label> jurisdictionLabel() const { return outlets_.jurisdictionLabel.lock(); }
    std::shared_ptr<ui::Label> todayLabel() const { return outlets_.todayLabel.lock(); }
    std::shared_ptr<ui::Label> articleLabel() const { return outlets_.articleLabel.lock(); }
    std::shared_ptr<ui::Label> memberLabel() const { return outlets_.memberLabel.lock(); }
    std::shared_ptr<ui::Button> topBtn() const { return outlets_.topBtn.lock(); }

  private:
    Outlets outlets_;
};
