/*
 * Runs the school page: a table of two sections under a header for the user's school. viewDidLoad
 * builds the table and header, viewWillAppear asks for the refresh, and the reply replaces
 * schoolPage_, which the row, cell and tap methods read. The header is filled directly from the
 * reply, while the rows wait for the reload that ends the refresh. The blocks given to the
 * request, the notification centre, the header tap and the animation hold the controller weakly,
 * so they do not keep a closed screen alive.
 */
#include "campus/GGSchoolViewController.h"

#include <fmt/format.h>

#include "campus/GGCircleViewController.h"
#include "campus/GGExpertListViewController.h"
#include "campus/GGSchoolCell.h"
#include "campus/GGSchoolDetailViewController.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "foundation/Calendar.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "kit/PlainLabel.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"

namespace {

using foundation::Value;

constexpr double kFooterHeight = 10;

void event(const char* name) { services::AnalyticsReporter::shared().event(name); }

// Nobody signed in counts as not staff. The same test picks the wording of the expert row and the
// mode of the expert list, so the two agree.
bool signedInAsStaff() {
    auto user = SessionStore::currentUser();
    return user && user->role.integerValue() != 0;
}

struct Entry {
    const char* title;
    const char* icon;
};
constexpr Entry kNotice{"校园公告", "icon_school_notice"};
constexpr Entry kRecommendSchool{"推荐学校", "icon_recommend_school"};
constexpr Entry kRecommendUser{"推荐关注", "icon_recommend_user"};
constexpr Entry kExperts{"专家答疑", "icon_dayi"};

}  // namespace

GGSchoolViewController::~GGSchoolViewController() = default;

// Works once a shared_ptr owns the controller, so not from a constructor.
std::shared_ptr<GGSchoolViewController> GGSchoolViewController::selfScreen() {
    return std::static_pointer_cast<GGSchoolViewController>(shared_from_this());
}

void GGSchoolViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    std::weak_ptr<GGSchoolViewController> weak = selfScreen();
    reloadSchoolToken_ =
        foundation::NotificationCenter::defaultCenter().addObserver(NOTI_RELOAD_SCHOOL, [weak](const auto& note) {
            if (auto self = weak.lock()) self->resetHeaderView(note);
        });
    setupTableView();
}

void GGSchoolViewController::viewWillAppear(bool animated) {
    FirstBaseViewController::viewWillAppear(animated);
    // Only the first showing refreshes; later ones keep the page until it is pulled.
    if (tableView_) tableView_->launchRefreshing();
}

void GGSchoolViewController::setupTableView() {
    tableView_ = QVTable::tableWithFrame(view()->bounds());
    tableView_->setSupportLoadMore(false);
    tableView_->setSupportRefresh(true);
    tableView_->setRefreshLastEventDate(foundation::Calendar::now());
    auto me = selfScreen();
    tableView_->setLazyLoadDelegate(std::static_pointer_cast<QVTableLazyLoadDelegate>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->prepared();
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(ui::Color::rgb255(236, 236, 236));
    view()->addSubview(tableView_);
    buildHeaderView();
    tableView_->setTableHeaderView(headerView_);
}

void GGSchoolViewController::buildHeaderView() {
    const double width = view()->bounds().width();
    // Height 0 with clipping hides the subviews until setupHeaderData gives the header its real
    // height; without the clipping they would spill over the rows.
    headerView_ = ui::make<ui::View>(ui::Rect(0, 0, width, 0));
    headerView_->setBackgroundColor(ui::Color::white());
    headerView_->setClipsToBounds(true);
    auto picture = ui::make<ui::ImageView>(ui::Rect(0, 0, width, 160));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    // Darkens the last 40 points of the 160 point picture, so that the white name at 130 to 150
    // stays readable.
    auto strip = ui::make<ui::View>(ui::Rect(0, 120, width, 40));
    strip->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.4));
    auto name = ui::make<ui::Label>(ui::Rect(10, 130, width - 20, 20));
    name->setFont(ui::Font::boldSystemFont(16));
    name->setBackgroundColor(ui::Color::clear());
    auto desc = ui::make<ui::Label>(ui::Rect(10, 165, width - 20, 18));
    desc->setFont(ui::Font::systemFont(14));
    desc->setNumberOfLines(0);
    desc->setBackgroundColor(ui::Color::clear());
    headerView_->addSubview(picture);
    headerView_->addSubview(strip);
    headerView_->addSubview(name);
    headerView_->addSubview(desc);
    // These members are locked before use: the subviews belong to headerView_, which the
    // controller keeps even while the table shows no header.
    schoolImageView_ = picture;
    textBgView_ = strip;
    schoolNameLabel_ = name;
    shoolDescriptionLabel_ = desc;
    std::weak_ptr<GGSchoolViewController> weak = selfScreen();
    QVView::setTapActionWithBlock(*headerView_, [weak] {
        if (auto self = weak.lock()) self->didTapTableHeaderView();
    });
}

