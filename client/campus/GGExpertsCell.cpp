/*
 * Builds, fills and measures the table row that shows one answer. setUp creates the subviews with
 * provisional frames; a caller then stores an answer with setReply and calls layoutCellSubviews,
 * which writes the texts and settles the frames that depend on them. cellHeightWith gives the
 * height without needing a cell, through the same contentHeight and constants as the layout, so
 * the row and its background agree.
 */
#include "campus/GGExpertsCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "core/ViewImageLoader.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Layer.h"

namespace {

constexpr double kContentX = 62;
// 320 less the left edge of 62 and a right margin of 15 leaves 243.
constexpr double kContentWidth = 320 - kContentX - 15;
constexpr double kSubTitleBottom = 48;

std::string answerText(const GGReply& reply) { return fmt::format("答: {}", shownText(reply.content)); }

// Measures on one label kept between calls. It has to match contentLabel_ in font size, width and
// line setting, or answers would be cut off or leave a gap. Rounding up keeps a fraction of a
// point from clipping the last line: 35.2 becomes 36.
double contentHeight(const std::string& text) {
    static auto prototype = [] {
        auto l = plainLabel(ui::Rect(kContentX, kSubTitleBottom, kContentWidth, 20), 15, ui::Color::black());
        l->setNumberOfLines(0);
        return l;
    }();
    prototype->setText(text);
    return std::ceil(prototype->sizeThatFits({kContentWidth, std::numeric_limits<double>::max()}).height);
}

}  // namespace

GGExpertsCell::GGExpertsCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

void GGExpertsCell::setUp() {
    ui::TableViewCell::setUp();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    auto content = contentView();
    backgroudImageView_ = ui::make<ui::ImageView>(ui::Rect(8, 0, 304, 60));
    content->addSubview(backgroudImageView_);
    headerImageView_ = ui::make<ui::ImageView>(ui::Rect(16, 10, 38, 38));
    headerImageView_->layer().setCornerRadius(4);
    headerImageView_->setClipsToBounds(true);
    headerImageView_->setUserInteractionEnabled(true);
    content->addSubview(headerImageView_);
    nameLabel_ = plainLabel(ui::Rect(kContentX, 10, 170, 18), 15, ui::Color::rgb255(87, 107, 149));
    subTitleLabel_ =
        plainLabel(ui::Rect(kContentX, 30, 170, kSubTitleBottom - 30), 12, ui::Color::rgb255(153, 153, 153));
    timeLabel_ = plainLabel(ui::Rect(230, 10, 75, 18), 11, ui::Color::rgb255(153, 153, 153));
    timeLabel_->setTextAlignment(ui::TextAlignment::Right);
    contentLabel_ = plainLabel(ui::Rect(kContentX, kSubTitleBottom, kContentWidth, 20), 15, ui::Color::black());
    contentLabel_->setNumberOfLines(0);
    separatorLine_ = ui::make<ui::View>(ui::Rect(kContentX, 0, kContentWidth, 0.5));
    separatorLine_->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    for (const auto& v :
         {std::shared_ptr<ui::View>(nameLabel_), std::shared_ptr<ui::View>(subTitleLabel_),
          std::shared_ptr<ui::View>(timeLabel_), std::shared_ptr<ui::View>(contentLabel_), separatorLine_})
        content->addSubview(v);
    // The weak pointer keeps the tap action from holding the cell that owns the avatar.
    // shared_from_this needs the cell to be in a shared_ptr already, so this can't move to the
    // constructor.
    std::weak_ptr<GGExpertsCell> weak = std::static_pointer_cast<GGExpertsCell>(shared_from_this());
    QVView::setTapActionWithBlock(*headerImageView_, [weak] {
        if (auto cell = weak.lock()) cell->tapHeaderImageView();
    });
}

// An answer 36 high gives 48 + 36 + 20 = 104; a null reply gives 68.
double GGExpertsCell::cellHeightWith(const std::shared_ptr<GGReply>& reply) {
    return kSubTitleBottom + (reply ? contentHeight(answerText(*reply)) : 0) + 20;
}

// setReply only stores the answer, so the row changes only when this is called after it. With no
// answer set, texts and frames stay as they were.
void GGExpertsCell::layoutCellSubviews() {
    if (!reply_) return;
    const auto& user = reply_->replyer;
    timeLabel_->setText(reply_time::text(reply_->createTime));
    nameLabel_->setText(user ? shownText(user->userName()) : std::string());
    const double nameWidth = std::min(170.0, std::ceil(nameLabel_->sizeThatFits({1000, 18}).width));
    ui::Rect name = nameLabel_->frame();
    name.size.width = nameWidth;
    nameLabel_->setFrame(name);
    subTitleLabel_->setText(user ? shownText(user->compName) : std::string());
    const std::string text = answerText(*reply_);
    contentLabel_->setText(text);
    const double height = contentHeight(text);
    contentLabel_->setFrame(ui::Rect(kContentX, kSubTitleBottom, kContentWidth, height));
    // An answer without a user counts as not staff and gets the student placeholder.
    const bool staff = user && user->role.integerValue() != 0;
    ViewImageLoader::setImageForView(
        headerImageView_, user ? user->imageUrl : foundation::Value(),
        foundation::Value(staff ? "placeholder_header_teacher" : "placeholder_header_student"));
    // With an answer 36 high the line lies at 90 and the background ends at 104, the height
    // cellHeightWith returns.
    separatorLine_->setFrame(ui::Rect(kContentX, kSubTitleBottom + height + 6, kContentWidth, 0.5));
    backgroudImageView_->setFrame(ui::Rect(8, 0, 304, kSubTitleBottom + height + 20));
}

// Sets both the image and the line's visibility either way, so a reused row loses the look of its
// former position.
void GGExpertsCell::setIsLast(bool last) {
    if (last) {
        backgroudImageView_->setImage(
            ui::Image::named("bg_white_content_bottom").resizable(ui::EdgeInsets{0, 0, 1, 0}));
    } else {
        backgroudImageView_->setImage(ui::Image::named("bg_white_content_middle"));
    }
    separatorLine_->setHidden(last);
}

void GGExpertsCell::tapHeaderImageView() {
    if (auto d = delegate_.lock()) d->didTapHeaderImageView(reply_);
}
