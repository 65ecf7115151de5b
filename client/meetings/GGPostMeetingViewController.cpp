/*
 * Edits a parent meeting, with its title, note, times, invitees and themes, and publishes it with
 * the themes' photos. The nib builder makes the views and ties their buttons to the screen;
 * viewDidLoad then sets delegates, default times and a first theme if one was given. Choosers hand
 * themes and people back through delegate calls that change topics_ and users_ and refresh the
 * form. postAction checks the form and blocks input, sendWithPhotos loads the pictures, and
 * postMeetingWithImages sends the request. Replies end in handleReply, which reopens the form on a
 * refusal or announces the meeting and closes the screen.
 */
#include "meetings/GGPostMeetingViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "common/LaunchServices.h"
#include "core/GGStudentItem.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ImageUploadForm.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "core/ServerAddress.h"
#include "foundation/Calendar.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/GGPostListCell.h"
#include "meetings/GGSelectMeetingViewController.h"
#include "services/AnalyticsReporter.h"
#include "services/AssetRepresentation.h"
#include "services/AssetsLibrary.h"
#include "sharing/ShareRoads.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

constexpr ui::Color kPostMeetingTextGrey = ui::Color::rgb255(120, 120, 120);
constexpr ui::Color kPostMeetingLine = ui::Color::rgb255(225, 225, 225);

std::shared_ptr<ui::View> postMeetingLine(ui::View& parent, double y) {
    auto v = ui::make<ui::View>(ui::Rect(0, y, 320, 0.5));
    v->setBackgroundColor(kPostMeetingLine);
    parent.addSubview(v);
    return v;
}

// A row of the form: a caption on the left, a value label on the right, a clear button
// over the whole row.
std::shared_ptr<ui::Button> formRow(ui::View& parent, double y, const char* caption,
                                    std::shared_ptr<ui::Label>& value) {
    auto label = ui::make<ui::Label>(ui::Rect(15, y, 90, 44));
    label->setText(caption);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(48, 48, 48));
    label->setBackgroundColor(ui::Color::clear());
    parent.addSubview(label);
    // The value label goes back through the reference so that the caller can keep it as an outlet.
    // The button is added after both labels, so it lies on top of them and takes taps anywhere in
    // the row.
    value = ui::make<ui::Label>(ui::Rect(105, y, 200, 44));
    value->setFont(ui::Font::systemFont(14));
    value->setTextColor(kPostMeetingTextGrey);
    value->setTextAlignment(ui::TextAlignment::Right);
    value->setBackgroundColor(ui::Color::clear());
    parent.addSubview(value);
    auto button = ui::make<ui::Button>(ui::Rect(0, y, 320, 44));
    parent.addSubview(button);
    // The line is half a point high and closes the 44-point row: the row at 156 gets its line at
    // 199.5, right above the next row at 200.
    postMeetingLine(parent, y + 43.5);
    return button;
}

