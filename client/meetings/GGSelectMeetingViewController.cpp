/*
 * Lists meeting subjects from the server and lets the user pick one, preview one or write a custom
 * theme. viewDidLoad sets up the bar and the table first and then sends the request, whose reply
 * fills the list that the rows, buttons and taps read. What a pick does depends on shouldDismiss_:
 * set, the theme goes to the delegate and the chooser closes; not set, a new composer is pushed
 * with it. Subjects whose id is already among the selected ones show a hook and cannot be added
 * again from the list.
 */
#include "meetings/GGSelectMeetingViewController.h"

#include <algorithm>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "core/OutsideText.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/QVScreenViewController.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "meetings/GGMeetingCell.h"
#include "meetings/GGPostMeetingViewController.h"
#include "meetings/GGPreViewMeetingViewController.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

// Used for the table's height and for the bar's place and height, so that the two meet without a
// gap or an overlap.
constexpr double kSelectMeetingBarHeight = 50;

// The subjects' table over the view, the custom-theme button in a bar under it.
void buildGGSelectMeetingViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSelectMeetingViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    // On a screen 568 high this gives 504: the table takes 0 to 454 and the bar 454 to 504.
    const double height = screen.height() - 64;
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, height));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto table =
        ui::make<ui::TableView>(ui::Rect(0, 0, 320, height - kSelectMeetingBarHeight), ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(table);
    auto bar = ui::make<ui::View>(ui::Rect(0, height - kSelectMeetingBarHeight, 320, kSelectMeetingBarHeight));
    bar->setBackgroundColor(ui::Color::white());
    // Just the top margin stretches, so when the root grows the bar keeps its height and stays at
    // the bottom, while the table above takes up the added space.
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    root->addSubview(bar);
    auto edge = ui::make<ui::View>(ui::Rect(0, 0, 320, 0.5));
    edge->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    bar->addSubview(edge);
    auto diy = ui::make<ui::Button>(ui::Rect(15, 7, 290, 36));
    diy->setTitle("自定义主题", ui::ControlState::Normal);
    diy->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    diy->titleLabel()->setFont(ui::Font::systemFont(15));
    diy->setBackgroundColor(ui::Color::rgb255(3, 162, 221));
    diy->layer().setCornerRadius(4);
    bar->addSubview(diy);
    if (owner) {
        // The button is wired up only when there is an owner to receive the tap; without one the
        // views are built but nothing answers.
        diy->addTarget<GGSelectMeetingViewController>(
            owner, ui::ControlEvent::TouchUpInside,
            [](GGSelectMeetingViewController& s, ui::Control& c) { s.diyMeetingButtonAction(&c); });
        // The table is stored in the controller and root becomes its view, so the getters work as
        // soon as the load returns.
        owner->connect(table);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGSelectMeetingViewController::~GGSelectMeetingViewController() = default;

std::shared_ptr<GGSelectMeetingViewController> GGSelectMeetingViewController::selfScreen() {
    return std::static_pointer_cast<GGSelectMeetingViewController>(shared_from_this());
}

void GGSelectMeetingViewController::loadView() {
    static std::once_flag registered;
    // One registration serves the whole process; the load below builds a fresh set of views for
    // this controller.
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGSelectMeetingViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class when the nib gave no view; tableView() can then be null, and
    // the code that uses it checks for that.
    if (!isViewLoaded()) FirstBaseViewController::loadView();
}

void GGSelectMeetingViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    setup();
    setupTableView();
    // Comes last, so the table already has its data source when the reply asks it to reload.
    loadMeetingsReset(false);
}

MutableList<GGMeetingItem> GGSelectMeetingViewController::meetings() {
    // Creating the list on first read lets the table ask for its row count before any reply has
    // come: it gets 0.
    if (!meetings_) meetings_ = makeMutableList<GGMeetingItem>();
    return meetings_;
}

void GGSelectMeetingViewController::setup() {
    configTitleViewWithText("开家长会", ui::Color::rgb255(12, 12, 12));
    std::weak_ptr<GGSelectMeetingViewController> weak = selfScreen();
    configLeftItemWithImgNornalName("btn_nav_cancle_normal", "", [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The dismissal goes through the navigation controller, so the whole presented stack
        // closes and not just this page.
        if (auto nav = self->navigationController()) nav->dismissViewController(true);
    });
}

void GGSelectMeetingViewController::setupTableView() {
    auto table = tableView();
    if (!table) return;
    table->setDelegate(selfScreen());
    table->setDataSource(selfScreen());
    table->setBackgroundColor(ui::Color::rgb255(243, 243, 243));
}

void GGSelectMeetingViewController::diyMeetingButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("publish_themecustom");
    openCustomThemeEditor();
}

