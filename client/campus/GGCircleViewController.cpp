#include "campus/GGCircleViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGTopicTableViewCell.h"
#include "campus/ParameterText.h"
#include "common/FeatureRoutes.h"
#include "common/LaunchServices.h"
#include "core/GGAPIUtil.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "core/UserRole.h"
#include "core/ZJUtils.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr const char* kPageTab = "circle_page";
constexpr const char* kPageClass = "school_search_classtopic";
// Where a feed reply's success carries its rows.
constexpr const char* kRowsKey = "status";

void circleReport(const char* event) { services::AnalyticsReporter::shared().event(event); }

// The layout: the banner container for class feeds and, for school mode, the header with
// its search bar. The table is made in code when the view has loaded.
void buildGGCircleViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGCircleViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    auto banner = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), GGCircleViewController::kBannerHeight));
    banner->setBackgroundColor(ui::Color::rgb255(56, 204, 158));
    banner->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto pages = ui::make<widgets::SwipeView>(banner->bounds());
    pages->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    banner->addSubview(pages);

    auto header = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), 44));
    header->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto search = ui::make<ui::SearchBar>(header->bounds());
    search->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    header->addSubview(search);

    if (owner) {
        owner->setMeetingView(banner);
        owner->setBannerView(pages);
        owner->setHeaderView(header);
        owner->setSearchBar(search);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

long long circleRoleOf(const std::shared_ptr<GGUserItem>& user) { return user ? user->role.integerValue() : -1; }

bool circleListHas(const MutableList<GGClassItem>& list) { return list && !list->empty(); }

bool circleListContainsClassId(const MutableList<GGClassItem>& list, const Value& classId) {
    if (!list) return false;
    const std::string id = classId.description();
    return std::any_of(list->begin(), list->end(),
                       [&](const std::shared_ptr<GGClassItem>& c) { return c && c->classId.description() == id; });
}

// A page's rows made into topics, each moved out of `rows`.
std::vector<std::shared_ptr<GGTopicItem>> makeTopics(Value& rows) {
    std::vector<std::shared_ptr<GGTopicItem>> topics;
    if (!rows.isArray()) return topics;
    topics.reserve(rows.count());
    for (auto& entry : rows.mutableArray())
        if (auto topic = GGTopicItem::createByParameter(std::move(entry))) topics.push_back(std::move(topic));
    return topics;
}

// A feed page made into topics on the transfer thread, right after its reply was parsed, and
// what the main loop still wants of the rows themselves.
struct MadeFeedPage {
    bool made = false;  // the reply was a success with a list of rows
    std::vector<std::shared_ptr<GGTopicItem>> topics;
    std::size_t rows = 0;
    long long firstSource = 0;  // the first row's `source`: 3 for a page of hot topics
};

// Takes a success's rows out of its list and makes them into `page`, while the tree is still
// in this core's cache: no queue is woken for it, and the main loop is woken once, for the
// page ready to show. The hollow rows are let go here too.
void makeFeedPage(Value& list, MadeFeedPage& page) {
    Value rows = std::exchange(list, Value());
    page.rows = rows.count();
    if (page.rows > 0) page.firstSource = rows[0]["source"].integerValue();
    page.topics = makeTopics(rows);
    page.made = true;
}

}  // namespace

// The feed sits under the green bar: the status bar's light text.
GGCircleViewController::GGCircleViewController() { setDress(ScreenDresses::kWithBar); }

// The placeholders hold the screen only weakly; they go with the view.
GGCircleViewController::~GGCircleViewController() = default;

std::shared_ptr<GGCircleViewController> GGCircleViewController::selfScreen() {
    return std::static_pointer_cast<GGCircleViewController>(shared_from_this());
}

GGCircleViewController::Mode GGCircleViewController::mode() const {
    if (seletedClassItem_) return Mode::Class;
    if (selectedSchool_) return Mode::School;
    if (headmasterId_) return Mode::Bulletin;
    return Mode::Tab;
}

// ---------------------------------------------------------------------------------------
// Set-up

void GGCircleViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGCircleViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) FirstBaseViewController::loadView();
}

void GGCircleViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    setupNavigationBar();
    setupTableView();
    addNotifiCation();
    switch (mode()) {
        case Mode::Class: loadTopicWithClassId(seletedClassItem_->classId, Value(), Value(), true); break;
        case Mode::School: loadTopicWithClassId(Value(), selectedSchool_->schoolId, Value(), true); break;
        case Mode::Bulletin: loadTopicWithClassId(Value(), Value(), Value(*headmasterId_), true); break;
        case Mode::Tab:
            shouldGetFailureClass_ = true;
            if (auto pages = bannerView()) {
                pages->setDataSource(selfScreen());
                pages->setDelegate(selfScreen());
                pages->setPagingEnabled(true);
            }
            break;
    }
}