// The form in a scroll view: title, content, the two times and the invitees in the
// header, the themes' table under it with the add button as its footer; the picker panel
// apart, shown over the window.
void buildGGPostMeetingViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGPostMeetingViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    GGPostMeetingViewController::Outlets o;
    auto scroll = ui::make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    scroll->setAlwaysBounceVertical(true);
    root->addSubview(scroll);
    o.contentScrollView = scroll;

    // The positions in the header are added up by hand: three rows of 44 from 156 end at 288, the
    // count label runs from 294 to 330, and the table starts at 330. Changing one height means
    // moving what lies below it.
    auto header = ui::make<ui::View>(ui::Rect(0, 0, 320, 330));
    header->setBackgroundColor(ui::Color::white());
    scroll->addSubview(header);
    o.headerView = header;
    auto title = ui::make<ui::TextField>(ui::Rect(15, 0, 290, 48));
    title->setPlaceholder("家长会名称");
    title->setFont(ui::Font::systemFont(16));
    header->addSubview(title);
    o.titleTextField = title;
    postMeetingLine(*header, 48);
    auto content = ui::make<QVTextView>();
    content->setFrame(ui::Rect(10, 52, 300, 100));
    content->setFont(ui::Font::systemFont(15));
    content->setBackgroundColor(ui::Color::clear());
    header->addSubview(content);
    o.contentTextView = content;
    postMeetingLine(*header, 156);
    std::shared_ptr<ui::Label> startLabel, endLabel, usersLabel;
    auto startButton = formRow(*header, 156, "开始时间", startLabel);
    auto endButton = formRow(*header, 200, "结束时间", endLabel);
    auto usersButton = formRow(*header, 244, "@通知谁看", usersLabel);
    o.startTimeButton = startButton;
    o.startTimelabel = startLabel;
    o.endTimeButton = endButton;
    o.endTimeLabel = endLabel;
    o.tipsUserButton = usersButton;
    o.usersLabel = usersLabel;
    auto headerLabel = ui::make<ui::Label>(ui::Rect(15, 294, 290, 36));
    headerLabel->setFont(ui::Font::systemFont(13));
    headerLabel->setTextColor(ui::Color::rgb255(172, 172, 172));
    headerLabel->setBackgroundColor(ui::Color::clear());
    header->addSubview(headerLabel);
    o.headerLabel = headerLabel;

    auto table = ui::make<ui::TableView>(ui::Rect(0, 330, 320, 100), ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The outer scroll view does the scrolling. fitContentScrollViewContentSize makes the table as
    // tall as its content, so the height of 100 given above is only a start.
    table->setScrollEnabled(false);
    table->setBackgroundColor(ui::Color::clear());
    scroll->addSubview(table);
    o.tableView = table;
    auto footer = ui::make<ui::View>(ui::Rect(0, 0, 320, 64));
    auto add = ui::make<ui::Button>(ui::Rect(15, 12, 290, 40));
    add->setTitle("+  添加更多主题", ui::ControlState::Normal);
    add->setTitleColor(ui::Color::rgb255(3, 162, 221), ui::ControlState::Normal);
    add->titleLabel()->setFont(ui::Font::systemFont(15));
    add->setBackgroundColor(ui::Color::white());
    add->layer().setBorderWidth(0.5);
    add->layer().setBorderColor(ui::Color::rgb255(3, 162, 221));
    add->layer().setCornerRadius(4);
    footer->addSubview(add);
    table->setTableFooterView(footer);
    o.footerView = footer;
    o.addButton = add;

    // The height of 260 is the 44-point strip with the two buttons plus the 216 points of the
    // picker under it.
    auto panel = ui::make<ui::View>(ui::Rect(0, 0, 320, 260));
    panel->setBackgroundColor(ui::Color::white());
    auto cancel = ui::make<ui::Button>(ui::Rect(0, 0, 70, 44));
    cancel->setTitle("取消", ui::ControlState::Normal);
    cancel->setTitleColor(kPostMeetingTextGrey, ui::ControlState::Normal);
    panel->addSubview(cancel);
    auto ok = ui::make<ui::Button>(ui::Rect(250, 0, 70, 44));
    ok->setTitle("确定", ui::ControlState::Normal);
    ok->setTitleColor(ui::Color::rgb255(3, 162, 221), ui::ControlState::Normal);
    panel->addSubview(ok);
    postMeetingLine(*panel, 44);
    auto picker = ui::make<ui::DatePicker>(ui::Rect(0, 44, 320, 216));
    picker->setDatePickerMode(ui::DatePickerMode::DateAndTime);
    panel->addSubview(picker);
    o.datePickerView = panel;
    o.timePicker = picker;

    // Without an owner the views are still built, but no button is tied to an action and no outlet
    // is handed over.
    if (owner) {
        using S = GGPostMeetingViewController;
        add->addTarget<S>(owner, ui::ControlEvent::TouchUpInside, [](S& s, ui::Control& c) { s.addButtonAction(&c); });
        usersButton->addTarget<S>(owner, ui::ControlEvent::TouchUpInside,
                                  [](S& s, ui::Control& c) { s.tipsUserButtonAction(&c); });
        startButton->addTarget<S>(owner, ui::ControlEvent::TouchUpInside,
                                  [](S& s, ui::Control& c) { s.startTimeButtonAction(&c); });
        endButton->addTarget<S>(owner, ui::ControlEvent::TouchUpInside,
                                [](S& s, ui::Control& c) { s.endTimeButtonAction(&c); });
        cancel->addTarget<S>(owner, ui::ControlEvent::TouchUpInside,
                             [](S& s, ui::Control& c) { s.cancelItemAction(&c); });
        ok->addTarget<S>(owner, ui::ControlEvent::TouchUpInside, [](S& s, ui::Control& c) { s.okItemAction(&c); });
        // The outlets are moved out of o here, so o must not be read after this line.
        owner->connect(std::move(o), panel);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// Hands the published meeting to the outside platform: its title, its page on the API
// server and its pictures.
void shareBack(const std::string& title, const std::string& id, const std::string& original, const std::string& thumb) {
    foundation::Dictionary params;
    params["title"] = Value(title);
    // The id is encoded because it stands in a query string, where a character such as & or #
    // would cut it short.
    params["url"] = Value(fmt::format("{}{}?PM_ID={}", ServerAddress::base(),
                                      GGPostMeetingViewController::kShareBackPath, GGUtil::urlEncodeValue(id)));
    params["original"] = Value(original);
    params["thumb"] = Value(thumb);
    LaunchServices::shareToZEZWithParams(Value(std::move(params)));
}

// The address of the first picture of the first theme whose list under `key` starts with
// one that has an address.
std::optional<std::string> postMeetingFirstThemePicture(const GGTopicItem& meeting, bool small) {
    if (!meeting.themes) return std::nullopt;
    for (const auto& theme : *meeting.themes) {
        if (!theme) continue;
        // The two lists are searched in separate calls, so the small and the large picture can
        // come from different themes when one theme has only one of the lists filled.
        const auto& list = small ? theme->smallImages : theme->images;
        if (!list || list->empty() || !list->front()) continue;
        const std::string url = outside_text::text(list->front()->imageUrl);
        if (url.empty()) continue;
        return ServerAddress::base() + url;
    }
    // handleReply then keeps the logo's address for that picture.
    return std::nullopt;
}

}  // namespace

GGPostMeetingViewController::~GGPostMeetingViewController() = default;

// Gives a shared pointer to this screen for delegates and weak captures. shared_from_this needs a
// shared_ptr that already owns the object, so this cannot be used in the constructor.
std::shared_ptr<GGPostMeetingViewController> GGPostMeetingViewController::selfScreen() {
    return std::static_pointer_cast<GGPostMeetingViewController>(shared_from_this());
}

void GGPostMeetingViewController::connect(Outlets outlets, std::shared_ptr<ui::View> pickerPanel) {
    outlets_ = std::move(outlets);
    // The outlets are locked at each use, but this pointer owns the panel. The panel hangs in no
    // view until the picker is first shown, so nothing else would keep it alive.
    pickerPanel_ = std::move(pickerPanel);
}

void GGPostMeetingViewController::loadView() {
    static std::once_flag registered;
    // The builder is registered once for the whole process; the load below still runs for each
    // screen, with that screen as the owner that receives the views.
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGPostMeetingViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // If the builder set no view, the base class supplies one. The outlets are then empty, and the
    // methods below skip what they cannot lock.
    if (!isViewLoaded()) FirstBaseViewController::loadView();
}

void GGPostMeetingViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    // The order counts: setupTableView gives the table its data source before initDatas reloads it
    // and measures its height.
    setup();
    setupTableView();
    initDatas();
}

