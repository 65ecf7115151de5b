// The topic detail's header: the author, the time, the text with its web links, the
// photos, the quoted topic of a repost, the praise button with the praising users' names
// as links (three until expanded), and the reply heading. Each part is placed below the
// one before, so the header grows with what the topic carries.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "campus/GGCircleDetailViewController.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/ReplyTime.h"
#include "core/UserRole.h"
#include "core/ViewImageLoader.h"
#include "foundation/Strings.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/WebViewScreen.h"

namespace {

using foundation::Value;

constexpr double kInset = 8;
constexpr double kAvatarSize = 40;
// Names start at 8 + 40 + 8 = 56, one gap to the right of the avatar. On a 320 wide screen the
// card is 304 wide, so a 136 wide staff name ends at 192, just short of the time label at 304 - 8
// - 100 = 196.
constexpr double kNameLeft = kInset + kAvatarSize + 8;
constexpr double kStaffNameWidth = 136;
constexpr double kRepostNameWidth = 220;
// The praising names sit between the praise button, which ends at 8 + 60 = 68, and 104 points kept
// free on the right for the count (64 wide) and the arrow (28 wide). A 320 wide screen leaves them
// 320 - 76 - 104 = 140.
constexpr double kFavorLeft = 76;
constexpr double kFavorRightRoom = 104;
const ui::Color kNameColor = ui::Color::rgb255(87, 107, 149);
const ui::Color kFavorColor = ui::Color::rgb255(0x05, 0x81, 0x90);

bool isParent(const GGUserItem* user) { return user && user->role.integerValue() == UserRoleParent; }

// Measures at the label's present width with no limit on the height, so the text, font and width
// must be set before the call. The result is rounded up, since a fraction short could cut the last
// line.
double fittedHeight(const ui::Label& label) {
    return std::ceil(label.sizeThatFits({label.frame().width(), std::numeric_limits<double>::max()}).height);
}

// A name label that is as wide as its text, up to `cap`.
void fitNameWidth(ui::Label& label, double cap) {
    ui::Rect f = label.frame();
    f.size.width = std::min(std::ceil(label.sizeThatFits({std::numeric_limits<double>::max(), f.height()}).width), cap);
    label.setFrame(f);
}

// Shared by the topic's text and the quoted text. Both may run over any number of lines (0 sets no
// limit) and turn web addresses into links, whose taps reach didSelectLinkWithURL() once the
// caller has set the delegate.
std::shared_ptr<widgets::LinkLabel> textLabel(double minimumLineHeight) {
    auto label = ui::make<widgets::LinkLabel>(ui::Rect(0, 0, 100, 20));
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setNumberOfLines(0);
    label->setDetectsLinks(true);
    label->setMinimumLineHeight(minimumLineHeight);
    label->setShadowColor(ui::Color::white());
    label->setShadowOffset({0, 1});
    return label;
}

}  // namespace

