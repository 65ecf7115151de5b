/*
 * Loads a post and its replies and answers the detail view from what it holds: detailItem_ for the
 * post, responseArray_ for the rows on show, cacheDictionary_ for pages already had. A pull asks
 * for the post and page 1 together, while load more, the page menu, the filters and floor jumps
 * ask for replies alone. viewFlag_ and pageNo_ say which list is wanted and have to be set before
 * a load, since the request and the cache key follow them. Reply, praise and report taps are
 * checked against the post, membership or reported state before anything is sent.
 */
#include "circles/GGGroupDetailViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "circles/GGGroupReplyViewController.h"
#include "circles/ZJCircleDetailViewCell.h"
#include "circles/ZJCirclePostController.h"
#include "common/FeatureRoutes.h"
#include "common/LaunchServices.h"
#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "kit/FreshRowTimes.h"
#include "kit/Paging.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "sharing/QVVideoController.h"
#include "sharing/ZJImageScanViewController.h"
#include "ui/Application.h"
#include "ui/BackKey.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Pasteboard.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

namespace {

constexpr ui::Size kBackButtonSize{50, 21};
constexpr ui::Size kOtherButtonSize{50, 34};

// The name a reply row quotes, as the row draws it and as its height is measured.
std::optional<std::string> parentNameOf(const GGCircleResponseItem& reply) {
    const auto name = reply.getParentName();
    // A missing value gives nullopt, while a null name gives an empty string. The two stay apart
    // so that showsResponsedBubble can tell a reply without a parent from one whose parent has no
    // name.
    if (!name) return std::nullopt;
    return name->isNilOrNull() ? std::string() : name->description();
}

}  // namespace

GGGroupDetailViewController::~GGGroupDetailViewController() = default;

void GGGroupDetailViewController::initParams() {
    QVPhotoAlbumViewController::initParams();
    articleId_.clear();
    isFromZEZ_ = false;
    isFromH5_ = false;
    needJumpToFloor_ = false;
    // -1 stands for no floor to jump to. The refresh jumps when needJumpToFloor_ is set and this
    // holds something else, and then puts -1 back.
    jumpFloorIndex_ = -1;
    needDissmiss_ = false;
    // The flag is text because it goes to the server as it stands: 0 for all replies, 1 for the
    // author's and 2 for the experts'.
    viewFlag_ = "0";
    pageNo_ = 1;
    listNotAnyMore_ = false;
    responseArray_.clear();
    cacheDictionary_.clear();
    cacheImages_.clear();
    reportIndex_ = 0;
    isResourceShareType_ = false;
    loadFailed_ = false;
}

void GGGroupDetailViewController::initLoadedView() {
    QVPhotoAlbumViewController::initLoadedView();
    // The attachment and help views are made before the detail view gets its delegate, because
    // filling the post header uses attachView_ without a test for null. The bar is raised at the
    // end, since the detail view fills the whole bounds and could lie over it.
    loadAttachView();
    initHelpView();
    loadDetailView();
    view()->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    initNotification();
    if (const auto& header = getQVHeaderView()) view()->bringSubviewToFront(header.get());
}

void GGGroupDetailViewController::willAppear() {
    QVPhotoAlbumViewController::willAppear();
    if (detailView_) detailView_->launchRefreshing();
}

void GGGroupDetailViewController::refreshing() {
    if (detailView_) detailView_->refreshing();
}

void GGGroupDetailViewController::removeNotification() { removeObserverOfKeyEvent(); }

void GGGroupDetailViewController::initNotification() {
    // The notification's object carries the floor to show; hadPostAReportSuccess passes it on to
    // the floor jump.
    addObserver<GGGroupDetailViewController>(
        kJumpNotification, [](GGGroupDetailViewController& screen, const foundation::Notification& n) {
            screen.hadPostAReportSuccess(n);
        });
}

QVHeaderStruct GGGroupDetailViewController::getQVHeaderStruct() const { return {70, 70, 180, 10, 0, 0}; }

std::vector<std::shared_ptr<ui::View>> GGGroupDetailViewController::getQVHeaderLeftViewsGroup() {
    auto back = ui::Button::withType(ui::ButtonType::Custom);
    back->setFrame({0, 0, kBackButtonSize.width, kBackButtonSize.height});
    back->setImage(ui::Image::named("icon_back"), ui::ControlState::Normal);
    back->setImage(ui::Image::named("icon_back_highlight"), ui::ControlState::Highlighted);
    back->addTarget<GGGroupDetailViewController>(
        selfScreen(), ui::ControlEvent::TouchDown,
        [](GGGroupDetailViewController& me, ui::Control&) { me.didBackAction(); });
    ui::markAsBackControl(back);
    return {back};
}

std::vector<std::shared_ptr<ui::View>> GGGroupDetailViewController::getQVHeaderMidViewsGroup() {
    auto title = createNavLabelWithFont(ui::Font::withName("MicrosoftYaHei", 17));
    title->setText(kTitle);
    return {title};
}

std::vector<std::shared_ptr<ui::View>> GGGroupDetailViewController::getQVHeaderRightViewsGroup() {
    auto other = ui::Button::withType(ui::ButtonType::Custom);
    other->setFrame({0, 0, kOtherButtonSize.width, kOtherButtonSize.height});
    other->setImage(ui::Image::named("icon_new_other_normal"), ui::ControlState::Normal);
    other->setImage(ui::Image::named("icon_new_other_highlight"), ui::ControlState::Highlighted);
    other->addTarget<GGGroupDetailViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGGroupDetailViewController& me, ui::Control&) { me.otherActions(); });
    return {other};
}

void GGGroupDetailViewController::setZJSegmentViewSelectedIndex(int index) {
    if (detailView_) detailView_->setViewType(index);
}

void GGGroupDetailViewController::didBackAction() {
    // The flags are tried in order, so a screen with isFromZEZ_ set asks first even when
    // needDissmiss_ or isFromH5_ is set as well. The base class's own way back is the last choice.
    if (isFromZEZ_) {
        showAlertViewWithIdentifier(kFromPlatformAlert, std::string("温馨提示"), std::string("您将要?"),
                                    {"继续查看本圈话题", "返回校讯通", "取消"});
    } else if (needDissmiss_) {
        // A screen inside a navigation controller is dismissed together with it; without one it
        // dismisses itself.
        if (auto nav = navigationController()) {
            nav->dismissViewController(true);
        } else {
            dismissViewController(true);
        }
    } else if (isFromH5_) {
        foundation::NotificationCenter::defaultCenter().post(NOTI_STAY_CIRCLE_MAIN);
    } else {
        QVPhotoAlbumViewController::didBackAction();
    }
}