void GGPostMeetingViewController::viewWillAppear(bool animated) {
    FirstBaseViewController::viewWillAppear(animated);
    // Paired with endLogPageView in viewDidDisappear; both must use the same page name for the
    // visit to be closed.
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGPostMeetingViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

std::string GGPostMeetingViewController::timeText(foundation::Date date) {
    static constexpr const char* kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    const auto c = foundation::Calendar::components(date);
    // The clamp keeps the index inside the seven names, which start with Sunday as 1. Weekday 4
    // picks kWeekdays[3], so Wednesday 5 June at 20:56 reads 06月05日周三 20:56.
    const int weekday = std::clamp(c.weekday, 1, 7);
    // A 24-hour clock needs no 上午/下午: "下午20:56" reads as two clocks at once.
    return foundation::Calendar::format(date, "MM月dd日") + kWeekdays[weekday - 1] + " " +
           foundation::Calendar::format(date, "HH:mm");
}

// Decides whether closing asks first. Title, note and themes count; changed times or chosen
// invitees alone do not. A screen opened with a theme counts as filled from the start.
bool GGPostMeetingViewController::hasContent() const {
    auto title = outlets_.titleTextField.lock();
    auto content = outlets_.contentTextView.lock();
    return (title && !title->text().empty()) || (content && !content->text().empty()) || !topics_.empty();
}

void GGPostMeetingViewController::setup() {
    auto self = selfScreen();
    auto title = outlets_.titleTextField.lock();
    auto content = outlets_.contentTextView.lock();
    if (title) title->setDelegate(self);
    if (content) {
        content->setDelegate(self);
        content->setPlaceholder("致家长...");
    }
    // The blocks below are kept by views and bar items that belong to this screen. A strong
    // capture would make the screen keep itself alive, so each block locks a weak pointer and does
    // nothing once the screen is gone.
    std::weak_ptr<GGPostMeetingViewController> weak = self;
    if (auto header = outlets_.headerView.lock()) {
        QVView::setTapActionWithBlock(*header, [weak] {
            auto s = weak.lock();
            if (s && s->view()) s->view()->endEditing(true);
        });
    }
    if (auto scroll = outlets_.contentScrollView.lock()) {
        scroll->setBackgroundColor(ui::Color::rgb255(254, 254, 254));
        scroll->setDelegate(self);
    }
    // One picker serves both the start and the end, so this lower limit holds for both.
    if (auto picker = outlets_.timePicker.lock()) picker->setMinimumDate(foundation::Calendar::now());
    configTitleViewWithText("编辑家长会", ui::Color::rgb255(12, 12, 12));
    configLeftItemWithImgNornalName("btn_nav_cancle_normal", "", [weak] {
        if (auto s = weak.lock()) s->closeAction();
    });
    configRightItemWithImgNornalName("btn_nav_post_normal", "", [weak] {
        if (auto s = weak.lock()) s->postAction();
    });
}

void GGPostMeetingViewController::popToZEZ() { LaunchServices::popToZEZ(); }

void GGPostMeetingViewController::setupTableView() {
    if (auto table = outlets_.tableView.lock()) {
        table->setDelegate(selfScreen());
        table->setDataSource(selfScreen());
    }
}

void GGPostMeetingViewController::initDatas() {
    // A screen opened from a theme starts with that theme as its first row, and the title field is
    // filled from it.
    if (prePostMeetingItem_) {
        topics_.push_back(prePostMeetingItem_);
        titleTextFiledPlaceholderReset();
    }
    if (auto table = outlets_.tableView.lock()) table->reloadData();
    headerLabelReset();
    startDate_ = foundation::Calendar::now();
    // The end starts two hours, 7200 seconds, after the start. The dates serve the picker and
    // labels in seconds, the times serve the checks and the request in milliseconds: a start at
    // 1,000,000 s gives startTime_ 1,000,000,000 and endTime_ 1,007,200,000. Each date and its
    // time must change together.
    endDate_ = foundation::Date{startDate_.secondsSince1970 + 7200};
    if (auto l = outlets_.startTimelabel.lock()) l->setText(timeText(startDate_));
    if (auto l = outlets_.endTimeLabel.lock()) l->setText(timeText(endDate_));
    startTime_ = startDate_.secondsSince1970 * 1000;
    endTime_ = endDate_.secondsSince1970 * 1000;
    fitContentScrollViewContentSize();
}

// Despite the name, the flag is passed on as it is: true lets touches through, false stops them.
// It is off while a publish runs, so a second tap cannot send the meeting again. Each way out of
// publishing has to switch it back on, or the form and the bar with its close button stay dead.
void GGPostMeetingViewController::configNavigationButtonWithoutEnable(bool enable) {
    if (auto nav = navigationController()) {
        if (auto bar = nav->navigationBar()) bar->setUserInteractionEnabled(enable);
    }
    if (auto v = view()) v->setUserInteractionEnabled(enable);
}

void GGPostMeetingViewController::addButtonAction(ui::Control*) {
    // The test is >=, so a form that holds exactly kMaxThemes themes is already full and the
    // chooser does not open.
    if (topics_.size() >= static_cast<std::size_t>(kMaxThemes)) {
        widgets::ProgressPrompt::showWarning("添加太多了");
        return;
    }
    auto chooser = ui::make<GGSelectMeetingViewController>();
    chooser->setShouldDismiss(true);
    chooser->setDelegate(selfScreen());
    chooser->setPostMeetingController(selfScreen());
    // Tells the chooser which articles the form already has. Themes without an article id are left
    // out, as an empty id would name no article.
    std::vector<std::string> held;
    for (const auto& t : topics_) {
        if (t && !GGUtil::stringIsEmpty(t->articleId)) held.push_back(outside_text::text(t->articleId));
    }
    chooser->setSelectedTopicId(std::move(held));
    auto wrapper = ui::make<QVNavigationController>(chooser);
    if (auto bar = wrapper->navigationBar())
        bar->setBackgroundImage(GGUtil::imageWithColor(ui::Color::rgb255(244, 244, 244)), ui::BarMetrics::Default);
    // The chooser is presented from the navigation controller when there is one, and from this
    // screen otherwise; closeScreen makes the same choice when it dismisses.
    if (auto nav = navigationController()) {
        nav->presentViewController(wrapper, true);
    } else {
        presentViewController(wrapper, true);
    }
}

void GGPostMeetingViewController::tipsUserButtonAction(ui::Control*) {
    std::vector<std::string> ids;
    for (const auto& entry : users_) {
        if (auto user = std::dynamic_pointer_cast<GGUserItem>(entry)) {
            ids.push_back(outside_text::text(user->userId));
        } else if (auto pupil = std::dynamic_pointer_cast<GGStudentItem>(entry)) {
            ids.push_back(outside_text::text(pupil->studnetId));
        } else {
            // An entry that is neither a teacher nor a pupil still gets an empty id, so the ids
            // keep the length and order of users_.
            ids.emplace_back();
        }
    }
    auto chooser = FeatureRoutes::inviteeChooser(selfScreen(), std::move(ids));
    auto wrapper = ui::make<QVNavigationController>(chooser);
    std::weak_ptr<GGPostMeetingViewController> weak = selfScreen();
    presentViewController(wrapper, true, [weak] {
        auto s = weak.lock();
        if (s && s->view()) widgets::ProgressPrompt::hideAllPromptsForView(*s->view(), true);
    });
}

void GGPostMeetingViewController::startTimeButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("publish_starttime");
    // The wheels start at the stored time and not where they were last left, so turns that were
    // cancelled do not come back.
    if (auto picker = outlets_.timePicker.lock()) picker->setDate(startDate_, false);
    showWithAnimation();
    // One panel serves both times, and this field alone tells okItemAction which one was picked: 0
    // is the start, 1 the end.
    timeType_ = 0;
}