void GGSelectMeetingViewController::openCustomThemeEditor() {
    // Handing back, the written theme goes to the composer that opened this chooser.
    auto editor = FeatureRoutes::subjectComposer(shouldDismiss_, postMeetingController());
    // Without a navigation controller the editor is dropped and nothing opens.
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void GGSelectMeetingViewController::loadMeetingsReset(bool) {
    std::weak_ptr<GGSelectMeetingViewController> weak = selfScreen();
    // Subjects that could not be had say so under the header, and its button asks again.
    ScreenRequest::get(kListPath, Value(foundation::Dictionary{}))
        .wantsList("subjects")
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // The third argument tells whether subjects are already listed. The retry block
            // captures the weak pointer, not the locked one, so the failure view does not keep
            // this controller alive.
            showFailedListLoad(failure, self->tableView(), !self->meetings()->empty(), [weak] {
                if (auto again = weak.lock()) again->loadMeetingsReset(false);
            });
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const auto* subjects = reply.payload("subjects").asArray();
            // A reply without an array ends here, leaving the list, the table and its loading view
            // untouched.
            if (!subjects) return;
            if (auto table = self->tableView()) GGLoadingView::hideAllLoadingViews(table);
            // Entries are appended in the order of the reply, and the table is reloaded once after
            // the last one, so its row count and the list agree.
            for (const Value& s : *subjects) self->meetings()->push_back(GGMeetingItem::createByParameter(s));
            if (auto table = self->tableView()) table->reloadData();
        });
}

// Carries over the title and the article id, the two values a composer or delegate gets from a
// picked subject.
std::shared_ptr<GGPrePostMeetingItem> GGSelectMeetingViewController::pendingTheme(const GGMeetingItem& meeting) {
    auto theme = std::make_shared<GGPrePostMeetingItem>();
    theme->title = meeting.meetingTitle;
    theme->articleId = meeting.articleId;
    return theme;
}

void GGSelectMeetingViewController::openComposer(ui::ViewController& opener,
                                                 const std::shared_ptr<GGPrePostMeetingItem>& theme) {
    auto composer = ui::make<GGPostMeetingViewController>();
    composer->setPrePostMeetingItem(theme);
    // The push goes onto the stack of the screen passed in as opener, which need not be a chooser;
    // if it has no navigation controller, the composer is discarded.
    if (auto nav = opener.navigationController()) nav->pushViewController(composer, true);
}

void GGSelectMeetingViewController::didClickAddButtonWithMeetingItem(const std::shared_ptr<GGMeetingItem>& meeting) {
    if (!meeting) return;
    auto theme = pendingTheme(*meeting);
    // In this mode a composer is already waiting, so the theme is handed to the delegate before
    // the dismissal, and the return keeps a second composer from being opened below.
    if (shouldDismiss_) {
        if (auto d = delegate()) d->didSelectMeeting(theme);
        if (auto nav = navigationController()) nav->dismissViewController(true);
        return;
    }
    openComposer(*this, theme);
}