void GGGroupDetailViewController::qvAlertView(const std::string& identifier, long index) {
    if (identifier == kFromPlatformAlert) {
        // The index is the button's place in the list given to the alert: 0 stays with the circle,
        // 1 leaves, and the third button, cancel, has no branch and so changes nothing.
        if (index == 0) {
            stillStayInTolvane();
        } else if (index == 1) {
            auto nav = navigationController();
            if (nav) {
                nav->dismissViewController(false);
            } else {
                dismissViewController(false);
            }
            LaunchServices::popToZEZ();
        }
    } else if (identifier == kReportPostAlert) {
        // Button 1 is the confirming one in both report alerts. The post is tested again because
        // the answer arrives in a later call.
        if (index == 1 && detailItem_) reportAnOffenceWith(detailItem_->circlePostId.description(), true, std::nullopt);
    } else if (identifier == kReportReplyAlert) {
        auto reply = replyAt(reportIndex_);
        if (index == 1 && reply) {
            // The reply was looked up afresh from reportIndex_, so if the list became shorter
            // while the alert was open, the lookup gives null and no request is sent.
            reportAnOffenceWith(reply->circlePostId.description(), false, ui::IndexPath{0, reportIndex_});
        }
    } else if (identifier == kUnavailableAlert) {
        // This alert has a single button, so its answer is not examined: it leaves the screen the
        // same way as the back button.
        didBackAction();
    } else {
        QVPhotoAlbumViewController::qvAlertView(identifier, index);
    }
}

void GGGroupDetailViewController::stillStayInTolvane() {
    // Without a loaded post there is no circle to stay in: the circles tab takes over.
    if (!detailItem_ || detailItem_->circleId.isNilOrNull()) {
        foundation::NotificationCenter::defaultCenter().post(NOTI_STAY_CIRCLE_MAIN);
        return;
    }
    foundation::NotificationCenter::defaultCenter().post(NOTI_STAY_CIRCLE_LIST,
                                                         foundation::Value{{"circleId", detailItem_->circleId}});
}

void GGGroupDetailViewController::loadAttachView() {
    // The screen owns these shared blocks, so they hold it weakly; a strong capture would make the
    // screen keep itself alive. The same goes for the help view's block below.
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    attachsViewShareAction_ = std::make_shared<std::function<void()>>([weak] {
        if (auto screen = weak.lock()) screen->attachsViewDidClickShareAction();
    });
    attachsViewDownloadAction_ =
        std::make_shared<std::function<void(const std::string&)>>([weak](const std::string& url) {
            if (auto screen = weak.lock()) screen->attachsViewDidClickDownloadAction(url);
        });
    attachView_ = QVBaseView::viewWithFrame<GGGroupAttachsView>(ui::Rect{0, 0, 320, 75});
    attachView_->setDidClickBottomButtonAction(attachsViewShareAction_);
    attachView_->setDidClickAttachButtonAction(attachsViewDownloadAction_);
    attachView_->prepared();
}

void GGGroupDetailViewController::initHelpView() {
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    didClickHelpAction_ = std::make_shared<std::function<void()>>([weak] {
        if (auto screen = weak.lock()) screen->helpViewDidClickAction();
    });
    helpView_ = GGGroupHelpView::helpView();
    if (helpView_) helpView_->setDidClickHelpAction(didClickHelpAction_);
}

void GGGroupDetailViewController::loadDetailView() {
    detailView_ = QVBaseView::viewWithFrame<GGGroupDetailView>(view()->bounds());
    // The delegate is set before prepared(), because the detail view's paramsPrepared fills the
    // header and the page menu only if it already has one.
    detailView_->setDelegate(std::static_pointer_cast<GGGroupDetailViewDelegate>(selfScreen()));
    detailView_->prepared();
    detailView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(detailView_);
}

void GGGroupDetailViewController::notAvaliableAction() {
    showAlertViewWithIdentifier(
        kUnavailableAlert, std::string("提示"),
        std::optional<std::string>(detailItem_ ? detailItem_->notAvaliableString() : std::nullopt), {"确定"});
}

// --- The header's experts ---

foundation::Value GGGroupDetailViewController::gGGroupDetailHeaderUserImageAtIndex(int index) {
    // An index outside the list gives an empty value, here and in the name and tips methods below,
    // so the header may ask for more places than there are experts.
    if (index < 0 || index >= static_cast<int>(expertsArray_.size())) return {};
    return expertsArray_[index]->imageUrl;
}

foundation::Value GGGroupDetailViewController::gGGroupDetailHeaderUserNameAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(expertsArray_.size())) return {};
    return expertsArray_[index]->name;
}

foundation::Value GGGroupDetailViewController::gGGroupDetailHeaderUserTipsAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(expertsArray_.size())) return {};
    return expertsArray_[index]->signature;
}

void GGGroupDetailViewController::gGGroupDetailHeaderDidClickUserAtIndex(int index) {
    services::AnalyticsReporter::shared().event("content_experthead");
    if (index < 0 || index >= static_cast<int>(expertsArray_.size())) return;
    // Passing true marks the expert as a teacher, because didClickUserImageToUserInfomationByUid
    // opens no page otherwise.
    didClickUserImageToUserInfomationByUid(expertsArray_[index]->uId, true);
}

void GGGroupDetailViewController::gGGroupDetailHeaderDidClickTypeForTag(int tag) {
    // The empty row is told which text to use. The server's flags do not follow the tags: tag 0 is
    // flag 0, tag 1 (experts) is flag 2, and tag 2 (author) is flag 1. Another tag keeps the flag
    // that was set.
    if (detailView_) detailView_->setListTypeIndex(tag);
    if (tag == 0) {
        services::AnalyticsReporter::shared().event("content_allreply");
        viewFlag_ = "0";
    } else if (tag == 1) {
        services::AnalyticsReporter::shared().event("content_onlyexpert");
        viewFlag_ = "2";
    } else if (tag == 2) {
        services::AnalyticsReporter::shared().event("content_onlyfloorhost");
        viewFlag_ = "1";
    }
    widgets::ProgressPrompt::showSpinner(kLoadingText);
    // A new filter starts on its first page.
    pageNo_ = 1;
    // The filter and the page are both set by now, as the request and the cache key depend on
    // them. The -1 means reload without scrolling to a floor.
    loadReplyByPageNo(1, -1);
}

void GGGroupDetailViewController::gGGroupDetailHeaderDidClickUserHeaderImage() {
    // An anonymous author is never opened.
    if (!detailItem_ || detailItem_->hasType(GGCircleDetailItem::kTypeAnonymous)) return;
    // A role of 0 is passed on as false, and then no page opens; any other role counts as a
    // teacher.
    didClickUserImageToUserInfomationByUid(detailItem_->authorId, detailItem_->authorRole.integerValue() != 0);
}

