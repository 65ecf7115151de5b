#pragma once
// The form on which staff write a parent meeting: a title, a content text, a start and an
// end time (picked on a panel that slides up over a dimmed window), 1 to 10 themes and,
// optionally, the invitees; then it publishes the meeting with the photos of its custom
// themes as one multipart request.
//
// Openers set the first pending theme (and, from the outside platform, isFromZEZ and
// ZEZ_UID), then push it, or present it as the root of a navigation controller. Closing
// and publishing dismiss the navigation controller that holds it. The platform's user id
// travels only as a form field: it never stands in for the signed-in user.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGContactViewControllerDelegate.h"
#include "common/GGPostViewControllerDelegate.h"
#include "common/GGPrePostMeetingItem.h"
#include "foundation/ValueDecl.h"
#include "kit/FirstBaseViewController.h"
#include "kit/QVTextView.h"
#include "kit/ScreenDresses.h"
#include "meetings/GGPostListCellDelegate.h"
#include "meetings/GGPreViewMeetingViewControllerDelegate.h"
#include "meetings/GGSelectMeetingViewControllerDelegate.h"
#include "ui/Button.h"
#include "ui/DatePicker.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextViewDelegate.h"

class GGUserItem;

class GGPostMeetingViewController : public FirstBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TextFieldDelegate,
                                    public ui::TextViewDelegate,
                                    public GGPostListCellDelegate,
                                    public GGSelectMeetingViewControllerDelegate,
                                    public GGPreViewMeetingViewControllerDelegate,
                                    public GGContactViewControllerDelegate,
                                    public GGPostViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "GGPostMeetingViewController";
    static constexpr const char* kPublishPath = "pm/publish.do";
    static constexpr const char* kPageName = "publish_editmeeting";
    static constexpr const char* kShareBackPath = "mini/zez/getPM.do";
    static constexpr int kMaxThemes = 10;
    static constexpr int kOverlayTag = 417;
    static constexpr long kTitleLimit = 40;
    static constexpr long kContentLimit = 1000;
    static constexpr double kMaxSpanMs = 604800000.0;  // 7 days
    static constexpr const char* kOrderStartText = "开始时间不能晚于结束时间";
    static constexpr const char* kOrderEndText = "结束时间不能早于开始时间";
    static constexpr const char* kSpanText = "开始时间和结束时间间隔不能大于7天";

    GGPostMeetingViewController() : FirstBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGPostMeetingViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    std::vector<std::shared_ptr<GGPrePostMeetingItem>>& topics() { return topics_; }
    // Teachers (GGUserItem) first, then pupils (GGStudentItem), as last chosen.
    std::vector<std::shared_ptr<foundation::Object>>& users() { return users_; }

    void setup();
    void popToZEZ();
    void setupTableView();
    void initDatas();
    // Turns touches on the bar and the form on or off.
    void configNavigationButtonWithoutEnable(bool enable);
    void addButtonAction(ui::Control* sender);
    void tipsUserButtonAction(ui::Control* sender);
    void startTimeButtonAction(ui::Control* sender);
    void endTimeButtonAction(ui::Control* sender);
    void cancelItemAction(ui::Control* sender);
    void okItemAction(ui::Control* sender);
    void fitContentScrollViewContentSize();
    // The left bar button: closes at once when nothing was entered, else asks first.
    void closeAction();

    // --- Publishing ---
    void postAction();
    void postMeetingWithImages(const std::vector<ui::Image>& images, const std::vector<std::string>& photoUrls,
                               const foundation::Value& parameters);
    void connectedToDaviVazEzarWithTitle(const std::string& title, const std::string& urlId,
                                         const std::string& original, const std::string& thumb);
    // The meeting object of the request: title, content, times, invitees' ids and themes;
    // `photoUrls` receives every theme's photos in order.
    foundation::Value meetingObject(std::vector<std::string>& photoUrls) const;

    // --- Hand-backs ---
    void didClickDeleteButton(const ui::IndexPath& indexPath) override;
    void didSelectMeeting(const std::shared_ptr<GGPrePostMeetingItem>& item) override;
    // A custom theme written in the campus feed's editor.
    void didClikNextWithMeetingItem(const std::shared_ptr<GGPrePostMeetingItem>& item) override;
    void didClickAddButtonWith(const std::shared_ptr<GGPrePostMeetingItem>& item) override;
    void addMeetingItem(const std::shared_ptr<GGPrePostMeetingItem>& item);
    void didSelectedWithSelectedMember(const SelectedMember& selectedMember, const Students& students,
                                       const Teachers& teachers) override;
    void caculatSelecteUser();

    // --- The picker overlay ---
    void showWithAnimation();
    void dismissWithAnimation();
    void tapDetector();

    // --- Rules after a change of the themes ---
    void titleTextFiledPlaceholderReset();
    void addButtonTitleReset();
    void headerLabelReset();

    // --- Table, scrolling and text limits ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    std::optional<bool> shouldChangeTextInRange(ui::TextView& view, ui::Range range, const std::string& text) override;

    // --- Configuration ---
    const std::shared_ptr<GGPrePostMeetingItem>& prePostMeetingItem() const { return prePostMeetingItem_; }
    void setPrePostMeetingItem(std::shared_ptr<GGPrePostMeetingItem> item) { prePostMeetingItem_ = std::move(item); }
    bool isFromZEZ() const { return isFromZEZ_; }
    void setIsFromZEZ(bool on) { isFromZEZ_ = on; }
    const std::string& ZEZ_UID() const { return zezUid_; }
    void setZEZ_UID(std::string uid) { zezUid_ = std::move(uid); }

    // --- State ---
    int timeType() const { return timeType_; }
    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    foundation::Date startDate() const { return startDate_; }
    foundation::Date endDate() const { return endDate_; }
    // Whether anything was entered (a title, a content text or a theme).
    bool hasContent() const;
    // What was entered and not sent: anything entered.
    bool hasUnsentDraft() const override { return hasContent(); }
    // The picker's texts: "MM月dd日" with the weekday and the time on a 24-hour clock.
    static std::string timeText(foundation::Date date);

    struct Outlets {
        std::weak_ptr<ui::ScrollView> contentScrollView;
        std::weak_ptr<ui::TextField> titleTextField;
        std::weak_ptr<QVTextView> contentTextView;
        std::weak_ptr<ui::TableView> tableView;
        std::weak_ptr<ui::View> headerView;
        std::weak_ptr<ui::Label> headerLabel;
        std::weak_ptr<ui::View> footerView;
        std::weak_ptr<ui::Label> usersLabel;
        std::weak_ptr<ui::Button> tipsUserButton;
        std::weak_ptr<ui::Button> startTimeButton;
        std::weak_ptr<ui::Label> startTimelabel;
        std::weak_ptr<ui::Button> endTimeButton;
        std::weak_ptr<ui::Label> endTimeLabel;
        std::weak_ptr<ui::View> datePickerView;
        std::weak_ptr<ui::DatePicker> timePicker;
        std::weak_ptr<ui::Button> addButton;
    };
    const Outlets& outlets() const { return outlets_; }
    // The picker panel lives outside the form's tree until it is shown: the screen keeps it.
    void connect(Outlets outlets, std::shared_ptr<ui::View> pickerPanel);

  private:
    std::shared_ptr<GGPostMeetingViewController> selfScreen();
    void closeScreen();
    void hideSpinners();
    void sendWithPhotos(const foundation::Value& parameters, const std::vector<std::string>& photoUrls);
    void handleReply(const foundation::Value& reply);
    std::shared_ptr<ui::View> overlay() const;

    std::shared_ptr<GGPrePostMeetingItem> prePostMeetingItem_;
    bool isFromZEZ_ = false;
    std::string zezUid_;

    std::vector<std::shared_ptr<GGPrePostMeetingItem>> topics_;
    std::vector<std::shared_ptr<foundation::Object>> users_;
    int timeType_ = 0;
    double startTime_ = 0;
    double endTime_ = 0;
    foundation::Date startDate_;
    foundation::Date endDate_;

    Outlets outlets_;
    std::shared_ptr<ui::View> pickerPanel_;
};