void GGPostMeetingViewController::endTimeButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("publish_endingtime");
    if (auto picker = outlets_.timePicker.lock()) picker->setDate(endDate_, false);
    showWithAnimation();
    timeType_ = 1;
}

void GGPostMeetingViewController::cancelItemAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("publish_delmeeting");
    // Nothing is stored, so both times keep their values. The backdrop's Escape key comes through
    // this method too, with a null sender, so the sender must not be used.
    dismissWithAnimation();
}

void GGPostMeetingViewController::okItemAction(ui::Control*) {
    auto picker = outlets_.timePicker.lock();
    if (!picker) {
        // Without a picker there is no time to read, so the panel closes and both times stay as
        // they were.
        dismissWithAnimation();
        return;
    }
    const foundation::Date picked = picker->date();
    // Brought to milliseconds, the unit of startTime_, endTime_ and kMaxSpanMs, so that the
    // comparisons below are between like values.
    const double ms = picked.secondsSince1970 * 1000;
    if (timeType_ == 0) {
        // The start's alerts only warn: a meeting more than a week ahead is entered start
        // first, then its end. Publishing refuses a start still after the end.
        if (endTime_ > 0 && ms > endTime_) {
            GGUtil::showAlert(kOrderStartText, "");
        } else if (endTime_ - ms > kMaxSpanMs) {
            GGUtil::showAlert(kSpanText, "");
        }
        // This is reached after either alert as well. With the end at 20:00 and a picked start of
        // 21:00, the order alert shows and 21:00 is stored all the same; the end must then be
        // moved before postAction lets the meeting go.
        dismissWithAnimation();
        startTime_ = ms;
        startDate_ = picked;
        if (auto l = outlets_.startTimelabel.lock()) l->setText(timeText(picked));
        return;
    }
    // A refused end leaves the picker open with its wheels as they were turned, so that one
    // of them can be put right without turning the others again.
    if (startTime_ > 0 && ms < startTime_) {
        // The comparison is strict: with a start at 18:00 an end of 17:59 is refused, while 18:00
        // itself is taken.
        GGUtil::showAlert(kOrderEndText, "");
        return;
    }
    if (ms - startTime_ > kMaxSpanMs) {
        GGUtil::showAlert(kSpanText, "");
        return;
    }
    // Only an end that passed both tests gets here, so a refused one changes neither the stored
    // time nor the label.
    dismissWithAnimation();
    endTime_ = ms;
    endDate_ = picked;
    if (auto l = outlets_.endTimeLabel.lock()) l->setText(timeText(picked));
}

// Makes the table as tall as its content plus 10 and lets the scroll view end at the table's lower
// edge. If the content is 154 high, the table at 330 becomes 164 high and the scroll view's
// content ends at 494. It has to run after each change in the number of rows.
void GGPostMeetingViewController::fitContentScrollViewContentSize() {
    std::weak_ptr<GGPostMeetingViewController> weak = selfScreen();
    ui::animate(0.3, [weak] {
        auto s = weak.lock();
        if (!s) return;
        auto table = s->outlets_.tableView.lock();
        auto scroll = s->outlets_.contentScrollView.lock();
        if (!table || !scroll) return;
        // Layout comes first so that contentSize counts rows just added or deleted; otherwise the
        // height would be taken from the old rows.
        table->layoutIfNeeded();
        QVView::setHeight(*table, table->contentSize().height + 10);
        scroll->setContentSize(ui::Size(scroll->frame().width(), table->frame().maxY()));
    });
}

void GGPostMeetingViewController::closeAction() {
    // An untouched form closes at once. Otherwise the alert asks, and only its confirm button goes
    // on to closeScreen.
    if (!hasContent()) {
        closeScreen();
        return;
    }
    std::weak_ptr<GGPostMeetingViewController> weak = selfScreen();
    widgets::BlockAlertView::show("提示", "当前有内容在编辑中,是否要退出?", std::string("取消"), {"确定"},
                                  [weak](long) {
                                      if (auto s = weak.lock()) s->closeScreen();
                                  },
                                  {});
}