// --- The content view's questions ---

bool GGGroupDetailViewController::gGGroupDetailDataForHeaderView(GGGroupDetailHeaderView& headerView) {
    // False tells the detail view that there is no post yet. reloadTopBanner then removes the
    // table's header, while reloadMenuPages leaves the present one in place.
    if (!detailItem_) return false;
    // The delegate is set on first use, since the detail view makes the header by itself and hands
    // it over here.
    if (!headerView.delegate()) {
        headerView.setDelegate(std::static_pointer_cast<GGGroupDetailHeaderViewDelegate>(selfScreen()));
    }
    const auto& post = *detailItem_;
    const auto image = post.getAuthorImage();
    headerView.setAuthorImage(image ? foundation::Value(*image) : foundation::Value(), post.getAuthorName(),
                              post.schoolName, post.getUpdateTime());
    auto images = post.getAllImages();
    headerView.setArticleTitle(post.title, post.content, models::elementsOf(images));
    headerView.setPraiseCount(post.praiseCount, post.isPraised());
    // Both extra views go to the same place in the header, so a post with both marks shows its
    // attachments once they are loaded. attachView_ is reused at each fill and is emptied first;
    // otherwise the same files would be added again.
    if (post.hasType(GGCircleDetailItem::kTypeAttachments) && attachItem_) {
        attachView_->cleanAttachs();
        if (attachItem_->attachementArray) {
            for (const auto& file : *attachItem_->attachementArray) {
                // Missing or unavailable files are left out of the view. The count set below comes
                // from the server's figure for the whole set, not from the files listed.
                if (!file || !file->avaliable()) continue;
                const auto url = file->resourceUrlString();
                attachView_->addAttachByType(
                    file->type(), outside_text::shown(file->fileName),
                    url.isNilOrNull() ? std::nullopt : std::optional<std::string>(url.description()));
            }
        }
        attachView_->updateAttachs();
        attachView_->setAttachCount(attachItem_->attachementShareDownLoadCount.integerValue());
        headerView.setAttachsView(attachView_);
    } else if (post.hasType(GGCircleDetailItem::kTypeSeekHelp) && helpView_) {
        helpView_->setAskedCount(post.expertReplyCount.integerValue());
        headerView.setAttachsView(helpView_);
    }
    // One number goes to both the header and the floating badge, so the two agree.
    const int experts = static_cast<int>(expertsArray_.size());
    headerView.setExpertsNumber(experts);
    if (detailView_) detailView_->setExpertsCount(experts);
    headerView.setReaders(post.viewCount.intValue(), post.replayCount.intValue());
    return true;
}

int GGGroupDetailViewController::gGGroupDetailViewNumberOfResponse() {
    // Replies under a post that could not be had are no page: the empty row says it failed, and
    // they show when a pull brings the post.
    if (loadFailed_ && !detailItem_) return 0;
    return static_cast<int>(responseArray_.size());
}

std::shared_ptr<GGCircleResponseItem> GGGroupDetailViewController::replyAt(int index) const {
    // This is the range test that the reply methods rely on. Callers may pass an index kept from
    // an earlier list, such as reportIndex_, and treat null as a reply that is gone.
    if (index < 0 || index >= static_cast<int>(responseArray_.size())) return nullptr;
    return responseArray_[index];
}

double GGGroupDetailViewController::gGGroupDetailViewCellHeightAtIndex(int index) {
    auto reply = replyAt(index);
    if (!reply) return 0;
    auto images = reply->getImages();
    const auto parentContent = reply->getParentContent();
    // The height is measured with the same content, images and parent name that
    // gGGroupDetailViewCell draws. A change to what is drawn has to be made here too, or rows come
    // out too tall or too short.
    return ZJCircleDetailViewCell::cellHeightForContent(
        reply->getContent(), models::elementsOf(images),
        ZJCircleDetailViewCell::showsResponsedBubble(parentNameOf(*reply)),
        parentContent ? std::optional<std::string>(parentContent->description()) : std::nullopt);
}

void GGGroupDetailViewController::gGGroupDetailViewCell(ui::TableViewCell& cell, int behavoirsOfIndex) {
    auto reply = replyAt(behavoirsOfIndex);
    auto* row = dynamic_cast<ZJCircleDetailViewCell*>(&cell);
    // The empty-state row also arrives here. It is another cell class, so the cast gives null and
    // the row is left alone.
    if (!reply || !row) return;
    auto textOf = [](const foundation::Value& v) { return outside_text::shown(v); };
    auto images = reply->getImages();
    const auto parentContent = reply->getParentContent();
    row->setName(textOf(reply->getAuthorName()), reply->isExpert(), reply->index.intValue(),
                 textOf(reply->getAuthorTips()), reply->getSendTime(), behavoirsOfIndex, reply->getContent(),
                 models::elementsOf(images), parentNameOf(*reply), static_cast<int>(reply->getParentIndex()),
                 parentContent ? std::optional<std::string>(textOf(*parentContent)) : std::nullopt);
    const auto key = reply->getAuthorImages();
    // Author images are kept by address, so an author with several replies is drawn from memory
    // once the first load has ended. The load block holds the screen weakly and stores the image
    // for later rows with the same address.
    if (key) {
        if (auto cached = cacheImages_.find(*key); cached != cacheImages_.end()) {
            row->setImage(cached->second);
            return;
        }
    }
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    row->setImageWithUrl(key, [weak, key](const ui::Image& image) {
        auto screen = weak.lock();
        if (screen && key) screen->cacheImages_[*key] = image;
    });
}

foundation::Value GGGroupDetailViewController::replyParameters(int page) const {
    // The page number is sent as text. viewFlag_ is read at this moment, so the filter has to be
    // chosen before the parameters are built.
    return foundation::Value{{"postId", foundation::Value(articleId_)},
                             {"pageNo", foundation::Value(fmt::format("{}", page))},
                             {"flag", foundation::Value(viewFlag_)}};
}

void GGGroupDetailViewController::applyReplyCounts(const foundation::Value& reply) {
    const auto& all = reply["replayCount"];
    const auto& experts = reply["expertReplayCount"];
    const auto& authors = reply["authorReplayCount"];
    // The three counts are taken together or not at all: if one is missing or is not a number, the
    // filters keep the figures they show.
    if (all.isNumber() && experts.isNumber() && authors.isNumber() && detailView_) {
        detailView_->setCountRepliesAll(all.intValue(), experts.intValue(), authors.intValue());
    }
}