void GGCircleViewController::setupNavigationBar() {
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    const Mode m = mode();
    if (m == Mode::Tab) {
        const double barWidth = ui::Screen::main().bounds().width();
        auto titleView = ui::make<ui::View>(ui::Rect((barWidth - 200) / 2, 0, 200, 44));
        titleView->setBackgroundColor(ui::Color::clear());
        titleLabel_ = ui::make<ui::Label>(ui::Rect(50, 0, 100, 44));
        titleLabel_->setFont(ui::Font::boldSystemFont(17));
        titleLabel_->setTextColor(ui::Color::white());
        titleLabel_->setTextAlignment(ui::TextAlignment::Center);
        titleLabel_->setBackgroundColor(ui::Color::clear());
        menuButton_ = ui::make<ui::Button>(ui::Rect(50, 0, 100, 44));
        menuButton_->addTarget<GGCircleViewController>(
            selfScreen(), ui::ControlEvent::TouchUpInside,
            [](GGCircleViewController& self, ui::Control&) { self.menuButtonClick(); });
        titleView->addSubview(menuButton_);
        titleView->addSubview(titleLabel_);
        arrowImageView_ = ui::make<ui::ImageView>(ui::Rect(150, 19, 10, 6));
        arrowImageView_->setImage(ui::Image::named("icon_arrows_down"));
        if (auto size = arrowImageView_->image().size(); size.width > 0) {
            arrowImageView_->setFrame(ui::Rect(150, (44 - size.height) / 2, size.width, size.height));
        }
        arrowImageView_->setHidden(true);
        titleView->addSubview(arrowImageView_);
        classBageImageView_ = ui::make<ui::ImageView>(ui::Rect{});
        const ui::Image badge = ui::Image::named("icon_message_bottom");
        classBageImageView_->setImage(badge);
        classBageImageView_->setFrame(
            ui::Rect(50 - 3, 22 - 5, std::max(0.0, badge.size().width - 2), std::max(0.0, badge.size().height - 2)));
        classBageImageView_->setHidden(true);
        titleView->addSubview(classBageImageView_);
        navigationItem()->setTitleView(titleView);
        navigationItem()->setLeftBarButtonItem(nullptr);
        return;
    }
    std::string title;
    if (m == Mode::Class) title = outside_text::shown(seletedClassItem_->className);
    if (m == Mode::School) title = outside_text::shown(selectedSchool_->schoolName);
    if (m == Mode::Bulletin) title = kBulletinTitle;
    configTitleViewWithText(title);
    configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto nav = self->navigationController()) nav->popViewController(true);
    });
}

void GGCircleViewController::applyTitle(const std::string& text) {
    if (!titleLabel_) return;
    titleLabel_->setText(text);
    ui::Rect f = titleLabel_->frame();
    f.size.width = std::min(200.0, titleLabel_->sizeThatFits({std::numeric_limits<double>::max(), 44}).width);
    f.origin.x = (200 - f.size.width) / 2;
    titleLabel_->setFrame(f);
    if (menuButton_) menuButton_->setFrame(ui::Rect(f.x(), 0, f.width() + 20, 44));
    if (arrowImageView_) {
        QVView::setLeft(*arrowImageView_, f.maxX() + 1);
        arrowImageView_->setHidden(false);
    }
    if (classBageImageView_) QVView::setRight(*classBageImageView_, f.x() - 3);
}

void GGCircleViewController::setupTableView() {
    auto root = view();
    if (mode() == Mode::School) {
        if (auto bar = searchBar()) setSearchBarStyle(*bar, kSchoolSearchPlaceholder, "icon_search");
    }
    tableView_ =
        PullingRefreshTableView::initTableView(nullptr, ui::TableViewStyle::Plain, root->bounds(), kGround, false,
                                               ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    if (mode() == Mode::School) tableView_->setTableHeaderView(headerView_);
    root->addSubview(tableView_);
}

void GGCircleViewController::setSearchBarStyle(ui::SearchBar& bar, const std::string& placeHolder, const std::string&) {
    auto plain = ui::make<ui::View>(ui::Rect(0, 0, 320, 64));
    plain->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    const ui::Image ground = GGUtil::makeAShotWithView(*plain);
    if (ui::Device::current().systemVersionAtLeast("7.0")) {
        bar.setBackgroundImage(ground, ui::BarPosition::Any, ui::BarMetrics::Default);
    } else {
        bar.setBackgroundImage(ground);
    }
    bar.setPlaceholder(placeHolder);
}

void GGCircleViewController::addNotifiCation() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    observers_.push_back(center.addObserver(NOTI_RELOAD_TOPIC_LIST, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->reloadTopicList();
    }));
    observers_.push_back(center.addObserver(NOTI_SUCCEES_POST_TOPIC, [weak](const foundation::Notification& n) {
        if (auto self = weak.lock()) self->didSuccessFullPostTopic(n);
    }));
    observers_.push_back(center.addObserver(NOTI_LOAD_TOPIC_DETAIL, [weak](const foundation::Notification& n) {
        if (auto self = weak.lock()) self->loadTopicDetail(n);
    }));
}