// Makes the header's views once, without a topic. Many tops and heights are placeholders here;
// fillHeader() and setupHeaderButtomWithFavorLabelSize() set them, as they depend on the texts and
// photos. The screen's width must already be known, since the widths are taken from view() now.
void GGCircleDetailViewController::buildHeaderViews() {
    const double width = view()->bounds().width();
    const double inner = width - 2 * kInset;
    // The tap blocks are kept by views that this screen owns, so they hold the screen weakly; a
    // strong pointer would make the two keep each other alive.
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();

    headerView_ = ui::make<ui::View>(ui::Rect(0, 0, width, 120));
    headerView_->setBackgroundColor(ui::Color::rgb255(242, 242, 242));

    topicContentView_ = ui::make<ui::View>(ui::Rect(kInset, kInset, inner, 100));
    topicContentView_->setBackgroundColor(ui::Color::white());
    topicContentView_->layer().setBorderColor(ui::Color::rgb255(199, 199, 199));
    topicContentView_->layer().setBorderWidth(0.5);
    headerView_->addSubview(topicContentView_);

    avatarImageView_ = ui::make<ui::ImageView>(ui::Rect(kInset, kInset, kAvatarSize, kAvatarSize));
    avatarImageView_->layer().setCornerRadius(4);
    avatarImageView_->setClipsToBounds(true);
    avatarImageView_->setUserInteractionEnabled(true);
    QVView::setTapActionWithBlock(*avatarImageView_, [weak] {
        if (auto self = weak.lock()) self->didClickHeaderView();
    });
    userNameLabel_ = plainLabel(ui::Rect(kNameLeft, kInset, kStaffNameWidth, 18), 15, kNameColor);
    timeLabel_ = plainLabel(ui::Rect(inner - kInset - 100, kInset, 100, 16), 11, ui::Color::rgb255(153, 153, 153));
    timeLabel_->setTextAlignment(ui::TextAlignment::Right);
    noteLabel_ =
        plainLabel(ui::Rect(kNameLeft, 28, inner - kNameLeft - kInset, 16), 12, ui::Color::rgb255(153, 153, 153));
    noteLabel_->setNumberOfLines(0);
    contentLabel_ = textLabel(22);
    contentLabel_->setDelegate(selfScreen());
    photoView_ = ui::make<ui::View>(ui::Rect(kInset, 0, inner - 2 * kInset, 0));
    photoView_->setClipsToBounds(true);

    const double quoteWidth = inner - 2 * kInset;
    repostView_ = ui::make<ui::View>(ui::Rect(kInset, 0, quoteWidth, 0));
    repostView_->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    repostView_->setClipsToBounds(true);
    repostSeparatorImageView_ = ui::make<ui::ImageView>(ui::Rect(0, 0, quoteWidth, 1));
    repostSeparatorImageView_->setImage(ui::Image::named("separator_repost").resizable(ui::EdgeInsets{0, 34, 0, 1}));
    repostSeparatorImageView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    repostUserNameLabel_ = plainLabel(ui::Rect(kInset, 8, kRepostNameWidth, 18), 14, kNameColor);
    // A label in spite of its name: a 14 by 14 square with a corner radius of 7, clipped, makes a
    // round badge with a V. It stays hidden until fillHeader() finds a VIP author who is not a
    // parent.
    repostVipImageView_ = plainLabel(ui::Rect(0, 10, 14, 14), 10, ui::Color::white());
    repostVipImageView_->setText("V");
    repostVipImageView_->setTextAlignment(ui::TextAlignment::Center);
    repostVipImageView_->setBackgroundColor(ui::Color::rgb255(255, 153, 0));
    repostVipImageView_->layer().setCornerRadius(7);
    repostVipImageView_->setClipsToBounds(true);
    repostVipImageView_->setHidden(true);
    repostContentLabel_ = textLabel(20);
    repostContentLabel_->setFont(ui::Font::systemFont(14));
    repostContentLabel_->setDelegate(selfScreen());
    repostPhotoView_ = ui::make<ui::View>(ui::Rect(kInset, 0, quoteWidth - 2 * kInset, 0));
    repostPhotoView_->setClipsToBounds(true);
    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{repostSeparatorImageView_, repostUserNameLabel_,
                                                          repostVipImageView_, repostContentLabel_, repostPhotoView_})
        repostView_->addSubview(v);
    repostView_->setUserInteractionEnabled(true);
    QVView::setTapActionWithBlock(*repostView_, [weak] {
        if (auto self = weak.lock()) self->tapParentContent();
    });
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             avatarImageView_, userNameLabel_, timeLabel_, noteLabel_, contentLabel_, photoView_, repostView_})
        topicContentView_->addSubview(v);

    bottomView_ = ui::make<ui::View>(ui::Rect(0, 0, width, 40));
    bottomView_->setBackgroundColor(ui::Color::white());
    praiseButton_ = ui::make<ui::Button>(ui::Rect(kInset, 6, 60, 26));
    praiseButton_->setTitle(std::string("赞"), ui::ControlState::Normal);
    praiseButton_->setTitle(std::string("已赞"), ui::ControlState::Selected);
    praiseButton_->setTitleColor(ui::Color::rgb255(56, 204, 158), ui::ControlState::Normal);
    praiseButton_->setTitleColor(ui::Color::rgb255(240, 82, 82), ui::ControlState::Selected);
    praiseButton_->layer().setCornerRadius(4);
    praiseButton_->layer().setBorderWidth(0.5);
    praiseButton_->layer().setBorderColor(ui::Color::rgb255(56, 204, 158));
    praiseButton_->addTarget<GGCircleDetailViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGCircleDetailViewController& self, ui::Control&) { self.praiseButtonAction(); });
    favorLabel_ = ui::make<widgets::LinkLabel>(ui::Rect(kFavorLeft, 10, width - kFavorLeft - kFavorRightRoom, 18));
    favorLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    favorLabel_->setBackgroundColor(ui::Color::clear());
    favorLabel_->setFont(ui::Font::systemFont(13));
    favorLabel_->setTextColor(kFavorColor);
    favorLabel_->setNumberOfLines(0);
    favorLabel_->setLineSpacing(5);
    // Links take the same colour as the plain text and no underline, so the names read as ordinary
    // text though each can be tapped.
    ui::TextAttributes links;
    links.foregroundColor = kFavorColor;
    links.underlineStyle = 0;
    favorLabel_->setLinkAttributes(links);
    favorLabel_->setDelegate(selfScreen());
    remainFavorCountLabel_ =
        plainLabel(ui::Rect(width - kFavorRightRoom + 4, 10, 64, 18), 12, ui::Color::rgb255(153, 153, 153));
    remainFavorCountLabel_->setTextAlignment(ui::TextAlignment::Right);
    remainFavorCountLabel_->setHidden(true);
    moreFavorButton_ = ui::make<ui::Button>(ui::Rect(width - 36, 6, 28, 26));
    moreFavorButton_->setImage(ui::Image::named("icon_arrows_down"), ui::ControlState::Normal);
    moreFavorButton_->setImage(ui::Image::named("icon_arrows_up"), ui::ControlState::Selected);
    moreFavorButton_->setHidden(true);
    moreFavorButton_->addTarget<GGCircleDetailViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGCircleDetailViewController& self, ui::Control&) { self.moreFavorUserButtonAction(); });
    separatorView1_ = ui::make<ui::View>(ui::Rect(0, 0, width, 0.5));
    separatorView1_->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             praiseButton_, favorLabel_, remainFavorCountLabel_, moreFavorButton_, separatorView1_})
        bottomView_->addSubview(v);
    headerView_->addSubview(bottomView_);

    replyView_ = ui::make<ui::View>(ui::Rect(0, 0, width, 30));
    replyView_->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    commentCountLabel_ = plainLabel(ui::Rect(10, 0, width - 20, 30), 13, ui::Color::rgb255(136, 136, 136));
    replyView_->addSubview(commentCountLabel_);
    headerView_->addSubview(replyView_);
}