std::vector<std::shared_ptr<GGCircleResponseItem>> GGGroupDetailViewController::repliesOf(
    const foundation::Value& list) {
    // A reply without an id of its own (a bare number, an empty record) is no row: it would show
    // as a blank floor with a button to answer it.
    auto built = makeMutableList<GGCircleResponseItem>();
    models::appendEach(built, list, [](const foundation::Value& entry) -> std::shared_ptr<GGCircleResponseItem> {
        if (!entry.isDictionary()) return nullptr;
        auto item = GGCircleResponseItem::createByParameter(entry);
        return outside_text::hasVisible(outside_text::text(item->circlePostId)) ? item : nullptr;
    });
    // The result can be shorter than the list the server sent. Callers keep the sent length beside
    // it, because that length, and not the number of rows, tells whether the page was full.
    return models::elementsOf(built);
}

void GGGroupDetailViewController::gGGroupDetailViewChokeRefreshAction(
    GGGroupDetailViewDelegate::Completion completion) {
    pageNo_ = 1;
    listNotAnyMore_ = false;
    // Without an id or a network nothing is asked: the pull ends at once, saying so offline.
    if (articleId_.empty() || !checkNetWorkAvaliabel()) {
        if (!articleId_.empty()) showLoadFailure(true);
        if (completion) completion();
        return;
    }
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    // The post and its first page go out side by side; the pull ends when both have ended,
    // having failed when either did.
    auto left = std::make_shared<int>(2);
    auto failed = std::make_shared<bool>(false);
    // The counter is shared by all copies of this block, so each request has to reach it exactly
    // once: 2 goes to 1 after the first, then to 0, and the pull ends. A third request would need
    // a starting count of 3.
    auto one = [left, failed, weak, completion] {
        if (--*left > 0) return;
        auto screen = weak.lock();
        // The failure state is settled before completion runs, since the row count the table asks
        // for depends on loadFailed_. completion is called even when the screen is gone; the steps
        // after it need the screen.
        if (screen) screen->showLoadFailure(*failed);
        if (completion) completion();
        if (!screen) return;
        // The jump waits for both answers: it raises the reply count of the loaded post, and it
        // loads a page that a later answer for page 1 would replace. Putting -1 back makes it a
        // single jump, so the next pull stays on page 1.
        if (screen->needJumpToFloor_ && screen->jumpFloorIndex_ != -1) {
            screen->needJumpToFloorIndex(foundation::Value(static_cast<long long>(screen->jumpFloorIndex_)));
            screen->jumpFloorIndex_ = -1;
        }
        if (screen->detailItem_ && !screen->detailItem_->avaliable()) screen->notAvaliableAction();
    };
    // A refusal too: the post or its replies were not had.
    auto failedOne = [one, failed](const ScreenRequest::Failure& failure) {
        // A failure that says nothing still ends its half of the pull, but does not mark the pull
        // as failed.
        if (!failure.saysNothing()) *failed = true;
        one();
    };
    // A reply without this post (none, an empty one, another's) brought nothing to show.
    ScreenRequest::get(kDetailPath, foundation::Value{{"postId", foundation::Value(articleId_)}})
        .wantsRecord("circlePost", "circlePostId", articleId_)
        .onFailure(failedOne)
        .send(*this, [weak, one](ReplyEnvelope& envelope) {
            if (auto screen = weak.lock()) {
                const foundation::Value& reply = envelope.reply();
                const auto& id = reply["attachementId"];
                const auto& count = reply["attachementShareDownLoadCount"];
                const auto& files = reply["attachement"];
                const auto& base = reply["attachmentDownloadBaseUrl"];
                // Attachments are taken when all four parts came; with one missing, the set from
                // an earlier load is kept.
                if (!id.isNil() && !count.isNil() && !files.isNil() && !base.isNil()) {
                    screen->attachItem_ = GGAttachementObject::objectWithId(id, count, base, files);
                }
                if (!reply["experts"].isNil()) {
                    auto experts = GGExpertObject::createArrayByArray(reply["experts"]);
                    screen->expertsArray_ = models::elementsOf(experts);
                }
                if (!reply["circlePost"].isNil()) {
                    // The new post replaces the old object as a whole, so local changes such as a
                    // raised reply count or a report flag give way to the server's values.
                    screen->detailItem_ = GGCircleDetailItem::createByParameter(reply["circlePost"]);
                    if (screen->detailView_) {
                        screen->detailView_->reloadTopBanner();
                        screen->detailView_->reloadMenuPages();
                    }
                }
            }
            one();
        });
    ScreenRequest::get(kReplyPath, replyParameters(1))
        .wantsList("replyList")
        .onFailure(failedOne)
        .send(*this, [weak, one](ReplyEnvelope& envelope) {
            if (auto screen = weak.lock()) {
                const foundation::Value& reply = envelope.reply();
                screen->applyReplyCounts(reply);
                if (reply["replyList"].isArray()) {
                    // The fresh page replaces the rows and empties the whole cache, other pages
                    // and filters included, so those are asked for again when chosen. The entry
                    // stored back keeps the sent length beside the rows.
                    screen->responseArray_ = repliesOf(reply["replyList"]);
                    screen->cacheDictionary_.clear();
                    screen->cacheDictionary_[screen->cacheKeyFor(1)] = {screen->responseArray_,
                                                                        reply["replyList"].count()};
                    // A page shorter than kPageSize is the last one, and a filtered list counts as
                    // complete after its first page.
                    screen->listNotAnyMore_ =
                        reply["replyList"].count() < static_cast<std::size_t>(kPageSize) || screen->viewFlag_ != "0";
                }
            }
            one();
        });
}

void GGGroupDetailViewController::showLoadFailure(bool failed) {
    // The flag is stored before the early returns below, since the row count and the reply tap
    // read it even when the text stays the same.
    loadFailed_ = failed;
    if (!detailView_) return;
    // What was shown stays; the empty row says the load failed rather than that nobody replied.
    std::optional<std::string> text;
    if (failed) text = detailItem_ ? GGGroupDetailView::kLoadFailedKept : GGGroupDetailView::kLoadFailed;
    // Comparing first saves a reload when nothing changed, for instance after two good refreshes
    // in a row, where both texts are absent.
    if (text == detailView_->loadFailure()) return;
    detailView_->setLoadFailure(std::move(text));
    detailView_->reloadData();
}

void GGGroupDetailViewController::gGGroupDetailViewChokeLoadMoreAction(
    GGGroupDetailViewDelegate::Completion completion) {
    // The page goes up before the load because the request and the cache key use pageNo_. A load
    // that brings nothing takes it back down: from page 3 it goes to 4 and returns to 3.
    ++pageNo_;
    getReplayDataFromAPIActionWithCompletion(std::move(completion));
}