void GGCircleViewController::viewDidAppear(bool animated) {
    FirstBaseViewController::viewDidAppear(animated);
    onScreen_ = true;
    // Back from another screen, the rows' "n分钟前" are as old as when they were drawn.
    renewVisibleRowTimes(tableView_.get());
    if (bannerTimerPaused_) startTimer();
    auto& analytics = services::AnalyticsReporter::shared();
    const Mode m = mode();
    if (m == Mode::Tab) {
        analytics.beginLogPageView(kPageTab);
        auto user = SessionStore::currentUser();
        const long long role = circleRoleOf(user);
        const bool showsPost = (role != UserRoleParent && user && circleListHas(user->classItems)) ||
                               role == UserRoleGradeHead || role == UserRolePrincipal;
        setupPostButtonWithHidden(!showsPost);
        if (auto pages = bannerView()) pages->reloadData();
        if (statusType_ && !pendingReload_) {
            // The refreshed user may bring the chosen class opened by the school meanwhile.
            std::weak_ptr<GGCircleViewController> weak = selfScreen();
            GGAPIUtil::updateUserInformation([weak] {
                auto self = weak.lock();
                if (self && !self->pendingReload_) self->followChosenClass();
            });
            setupMenuViewReset(true);
        } else {
            topicListUpdateUserInformation();
        }
        if (shouldGetFailureClass_) {
            checkFailureClass();
            shouldGetFailureClass_ = false;
        }
        if (!topics_.empty()) GGLoadingView::hideAllLoadingViews(view());
    } else if (m == Mode::Class) {
        analytics.beginLogPageView(kPageClass);
    }
    setUpNoneClassView();
}

void GGCircleViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    // A covered banner does not turn (nor keep the idle window redrawing).
    onScreen_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
        bannerTimerPaused_ = true;
    }
    const Mode m = mode();
    if (m == Mode::Tab) services::AnalyticsReporter::shared().endLogPageView(kPageTab);
    if (m == Mode::Class) services::AnalyticsReporter::shared().endLogPageView(kPageClass);
}

void GGCircleViewController::topicListUpdateUserInformation() {
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    // Either answer of the server rebuilds the menu; only a success brings a user to store.
    auto answered = [weak](const Value& user) {
        auto self = weak.lock();
        if (!self) return;
        if (self->pendingReload_) self->forgetFeed();
        if (user.isDictionary()) {
            SessionStore::setCurrentUser(GGUserItem::createByParamters(user));
            SessionStore::setStoredUser(user);
        }
        self->setupMenuViewReset(true);
        // What she does here was not said while the request's spinner covered the tab.
        if (self->onScreen_) self->showCounsellorWords();
    };
    ScreenRequest::get(kMyInfoPath)
        .spinner()
        .onFailure([weak, answered](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self || failure.saysNothing()) return;
            // Offline, the engine's own prompt stays, as does a malformed reply's.
            if (!failure.told) self->userRequestFailed();
            // A tab that shows nothing yet (the app just started) shows the user kept from
            // before: her feed says itself whether it could be had, and its pull asks again.
            if (self->menuArray_.empty()) answered(Value());
        })
        .onRefusal([answered](const ReplyEnvelope&) { answered(Value()); })
        .send(*this, [answered](ReplyEnvelope& reply) { answered(reply.payload("user")); });
}

void GGCircleViewController::userRequestFailed() {
    // What was shown stays; the next appearance asks again.
    widgets::ProgressPrompt::showError(kRequestFailedText);
}

// ---------------------------------------------------------------------------------------
// Loading

void GGCircleViewController::addCursor(foundation::Dictionary& parameters, bool firstPage) const {
    if (firstPage || topics_.empty()) {
        parameters["timestamp"] = Value("");
        parameters["statusId"] = Value("");
        return;
    }
    const auto& last = topics_.back();
    parameters["timestamp"] = Value(fmt::format("{}", last->updateTime.integerValue()));
    parameters["statusId"] = parameterText(last->topicId);
}

void GGCircleViewController::endLoading() {
    if (tableView_) tableView_->tableViewDidFinishedLoading();
}