// Works from top to bottom, because each part takes its top from the bottom of the one above:
// note, text, photos, quote, card, praise bar. A new part has to go in at its place in this chain.
// It runs again for a newer copy of the topic, so leftovers of the last run, such as old photos,
// have to be cleared.
void GGCircleDetailViewController::fillHeader(const GGTopicItem& topic) {
    const double inner = topicContentView_->bounds().width();
    const auto& user = topic.topicUser;
    const bool parentAuthor = isParent(user.get());

    // The author, with a note line: a VIP staff member's signature, else the company name.
    userNameLabel_->setText(user ? shownText(user->userName()) : std::string());
    if (!parentAuthor) fitNameWidth(*userNameLabel_, kStaffNameWidth);
    ViewImageLoader::setImageForView(avatarImageView_, user ? user->imageUrl : Value(),
                                     Value(parentAuthor ? "placeholder_header_student" : "placeholder_header_teacher"));
    std::string note = user ? shownText(user->compName) : std::string();
    if (user && !parentAuthor && user->isVip.boolValue() && !shownText(user->signature).empty())
        note = shownText(user->signature);
    noteLabel_->setText(note);
    // An empty note is folded to height 0. Its bottom is then 28, above the avatar's bottom at 48,
    // and the text starts at 48 + 8 = 56; a note 40 high ends at 68 and moves the text to 76.
    QVView::setHeight(*noteLabel_, note.empty() ? 0 : fittedHeight(*noteLabel_));

    timeLabel_->setText(reply_time::text(topic.topicTime));

    const std::string title = shownText(topic.topicTitle);
    const std::string content = shownText(topic.topicContent);
    // A title that only repeats the text is left out, so a topic with the same words in both shows
    // them once.
    contentLabel_->setText(title.empty() || title == content ? content : title + "\n" + content);
    const double textTop = std::max(kInset + kAvatarSize, QVView::bottom(*noteLabel_)) + 8;
    contentLabel_->setFrame(ui::Rect(kInset, textTop, inner - 2 * kInset, 20));
    QVView::setHeight(*contentLabel_, fittedHeight(*contentLabel_));

    photoView_->setFrame(ui::Rect(kInset, QVView::bottom(*contentLabel_) + 4, inner - 2 * kInset, 0));
    if (topic.smallImages && !topic.smallImages->empty() && topic.images) {
        addPhotoToView(*photoView_, topic.images);
    } else {
        addPhotoToView(*photoView_, nullptr);
        QVView::setHeight(*photoView_, 0);
    }

    repostView_->setFrame(ui::Rect(kInset, QVView::bottom(*photoView_), inner - 2 * kInset, 0));
    // No parent id means the topic is no repost. The quote is hidden but keeps its height of 0
    // from the line above, so the card still ends right below the photos.
    if (topic.parentId.isNilOrNull()) {
        repostView_->setHidden(true);
    } else {
        repostView_->setHidden(false);
        const auto& parent = topic.beRepostedTopic;
        const std::string quoted = parent ? shownText(parent->topicContent) : std::string();
        // The quoted topic counts as gone when it did not come, has no text or carries its flag; a
        // quote made up of photos alone falls under this too.
        if (!parent || quoted.empty() || parent->flag.boolValue()) {
            repostUserNameLabel_->setText(kRepostGoneText);
            repostUserNameLabel_->setFrame(ui::Rect(kInset, 8, kRepostNameWidth, 18));
            repostVipImageView_->setHidden(true);
        } else {
            const auto& author = parent->topicUser;
            repostUserNameLabel_->setText(author ? shownText(author->userName()) : std::string());
            if (author && !isParent(author.get())) {
                fitNameWidth(*repostUserNameLabel_, kRepostNameWidth);
                // The badge stands 2 points after the fitted name, so it can be placed only after
                // fitNameWidth(). At the cap the name ends at 8 + 220 = 228 and the badge starts
                // at 230.
                QVView::setLeft(*repostVipImageView_, QVView::right(*repostUserNameLabel_) + 2);
                repostVipImageView_->setHidden(!author->isVip.boolValue());
            }
        }
        const double quoteWidth = repostView_->bounds().width();
        repostContentLabel_->setText(quoted);
        repostContentLabel_->setFrame(
            ui::Rect(kInset, QVView::bottom(*repostUserNameLabel_) + 4, quoteWidth - 2 * kInset, 20));
        QVView::setHeight(*repostContentLabel_, quoted.empty() ? 0 : fittedHeight(*repostContentLabel_));
        // This is the quote's running bottom edge with 4 points of room. With text ending at 70
        // the photos start at 74; if they come out 200 high, they end at 274 and the quote is 278
        // high. Without photos it stays 74.
        double end = QVView::bottom(*repostContentLabel_) + 4;
        repostPhotoView_->setFrame(ui::Rect(kInset, end, quoteWidth - 2 * kInset, 0));
        if (parent && parent->smallImages && !parent->smallImages->empty() && parent->images) {
            addPhotoToView(*repostPhotoView_, parent->images);
            end = QVView::bottom(*repostPhotoView_) + 4;
        } else {
            addPhotoToView(*repostPhotoView_, nullptr);
            QVView::setHeight(*repostPhotoView_, 0);
        }
        QVView::setHeight(*repostView_, end);
    }
    QVView::setHeight(*topicContentView_, QVView::bottom(*repostView_) + 6);
    QVView::setTop(*bottomView_, QVView::bottom(*topicContentView_) + 4);

    // An expanded list may have left this label several lines high, so it goes back to its
    // starting frame. The arrow is set back too, to match the collapsed list of kFavorNames that
    // follows.
    favorLabel_->setFrame(ui::Rect(kFavorLeft, 10, bottomView_->bounds().width() - kFavorLeft - kFavorRightRoom, 18));
    moreFavorButton_->setSelected(false);
    initializedFavorLabelWithFavors(topic.praiseUsers, kFavorNames, false);
}