void GGGroupDetailViewController::getReplayDataFromAPIActionWithCompletion(
    GGGroupDetailViewDelegate::Completion completion) {
    if (auto cached = cacheDictionary_.find(cacheKeyFor(pageNo_)); cached != cacheDictionary_.end()) {
        // The page is copied out of the cache, since setResponseWithArray writes the same entry
        // while it works with the rows it was given.
        const auto page = cached->second;
        setResponseWithArray(page.rows, page.listed);
        if (detailView_) detailView_->reloadMenuPages();
        if (completion) completion();
        return;
    }
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    // Nothing loaded (no id, offline, a failed transfer): the page goes back and the load ends.
    auto notLoaded = [weak, completion] {
        auto screen = weak.lock();
        if (!screen) return;
        // The number stops at 1, as there is no page 0 to go back to.
        screen->pageNo_ = std::max(1, screen->pageNo_ - 1);
        if (screen->detailView_) screen->detailView_->reloadMenuPages();
        if (completion) completion();
    };
    if (articleId_.empty()) {
        notLoaded();
        return;
    }
    auto loaded = [weak, completion](const ReplyEnvelope& reply) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->applyReplyCounts(reply.reply());
        if (reply.payload("replyList").isArray()) {
            screen->setResponseWithArray(repliesOf(reply.payload("replyList")), reply.payload("replyList").count());
        } else {
            // A refusal loaded nothing: the next load asks for the same page again.
            screen->pageNo_ = std::max(1, screen->pageNo_ - 1);
        }
        if (screen->detailView_) screen->detailView_->reloadMenuPages();
        if (completion) completion();
    };
    // A refusal goes to the same block as a normal answer, and that block tells the two apart by
    // whether replyList is an array. Reply counts are applied in either case, if they came.
    ScreenRequest::get(kReplyPath, replyParameters(pageNo_)).onRefusal(loaded).onFailure(notLoaded).send(*this, loaded);
}

void GGGroupDetailViewController::setResponseWithArray(
    const std::vector<std::shared_ptr<GGCircleResponseItem>>& replies, std::size_t listed) {
    if (!replies.empty()) {
        // Rows are added to the ones on show, with circlePostId as the identity of a reply, and
        // the page is cached under the current key. pageNo_ and viewFlag_ must therefore still be
        // those the rows were asked for with.
        appendUnshown(responseArray_, replies, &GGCircleResponseItem::circlePostId);
        cacheDictionary_[cacheKeyFor(pageNo_)] = {replies, listed};
    }
    // The page's length is what the server listed, rows or not.
    if (listed < static_cast<std::size_t>(kPageSize)) listNotAnyMore_ = true;
    // An empty answer does not count as a page reached: after asking for page 4 and getting
    // nothing, the number returns to 3.
    if (listed == 0) pageNo_ = std::max(1, pageNo_ - 1);
}

bool GGGroupDetailViewController::gGGroupDetailViewNotAnyMoreResponse() {
    // A filtered list is a single page, in line with gGGroupDetailViewNumberOfPages, so the table
    // is told there is no more whatever the length of that page.
    if (viewFlag_ != "0") return true;
    if (!listNotAnyMore_) return false;
    // A short page ends the list, also when the count of replies says otherwise.
    return true;
}

int GGGroupDetailViewController::gGGroupDetailViewNumberOfPages() {
    // Without a post or under a filter the answer is 1, which makes reloadMenuPages hide the page
    // chip.
    if (viewFlag_ == "0" && detailItem_) return detailItem_->numberOfPages();
    return 1;
}

void GGGroupDetailViewController::gGGroupDetailViewAskLoadPage(int index) {
    // Menu rows count from 0 and pages from 1, so row 2 is page 3. Choosing the current page again
    // does nothing.
    const int page = index + 1;
    if (page == pageNo_) return;
    // pageNo_ moves before the load, because the answer is shown only if its key still matches the
    // page and filter chosen by then.
    pageNo_ = page;
    if (auto cached = cacheDictionary_.find(cacheKeyFor(page)); cached != cacheDictionary_.end()) {
        // Rows of a cached page replace the list rather than extend it, so the table then holds
        // that page alone. The stored length decides whether more can follow.
        if (!cached->second.rows.empty()) responseArray_ = cached->second.rows;
        listNotAnyMore_ = cached->second.listed < static_cast<std::size_t>(kPageSize);
        if (detailView_) detailView_->reloadData();
        return;
    }
    loadReplyByPageNo(page, -1);
}

// Loads one page to replace the rows on show, unlike load more, which appends. An index of -1 just
// reloads the table; 1 or higher is the row on that page, counted from 1, to scroll to.
void GGGroupDetailViewController::loadReplyByPageNo(int page, int index) {
    if (articleId_.empty()) {
        widgets::ProgressPrompt::dismiss();
        return;
    }
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    // The page is kept under the page and filter it was asked for, and shown only while
    // they are still the chosen ones: a page that answers late never replaces a later choice.
    const std::string key = cacheKeyFor(page);
    auto loaded = [weak, index, key](const ReplyEnvelope& reply) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->applyReplyCounts(reply.reply());
        const bool stillChosen = screen->cacheKeyFor(screen->pageNo_) == key;
        if (reply.payload("replyList").isArray()) {
            auto page = repliesOf(reply.payload("replyList"));
            // The answer is cached before the test below, so a page that came too late to be shown
            // is still there when it is chosen again. The rows are copied into the cache here and
            // moved into the list after.
            screen->cacheDictionary_[key] = {page, reply.payload("replyList").count()};
            if (!stillChosen) return;
            screen->responseArray_ = std::move(page);
            if (index == -1) {
                screen->listNotAnyMore_ = reply.payload("replyList").count() < static_cast<std::size_t>(kPageSize);
            }
        }
        if (!stillChosen) return;
        if (screen->detailView_) {
            if (index < 0) {
                screen->detailView_->reloadData();
            } else {
                screen->detailView_->reloadDataThenScrollerToIndex(index);
            }
        }
        widgets::ProgressPrompt::dismiss();
    };
    ScreenRequest::get(kReplyPath, replyParameters(page))
        .onRefusal(loaded)
        .onFailure([] { widgets::ProgressPrompt::dismiss(); })
        .send(*this, loaded);
}

void GGGroupDetailViewController::gGGroupDetailViewAskOpenUrl(const std::string& url) {
    // The kit's web screen takes only http and https addresses.
    if (!url.empty()) pushWebViewWithUrl(url, true);
}

long GGGroupDetailViewController::gGGroupDetailViewNumberOfTotalReplies() const {
    // -1 means the number is not known because no post is loaded, as opposed to 0 for a post
    // without replies.
    return detailItem_ ? static_cast<long>(detailItem_->replayCount.integerValue()) : -1;
}