void GGCircleViewController::loadStatusListWithype(int type, bool loadLatest, bool,
                                                   const std::shared_ptr<GGClassItem>& classItem) {
    // The invitation picture taken down for the pull is put up again by the answer of an
    // inactive class: held until then, neither its megabytes of JPEG are decoded nor its
    // view and button made again at every pull.
    std::shared_ptr<ui::ImageView> invitation;
    std::shared_ptr<ui::View> reminder;
    if (loadLatest) {
        if (tipsView_ && tipsView_ == meetingReminder_.lock()) reminder = tipsView_;
        removeTipsView();
        invitation = liuchengImageView_;
        takenDownInvitation_ = invitation;
        removeLiuchengImageView();
    }
    if (shouldRefreshTable_) {
        topics_.clear();
        if (tableView_) tableView_->reloadData();
        shouldRefreshTable_ = false;
    }
    if (loadLatest) {
        nextFeedGeneration();
        firstPageArrived_ = false;
        firstPageOffline_ = false;
        // Rows still shown from the kept page stay the kept page until a page comes instead.
        if (topics_.empty()) {
            keptPage_ = KeptPage::Reading;
        } else if (keptPage_ != KeptPage::Shown) {
            keptPage_ = KeptPage::None;
        }
        emptyStateWaitsForKeptPage_ = false;
        if (keptPage_ == KeptPage::Reading) loadTopicFromDBLoadLatest(true);
    }
    foundation::Dictionary parameters;
    addCursor(parameters, loadLatest);
    parameters["size"] = Value(kPageSize);
    parameters["type"] = Value(type);
    GGLoadingView::hideAllLoadingViews(view());
    if (classItem) {
        parameters["classObjId"] = parameterText(classItem->classId);
        if (classItem->isActive.boolValue() && loadLatest) loadMeetingsReset(true, classItem, reminder);
    }

    // The feed completion holds the screen until it has run.
    auto self = selfScreen();
    const auto generation = feedGeneration();
    askedGeneration_ = generation;
    // A first page is cached from the reply's own text of its rows, read before the parse on
    // the transfer thread: the page is neither copied nor written out again, and never held in
    // memory beside its tree. The rows are moved out of the reply into the topics.
    ScreenRequest::ListTextReader cacheFirstPage;
    if (loadLatest) {
        auto user = SessionStore::currentUser();
        cacheFirstPage = [latest = feedGeneration_, generation, userId = user ? user->userId : Value(),
                          classId = classItem ? classItem->classId : Value(), type](std::string_view rows) {
            // A page of a feed asked for again or forgotten meanwhile is not cached.
            if (latest->load() != generation) return;
            saveTopicToDBWith(rows, userId, classId, type);
        };
    }
    // The page is made into topics where the reply was parsed; the success block shows it.
    auto made = std::make_shared<MadeFeedPage>();
    auto request = ScreenRequest::get(kFeedPath, Value(std::move(parameters)));
    // A class not open yet shows its steps, and one the user waits to be let into says so in
    // its tips: the server's word that she is not yet one of its members would only cover them.
    // Any other refusal is a feed that could not be had, as a failed transfer is.
    const long long joined = classItem ? classItem->isJoined.integerValue() : 1;
    if (classItem && (!classItem->isActive.boolValue() || joined == 0 || joined == 2)) {
        request.quietRefusal().onRefusal([self, classItem, generation](const ReplyEnvelope&) {
            // A superseded request's answer draws nothing: the newer one draws its own state.
            if (generation != self->feedGeneration()) return;
            if (self->topics_.empty()) self->showEmptyState(classItem);
            self->setUpNoneClassView();
        });
    }
    std::move(request)
        .heardAfterClose()
        .onEnd([self] { self->endLoading(); })
        .onFailure([self, loadLatest, generation](const ScreenRequest::Failure& failure) {
            using Kind = ScreenRequest::Failure::Kind;
            // Rows shown for a first page that could not be had say that they are the kept
            // page: offline whatever they are, and with the server out of reach when they
            // were read from what was kept (rows a pull kept from before get its failure
            // prompt). The empty state is for a feed with nothing kept, known once the kept
            // page has been read.
            const bool current = loadLatest && generation == self->feedGeneration();
            const bool kept = self->topics_.empty() || self->keptPage_ == KeptPage::Shown;
            const bool unanswered =
                failure.kind == Kind::Transfer || failure.kind == Kind::NoEnvelope || failure.kind == Kind::Refused;
            if (current && (failure.kind == Kind::Offline || (unanswered && kept))) {
                self->firstPageOffline_ = true;
                if (!self->topics_.empty()) self->showKeptPageNote();
            }
            if (failure.kind == Kind::Offline || failure.kind == Kind::SessionEnded) return;
            if (generation != self->feedGeneration()) return;
            if (self->topics_.empty()) {
                if (current && self->keptPage_ == KeptPage::Reading) {
                    self->emptyStateWaitsForKeptPage_ = true;
                } else {
                    GGLoadingView::showLoadingEmptyData1To(self->view(), self);
                }
            } else if (!(current && self->firstPageOffline_) && !failure.told) {
                // The rows held stay in reach of the next pull: the placeholder would lie
                // over them and take the finger that pulls. The kept page says so itself, as
                // a refusal's or a malformed reply's prompt has.
                widgets::ProgressPrompt::showError(kRequestFailedText);
            }
            self->setUpNoneClassView();
        })
        .sendForList(
            *this, kRowsKey, std::move(cacheFirstPage), [made](Value& rows) { makeFeedPage(rows, *made); },
            [self, loadLatest, classItem, generation, invitation, made](ReplyEnvelope&) {
                // A page of a pull superseded meanwhile is not shown; its topics go
                // with the request.
                if (generation != self->feedGeneration()) return;
                if (made->made) {
                    if (loadLatest) {
                        self->firstPageArrived_ = true;
                        self->keptPage_ = KeptPage::None;
                        if (classItem && made->rows > 0)
                            self->showTopTipsViewWithClassItem(classItem, made->firstSource == 3);
                    }
                    self->showTopics(std::move(made->topics), loadLatest, true);
                }
                if (self->topics_.empty()) self->showEmptyState(classItem);
                self->setUpNoneClassView();
            });
}