// --- Refresh ----------------------------------------------------------------------------

bool GGSchoolViewController::qvTableRefreshChokeAction(QVTableLazyLoadDelegate::Completion completion) {
    std::weak_ptr<GGSchoolViewController> weak = selfScreen();
    // A refusal shows nothing. The table's refresh ends however the request ends, with a
    // reload: on the next turn, once a reply has filled the page.
    ScreenRequest::get(kSchoolPath, Value(foundation::Dictionary{}))
        .quietRefusal()
        .onEnd([completion] {
            if (completion) foundation::dispatchAsyncMain(completion);
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // The whole page is replaced, so a part absent from this reply disappears from the
            // rows instead of lingering.
            self->schoolPage_ = GGSchoolPageItem::createByParameter(reply.reply());
            self->setupHeaderData(self->schoolPage_->school);
        });
    return true;
}

void GGSchoolViewController::setupHeaderData(const std::shared_ptr<GGSchoolItem>& school) {
    configTitleViewWithText(school ? shownText(school->schoolName) : std::string());
    // Without a description there is no header, even if the school has a picture; the title is set
    // in either case.
    if (!school || GGUtil::stringIsEmpty(school->schoolDesc)) {
        tableView_->setTableHeaderView(nullptr);
        return;
    }
    auto picture = schoolImageView_.lock();
    auto strip = textBgView_.lock();
    auto name = schoolNameLabel_.lock();
    auto desc = shoolDescriptionLabel_.lock();
    if (!picture || !strip || !name || !desc) return;
    name->setText(shownText(school->schoolName));
    desc->setText(shownText(school->schoolDesc));
    desc->setTextColor(ui::Color::rgb255(119, 119, 119));
    const bool withImage = school->schoolImages && !school->schoolImages->empty();
    if (withImage) {
        ViewImageLoader::setImageForView(picture, school->schoolImages->front()->imageUrl,
                                         Value("placeholder_topic_photo_detail"));
        picture->setHidden(false);
        name->setTextColor(ui::Color::white());
        strip->setHidden(false);
        // The name keeps to the strip, 130 to 150, and the description starts below the picture at
        // 150 + 15 = 165. Without a picture they start at 10 and 35.
        QVView::setTop(*name, 130);
        QVView::setTop(*desc, QVView::bottom(*name) + 15);
    } else {
        picture->setHidden(true);
        strip->setHidden(true);
        name->setTextColor(ui::Color::black());
        QVView::setTop(*name, 10);
        QVView::setTop(*desc, QVView::bottom(*name) + 5);
    }
    QVView::setHeight(*desc, fittingHeight(*desc));
    std::weak_ptr<GGSchoolViewController> weak = selfScreen();
    ui::animate(0.3, [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto label = self->shoolDescriptionLabel_.lock();
        if (!label) return;
        // A description 36 tall starting at 165 ends at 201 and gives a header of 211; starting at
        // 35 it gives 81.
        QVView::setHeight(*self->headerView_, QVView::bottom(*label) + 10);
        // Handed over again even if the table already had it: an earlier reply without a
        // description may have taken it away.
        self->tableView_->setTableHeaderView(self->headerView_);
    });
}

// Collapses the header without asking the server: the title is cleared and the height drops to 0,
// while schoolPage_ stays as it is until the next reply.
void GGSchoolViewController::resetHeaderView(const foundation::Notification&) {
    configTitleViewWithText("");
    if (!headerView_ || !tableView_) return;
    QVView::setHeight(*headerView_, 0);
    tableView_->setTableHeaderView(headerView_);
}

void GGSchoolViewController::didTapTableHeaderView() {
    event("school_profile");
    auto detail = ui::make<GGSchoolDetailViewController>();
    detail->setSchoolItem(schoolPage_ ? schoolPage_->school : nullptr);
    push(detail);
}

// --- Rows -------------------------------------------------------------------------------

std::optional<int> GGSchoolViewController::numberOfSectionsInTableView(ui::TableView&) { return 2; }

int GGSchoolViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // The notice row exists only with a topic for the user's school, and pushes the recommended
    // school from row 0 to row 1. cellForRowAtIndexPath and didSelectRowAtIndexPath make the same
    // test and must follow any change here.
    if (section == 0) return schoolPage_ && schoolPage_->schoolTopic ? 2 : 1;
    return 2;
}