void GGGroupDetailViewController::hadPostAReportSuccess(const foundation::Notification& note) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The refresh notifications go out before this screen jumps to the reply, whose floor number
    // comes in the notification's object.
    center.post(NOTI_CIRCLE_MAINVIEW_REFRESH, foundation::Value(true));
    center.post(NOTI_CIRCLE_LISTVIEW_REFRESH);
    needJumpToFloorIndex(note.object);
}

void GGGroupDetailViewController::needJumpToFloorIndex(const foundation::Value& floor) {
    // A jump needs the unfiltered list: the page and row are worked out from the floor number,
    // which does not give a reply's place among filtered replies.
    if (floor.isNilOrNull() || viewFlag_ != "0") return;
    const long n = static_cast<long>(floor.integerValue());
    // Floors count from 1.
    if (n < 1) return;
    // Turns a floor into a page and a row on it. If kPageSize were 10, floor 23 would give
    // ceil(2.3) = page 3 and row 3, and floor 20 would give page 2 with remainder 0, which becomes
    // row 10.
    pageNo_ = static_cast<int>(std::ceil(static_cast<double>(n) / kPageSize));
    int row = static_cast<int>(n % kPageSize);
    if (row == 0) row = kPageSize;
    if (detailItem_) {
        // The known count is raised to the floor but not lowered: 22 with floor 23 becomes 23,
        // while 40 stays 40. A post loaded before the reply was sent thus does not claim fewer
        // replies than the floor shown.
        detailItem_->replayCount =
            foundation::Value(static_cast<long long>(std::max<long long>(detailItem_->replayCount.integerValue(), n)));
    }
    loadReplyByPageNo(pageNo_, row);
}

// --- What the user does ---

bool GGGroupDetailViewController::isMember() const { return detailItem_ && detailItem_->inCircle.boolValue(); }

void GGGroupDetailViewController::didUnJoinedAction() {
    showPromtWithWarnTitle(std::string("您还没加入圈子呢!"), std::nullopt, ui::Image(), 3);
}

void GGGroupDetailViewController::gGGroupDetailViewAskForResponse() {
    if (!detailItem_) {
        // No post to reply to because none could be loaded: the tap says why.
        if (loadFailed_) showPromtWithTitle(std::string(kOfflineTitle), std::nullopt, 1.5);
        return;
    }
    // Membership is tested before the reported state, so somebody outside the circle is told about
    // joining first, whatever the state of the post.
    if (!isMember()) {
        didUnJoinedAction();
        return;
    }
    if (detailItem_->circlePostId.isNilOrNull()) return;
    if (detailItem_->getIsReported()) {
        // Flag 1 is a deleted post; any other reported state gets the text about the review in
        // progress.
        showPromtWithTitle(std::string(detailItem_->flag.integerValue() == 1 ? "不能回复被删除的内容"
                                                                             : "该内容正在审核中，暂不能回复"),
                           std::nullopt, 1.5);
        return;
    }
    // A null reply means that the answer goes to the post itself.
    openReplyComposer(nullptr);
}

void GGGroupDetailViewController::gGGroupDetailViewDidClickToResponseIndex(int index) {
    // A reported post blocks answers to its replies too, ahead of any test of the reply itself.
    if (detailItem_ && detailItem_->getIsReported()) {
        showPromtWithTitle(std::string("该内容正在审核中，暂不能回复"), std::nullopt, 1.5);
        return;
    }
    auto reply = replyAt(index);
    if (reply && detailItem_ && isMember()) {
        // A reply that may be answered has no flag. A flag of 0 means under review and 1 means
        // deleted, and any flag ends the tap here.
        if (!reply->flag.isNilOrNull()) {
            const auto flag = reply->flag.integerValue();
            if (flag == 0) showPromtWithTitle(std::string("该内容正在审核，暂无法回复"), std::nullopt, 1.5);
            if (flag == 1) showPromtWithTitle(std::string("不能回复被删除的内容"), std::nullopt, 1.5);
            return;
        }
        openReplyComposer(reply);
    } else if (detailItem_ && !isMember()) {
        didUnJoinedAction();
    }
}

// Both callers have tested detailItem_, which is used here without a test. With a reply, the
// composer gets that reply's id as parent and a lead-in with its author's name; without one, it
// gets the post's id alone.
void GGGroupDetailViewController::openReplyComposer(const std::shared_ptr<GGCircleResponseItem>& reply) {
    auto item = std::make_shared<GGGroupReplyItem>();
    item->circlePostId = detailItem_->circlePostId.description();
    if (reply) {
        const auto name = reply->getAuthorName();
        item->defaultReplyText = fmt::format("回复{}:", outside_text::text(name));
        if (!reply->circlePostId.isNilOrNull()) item->parentId = reply->circlePostId.description();
    }
    auto composer = QVViewController::controller<GGGroupReplyViewController>();
    composer->setReplyItem(item);
    presentViewController(ui::make<QVNavigationController>(composer), true);
}

void GGGroupDetailViewController::helpViewDidClickAction() {
    if (!detailItem_) return;
    auto composer = QVViewController::controller<ZJCirclePostController>();
    // The title and id handed over are those of the circle, not of the post on show.
    composer->setPostTitle(outside_text::shown(detailItem_->circleName));
    composer->setPostId(outside_text::text(detailItem_->circleId));
    composer->setIsSeekHelp(true);
    pushViewController(composer, 1);
}

void GGGroupDetailViewController::gGGroupDetailViewDidClickPraiseToSelected(bool selected) {
    services::AnalyticsReporter::shared().event("content_text_vote");
    if (!detailItem_) return;
    // For somebody outside the circle nothing is sent, and the header is given the stored count
    // and state again to undo what the tap may have changed there.
    if (!isMember()) {
        didUnJoinedAction();
        if (detailView_) detailView_->didPraisedCount(detailItem_->praiseCount, detailItem_->isPraised());
        return;
    }
    // Both new values are worked out at the tap and stored once the server has agreed. With 12
    // praises, selected true leads to 13 and selected false to 11.
    const long long count = detailItem_->praiseCount.integerValue() + (selected ? 1 : -1);
    const bool praised = !detailItem_->isPraised();
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    // Shows the stored values again after a refusal or a failure. This request has not touched
    // detailItem_ by then, so the header goes back to what the post holds.
    auto restore = [weak] {
        auto screen = weak.lock();
        if (screen && screen->detailView_ && screen->detailItem_) {
            screen->detailView_->didPraisedCount(screen->detailItem_->praiseCount, screen->detailItem_->isPraised());
        }
    };
    // The count moves only when the server took the praise.
    ScreenRequest::get("circle/praise.do",
                       foundation::Value{{"postId", foundation::Value(detailItem_->circlePostId.description())},
                                         {"opType", foundation::Value(selected ? "0" : "1")}})
        .onRefusal([restore](const ReplyEnvelope&) { restore(); })
        .onFailure(restore)
        .send(*this, [weak, count, praised](ReplyEnvelope&) {
            auto screen = weak.lock();
            if (!screen || !screen->detailItem_) return;
            screen->detailItem_->praiseCount = foundation::Value(count);
            screen->detailItem_->praised = foundation::Value(praised);
            if (screen->detailView_) screen->detailView_->didPraisedCount(foundation::Value(count), praised);
        });
}