void GGCircleViewController::showTopics(std::vector<std::shared_ptr<GGTopicItem>> topics, bool loadLatest,
                                        bool reload) {
    std::vector<std::shared_ptr<GGTopicItem>> replaced;
    if (loadLatest) replaced = std::exchange(topics_, {});
    appendUnshown(topics_, std::move(topics), &GGTopicItem::topicId);
    // The page shown before is let go on the background queue, where taking it apart does
    // not hold up the new page's first frame.
    if (!replaced.empty()) foundation::dispatchAsyncGlobal([old = std::move(replaced)]() mutable { old.clear(); });
    if (reload && tableView_) tableView_->reloadData();
}

void GGCircleViewController::loadTopicWithClassId(const Value& classId, const Value& schoolId,
                                                  const Value& headerMasterId, bool reset) {
    const bool hasClass = !classId.isNil();
    const bool hasSchool = !schoolId.isNil();
    const bool bulletin = !hasClass && !hasSchool && !headerMasterId.isNil();
    if (!hasClass && !hasSchool && !bulletin) return;

    foundation::Dictionary parameters;
    const int page = reset ? 1 : bulletinPages_.next();
    if (bulletin) {
        parameters["page"] = Value(page);
    } else {
        if (hasClass) {
            parameters["classObjId"] = parameterText(classId);
        } else {
            parameters["schoolId"] = parameterText(schoolId);
        }
        addCursor(parameters, reset);
    }
    parameters["size"] = Value(kPageSize);

    GGLoadingView::hideAllLoadingViews(view());
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    const Mode m = mode();
    const char* rowsKey = bulletin ? "topics" : kRowsKey;
    // After the server's list an empty one shows its placeholder; a list that never came says
    // the server failed, as the feed does.
    auto showIfEmpty = [weak, m] {
        auto self = weak.lock();
        if (!self || !self->topics_.empty()) return;
        if (m == Mode::School) {
            GGLoadingView::showLoadingEmptyData2To(self->view(), kQuietSchoolText, kQuietSchoolY);
        } else {
            GGLoadingView::showPostViewTo(self->view(), kQuietSchoolText, 3, self);
        }
    };
    ScreenRequest::get(bulletin ? kBulletinPath : kClassSchoolPath, Value(std::move(parameters)))
        .spinner()
        .onEnd([weak] {
            if (auto self = weak.lock()) self->endLoading();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (self && !failure.saysNothing() && self->topics_.empty())
                GGLoadingView::showLoadingEmptyData1To(self->view(), self);
        })
        .send(*this, [weak, reset, bulletin, page, rowsKey, showIfEmpty](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (const auto* rows = reply.payload(rowsKey).asArray()) {
                if (!self->topics_.empty() && reset) self->topics_.clear();
                if (bulletin) {
                    if (reset) self->bulletinPages_.reset();
                    self->bulletinPages_.arrived(page, rows->size());
                }
                std::vector<std::shared_ptr<GGTopicItem>> page;
                for (const auto& entry : *rows)
                    if (auto topic = GGTopicItem::createByParameter(entry)) page.push_back(topic);
                appendUnshown(self->topics_, std::move(page), &GGTopicItem::topicId);
                if (self->tableView_) self->tableView_->reloadData();
            }
            showIfEmpty();
        });
}

