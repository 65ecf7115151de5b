#pragma once
// One ready-made subject read in full (title, text with links, up to 6 pictures) before it
// is taken; it slides up over the chooser and back down. Taking it hands it on in the
// chooser's mode: to the composer's delegate (hand-back) or into a new composer (starting).

#include <memory>

#include "common/GGMeetingItem.h"
#include "kit/FirstBaseViewController.h"
#include "meetings/GGPreViewMeetingViewControllerDelegate.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "widgets/LinkLabel.h"
#include "widgets/LinkLabelDelegate.h"

class GGPreViewMeetingViewController : public FirstBaseViewController, public widgets::LinkLabelDelegate {
  public:
    static constexpr const char* kNibName = "GGPreViewMeetingViewController";
    static constexpr const char* kSubjectPath = "cms/meetingSubject/get.do";
    static constexpr const char* kPageName = "publish_themepreview";

    // Shown on the chooser's light bar: the status bar's dark text.
    GGPreViewMeetingViewController() : FirstBaseViewController(kNibName) {
        setDress({std::nullopt, ui::StatusBarStyle::Default, std::nullopt});
    }
    ~GGPreViewMeetingViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setup();
    void popViewControllerToBottom();
    void loadMeetingDetail();
    void setupContentViewWithMeetingItem(const std::shared_ptr<GGMeetingItem>& meeting);
    void postButtonAction(ui::Control* sender);
    // Stacks up to 6 pictures in the column; returns its new frame.
    ui::Rect addPhotoToView(ui::View& view, const MutableList<GGImageItem>& photos);
    // A link in the text opens the in-app browser (web addresses only).
    void didSelectLinkWithURL(widgets::LinkLabel& label, const std::string& url) override;

    const std::shared_ptr<GGMeetingItem>& meeting() const { return meeting_; }
    void setMeeting(std::shared_ptr<GGMeetingItem> meeting) { meeting_ = std::move(meeting); }
    bool shouldDismiss() const { return shouldDismiss_; }
    void setShouldDismiss(bool on) { shouldDismiss_ = on; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool on) { isSelected_ = on; }
    std::shared_ptr<GGPreViewMeetingViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGPreViewMeetingViewControllerDelegate> d) { delegate_ = std::move(d); }

    struct Outlets {
        std::weak_ptr<ui::Button> postButton;
        std::weak_ptr<ui::ScrollView> scrollView;
        std::weak_ptr<ui::Label> titleLabel;
        std::weak_ptr<widgets::LinkLabel> contentLabel;
        std::weak_ptr<ui::View> photoView;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::shared_ptr<GGPreViewMeetingViewController> selfScreen();

    std::shared_ptr<GGMeetingItem> meeting_;
    bool shouldDismiss_ = false;
    bool isSelected_ = false;
    std::weak_ptr<GGPreViewMeetingViewControllerDelegate> delegate_;
    Outlets outlets_;
};