void GGGroupDetailViewController::otherActions() {
    // The identity ties a sheet to its branch in actionSheetDidHideWithIdentity: 101 is the button
    // in the bar, 102 a reply and 103 the post's header.
    showActionSheetWithIdentity(101, std::nullopt, std::string("取消"), std::nullopt, {"举报"});
}

void GGGroupDetailViewController::gGGroupDetailViewDidLongPressCellAtIndex(int index) {
    // The row is remembered because the sheet's answer brings back its identity and button, not
    // the reply it was opened for.
    reportIndex_ = index;
    showActionSheetWithIdentity(102, std::nullopt, std::string("取消"), std::nullopt, {"复制", "举报"});
}

void GGGroupDetailViewController::gGGroupDetailViewDidLongPressHeaderView() {
    showActionSheetWithIdentity(103, std::nullopt, std::string("取消"), std::nullopt, {"复制", "举报"});
}

void GGGroupDetailViewController::actionSheetDidHideWithIdentity(int identity, long buttonIndex,
                                                                 const std::string& buttonTitle) {
    // Button indexes follow the titles given to each sheet: 101 has report at 0, while 102 and 103
    // have copy at 0 and report at 1. A change to those lists has to be made here too. Other
    // identities go to the base class.
    if (identity == 101) {
        if (buttonIndex == 0) reportAnOffenceOfThisArticle();
    } else if (identity == 102) {
        if (buttonIndex == 0) {
            copyContentIsArticle(false);
        } else if (buttonIndex == 1) {
            services::AnalyticsReporter::shared().event("content_replyreport");
            reportAnOffenceAtResponseOfIndex(reportIndex_);
        }
    } else if (identity == 103) {
        if (buttonIndex == 0) {
            copyContentIsArticle(true);
        } else if (buttonIndex == 1) {
            services::AnalyticsReporter::shared().event("content_textreport");
            reportAnOffenceOfThisArticle();
        }
    } else {
        QVPhotoAlbumViewController::actionSheetDidHideWithIdentity(identity, buttonIndex, buttonTitle);
    }
}

void GGGroupDetailViewController::copyContentIsArticle(bool isArticle) {
    foundation::Value text;
    if (isArticle) {
        if (detailItem_) text = detailItem_->content;
    } else if (auto reply = replyAt(reportIndex_)) {
        text = reply->content;
    }
    const std::string copied = outside_text::text(text);
    // A missing post, reply or content ends up as empty text; the pasteboard then keeps what it
    // had and no message appears.
    if (copied.empty()) return;
    ui::Pasteboard::general().setString(copied);
    showPromtWithTitle(std::string("已复制"), std::nullopt, 1.5);
}

std::string GGGroupDetailViewController::signedInUserId() {
    auto user = SessionStore::currentUser();
    // Nobody signed in gives an empty string. Callers test for that first, so that an empty author
    // id is not taken for the user's own.
    return user && !user->userId.isNilOrNull() ? user->userId.description() : std::string();
}

void GGGroupDetailViewController::reportAnOffenceOfThisArticle() {
    services::AnalyticsReporter::shared().event("content_more_report");
    const std::string me = signedInUserId();
    // One's own post is tested first, then one that was reported before, then membership, and the
    // first match decides the message. The alert just asks; the request is sent from qvAlertView
    // once the user confirms.
    if (detailItem_ && !me.empty() && detailItem_->authorId.description() == me) {
        showPromtWithWarnTitle(std::string("不能举报自己的话题!"), std::nullopt, ui::Image(), 3);
    } else if (detailItem_ && detailItem_->getIsReported()) {
        showPromtWithWarnTitle(std::string("该话题已经被举报过!"), std::nullopt, ui::Image(), 3);
    } else if (isMember()) {
        showAlertViewWithIdentifier(kReportPostAlert, std::string("举报话题"), std::string("确定举报当前话题？"),
                                    {"取消", "确定"});
    } else {
        didUnJoinedAction();
    }
}

void GGGroupDetailViewController::reportAnOffenceAtResponseOfIndex(int index) {
    auto reply = replyAt(index);
    if (reply && detailItem_ && isMember()) {
        const std::string me = signedInUserId();
        if (!me.empty() && reply->authorId.description() == me) {
            showPromtWithWarnTitle(std::string("不能举报自己的回复!"), std::nullopt, ui::Image(), 3);
        } else if (reply->getIsReported()) {
            showPromtWithWarnTitle(std::string("该回复已被举报!"), std::nullopt, ui::Image(), 3);
        } else {
            // Kept for the alert's answer, because qvAlertView finds the reply through
            // reportIndex_ and not through this call's index.
            reportIndex_ = index;
            const auto name = reply->getAuthorName();
            showAlertViewWithIdentifier(kReportReplyAlert, std::string("举报回复"),
                                        fmt::format("是否举报{}的回复内容？", outside_text::shown(name)),
                                        {"取消", "确定"});
        }
    } else if (detailItem_ && !isMember()) {
        didUnJoinedAction();
    }
}

void GGGroupDetailViewController::reportAnOffenceWith(const std::string& id, bool isArticle,
                                                      std::optional<ui::IndexPath> indexPath) {
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string("正在提交举报请求，请稍候.."), std::nullopt, false, 0);
    std::weak_ptr<GGGroupDetailViewController> weak = selfScreen();
    // opType tells the server what the id belongs to: 0 for a post, 1 for a reply.
    ScreenRequest::get("circle/report.do", foundation::Value{{"id", foundation::Value(id)},
                                                             {"opType", foundation::Value(isArticle ? "0" : "1")}})
        .send(*this, [weak, isArticle, indexPath](ReplyEnvelope&) {
            auto screen = weak.lock();
            if (!screen) return;
            if (isArticle && !screen->hadReportAnOffence_ && screen->detailItem_) {
                screen->hadReportAnOffence_ = true;
                screen->detailItem_->flag = foundation::Value(0);
            }
            screen->reportAnOffenceSuccess(isArticle, indexPath);
        });
}

void GGGroupDetailViewController::reportAnOffenceSuccess(bool isArticle, std::optional<ui::IndexPath> indexPath) {
    showPromtWithCompleteTitle(std::string("举报成功！"), std::nullopt, ui::Image(), 3);
    if (isArticle || !indexPath) return;
    // Flag 0 is what gGGroupDetailViewDidClickToResponseIndex takes as under review, so the reply
    // can no longer be answered, without waiting for a refresh. It is looked up by row again
    // because the list may have changed while the request ran.
    if (auto reply = replyAt(indexPath->row)) reply->flag = foundation::Value(0);
}