bool GGSelectMeetingViewController::isTaken(const GGMeetingItem& meeting) const {
    // The id is turned into text first because the selected ids are kept as strings; the search
    // then compares them exactly.
    const std::string id = outside_text::text(meeting.articleId);
    return std::find(selectedTopicId_.begin(), selectedTopicId_.end(), id) != selectedTopicId_.end();
}

void GGSelectMeetingViewController::pushViewControllerFromBottom(
    const std::shared_ptr<ui::ViewController>& controller) {
    auto nav = navigationController();
    if (!nav) return;
    // The move-in effect is put on the navigation view's layer, so the push itself is not
    // animated; otherwise the usual sideways slide would run along with it.
    nav->view()->layer().addAnimation(QVScreenViewController::transitionMoveInBySubType("fromTop"), "");
    nav->pushViewController(controller, false);
}

int GGSelectMeetingViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(meetings()->size());
}

std::shared_ptr<ui::TableViewCell> GGSelectMeetingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
    // A missing or differently typed cell comes out as null and is replaced with a new one from
    // the nib.
    auto cell = std::dynamic_pointer_cast<GGMeetingCell>(
        table.dequeueReusableCellWithIdentifier(GGMeetingCell::kReuseIdentifier));
    if (!cell) {
        cell = GGMeetingCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Not checked against the list's size; it relies on the table asking for rows within the count
    // given above.
    const auto& meeting = (*meetings())[static_cast<std::size_t>(path.row)];
    const bool taken = meeting && isTaken(*meeting);
    // Image and touch are set for taken and untaken rows alike, because cells are reused: a cell
    // that showed a hook has to get its plus and its touch back when it serves a free subject.
    cell->addButton()->setImage(ui::Image::named(taken ? "btn_hook_blue" : "btn_plus_blue"), ui::ControlState::Normal);
    cell->addButton()->setUserInteractionEnabled(!taken);
    cell->setMeeting(meeting);
    cell->setDelegate(selfScreen());
    // Called after the meeting is set, so that the cell lays out the new subject and not that of
    // the row it served before.
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGSelectMeetingViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::shared_ptr<ui::View> GGSelectMeetingViewController::viewForHeaderInSection(ui::TableView& table, int) {
    // The header takes the table's present width, and the label starts 15 in and is 15 narrower,
    // so it ends at the right edge: at 320 it runs from 15 to 320.
    auto header = ui::make<ui::View>(ui::Rect(0, 0, table.frame().width(), kHeaderHeight));
    header->setBackgroundColor(ui::Color::rgb255(243, 243, 243));
    auto label = ui::make<ui::Label>(ui::Rect(15, 0, table.frame().width() - 15, kHeaderHeight));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::rgb255(172, 172, 172));
    label->setFont(ui::Font::systemFont(14));
    label->setText(kHeaderText);
    header->addSubview(label);
    return header;
}

std::optional<double> GGSelectMeetingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGMeetingCell::kRowHeight;
}

void GGSelectMeetingViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    services::AnalyticsReporter::shared().event("publish_themeadd");
    auto list = meetings();
    // A row outside the list opens no preview, though the tap has been deselected and reported by
    // then.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= list->size()) return;
    const auto& meeting = (*list)[static_cast<std::size_t>(path.row)];
    auto preview = ui::make<GGPreViewMeetingViewController>();
    preview->setMeeting(meeting);
    // A subject that is already selected can still be previewed; the flag tells the preview about
    // it. A null entry counts as not selected.
    preview->setIsSelected(meeting && isTaken(*meeting));
    // The preview gets the same mode as this chooser. In that mode its delegate is the composer
    // that opened the chooser, so a pick made in the preview can reach it directly; otherwise no
    // delegate is set here.
    preview->setShouldDismiss(shouldDismiss_);
    if (shouldDismiss_) {
        // Passed on as a weak pointer, so the preview does not prolong the composer's life.
        std::weak_ptr<GGPostMeetingViewController> composer = postMeetingController_;
        preview->setDelegate(composer);
    }
    pushViewControllerFromBottom(preview);
}
