#pragma once
// The ready-made meeting subjects ("3分钟家长会备选主题") that staff take as the themes of
// a parent meeting, with a subject's preview and the custom-theme editor a tap away.
//
// Two modes, by shouldDismiss: starting (NO: the campus feed presents it in a navigation
// controller; a subject taken pushes the composer with it as the first theme) and
// hand-back (YES: the composer presents it; a subject taken goes to the delegate and the
// chooser closes).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGMeetingItem.h"
#include "common/GGPrePostMeetingItem.h"
#include "core/MutableList.h"
#include "kit/FirstBaseViewController.h"
#include "kit/ScreenDresses.h"
#include "meetings/GGMeetingCellDelegate.h"
#include "meetings/GGSelectMeetingViewControllerDelegate.h"
#include "ui/Control.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGPostMeetingViewController;

class GGSelectMeetingViewController : public FirstBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public GGMeetingCellDelegate {
  public:
    static constexpr const char* kNibName = "GGSelectMeetingViewController";
    static constexpr const char* kListPath = "cms/meetingSubject/list.do";
    static constexpr const char* kHeaderText = "3分钟家长会备选主题";
    static constexpr double kHeaderHeight = 38;

    GGSelectMeetingViewController() : FirstBaseViewController(kNibName) { setDress(ScreenDresses::kWithLightBar); }
    ~GGSelectMeetingViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    MutableList<GGMeetingItem> meetings();
    void setup();
    void setupTableView();
    void diyMeetingButtonAction(ui::Control* sender);
    // The subjects, once per chooser (the flag changes nothing).
    void loadMeetingsReset(bool reset);
    void didClickAddButtonWithMeetingItem(const std::shared_ptr<GGMeetingItem>& meeting) override;
    void pushViewControllerFromBottom(const std::shared_ptr<ui::ViewController>& controller);
    // A pending theme of a subject: its title and article id.
    static std::shared_ptr<GGPrePostMeetingItem> pendingTheme(const GGMeetingItem& meeting);
    // Starting mode: pushes a new composer with the theme on the navigation controller of
    // `opener`.
    static void openComposer(ui::ViewController& opener, const std::shared_ptr<GGPrePostMeetingItem>& theme);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    bool shouldDismiss() const { return shouldDismiss_; }
    void setShouldDismiss(bool on) { shouldDismiss_ = on; }
    std::shared_ptr<GGSelectMeetingViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGSelectMeetingViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GGPostMeetingViewController> postMeetingController() const { return postMeetingController_.lock(); }
    void setPostMeetingController(std::weak_ptr<GGPostMeetingViewController> c) {
        postMeetingController_ = std::move(c);
    }
    const std::vector<std::string>& selectedTopicId() const { return selectedTopicId_; }
    void setSelectedTopicId(std::vector<std::string> ids) { selectedTopicId_ = std::move(ids); }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    void connect(std::weak_ptr<ui::TableView> table) { tableView_ = std::move(table); }

    // --- Links into screens of other features (kept in one place each) ---
    // The campus feed's editor in its custom-theme mode, in this chooser's mode.
    void openCustomThemeEditor();

  private:
    std::shared_ptr<GGSelectMeetingViewController> selfScreen();
    bool isTaken(const GGMeetingItem& meeting) const;

    bool shouldDismiss_ = false;
    std::weak_ptr<GGSelectMeetingViewControllerDelegate> delegate_;
    std::weak_ptr<GGPostMeetingViewController> postMeetingController_;
    std::vector<std::string> selectedTopicId_;
    std::weak_ptr<ui::TableView> tableView_;
    MutableList<GGMeetingItem> meetings_;
};
