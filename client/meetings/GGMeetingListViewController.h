#pragma once
// The parent meetings of one class in three tabs, past, current and future, each grouped
// by day in the order the server gives the days. A current or past meeting opens the
// meeting detail. Openers set the class and the first tab (1 past, 2 future; 0 current)
// and push it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGMeetingItem.h"
#include "core/GGClassItem.h"
#include "foundation/ValueDecl.h"
#include "kit/ScreenDresses.h"
#include "kit/ScreenRequest.h"
#include "kit/SubBaseViewController.h"
#include "ui/AttributedString.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGMeetingListViewController : public SubBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
  public:
    static constexpr const char* kNibName = "GGMeetingListViewController";
    static constexpr const char* kListPath = "pm/list.do";
    enum { kCurrent = 0, kPast = 1, kFuture = 2 };
    static constexpr int kPastTag = 100;
    static constexpr int kCurrentTag = 101;
    static constexpr int kFutureTag = 102;
    static constexpr const char* kNoFutureText = "暂时还没有下期预告";
    static constexpr double kHeaderHeight = 30;

    // Day index (from 0, in the order the days first appear) to that day's meetings.
    using DayGroups = std::map<int, std::vector<std::shared_ptr<GGMeetingItem>>>;

    GGMeetingListViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGMeetingListViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    DayGroups& nowMeeting() { return nowMeeting_; }
    DayGroups& lastMeeting() { return lastMeeting_; }
    DayGroups& nextMeetings() { return nextMeetings_; }

    void setup();
    void setupTableView();
    void meetingButtonAction(ui::Control* sender);
    void moveLineViewWithTarget(const ui::View& target);
    // 1 (Sunday) to 7 (Saturday) in the local time zone.
    static int getWeekNumberWithDate(foundation::Date date);
    // The list, once per screen (the flag changes nothing).
    void loadMeetingsReset(bool reset);
    void handleMeetingData(const foundation::Value& reply);
    // The day of a time in milliseconds (a number or numeric text), with or without the year.
    static std::string stringFromeDate(const foundation::Value& milliseconds, bool showYear);
    // "MM月dd日 星期X": digits large and bold, 年 月 日 and the weekday small.
    static ui::AttributedString sectionTitle(const foundation::Value& milliseconds);

    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    const std::shared_ptr<GGClassItem>& classItem() const { return classItem_; }
    void setClassItem(std::shared_ptr<GGClassItem> item) { classItem_ = std::move(item); }
    int meetingType() const { return meetingType_; }
    void setMeetingType(int type) { meetingType_ = type; }

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::View> lineView() const { return lineView_.lock(); }
    const std::vector<std::shared_ptr<ui::Button>>& meetingButtons() const { return meetingButtons_; }
    void connect(std::weak_ptr<ui::TableView> table, std::weak_ptr<ui::View> line,
                 std::vector<std::shared_ptr<ui::Button>> buttons);

    // The detail of a listed meeting, loading from its id.
    void openMeetingDetail(const std::shared_ptr<GGMeetingItem>& meeting);

  private:
    std::shared_ptr<GGMeetingListViewController> selfScreen();
    const DayGroups* shownGroups() const;
    // The placeholder of an empty future tab, or none.
    void showWhetherEmpty();
    const std::shared_ptr<GGMeetingItem>* meetingAt(const ui::IndexPath& path) const;

    std::shared_ptr<GGClassItem> classItem_;
    int meetingType_ = kCurrent;
    DayGroups nowMeeting_;
    DayGroups lastMeeting_;
    DayGroups nextMeetings_;
    bool loaded_ = false;
    // How the load failed, until one brings the meetings.
    std::optional<ScreenRequest::Failure> failure_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> lineView_;
    std::vector<std::shared_ptr<ui::Button>> meetingButtons_;
};