void GGCircleViewController::loadTopicFromDBLoadLatest(bool) {
    auto user = SessionStore::currentUser();
    const Value userId = user ? user->userId : Value();
    const Value type = statusType_ ? statusType_->type : Value(0);
    const Value classId = statusType_ && statusType_->classObj ? statusType_->classObj->classId : Value();
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    const auto generation = feedGeneration();
    foundation::dispatchAsyncGlobal([weak, userId, type, classId, generation] {
        if (weak.expired()) return;
        auto row = TbTopic::getLatestTopicWithUserId(userId, type, classId);
        foundation::dispatchAsyncMain([weak, row, generation] {
            auto self = weak.lock();
            if (!self) return;
            const bool current = generation == self->feedGeneration();
            if (current) self->keptPage_ = KeptPage::None;
            if (row) self->tbTopic_ = row;
            // Rows a reply has brought are newer than the cache, and a cache read for an
            // earlier request belongs to another feed.
            if (!current || self->firstPageArrived_) return;
            Value topics = row ? foundation::parseJson(row->latestTopic().str()) : Value();
            if (topics.isArray()) self->loadTopicWithTopicArray(std::move(topics), true, true);
            if (!self->topics_.empty()) self->keptPage_ = KeptPage::Shown;
            if (!self->firstPageOffline_) return;
            if (!self->topics_.empty()) {
                self->showKeptPageNote();
            } else if (std::exchange(self->emptyStateWaitsForKeptPage_, false)) {
                GGLoadingView::showLoadingEmptyData1To(self->view(), self);
            }
        });
    });
}

void GGCircleViewController::saveTopicToDBWith(std::string_view rows, const Value& userId, const Value& classId,
                                               int type) {
    TbTopic::storeLatestTopicWithUserId(userId, Value(type), classId, rows);
}

void GGCircleViewController::loadTopicWithTopicArray(Value topics, bool shouldReload, bool loadLatest) {
    auto made = makeTopics(topics);
    // The hollow rest of the reply the rows were taken from is plain data: it is let go on
    // the background queue. Only once the rows are built: freeing beside the main loop's
    // allocations would make both wait on the allocator.
    if (topics.isArray()) foundation::dispatchAsyncGlobal([rest = std::move(topics)]() mutable { rest = Value(); });
    showTopics(std::move(made), loadLatest, shouldReload);
}

void GGCircleViewController::loadTopicWhenNoTopics() {
    if (!topics_.empty() || !tableView_) return;
    // A load still under way for a feed forgotten since keeps a pull from starting, and its
    // answer is not shown: the first page is asked at once, or the feed would stay empty.
    if (mode() == Mode::Tab && feedLoading() && askedGeneration_ != feedGeneration()) {
        pullingTableViewDidStartRefreshing(*tableView_);
        return;
    }
    tableView_->launchRefreshing();
}

void GGCircleViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    circleReport("circle_pullrefresh");
    if (&table != tableView_.get()) return;
    switch (mode()) {
        case Mode::Class: loadTopicWithClassId(seletedClassItem_->classId, Value(), Value(), true); return;
        case Mode::School: loadTopicWithClassId(Value(), selectedSchool_->schoolId, Value(), true); return;
        case Mode::Bulletin: loadTopicWithClassId(Value(), Value(), Value(*headmasterId_), true); return;
        case Mode::Tab: break;
    }
    const int type = statusType_ ? statusType_->typeValue() : -1;
    if (!statusType_ || (!statusType_->classObj && type == GGStatusType::kClass)) {
        // Nothing to ask for: the pull must not keep spinning.
        foundation::dispatchAsyncMain([weak = std::weak_ptr<GGCircleViewController>(selfScreen())] {
            if (auto self = weak.lock()) self->endLoading();
        });
        return;
    }
    loadStatusListWithype(type, true, false, statusType_->classObj);
}

void GGCircleViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    circleReport("circle_loadmore");
    if (&table != tableView_.get()) return;
    switch (mode()) {
        case Mode::Class: loadTopicWithClassId(seletedClassItem_->classId, Value(), Value(), false); return;
        case Mode::School: loadTopicWithClassId(Value(), selectedSchool_->schoolId, Value(), false); return;
        case Mode::Bulletin: loadTopicWithClassId(Value(), Value(), Value(*headmasterId_), false); return;
        case Mode::Tab: break;
    }
    if (!statusType_) {
        foundation::dispatchAsyncMain([weak = std::weak_ptr<GGCircleViewController>(selfScreen())] {
            if (auto self = weak.lock()) self->endLoading();
        });
        return;
    }
    loadStatusListWithype(statusType_->typeValue(), false, false, statusType_->classObj);
}

// ---------------------------------------------------------------------------------------
// Keeping the list current

void GGCircleViewController::reloadTopicList() {
    shouldGetFailureClass_ = true;
    // For the same signed-in user what shows stays until the refreshed user has come, so
    // a server that is down leaves the feed as it was rather than blank.
    if (statusType_ && SessionStore::isGeneration(shownGeneration_)) {
        pendingReload_ = true;
        // Asked while the tab shows (an answer that came after its screen had closed): the
        // refreshed user is asked now, not at the next visit.
        if (onScreen_ && mode() == Mode::Tab) topicListUpdateUserInformation();
        return;
    }
    forgetFeed();
}