void GGPostMeetingViewController::closeScreen() {
    // The flag is copied because the block runs after the dismissal, when this screen may already
    // be destroyed.
    const bool fromZEZ = isFromZEZ_;
    auto done = [fromZEZ] {
        if (fromZEZ) LaunchServices::popToZEZ();
    };
    if (auto nav = navigationController()) {
        nav->dismissViewController(true, done);
    } else {
        dismissViewController(true, done);
    }
}

// ----- Hand-backs -----

void GGPostMeetingViewController::didClickDeleteButton(const ui::IndexPath& indexPath) {
    services::AnalyticsReporter::shared().event("publish_delmeeting");
    auto table = outlets_.tableView.lock();
    // The path comes from the cell, so it is checked against topics_ before it is used as an
    // index. The refreshes at the end run even when it is out of range.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < topics_.size()) {
        // The theme leaves topics_ before the table is told, because the table asks
        // numberOfRowsInSection for the new count and it must agree with the deleted row.
        topics_.erase(topics_.begin() + indexPath.row);
        if (table) {
            table->beginUpdates();
            table->deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
            table->endUpdates();
            // The reload gives the remaining cells their new index paths. After row 1 of four is
            // deleted, rows 2 and 3 become 1 and 2; with the old paths, their delete buttons would
            // remove the wrong theme or none.
            table->reloadData();
        }
    }
    addButtonTitleReset();
    titleTextFiledPlaceholderReset();
    headerLabelReset();
    fitContentScrollViewContentSize();
}

void GGPostMeetingViewController::didSelectMeeting(const std::shared_ptr<GGPrePostMeetingItem>& item) {
    addMeetingItem(item);
}

void GGPostMeetingViewController::didClikNextWithMeetingItem(const std::shared_ptr<GGPrePostMeetingItem>& item) {
    addMeetingItem(item);
}

void GGPostMeetingViewController::didClickAddButtonWith(const std::shared_ptr<GGPrePostMeetingItem>& item) {
    services::AnalyticsReporter::shared().event("publish_continueadding");
    addMeetingItem(item);
}

void GGPostMeetingViewController::addMeetingItem(const std::shared_ptr<GGPrePostMeetingItem>& item) {
    // The chooser's three hand-backs all end in this method, and a null item from any of them
    // changes nothing.
    if (!item) return;
    // The item is shared with the chooser, not copied, and goes to the end, so the rows stand in
    // the order of choosing. What follows reads topics_, so it has to come after this line, and
    // the height is fitted last, once the table has its new row.
    topics_.push_back(item);
    if (auto table = outlets_.tableView.lock()) table->reloadData();
    addButtonTitleReset();
    titleTextFiledPlaceholderReset();
    headerLabelReset();
    fitContentScrollViewContentSize();
}

void GGPostMeetingViewController::didSelectedWithSelectedMember(const SelectedMember&, const Students& students,
                                                                const Teachers& teachers) {
    // The new choice replaces the old one as a whole, so an empty choice clears the invitees.
    // Teachers go in first, and users_ keeps that order for the chooser's ids and for the request.
    users_.clear();
    for (const auto& t : teachers) users_.push_back(t);
    for (const auto& s : students) users_.push_back(s);
    caculatSelecteUser();
}

void GGPostMeetingViewController::caculatSelecteUser() {
    services::AnalyticsReporter::shared().event("publish_atwho");
    int teachers = 0;
    int parents = 0;
    // A teacher counts as one. A pupil is not counted, only the father and mother who have an id,
    // so one pupil adds none, one or two. Two teachers and one pupil with both parents give
    // 已选择2位老师和2位家长.
    for (const auto& entry : users_) {
        if (std::dynamic_pointer_cast<GGUserItem>(entry)) {
            ++teachers;
        } else if (auto pupil = std::dynamic_pointer_cast<GGStudentItem>(entry)) {
            if (pupil->fatherItem && !GGUtil::stringIsEmpty(pupil->fatherItem->parentId)) ++parents;
            if (pupil->motherItem && !GGUtil::stringIsEmpty(pupil->motherItem->parentId)) ++parents;
        }
    }
    std::string text;
    if (teachers > 0) text = fmt::format("已选择{}位老师", teachers);
    // The joining 和 is used only when the teachers' part is already there. With nobody counted the
    // text stays empty, which clears the label.
    if (parents > 0) text += teachers > 0 ? fmt::format("和{}位家长", parents) : fmt::format("已选择{}位家长", parents);
    if (auto label = outlets_.usersLabel.lock()) label->setText(text);
}

// ----- The picker overlay -----