// Replaces whatever photos the view holds with a column of new ones, each as wide as the view and
// 4 points apart, and sets the view's height to fit. The view's width must be set before the call.
// A null list only clears.
void GGCircleDetailViewController::addPhotoToView(ui::View& view, const MutableList<GGImageItem>& photos) {
    // Walks over a copy, because removing a subview changes the list it is taken from.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(view.subviews())) sub->removeFromSuperview();
    if (!photos) return;
    const double width = view.bounds().width();
    double y = 0;
    std::size_t shown = 0;
    for (const auto& photo : *photos) {
        // Null entries are skipped before the count, so they do not use up a place among the
        // kMaxPhotos.
        if (shown == kMaxPhotos) break;
        if (!photo) continue;
        ++shown;
        // The height keeps the photo's proportions: 600 by 400 in a view 288 wide gives 400 * 288
        // / 600 = 192.
        const double w = photo->imageWidth.doubleValue();
        const double h = photo->imageHeight.doubleValue();
        // A photo without a usable size is shown square.
        const double height = w > 0 && h > 0 ? std::round(h * width / w) : width;
        auto image = ui::make<ui::ImageView>(ui::Rect(0, y, width, height));
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        ViewImageLoader::setImageForView(image, photo->imageUrl, Value("placeholder_topic_photo_detail"));
        view.addSubview(image);
        y += height + 4;
    }
    // y already includes the gap after the last photo. Heights of 192 and 288 give y = 196, then
    // 488, and a view 492 high; if there was no photo to show, the view closes to 0.
    QVView::setHeight(view, shown == 0 ? 0 : y + 4);
}