std::shared_ptr<ui::TableViewCell> GGSchoolViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGSchoolCell>(
        table.dequeueReusableCellWithIdentifier(GGSchoolCell::kReuseIdentifier));
    if (!cell) cell = GGSchoolCell::cellFromNib();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& o = cell->outlets();
    auto title = o.titleNameLabel.lock();
    // A recycled cell keeps its old state: the title may be red from the teacher row, and the
    // separator hidden. Both are therefore set again before the row's content is chosen.
    if (title) title->setTextColor(ui::Color::rgb255(51, 51, 51));
    if (auto line = o.separatorLine.lock()) line->setHidden(path.section == 1 && path.row == 0);

    Entry entry = kNotice;
    std::string desc;
    const auto& page = schoolPage_;
    if (path.section == 0) {
        const bool notice = page && page->schoolTopic;
        // The conditional yields a temporary copy of the pointer, whose life the reference extends
        // to the end of the block, so it does not dangle.
        const auto& school = page ? page->recommendSchool : nullptr;
        const auto& schoolTopic = school ? school->schoolTopic : nullptr;
        if (notice && path.row == 0) {
            const auto& author = page->schoolTopic->topicUser;
            const std::string name = author ? shownText(author->userName()) : std::string();
            // An author without a shown name is replaced by "校长", so the title does not follow a
            // bare colon.
            desc = fmt::format("{}:{}", name.empty() ? "校长" : name, shownText(page->schoolTopic->topicTitle));
        } else {
            entry = kRecommendSchool;
            if (page) {
                // Next to a notice the topic's content is shown, otherwise its title. With no
                // recommended school the description stays empty.
                desc = (school ? shownText(school->schoolName) : std::string()) +
                       (schoolTopic ? shownText(notice ? schoolTopic->topicContent : schoolTopic->topicTitle)
                                    : std::string());
            }
        }
    } else if (path.row == 0) {
        entry = kRecommendUser;
        const auto& teacher = page ? page->recommendTeacher : nullptr;
        if (teacher) {
            desc = fmt::format("{}，{}", shownText(teacher->userName()), shownText(teacher->compName));
            if (title) title->setTextColor(ui::Color::rgb255(254, 0, 0));
        } else {
            desc = "推荐您感兴趣的优秀老师";
        }
    } else {
        entry = kExperts;
        if (page && page->question)
            desc = std::string(signedInAsStaff() ? "最新提问:" : "最新答疑:") + shownText(page->question->content);
    }
    if (title) title->setText(entry.title);
    if (auto icon = o.headIamgeView.lock()) icon->setImage(ui::Image::named(entry.icon));
    // Set even when empty, because layoutCellSubviews skips an unset value and would leave the
    // text of the cell's previous row. It must come before that call.
    cell->setDesc(desc);
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGSchoolViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGSchoolCell::kRowHeight;
}

std::optional<double> GGSchoolViewController::heightForFooterInSection(ui::TableView&, int) { return kFooterHeight; }

std::shared_ptr<ui::View> GGSchoolViewController::viewForFooterInSection(ui::TableView& table, int) {
    // The clear footer lets the table's grey show through as a 10 point gap after each section.
    auto footer = ui::make<ui::View>(ui::Rect(0, 0, table.bounds().width(), kFooterHeight));
    footer->setBackgroundColor(ui::Color::clear());
    return footer;
}

void GGSchoolViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Set before the push, so that it is in place when the transition starts. Outside a navigation
    // controller the screen is just dropped.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void GGSchoolViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (path.section == 0) {
        // Section 0 needs the loaded page to tell which row was tapped; the rows of section 1 work
        // without it.
        if (!schoolPage_) return;
        auto feed = ui::make<GGCircleViewController>();
        if (schoolPage_->schoolTopic && path.row == 0) {
            event("school_bulletin");
            feed->setHeadmasterId(std::string(kHeadmasterId));
        } else {
            event("school_bestschool");
            auto school = std::make_shared<GGSchoolItem>();
            if (const auto& recommended = schoolPage_->recommendSchool) {
                // The feed takes a GGSchoolItem, not a GGRecommendSchoolItem, so the id and name
                // are copied across and the topic is left behind.
                school->schoolId = recommended->schoolId;
                school->schoolName = recommended->schoolName;
            }
            feed->setSelectedSchool(school);
        }
        push(feed);
        return;
    }
    if (path.row == 0) {
        push(FeatureRoutes::teacherList());
        return;
    }
    auto list = ui::make<GGExpertListViewController>();
    list->setIsTeacher(signedInAsStaff());
    push(list);
}

void GGSchoolViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // As the table's delegate this controller receives the scroll events, so it passes them back
    // for the table to follow the pull. The end of a drag is passed on below in the same way.
    if (tableView_) tableView_->tableViewDidScroll(scrollView);
}

void GGSchoolViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tableView_) tableView_->tableViewDidEndDragging(scrollView);
}
