/*
 * Builds the feed row's view tree in code, registers it as a nib and fills it from a topic.
 * cellFromNib loads a row, the caller sets topic and delegate, and layoutCellSubviews then writes
 * every field and repositions those whose width depends on their text. Rows are reused, so each
 * fill must overwrite or hide whatever the previous topic left. The outlets are weak and checked
 * for null before use.
 */
#include "campus/GGTopicTableViewCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "core/UserRole.h"
#include "core/ViewImageLoader.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

constexpr ui::Color kRestingGround = ui::Color::rgb255(242, 242, 242);
constexpr ui::Color kTouchedGround = ui::Color::rgb255(231, 231, 231);
// Limits for the name, which starts at x 64. Without a mark it may reach 204; with one it stops at
// 162, so that the mark can follow at 164 and still leave room for the date.
constexpr double kWideName = 140;
constexpr double kNarrowName = 98;

// Stands in for an interface file: creates the cell, adds the subviews, connects the outlets and
// awakens the cell, in that order.
void buildGGTopicTableViewCellNib(ui::NibContext& nib) {
    using R = ui::Rect;
    auto cell = ui::make<GGTopicTableViewCell>(R{0, 0, 320, GGTopicTableViewCell::kRowHeight},
                                               ui::TableViewCellStyle::Default, GGTopicTableViewCell::kReuseIdentifier);
    auto content = cell->contentView();
    // A white card on the grey ground, so rows read apart without separators.
    auto card = ui::make<ui::View>(R{0, 0, 320, GGTopicTableViewCell::kRowHeight - 8});
    card->setBackgroundColor(ui::Color::white());
    // The card is only a background, so it must not take touches meant for the row.
    card->setUserInteractionEnabled(false);
    card->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    content->addSubview(card);

    auto avatar = ui::make<ui::ImageView>(R{10, 12, 44, 44});
    auto name = plainLabel(R{64, 12, 140, 20}, 15, ui::Color::rgb255(51, 51, 51));
    auto mark = plainLabel(R{206, 14, 40, 16}, 11, ui::Color::white());
    mark->setBackgroundColor(ui::Color::rgb255(254, 165, 38));
    mark->setTextAlignment(ui::TextAlignment::Center);
    mark->setText("班主任");
    auto date = plainLabel(R{250, 12, 60, 20}, 12, ui::Color::rgb255(153, 153, 153));
    date->setTextAlignment(ui::TextAlignment::Right);
    auto description = plainLabel(R{64, 36, 246, 18}, 12, ui::Color::rgb255(136, 136, 136));
    auto summary = plainLabel(R{10, 66, 300, 24}, 14, ui::Color::rgb255(68, 68, 68));
    auto photo = ui::make<ui::ImageView>(R{230, 16, 14, 12});
    photo->setImage(ui::Image::named(GGTopicTableViewCell::kPhotoMarkerImage));
    auto badge = ui::make<ui::Button>(R{42, 6, 20, 16});
    badge->setBackgroundColor(ui::Color::rgb255(240, 82, 82));
    badge->layer().setCornerRadius(8);
    badge->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    if (auto title = badge->titleLabel()) title->setFont(ui::Font::systemFont(11));

    // The content view becomes the lasting owner of these views. The cell's outlets are weak and
    // would expire when this function returns if the views were not added here.
    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{avatar, name, mark, date, description, summary, photo, badge})
        content->addSubview(v);
    cell->setAvatarImageView(avatar);
    cell->setNameLabel(name);
    cell->setMarkLabel(mark);
    cell->setDateLabel(date);
    cell->setDiscriptionLabel(description);
    cell->setContentLabel(summary);
    cell->setPhotoImageView(photo);
    cell->setBageButton(badge);
    cell->setBackgroundColor(kRestingGround);
    nib.addTopLevel(cell);
    // Has to come after the outlets are connected, because awakeFromNib skips an outlet that is
    // null and its styling would be lost.
    cell->awakeFromNib();
}

struct RoleLook {
    const char* mark;  // nullptr: no mark
    const char* scope;
    double nameWidth;
};

// Gives the mark, the meeting scope and the name limit for a role. Roles not listed get no mark
// and the wide name; a class teacher has a mark but an empty scope.
RoleLook roleLook(long long role) {
    switch (role) {
        case UserRoleGradeHead: return {"级长", "年级", kNarrowName};
        case UserRolePrincipal: return {"校长", "学校", kNarrowName};
        case UserRoleCounsellor: return {"辅导员", "年级", kNarrowName};
        case UserRoleClassTeacher: return {"班主任", "", kNarrowName};
        default: return {nullptr, "", kWideName};
    }
}

}  // namespace

GGTopicTableViewCell::~GGTopicTableViewCell() = default;

std::shared_ptr<GGTopicTableViewCell> GGTopicTableViewCell::cellFromNib() {
    static std::once_flag once;
    // Registers the builder on the first call only, even when several threads ask for a cell at
    // once.
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGTopicTableViewCellNib); });
    return ui::NibRegistry::loadAs<GGTopicTableViewCell>(kNibName);
}

// Ignores the topic, since every field is a single line at a fixed height.
double GGTopicTableViewCell::cellHeightWith(const std::shared_ptr<GGTopicItem>&) { return kRowHeight; }