GGCircleDetailViewController::UserLink GGCircleDetailViewController::linkStringWith(const GGUserItem& user) {
    return UserLink{shownText(user.userName()), Value(outside_text::text(user.userId)), isParent(&user)};
}

// Stops by the number of links made, not by the position in the list, so with a limit of 3 and a
// null second entry the names of the first, third and fourth users are taken.
GGCircleDetailViewController::UserLinkString GGCircleDetailViewController::creatUserLinkString(
    const MutableList<GGUserItem>& users, std::size_t maxCount) {
    UserLinkString out;
    if (!users) return out;
    for (const auto& user : *users) {
        if (out.links.size() == maxCount) break;
        if (!user) continue;
        out.append(linkStringWith(*user));
    }
    return out;
}

// Shows up to maxCount names. Five users with a limit of 3 give three names, the count 5 and the
// arrow; expanded, with a limit of 5, the count goes but the arrow stays for folding back. The
// total includes null entries.
void GGCircleDetailViewController::initializedFavorLabelWithFavors(const MutableList<GGUserItem>& favors,
                                                                   std::size_t maxCount, bool animation) {
    const std::size_t total = favors ? favors->size() : 0;
    if (total > maxCount) {
        remainFavorCountLabel_->setText(fmt::format(fmt::runtime(kRemainFavorFormat), total));
        remainFavorCountLabel_->setHidden(false);
    } else {
        remainFavorCountLabel_->setHidden(true);
    }
    // Nothing to expand or collapse with three names or fewer.
    moreFavorButton_->setHidden(total <= kFavorNames);
    favors_ = creatUserLinkString(favors, maxCount);
    // The text has to be in place before the links, whose ranges are positions in it. Each link's
    // address is just its index in favors_, which didSelectLinkWithURL() turns back into a user.
    favorLabel_->setText(favors_.text);
    for (std::size_t i = 0; i < favors_.ranges.size(); ++i)
        favorLabel_->addLinkToURL(fmt::format("{}", i), favors_.ranges[i]);
    QVView::setHeight(*favorLabel_,
                      total == 0 ? 0 : std::ceil(favorLabel_->sizeThatFits({favorLabel_->bounds().width(), 0}).height));
    setupHeaderButtomWithFavorLabelSize(favorLabel_->frame().size, topic_, animation);
}