namespace {

// The dimmed backdrop under the picker panel: Escape there does what the panel's 取消 does.
class PickerBackdrop : public ui::View, public ui::EscapeKeyTaker {
  public:
    explicit PickerBackdrop(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    bool isModal() const override { return true; }
    bool escapeKeyPressed() override {
        // Once it is off its parent view it answers false, so it claims no key for a picker that
        // is no longer shown.
        if (!superview()) return false;
        if (cancel_) cancel_();
        return true;
    }

  private:
    std::function<void()> cancel_;
};

}  // namespace

std::shared_ptr<ui::View> GGPostMeetingViewController::overlay() const {
    // The backdrop is found by its tag in the key window and no pointer to it is kept, so it must
    // carry kOverlayTag and there should be one at a time.
    auto window = ui::Window::keyWindow();
    return window ? window->viewWithTag(kOverlayTag) : nullptr;
}

void GGPostMeetingViewController::showWithAnimation() {
    auto window = ui::Window::keyWindow();
    auto panel = pickerPanel_;
    // Without a window or a panel nothing is shown. This comes before the keyboard is put away, so
    // the form is then left as it was.
    if (!window || !panel) return;
    // The keyboard of the title or the note lies over the bottom of the window: left up, it
    // hid the wheels the panel brings, and keys went on typing under the dimmed form.
    if (auto v = view()) v->endEditing(true);
    // Removes a backdrop that is still there, for example one fading out after a quick second tap,
    // so that overlay() finds the new one.
    if (auto old = overlay()) old->removeFromSuperview();
    const ui::Rect bounds = window->bounds();
    std::weak_ptr<GGPostMeetingViewController> weak = selfScreen();
    auto dim = ui::make<PickerBackdrop>(bounds, [weak] {
        if (auto s = weak.lock()) s->cancelItemAction(nullptr);
    });
    dim->setBackgroundColor(ui::Color::black());
    dim->setAlpha(0);
    dim->setTag(kOverlayTag);
    // A tap beside the panel closes it without storing a time, as 取消 does, but it goes past
    // cancelItemAction and so sends no analytics event.
    QVView::setTapActionWithBlock(*dim, [weak] {
        if (auto s = weak.lock()) s->tapDetector();
    });
    window->addSubview(dim);
    // Added after the backdrop so that it lies above it; the other way round the dimmed view would
    // cover the wheels and take their touches.
    window->addSubview(panel);
    const double half = panel->frame().height() / 2;
    // The panel starts just under the window and slides up by its own height. In a window 568 high
    // the panel of 260 has half 130, so its centre goes from 698 to 438 and its top edge from 568
    // to 308.
    panel->setCenter(ui::Point(panel->frame().width() / 2, bounds.height() + half));
    std::weak_ptr<ui::View> weakDim = dim;
    std::weak_ptr<ui::View> weakPanel = panel;
    ui::animate(0.25, [weakDim, weakPanel, bounds, half] {
        if (auto d = weakDim.lock()) d->setAlpha(0.4);
        if (auto p = weakPanel.lock()) QVView::setCenterY(*p, bounds.height() - half);
    });
}

void GGPostMeetingViewController::dismissWithAnimation() {
    auto window = ui::Window::keyWindow();
    auto dim = overlay();
    // Taps are switched off for the length of the fade, so a second one cannot start the slide
    // again.
    if (dim) dim->removeAllGestureRecognizers();
    const double height = window ? window->bounds().height() : ui::Screen::main().bounds().height();
    // The block holds this very backdrop and does not look it up by tag later. If the picker is
    // opened again during the fade, the end of this animation removes the old backdrop and leaves
    // the new one.
    std::weak_ptr<ui::View> weakDim = dim;
    std::weak_ptr<ui::View> weakPanel = pickerPanel_;
    ui::animate(
        0.25,
        [weakDim, weakPanel, height] {
            if (auto d = weakDim.lock()) d->setAlpha(0);
            if (auto p = weakPanel.lock()) QVView::setCenterY(*p, height + p->frame().height() / 2);
        },
        [weakDim](bool) {
            // Only the backdrop is taken out. The panel has slid below the window's edge, and
            // showWithAnimation places it afresh the next time.
            if (auto d = weakDim.lock()) d->removeFromSuperview();
        });
}

void GGPostMeetingViewController::tapDetector() { dismissWithAnimation(); }

// ----- Rules -----

void GGPostMeetingViewController::titleTextFiledPlaceholderReset() {
    auto title = outlets_.titleTextField.lock();
    if (!title) return;
    // This sets the field's text, not its placeholder. With exactly one theme the meeting takes
    // that theme's title; with none or several the field becomes empty.
    title->setText(topics_.size() == 1 && topics_.front() ? outside_text::shown(topics_.front()->title)
                                                          : std::string());
}

void GGPostMeetingViewController::addButtonTitleReset() {
    if (auto add = outlets_.addButton.lock())
        add->setTitle(topics_.empty() ? "+  添加家长会主题" : "+  继续添加", ui::ControlState::Normal);
}

void GGPostMeetingViewController::headerLabelReset() {
    if (auto label = outlets_.headerLabel.lock())
        label->setText(topics_.empty() ? std::string() : fmt::format("您添加了{}个主题", topics_.size()));
}

// ----- Table, scrolling, limits -----

int GGPostMeetingViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(topics_.size()); }

std::shared_ptr<ui::TableViewCell> GGPostMeetingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGPostListCell>(
        table.dequeueReusableCellWithIdentifier(GGPostListCell::kReuseIdentifier));
    // The table has no cell to reuse at first, so one is built from the nib; its button is already
    // tied to the cell by the builder.
    if (!cell) {
        cell = GGPostListCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // There is no range test here: the row must lie below the count last given by
    // numberOfRowsInSection. A change to topics_ therefore needs a reload right after it.
    cell->setPrePostMeetingItem(topics_[static_cast<std::size_t>(path.row)]);
    // A reused cell still carries the path of the row it showed before, so item, path and delegate
    // are set afresh on each call, ahead of layoutCellSubviews.
    cell->setIndexPath(path);
    cell->setDelegate(selfScreen());
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGPostMeetingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGPostListCell::kRowHeight;
}

void GGPostMeetingViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    if (auto v = view()) v->endEditing(true);
}

void GGPostMeetingViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (auto v = view()) v->endEditing(true);
}

std::optional<bool> GGPostMeetingViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                               const std::string& text) {
    return GGUtil::textField(field, range, text, kTitleLimit);
}

std::optional<bool> GGPostMeetingViewController::shouldChangeTextInRange(ui::TextView& textView, ui::Range range,
                                                                         const std::string& text) {
    return GGUtil::textView(textView, range, text, kContentLimit);
}

// ----- Publishing -----