void GGGroupDetailViewController::shareAction() {
    // Sharing starts only with a post, since didSelectedShareType takes the title, image and link
    // from it.
    if (!detailItem_) return;
    QVPhotoAlbumViewController::shareAction();
}

void GGGroupDetailViewController::gGGroupDetailViewAskForShare() {
    if (!detailItem_) return;
    // Set before sharing starts, because didSelectedShareType reads it once a service is picked; a
    // value left over from sharing the attachments would put their link in place of the post's.
    isResourceShareType_ = false;
    shareAction();
}

void GGGroupDetailViewController::attachsViewDidClickShareAction() {
    services::AnalyticsReporter::shared().event("content_sharetochild");
    // The share is counted when it is asked for, before a service has been picked.
    countingActionForServer();
    isResourceShareType_ = true;
    shareAction();
}

void GGGroupDetailViewController::attachsViewDidClickDownloadAction(const std::string& url) {
    services::AnalyticsReporter::shared().event("content_attachment");
    countingActionForServer();
    // Attachments open only as web addresses.
    if (!widgets::WebViewScreen::isAcceptableURL(url)) return;
    auto& app = ui::Application::shared();
    if (app.canOpenURL(url)) app.openURL(url);
}

void GGGroupDetailViewController::countingActionForServer() {
    // Nothing is sent without an attachment id. The answer to the request is ignored, so counting
    // does not hold up the share or the download it belongs to.
    if (!attachItem_ || attachItem_->attachementId.empty()) return;
    ScreenRequest::get("circle/appendixCountForShareDownload.do",
                       foundation::Value{{"attachementId", foundation::Value(attachItem_->attachementId)}})
        .send(*this, [](ReplyEnvelope&) {});
}

void GGGroupDetailViewController::didSelectedShareType(ShareType type) {
    if (!detailItem_) return;
    auto& analytics = services::AnalyticsReporter::shared();
    analytics.event("content_share");
    const std::string title = detailItem_->getShareTitle();
    const std::string image = detailItem_->getShareImage();
    std::string content = detailItem_->getShareContentWithType(type);
    std::string link = detailItem_->getShareUrlString();
    // Sharing the attachments changes the text and the link, while title and image stay those of
    // the post. attachItem_ is tested as well, and without it the post's own text and link are
    // used.
    if (isResourceShareType_ && attachItem_) {
        content = detailItem_->getShareContentWithResourceShareType();
        link = attachItem_->getShareContentWithResourceUrlStringWithDetailId(detailItem_->circlePostId);
    }
    switch (type) {
        case ShareTypeSMS:
            analytics.event("content_share_msg");
            // A text message has one field, so the link is joined to the text with a space.
            shareToSendMessageWithContent(fmt::format("{} {}", content, link));
            break;
        case ShareTypeWeChatSession:
            analytics.event("content_share_wechat");
            shareToWeixinSessionWithTitle(title, image, content, link);
            break;
        case ShareTypeWeChatTimeline:
            analytics.event("content_share_frdcircle");
            // The title is passed twice, the second time in the place where the other WeChat share
            // passes the content.
            shareToWeixinTimelineTitle(title, image, title, link);
            break;
        case ShareTypeQQ:
            analytics.event("content_share_qq");
            shareToQQWithTitle(title, image, content, link);
            break;
        case ShareTypeSinaWeibo:
            analytics.event("content_share_weibo");
            shareToSinaWeiBoWithContent(content, image, link);
            break;
        case ShareTypeTencentWeibo: shareToTencentWeiboWithContent(content, image, link); break;
        default: break;
    }
}

void GGGroupDetailViewController::didClickUserImageToUserInfomationByUid(const foundation::Value& uid, bool isTeacher) {
    // User pages open for teachers; for anybody else, or without an id, the tap has no effect.
    if (uid.isNilOrNull() || !isTeacher) return;
    openUserPage(uid, isTeacher);
}

void GGGroupDetailViewController::gGGroupDetailViewDidClickUserHeaderImageAtIndex(int index) {
    auto reply = replyAt(index);
    // An anonymous author is never opened.
    if (!reply || (reply->type.integerValue() & GGCircleDetailItem::kTypeAnonymous) != 0) return;
    didClickUserImageToUserInfomationByUid(reply->authorId, reply->authorRole.integerValue() != 0);
}

void GGGroupDetailViewController::gGGroupDetailViewDidClickImageViewAtIndex(int index) {
    if (!detailItem_) return;
    // The video shares its index range with the images, so it is tested first; otherwise the tap
    // would go on to the image viewer.
    if (detailItem_->isImageIndexPointToVideo(index)) {
        const auto video = detailItem_->getVideoUrl();
        // A video entry may lack its address. The user is then told, and no player opens.
        if (!video) {
            showPromtWithErrorTitle(std::string("数据错误"), std::string("无法从服务器获取正确的视频地址!"),
                                    ui::Image(), 3);
            return;
        }
        auto player = QVViewController::controller<QVVideoController>();
        player->setNavTitle(outside_text::shown(detailItem_->title));
        player->setVideoUrl(*video);
        presentViewController(ui::make<QVNavigationController>(player), true);
        return;
    }
    // An index with no image behind it gives no address, and nothing opens.
    if (auto url = detailItem_->getImageUrlAtIndex(index)) openImageWithViewImageUrl(*url);
}

void GGGroupDetailViewController::gGGroupDetailViewDidClickResponse(int index, int imageAtIndex) {
    auto reply = replyAt(index);
    if (!reply) return;
    if (auto url = reply->getImageUrlAtIndex(imageAtIndex)) openImageWithViewImageUrl(*url);
}

void GGGroupDetailViewController::openImageWithViewImageUrl(const std::string& url) {
    auto viewer = QVViewController::controller<ZJImageScanViewController>();
    viewer->setImageUrl(url);
    presentViewController(viewer, true);
}

void GGGroupDetailViewController::openUserPage(const foundation::Value& userId, bool /*isTeacher*/) {
    // A page opened by user id shows staff and families alike.
    if (userId.isNilOrNull()) return;
    FeatureRoutes::UserPageIds ids;
    ids.uid = userId;
    auto page = FeatureRoutes::userPage(ids);
    // The page is pushed, so without a navigation controller the call has no visible effect.
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGGroupDetailViewController::viewDidAppear(bool animated) {
    QVPhotoAlbumViewController::viewDidAppear(animated);
    if (detailView_) renewVisibleRowTimes(detailView_->qvTable().get());
}