void GGCircleViewController::forgetFeed() {
    pendingReload_ = false;
    // A page still on its way belongs to the feed forgotten here (another user's after a
    // logout): it is neither shown nor cached.
    nextFeedGeneration();
    if (titleLabel_) titleLabel_->setText("");
    if (arrowImageView_) arrowImageView_->setHidden(true);
    statusType_ = nullptr;
    removeTipsView();
    // The steps of a class not open yet belong to the feed forgotten too: a counsellor, who
    // has no feed of her own to put anything over them, would find another account's steps.
    removeLiuchengImageView();
    takenDownInvitation_.reset();
    resetMenuView();
    topics_.clear();
    if (tableView_) tableView_->reloadData();
}

void GGCircleViewController::didSuccessFullPostTopic(const foundation::Notification& notification) {
    auto topic = notification.userInfo["TOPIC"].as<GGTopicItem>();
    if (!topic) {
        if (tableView_) tableView_->launchRefreshing();
        return;
    }
    auto user = SessionStore::currentUser();
    const long long role = circleRoleOf(user);
    const int t = statusType_ ? statusType_->typeValue() : 0;
    bool insert = false;
    switch (role) {
        case UserRoleTeacher:
        case UserRoleClassTeacher:
            if (t != GGStatusType::kFollowed) {
                const auto& cls = statusType_ ? statusType_->classObj : nullptr;
                if (!cls) {
                    insert = true;
                } else if (user && circleListContainsClassId(user->classItems, cls->classId)) {
                    insert = true;
                    loadMeetingsReset(true, cls);
                }
            }
            break;
        case UserRoleGradeHead: insert = t == GGStatusType::kGrade || t == GGStatusType::kSchool; break;
        case UserRolePrincipal: insert = t == GGStatusType::kSchool; break;
        default: insert = t == GGStatusType::kClass; break;
    }
    if (insert) insertTopic(topic, 0);
}

void GGCircleViewController::insertTopic(const std::shared_ptr<GGTopicItem>& topic, int index) {
    if (!topic) return;
    if (!topics_.empty() && topics_.front()->source.integerValue() == 3) {
        if (tableView_) tableView_->launchRefreshing();
        return;
    }
    if (topics_.empty()) {
        // The feed's empty state said there was nothing: the row shows in its place.
        GGLoadingView::hideAllLoadingViews(view());
        topics_.push_back(topic);
        if (tableView_) tableView_->reloadData();
        return;
    }
    if (std::find(topics_.begin(), topics_.end(), topic) != topics_.end()) return;
    index = std::clamp(index, 0, static_cast<int>(topics_.size()));
    topics_.insert(topics_.begin() + index, topic);
    if (tableView_) {
        tableView_->beginUpdates();
        tableView_->insertRowsAtIndexPaths({ui::IndexPath{topicSection(), index}}, ui::TableViewRowAnimation::Fade);
        tableView_->endUpdates();
    }
}

std::optional<std::size_t> GGCircleViewController::rowOfTopicId(const Value& topicId) const {
    if (topicId.isNil() || topicId.isNull()) return std::nullopt;
    const std::string id = topicId.description();
    for (std::size_t i = 0; i < topics_.size(); ++i)
        if (topics_[i]->topicId.description() == id) return i;
    return std::nullopt;
}

void GGCircleViewController::didSuccessfullyDeleteTopicWithIndex(long index) {
    // The index is where the topic was when its screen opened; find the row it is in now.
    std::optional<std::size_t> row;
    if (openedTopic_ && index == openedIndex_) {
        row = rowOfTopicId(openedTopic_->topicId);
    } else if (index >= 0 && static_cast<std::size_t>(index) < topics_.size()) {
        row = static_cast<std::size_t>(index);
    }
    if (!row) return;
    const auto topic = topics_[*row];
    if (statusType_ && statusType_->classObj && topic->topicType.integerValue() == 1)
        loadMeetingsReset(true, statusType_->classObj);
    topics_.erase(topics_.begin() + static_cast<long>(*row));
    if (openedTopic_ == topic) openedTopic_ = nullptr;
    if (tableView_) {
        tableView_->beginUpdates();
        tableView_->deleteRowsAtIndexPaths({ui::IndexPath{topicSection(), static_cast<int>(*row)}},
                                           ui::TableViewRowAnimation::Right);
        tableView_->endUpdates();
    }
}

// ---------------------------------------------------------------------------------------
// Table

bool GGCircleViewController::hasMeetingSections() const {
    return statusType_ && statusType_->classObj && statusType_->classObj->isActive.boolValue();
}