Value GGPostMeetingViewController::meetingObject(std::vector<std::string>& photoUrls) const {
    auto title = outlets_.titleTextField.lock();
    auto content = outlets_.contentTextView.lock();
    // Teachers go in by user id; a pupil stands for the parents, so up to two parent ids go in and
    // never the pupil's own. The parent tests are the same as in caculatSelecteUser, so the number
    // of parents shown matches the ids sent.
    foundation::Array uids;
    for (const auto& entry : users_) {
        if (auto user = std::dynamic_pointer_cast<GGUserItem>(entry)) {
            if (!GGUtil::stringIsEmpty(user->userId)) uids.emplace_back(outside_text::text(user->userId));
        } else if (auto pupil = std::dynamic_pointer_cast<GGStudentItem>(entry)) {
            if (pupil->fatherItem && !GGUtil::stringIsEmpty(pupil->fatherItem->parentId))
                uids.emplace_back(outside_text::text(pupil->fatherItem->parentId));
            if (pupil->motherItem && !GGUtil::stringIsEmpty(pupil->motherItem->parentId))
                uids.emplace_back(outside_text::text(pupil->motherItem->parentId));
        }
    }
    foundation::Array themes;
    for (const auto& topic : topics_) {
        if (!topic) continue;
        // The theme names its pictures by file name, joined by commas, while their addresses go to
        // photoUrls in the same order. Themes with two photos and one photo give a list of two
        // names, a list of one, and three addresses in photoUrls.
        std::string names;
        for (const auto& photo : topic->photos) {
            if (!names.empty()) names += ",";
            names += ImageUploadForm::photoFileName(photo);
            photoUrls.push_back(photo);
        }
        foundation::Dictionary theme;
        theme["title"] = Value(outside_text::text(topic->title));
        theme["content"] = Value(outside_text::text(topic->content));
        theme["articleId"] = Value(outside_text::text(topic->articleId));
        theme["images"] = Value(names);
        themes.emplace_back(std::move(theme));
    }
    foundation::Dictionary meeting;
    meeting["title"] = Value(title ? title->text() : std::string());
    meeting["content"] = Value(content ? content->text() : std::string());
    // Both times go out in milliseconds since 1970, as they are stored.
    meeting["startTime"] = Value(startTime_);
    meeting["endTime"] = Value(endTime_);
    meeting["uids"] = Value(std::move(uids));
    meeting["themes"] = Value(std::move(themes));
    return Value(std::move(meeting));
}

void GGPostMeetingViewController::postAction() {
    auto title = outlets_.titleTextField.lock();
    auto content = outlets_.contentTextView.lock();
    // The checks stop at the first that fails. They all come before input is blocked, so a refused
    // form can be edited at once and needs no clean-up.
    if (!title || title->text().empty()) {
        widgets::ProgressPrompt::showWarning("请输入家长会名称");
        return;
    }
    if (!content || content->text().empty()) {
        widgets::ProgressPrompt::showWarning("请输入家长会内容");
        return;
    }
    if (topics_.empty()) {
        widgets::ProgressPrompt::showWarning("请添加家长会主题");
        return;
    }
    // A start taken after the end (its picker only warns) is refused here, and so is a span
    // over a week, whatever the pickers let through.
    if (startTime_ > endTime_) {
        GGUtil::showAlert(kOrderStartText, "");
        return;
    }
    if (endTime_ - startTime_ > kMaxSpanMs) {
        GGUtil::showAlert(kSpanText, "");
        return;
    }
    configNavigationButtonWithoutEnable(false);
    std::vector<std::string> photoUrls;
    // This call also fills photoUrls, so it has to come before the list is handed to
    // sendWithPhotos.
    Value meeting = meetingObject(photoUrls);
    foundation::Dictionary parameters;
    parameters["pm"] = std::move(meeting);
    // The flag is sent as the text true or false and not as a boolean. The id beside it is empty
    // unless isFromZEZ_ is set, even if zezUid_ holds a value.
    parameters["fromZez"] = Value(isFromZEZ_ ? "true" : "false");
    parameters["zezId"] = Value(isFromZEZ_ ? zezUid_ : std::string());
    if (auto v = view()) widgets::ProgressPrompt::showAddedTo(v, true);
    sendWithPhotos(Value(std::move(parameters)), photoUrls);
}

void GGPostMeetingViewController::sendWithPhotos(const Value& parameters, const std::vector<std::string>& photoUrls) {
    // Without photos no load would ever answer, and the sending below starts from the last answer,
    // so this case is sent directly.
    if (photoUrls.empty()) {
        postMeetingWithImages({}, {}, parameters);
        return;
    }
    // Every photo loads at once; each keeps its place so that the i-th part carries the
    // i-th name. A photo that cannot be loaded (gone from the library) stops the publish.
    struct Loads {
        std::vector<std::optional<ui::Image>> images;
        std::size_t done = 0;
        bool failed = false;
    };
    // The state is shared by the callbacks and lives until the last of them is gone, since they
    // can run after this method has returned.
    auto loads = std::make_shared<Loads>();
    loads->images.resize(photoUrls.size());
    std::weak_ptr<GGPostMeetingViewController> weak = selfScreen();
    // Several photos can fail in one publish. The flag lets only the first failure reopen the
    // form, and it is set before the screen is locked, so later answers are dropped even if the
    // screen is gone.
    auto fail = [weak, loads] {
        if (loads->failed) return;
        loads->failed = true;
        auto s = weak.lock();
        if (!s) return;
        s->configNavigationButtonWithoutEnable(true);
        s->hideSpinners();
    };
    for (std::size_t i = 0; i < photoUrls.size(); ++i) {
        // The success block below captures this pointer, so the library lives at least as long as
        // that block.
        auto library = services::AssetsLibrary::create();
        library->assetForURL(
            photoUrls[i],
            [weak, loads, i, fail, parameters, photoUrls, library](const std::shared_ptr<services::Asset>& asset) {
                // After one failure the form is open again, so photos that still arrive must not
                // complete the count and send the meeting.
                if (loads->failed) return;
                if (!asset) {
                    fail();
                    return;
                }
                // The picture sent is the asset's full-screen image; a null one counts as a failed
                // load, like a missing asset.
                ui::Image image = asset->defaultRepresentation().fullScreenImage();
                if (image.isNull()) {
                    fail();
                    return;
                }
                loads->images[i] = std::move(image);
                // The answer that fills the last slot does the sending. If three photos arrive in
                // the order 2, 0, 1, the first two stop here with done at 1 and 2, and the third
                // goes on with 3.
                if (++loads->done < loads->images.size()) return;
                auto s = weak.lock();
                if (!s) return;
                std::vector<ui::Image> images;
                // The optionals can be read without a test: done goes up only after a slot is
                // filled, and it has reached the number of slots.
                for (auto& im : loads->images) images.push_back(*im);
                s->postMeetingWithImages(images, photoUrls, parameters);
            },
            [fail](const foundation::Error&) { fail(); });
    }
}