void GGTopicTableViewCell::awakeFromNib() {
    if (auto avatar = avatarImageView()) {
        avatar->layer().setCornerRadius(4);
        avatar->setClipsToBounds(true);
    }
    if (auto mark = markLabel()) {
        mark->layer().setCornerRadius(2);
        mark->setClipsToBounds(true);
        mark->sizeToFit();
    }
    if (auto badge = bageButton()) {
        // Lets a tap on the count fall through to the row instead of being swallowed by the
        // button.
        badge->setUserInteractionEnabled(false);
        if (auto title = badge->titleLabel()) title->setAdjustsFontSizeToFitWidth(true);
    }
}

void GGTopicTableViewCell::setHighlighted(bool highlighted, bool animated) {
    // The base class goes first, so that the ground colour set here is the one that remains.
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? kTouchedGround : kRestingGround);
}

std::optional<std::string> GGTopicTableViewCell::summaryText(const GGTopicItem& topic) {
    const std::string title = shownText(topic.topicTitle);
    const int type = topic.topicType.intValue();
    // Source picks the wording and type picks the article or parents' meeting form; pairs not
    // listed give nullopt.
    switch (topic.source.intValue()) {
        case 0:
            if (type == 0) return title;
            if (type == 1) {
                const auto role = topic.topicUser ? topic.topicUser->role.integerValue() : -1;
                // The author's role supplies the scope: a principal with title "A" gives
                // "发布了【A】学校家长会", a class teacher "发布了【A】家长会".
                return fmt::format("发布了【{}】{}家长会", title, roleLook(role).scope);
            }
            return std::nullopt;
        case 2:
            if (type == 0) return fmt::format("我在翎川汇推荐这篇文章《{}》,", title);
            if (type == 1) return fmt::format("我在翎川汇发布了家长会主题【{}】", title);
            return std::nullopt;
        case 3:
            if (type == 0) return fmt::format("精彩推荐《{}》", title);
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Order matters: the name is sized before the mark is placed after it, and the date before the
// photo marker is placed to its left. Call it again after setTopic, which only stores the topic.
void GGTopicTableViewCell::layoutCellSubviews() {
    if (!topic_) return;
    const auto& user = topic_->topicUser;
    const double rowWidth = bounds().width();

    if (auto avatar = avatarImageView()) {
        // Without an author an empty value is passed for the address, along with the placeholder
        // image.
        ViewImageLoader::setImageForView(avatar, user ? user->imageUrl : foundation::Value(),
                                         foundation::Value(kAvatarPlaceholder));
        avatar->setUserInteractionEnabled(true);
        // This method runs again for every topic a reused row shows, but the tap action is needed
        // once. It looks up the current topic when tapped, so it stays right after reuse.
        if (!avatarTapInstalled_) {
            avatarTapInstalled_ = true;
            // The cell's view tree owns the avatar and so the block; a strong capture would form a
            // cycle and the cell would never be freed.
            std::weak_ptr<GGTopicTableViewCell> weak = std::static_pointer_cast<GGTopicTableViewCell>(self());
            QVView::setTapActionWithBlock(*avatar, [weak] {
                if (auto cell = weak.lock()) cell->tapAvatarImageView();
            });
        }
    }

    if (auto badge = bageButton()) {
        const long long count = topic_->amountNewReply.integerValue();
        // Set both ways, so a reused row shows its badge again when the next topic has replies.
        badge->setHidden(count == 0);
        if (count != 0) badge->setTitle(fmt::format("{}", count), ui::ControlState::Normal);
    }

    const RoleLook look = roleLook(user ? user->role.integerValue() : -1);
    auto name = nameLabel();
    if (name) {
        name->setText(user ? shownText(user->userName()) : std::string());
        // Measures the natural width with no limit, then caps it: a class teacher's name needing
        // 120 points gets 98, one needing 60 keeps 60.
        const ui::Size fitted = name->sizeThatFits({std::numeric_limits<double>::max(), name->frame().height()});
        ui::Rect f = name->frame();
        f.size.width = std::min(fitted.width, look.nameWidth);
        name->setFrame(f);
    }
    if (auto mark = markLabel()) {
        mark->setHidden(look.mark == nullptr);
        if (look.mark) {
            mark->setText(look.mark);
            ui::Rect f = mark->frame();
            // Adds 6 points so the centred text has 3 on either side: text 33 wide gives a mark of
            // 39.
            f.size.width = mark->sizeThatFits({std::numeric_limits<double>::max(), f.height()}).width + 6;
            mark->setFrame(f);
        }
        if (name) QVView::setLeft(*mark, name->frame().maxX() + 2);
    }

    if (auto description = discriptionLabel()) description->setText(user ? shownText(user->compName) : std::string());

    // A reused row must not keep the summary of the topic it showed before.
    if (auto summary = contentLabel()) summary->setText(summaryText(*topic_).value_or(""));

    auto date = dateLabel();
    if (date) {
        date->setText(reply_time::text(topic_->topicTime));
        ui::Rect f = date->frame();
        f.size.width = date->sizeThatFits({std::numeric_limits<double>::max(), f.height()}).width;
        // Keeps the date's right edge 10 points from the row's edge: in a 320-point row a date 50
        // wide starts at 260, and the photo marker then ends at 258.
        f.origin.x = rowWidth - 10 - f.size.width;
        date->setFrame(f);
    }
    if (auto photo = photoImageView()) {
        if (date) QVView::setRight(*photo, date->frame().x() - 2);
        photo->setHidden(topic_->existsImage.integerValue() != 1);
    }
}

void GGTopicTableViewCell::tapAvatarImageView() {
    auto d = delegate();
    if (!d) return;
    // The delegate is still told when there is no topic or author, with an empty id.
    const auto& user = topic_ ? topic_->topicUser : nullptr;
    d->didClickUserWithUserId(user ? user->userId.description() : std::string());
}
