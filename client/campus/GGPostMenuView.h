#pragma once
// The pop-up of the campus tab's post button, one shared view laid over the application's
// window: publish a parent meeting, or share a topic, a close button, and a badge over the
// meeting choice that the tab shows while meetings have unread content. Made once from
// the interface "GGPostMenuView"; its badge state persists between showings.

#include <memory>

#include "campus/GGPostMenuViewDelegate.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/ImageView.h"
#include "ui/View.h"

class GGPostMenuView : public ui::View, public ui::EscapeKeyTaker {
  public:
    bool isModal() const override { return true; }
    static constexpr const char* kNibName = "GGPostMenuView";
    static constexpr const char* kMeetingTitle = "发起家长会";
    static constexpr const char* kShareTitle = "分享话题";

    using ui::View::View;
    ~GGPostMenuView() override;

    static std::shared_ptr<GGPostMenuView> shareInstance();
    // Sets the delegate and lays the pop-up on the window (to the front when it is there).
    static void showWithDelegate(std::weak_ptr<GGPostMenuViewDelegate> delegate);
    static void setBadeImageViewHidden(bool hidden);

    void hide();
    void closeButtonAction();
    // While it is on the window, Escape closes it as its close button does.
    bool escapeKeyPressed() override;
    void meetingButtonAction();
    void shareButtonAction();

    std::shared_ptr<GGPostMenuViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGPostMenuViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ui::Button> meetingTextButton() const { return meetingTextButton_.lock(); }
    std::shared_ptr<ui::Button> shareTextButton() const { return shareTextButton_.lock(); }
    std::shared_ptr<ui::ImageView> badeImageView() const { return badeImageView_.lock(); }
    std::shared_ptr<ui::Button> meetingButton() const { return meetingButton_.lock(); }
    std::shared_ptr<ui::Button> shareButton() const { return shareButton_.lock(); }
    std::shared_ptr<ui::Button> closeButton() const { return closeButton_.lock(); }

    void setMeetingTextButton(std::weak_ptr<ui::Button> v) { meetingTextButton_ = std::move(v); }
    void setShareTextButton(std::weak_ptr<ui::Button> v) { shareTextButton_ = std::move(v); }
    void setBadeImageView(std::weak_ptr<ui::ImageView> v) { badeImageView_ = std::move(v); }
    void setMeetingButton(std::weak_ptr<ui::Button> v) { meetingButton_ = std::move(v); }
    void setShareButton(std::weak_ptr<ui::Button> v) { shareButton_ = std::move(v); }
    void setCloseButton(std::weak_ptr<ui::Button> v) { closeButton_ = std::move(v); }

  private:
    std::weak_ptr<GGPostMenuViewDelegate> delegate_;
    std::weak_ptr<ui::Button> meetingTextButton_;
    std::weak_ptr<ui::Button> shareTextButton_;
    std::weak_ptr<ui::ImageView> badeImageView_;
    std::weak_ptr<ui::Button> meetingButton_;
    std::weak_ptr<ui::Button> shareButton_;
    std::weak_ptr<ui::Button> closeButton_;
};