void GGCircleDetailViewController::setupHeaderButtomWithFavorLabelSize(ui::Size,
                                                                       const std::shared_ptr<GGTopicItem>& topic,
                                                                       bool animation) {
    // With praise the bar ends below the names, otherwise below the button: a one-line label of 18
    // puts the separator at 10 + 18 + 14 = 42, no praise at 6 + 26 + 6 = 38.
    const bool praised = topic && topic->praiseUsers && !topic->praiseUsers->empty();
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    ui::animate(animation ? 0.3 : 0, [weak, praised] {
        auto self = weak.lock();
        if (!self) return;
        const double separatorTop =
            praised ? QVView::bottom(*self->favorLabel_) + 14 : QVView::bottom(*self->praiseButton_) + 6;
        // Each of these steps reads the edge set by the one before. The header goes to the table
        // last, when its height is final, since the rows are laid out below it.
        self->separatorView1_->setFrame(ui::Rect(0, separatorTop, self->bottomView_->bounds().width(), 0.5));
        QVView::setHeight(*self->bottomView_, QVView::bottom(*self->separatorView1_));
        QVView::setTop(*self->replyView_, QVView::bottom(*self->bottomView_) + 4);
        QVView::setHeight(*self->headerView_, QVView::bottom(*self->replyView_));
        if (self->tableView_) self->tableView_->setTableHeaderView(self->headerView_);
    });
}

void GGCircleDetailViewController::layoutHeader() {
    setupHeaderButtomWithFavorLabelSize(favorLabel_->frame().size, topic_, false);
}

void GGCircleDetailViewController::moreFavorUserButtonAction() {
    // Read before the switch: a selected arrow means that all names are showing, so this tap goes
    // back to kFavorNames, otherwise it asks for the whole list. With 7 users the limits alternate
    // between 7 and 3.
    const bool wasSelected = moreFavorButton_->isSelected();
    moreFavorButton_->setSelected(!wasSelected);
    const MutableList<GGUserItem> favors = topic_ ? topic_->praiseUsers : nullptr;
    const std::size_t all = favors ? favors->size() : 0;
    initializedFavorLabelWithFavors(favors, wasSelected ? kFavorNames : all, true);
}

void GGCircleDetailViewController::pushUserPage(const Value& uid, const Value& parentId) {
    FeatureRoutes::UserPageIds ids;
    (parentId.isNil() ? ids.uid : ids.parentId) = parentId.isNil() ? uid : parentId;
    ids.hidesBottomBarWhenPushed = false;
    ids.shouldHideBottomBar = shouldHideBottomBar_;
    auto page = FeatureRoutes::userPage(ids);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGCircleDetailViewController::didClickHeaderView() {
    services::AnalyticsReporter::shared().event("topic_author");
    const auto& user = topic_ ? topic_->topicUser : nullptr;
    if (!user) return;
    if (isParent(user.get())) {
        pushUserPage(Value(), user->userId);
    } else {
        pushUserPage(user->userId, Value());
    }
}

void GGCircleDetailViewController::tapParentContent() {
    const auto parent = topic_ ? topic_->beRepostedTopic : nullptr;
    if (!parent) return;
    auto detail = ui::make<GGCircleDetailViewController>();
    detail->setTopicId(parent->topicId);
    detail->setTopicItem(parent);
    detail->setShouldHideBottomBar(shouldHideBottomBar_);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void GGCircleDetailViewController::didSelectLinkWithURL(widgets::LinkLabel& label, const std::string& url) {
    // The text, the quote and the names share this delegate, so the label's address tells them
    // apart. For names the url is an index into favors_; a negative number turns into a huge one
    // in the cast and is dropped by the range check.
    if (&label == favorLabel_.get()) {
        const auto index = static_cast<std::size_t>(Value(url).integerValue());
        if (index >= favors_.links.size()) return;
        const UserLink& user = favors_.links[index];
        if (user.parent) pushUserPage(Value(), user.userId);
        else pushUserPage(user.userId, Value());
        return;
    }
    if (!widgets::WebViewScreen::isAcceptableURL(url)) return;
    auto nav = navigationController();
    if (!nav) return;
    auto web = ui::make<widgets::WebViewScreen>();
    web->setHidesBottomBarWhenPushed(true);
    web->setURL(url);
    web->setApplicationActivities({widgets::WebViewScreen::openInBrowserActivity()});
    web->setExcludedActivityTypes(
        {widgets::kActivityTypeMail, widgets::kActivityTypeMessage, widgets::kActivityTypePostToWeibo});
    nav->pushViewController(web, true);
}