int GGCircleViewController::topicSection() const { return hasMeetingSections() ? 1 : 0; }

std::optional<int> GGCircleViewController::numberOfSectionsInTableView(ui::TableView&) {
    return hasMeetingSections() ? 2 : 1;
}

int GGCircleViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (hasMeetingSections() && section == 0) return 0;
    return static_cast<int>(topics_.size());
}

std::shared_ptr<ui::TableViewCell> GGCircleViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGTopicTableViewCell>(
        table.dequeueReusableCellWithIdentifier(GGTopicTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = GGTopicTableViewCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < topics_.size()) {
        cell->setTopic(topics_[static_cast<std::size_t>(path.row)]);
        cell->setDelegate(selfScreen());
        cell->layoutCellSubviews();
    }
    return cell;
}

std::optional<double> GGCircleViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < topics_.size())
        return GGTopicTableViewCell::cellHeightWith(topics_[static_cast<std::size_t>(path.row)]);
    return 0.0;
}

std::shared_ptr<ui::View> GGCircleViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section != 0 || !showsBanner()) return nullptr;
    return meetingView_;
}

std::optional<double> GGCircleViewController::heightForHeaderInSection(ui::TableView&, int section) {
    if (section != 0 || !showsBanner() || !meetingView_) return 0.0;
    return meetingView_->frame().height();
}

void GGCircleViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= topics_.size()) return;
    auto topic = topics_[static_cast<std::size_t>(path.row)];
    switch (topic->topicType.intValue()) {
        case 0:
            circleReport("circle_topic");
            openedTopic_ = topic;
            openedIndex_ = path.row;
            openTopicDetail(topic, path.row);
            if (topic->amountNewReply.integerValue() > 0) {
                topic->amountNewReply = Value(0);
                table.reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
            }
            break;
        case 1:
            circleReport("circle_meeting");
            openedTopic_ = topic;
            openedIndex_ = path.row;
            openMeetingDetail(topic, path.row);
            break;
        default: break;
    }
}

void GGCircleViewController::pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = navigationController();
    if (!nav || !screen) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

void GGCircleViewController::openTopicDetail(const std::shared_ptr<GGTopicItem>& topic, long index) {
    auto detail = ui::make<GGCircleDetailViewController>();
    detail->setTopicId(topic->topicId);
    detail->setTopicItem(topic);
    detail->setDelegate(selfScreen());
    detail->setTopicIndex(index);
    pushHidingBottomBar(detail);
}

void GGCircleViewController::openMeetingDetail(const std::shared_ptr<GGTopicItem>& topic, long index) {
    if (!topic) return;
    pushHidingBottomBar(FeatureRoutes::meetingDetailOf(topic, static_cast<int>(index), selfScreen()));
}

void GGCircleViewController::didClickUserWithUserId(const std::string& userId) {
    circleReport("circle_avatar");
    if (userId.empty()) return;
    FeatureRoutes::UserPageIds ids;
    ids.uid = Value(userId);
    auto page = FeatureRoutes::userPage(ids);
    pushHidingBottomBar(page);
}

// ---------------------------------------------------------------------------------------
// Scrolling

void GGCircleViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGCircleViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    LaunchServices::hideTabbarCompletion(nullptr);
}

void GGCircleViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
    if (!decelerate) showTabbar(scrollView);
}

void GGCircleViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { showTabbar(scrollView); }

void GGCircleViewController::showTabbar(ui::ScrollView& scrollView) {
    const double contentHeight = scrollView.contentSize().height;
    const double viewHeight = scrollView.bounds().height();
    const double below = contentHeight - (scrollView.contentOffset().y + viewHeight);
    const bool nearEnd = contentHeight > viewHeight && below < 50;
    std::weak_ptr<ui::ScrollView> weak = std::static_pointer_cast<ui::ScrollView>(scrollView.self());
    LaunchServices::showTabbarCompletion([weak, nearEnd] {
        auto table = weak.lock();
        if (!table || !nearEnd) return;
        const double end = table->contentSize().height - table->bounds().height();
        table->setContentOffset({0, std::max(0.0, end)}, true);
    });
}

// ---------------------------------------------------------------------------------------
// Banner placement

bool GGCircleViewController::showsBanner() const {
    if (!statusType_ || !statusType_->classObj) return false;
    const auto& cls = statusType_->classObj;
    return cls->isActive.boolValue() && cls->isJoined.integerValue() == 1 &&
           statusType_->typeValue() == GGStatusType::kClass && !(bannerLoadFailed_ && parentMeetings_.empty());
}

void GGCircleViewController::setBannerLoadFailed(bool failed) {
    const bool shown = showsBanner();
    bannerLoadFailed_ = failed;
    if (showsBanner() != shown && tableView_) tableView_->reloadData();
}
