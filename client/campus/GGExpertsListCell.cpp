/*
 * Builds, fills and measures the card row of an answered question. cellFromNib registers buildCell
 * under the interface name and loads a cell, whose views are reached through weak outlets;
 * awakeFromNib adds the border and the avatar's tap action. setReply stores the reply and asks for
 * layout, and layoutSubviews then writes the texts and sizes the card. cellReplyHeightWith
 * measures the same question text on a prototype, so its sum must change together with the
 * layout's.
 */
#include "campus/GGExpertsListCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "core/ViewImageLoader.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

constexpr double kCardWidth = 304;
constexpr double kHeaderHeight = 42;
constexpr double kTextWidth = kCardWidth - 16;
// The name starts at 44, so at its widest it ends at 204, where the time label begins.
constexpr double kNameLimit = 160;

std::string questionText(const GGReply& reply) { return fmt::format("问: {}", shownText(reply.content)); }

void buildCell(ui::NibContext& nib) {
    auto cell = ui::make<GGExpertsListCell>(ui::Rect{0, 0, 320, 80}, ui::TableViewCellStyle::Default,
                                            GGExpertsListCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    content->setBackgroundColor(ui::Color::clear());
    auto card = ui::make<ui::View>(ui::Rect{8, 8, kCardWidth, 72});
    card->setBackgroundColor(ui::Color::white());
    auto header = ui::make<ui::View>(ui::Rect{0, 0, kCardWidth, kHeaderHeight});
    header->setBackgroundColor(ui::Color::clear());
    auto icon = ui::make<ui::ImageView>(ui::Rect{8, 8, 28, 28});
    icon->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto name = plainLabel(ui::Rect{44, 13, kNameLimit, 18}, 14, ui::Color::rgb255(87, 107, 149));
    auto time = plainLabel(ui::Rect{204, 13, 92, 18}, 11, ui::Color::rgb255(153, 153, 153));
    time->setTextAlignment(ui::TextAlignment::Right);
    header->addSubview(icon);
    header->addSubview(name);
    header->addSubview(time);
    auto text = plainLabel(ui::Rect{8, kHeaderHeight, kTextWidth, 20}, 15, ui::Color::rgb255(51, 51, 51));
    text->setNumberOfLines(0);
    card->addSubview(header);
    card->addSubview(text);
    content->addSubview(card);
    // The outlets are weak: the views stay alive through the view tree, in which the content view
    // holds the card and the card holds the rest.
    GGExpertsListCell::Outlets o;
    o.customContentView = card;
    o.headerView = header;
    o.contentLabel = text;
    o.teacherNameLabel = name;
    o.timeLabel = time;
    o.replyerIcon = icon;
    cell->connect(std::move(o));
    nib.addTopLevel(cell);
}

}  // namespace

GGExpertsListCell::~GGExpertsListCell() = default;

std::shared_ptr<GGExpertsListCell> GGExpertsListCell::cellFromNib() {
    // The flag puts the registration before the first load, even if several threads arrive
    // together, and skips it afterwards.
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildCell); });
    return ui::NibRegistry::loadAs<GGExpertsListCell>(kNibName);
}

// Needs the outlets connected beforehand, since a missing one is skipped silently and would leave
// the card without a border or the avatar without its tap.
void GGExpertsListCell::awakeFromNib() {
    if (auto card = outlets_.customContentView.lock()) {
        card->layer().setBorderWidth(0.5);
        card->layer().setBorderColor(ui::Color::rgb255(199, 199, 199));
    }
    if (auto icon = outlets_.replyerIcon.lock()) {
        icon->setUserInteractionEnabled(true);
        // Weak, so that the action on the avatar does not keep its own cell alive.
        std::weak_ptr<GGExpertsListCell> weak = std::static_pointer_cast<GGExpertsListCell>(shared_from_this());
        QVView::setTapActionWithBlock(*icon, [weak] {
            if (auto cell = weak.lock()) cell->tapHeaderImageView();
        });
    }
}

double GGExpertsListCell::cellReplyHeightWith(const std::shared_ptr<GGReply>& reply) {
    static std::shared_ptr<GGExpertsListCell> prototype;
    static std::once_flag once;
    // The static pointer keeps the prototype's view tree alive, so its outlets can still be locked
    // on later calls.
    std::call_once(once, [] { prototype = cellFromNib(); });
    auto header = prototype->outlets_.headerView.lock();
    auto text = prototype->outlets_.contentLabel.lock();
    if (!header || !text) return 0;
    // A null reply is measured as a default GGReply, so the row still gets a height that includes
    // the prefix.
    text->setText(reply ? questionText(*reply) : questionText(GGReply()));
    // The 25 is 8 above the card, 9 under the text and 8 below the card. A text 36 high gives 42 +
    // 36 + 25 = 103, with the card reaching from 8 to 95.
    return QVView::bottom(*header) + fittingHeight(*text) + 25;
}

// The texts change at the next layout pass, not here.
void GGExpertsListCell::setReply(std::shared_ptr<GGReply> reply) {
    reply_ = std::move(reply);
    setNeedsLayout();
}

void GGExpertsListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto icon = outlets_.replyerIcon.lock();
    if (icon) {
        icon->layer().setCornerRadius(4);
        icon->setClipsToBounds(true);
    }
    if (!reply_) return;
    const auto& user = reply_->replyer;
    if (auto name = outlets_.teacherNameLabel.lock()) {
        name->setText(user ? shownText(user->userName()) : std::string());
        // Measured on a nearly unbounded line, then capped: 71.3 becomes 72, while 210 becomes
        // 160.
        const double width = std::min(kNameLimit, std::ceil(name->sizeThatFits({1000, name->frame().height()}).width));
        QVView::setWidth(*name, width);
    }
    if (auto time = outlets_.timeLabel.lock()) {
        time->setText(reply_time::text(reply_->replyTime));
    }
    if (auto text = outlets_.contentLabel.lock()) {
        text->setText(questionText(*reply_));
        // The text's height has to be set first, because the card's height is taken from the
        // text's bottom edge.
        QVView::setHeight(*text, fittingHeight(*text));
        if (auto card = outlets_.customContentView.lock()) QVView::setHeight(*card, QVView::bottom(*text) + 9);
    }
    if (icon) {
        // Without a user the image value is empty and the student placeholder is chosen.
        const bool staff = user && user->role.integerValue() != 0;
        ViewImageLoader::setImageForView(
            icon, user ? user->imageUrl : foundation::Value(),
            foundation::Value(staff ? "placeholder_header_teacher" : "placeholder_header_student"));
    }
}

void GGExpertsListCell::tapHeaderImageView() {
    if (auto d = delegate()) d->didTapHeaderImageViewWithReply(reply_);
}