void GGPostMeetingViewController::postMeetingWithImages(const std::vector<ui::Image>& images,
                                                        const std::vector<std::string>& photoUrls,
                                                        const Value& parameters) {
    const auto* writer = ImageUploadForm::writer("GGPostMeetingViewController");
    ImageUploadForm form;
    // Pictures are paired with addresses by position, so the form takes them only when the counts
    // agree. A meeting without photos keeps a form with no pictures.
    if (images.size() == photoUrls.size()) form = ImageUploadForm(photoUrls, images);
    Value fields = parameters;
    // The meeting is copied out before its key is removed. It then goes to makeRequest as a field
    // of its own and is not sent a second time among the others.
    const Value meeting = fields["pm"];
    fields.remove("pm");
    auto request = form.makeRequest(*writer, kPublishPath, fields, "pm", meeting);
    std::weak_ptr<GGPostMeetingViewController> weak = selfScreen();
    // The request could not be built, so no reply will come. Input and spinner are put right here
    // because handleReply will not run.
    if (!request) {
        configNavigationButtonWithoutEnable(true);
        hideSpinners();
        widgets::ProgressPrompt::showWarning("发布失败");
        return;
    }
    auto handle = [weak](const ReplyEnvelope& reply) {
        if (auto s = weak.lock()) s->handleReply(reply.reply());
    };
    // The same handler takes an accepted reply and a refusal, and handleReply tells them apart.
    // quietRefusal goes with that: the refusal's message is shown there.
    ScreenRequest::prepared(std::move(request).value())
        .quietRefusal()
        .onRefusal(handle)
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto s = weak.lock();
            if (!s) return;
            s->configNavigationButtonWithoutEnable(true);
            s->hideSpinners();
            // A reply without an envelope has no text of its own to show, so the general message
            // is used; other failures are left to tellUntold.
            if (failure.kind == ScreenRequest::Failure::Kind::NoEnvelope) {
                widgets::ProgressPrompt::showWarning("发布失败");
            } else {
                failure.tellUntold();
            }
        })
        .send(*this, handle);
}

void GGPostMeetingViewController::hideSpinners() {
    if (auto v = view()) widgets::ProgressPrompt::hideAllPromptsForView(*v, true);
}

void GGPostMeetingViewController::handleReply(const Value& reply) {
    hideSpinners();
    // On a refusal the form stays as it was and opens again for another try. The server's text is
    // shown if it sent one, and 发布失败 otherwise.
    if (!ReplyEnvelope(reply).isSuccess()) {
        configNavigationButtonWithoutEnable(true);
        const std::string desc = ReplyEnvelope(reply).desc();
        widgets::ProgressPrompt::showWarning(desc.empty() ? "发布失败" : desc);
        return;
    }
    widgets::ProgressPrompt::showSuccess("发布成功");
    const std::string icon = ServerAddress::base() + ShareRoads::kLogoPath;
    // Both pictures start as the logo, so a meeting without theme pictures still has one to share.
    // If the reply brings no pm dictionary, title and id stay empty and no notification is posted.
    std::string title, id, original = icon, thumb = icon;
    if (reply["pm"].isDictionary()) {
        auto meeting = GGTopicItem::createByParameter(reply["pm"]);
        meeting->topicType = Value("1");
        id = outside_text::text(meeting->topicId);
        title = outside_text::text(meeting->topicTitle);
        if (auto small = postMeetingFirstThemePicture(*meeting, true)) thumb = *small;
        if (auto large = postMeetingFirstThemePicture(*meeting, false)) original = *large;
        // Listeners get the new meeting under TOPIC, with this screen as the sender. This is
        // posted before the dismissal starts, while the screen is still shown.
        foundation::Dictionary info;
        info["TOPIC"] = Value(std::static_pointer_cast<foundation::Object>(meeting));
        foundation::NotificationCenter::defaultCenter().post(
            NOTI_SUCCEES_POST_TOPIC, Value(std::static_pointer_cast<foundation::Object>(selfScreen())),
            Value(std::move(info)));
    }
    configNavigationButtonWithoutEnable(true);
    const bool fromZEZ = isFromZEZ_;
    // Everything is captured by value because the block runs after the dismissal, when neither
    // this call's locals nor, perhaps, the screen exist. Sharing waits until then so that it does
    // not start over a closing screen.
    auto done = [fromZEZ, title, id, original, thumb] {
        if (fromZEZ) shareBack(title, id, original, thumb);
    };
    if (auto nav = navigationController()) {
        nav->dismissViewController(true, done);
    } else {
        dismissViewController(true, done);
    }
}

void GGPostMeetingViewController::connectedToDaviVazEzarWithTitle(const std::string& title, const std::string& urlId,
                                                                  const std::string& original,
                                                                  const std::string& thumb) {
    // The same hand-over as after a publish, but with the caller's values and without closing the
    // screen.
    shareBack(title, urlId, original, thumb);
}
