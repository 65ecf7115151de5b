/*
 * Builds a list row in code and fills it from a topic. cellFromNib registers the builder once and
 * loads a cell with its three views connected. setMeeting only stores the topic, so
 * layoutCellSubviews has to be called afterwards for the row to show it.
 */
#include "me/GGMyShareCell.h"

#include <mutex>

#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "kit/ShownText.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGMyShareCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGMyShareCell>(ui::Rect{0, 0, 320, GGMyShareCell::kRowHeight}, ui::TableViewCellStyle::Default,
                                        GGMyShareCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::white());
    auto title = ui::make<ui::Label>(ui::Rect{16, 10, 260, 22});
    title->setFont(ui::Font::systemFont(15));
    title->setTextColor(ui::Color::rgb255(51, 51, 51));
    cell->contentView()->addSubview(title);
    auto time = ui::make<ui::Label>(ui::Rect{16, 34, 200, 16});
    time->setFont(ui::Font::systemFont(12));
    time->setTextColor(ui::Color::rgb255(150, 150, 150));
    cell->contentView()->addSubview(time);
    // Centred in the 60-point row (23 + 14 / 2 = 30) and ending at 304, which leaves 16 points on
    // the right, like the title's left inset.
    auto mark = ui::make<ui::ImageView>(ui::Rect{288, 23, 16, 14});
    mark->setImage(ui::Image::named("icon_share_image"));
    cell->contentView()->addSubview(mark);
    auto line = ui::make<ui::View>(ui::Rect{0, GGMyShareCell::kRowHeight - 0.5, 320, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
    // The flexible top margin holds the line at the bottom edge and the flexible width stretches
    // it when the row is resized.
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    cell->contentView()->addSubview(line);
    cell->connect(title, time, mark);
    nib.addTopLevel(cell);
}

}  // namespace

GGMyShareCell::~GGMyShareCell() = default;

std::shared_ptr<GGMyShareCell> GGMyShareCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMyShareCellNib); });
    return ui::NibRegistry::loadAs<GGMyShareCell>(kNibName);
}

void GGMyShareCell::connect(std::weak_ptr<ui::Label> title, std::weak_ptr<ui::Label> time,
                            std::weak_ptr<ui::ImageView> mark) {
    myShareTitleLabel_ = std::move(title);
    timeLabel_ = std::move(time);
    shareImageView_ = std::move(mark);
}

void GGMyShareCell::layoutCellSubviews() {
    if (!meeting_) return;
    if (auto title = myShareTitleLabel()) title->setText(shownText(meeting_->topicTitle));
    if (auto time = timeLabel()) {
        time->setText(reply_time::text(meeting_->topicTime));
    }
    // A missing image list is tested before it is dereferenced, and missing and empty both hide
    // the mark. The flag is set either way, so a refilled row does not keep the earlier topic's
    // state.
    if (auto mark = shareImageView()) mark->setHidden(!meeting_->images || meeting_->images->empty());
}

void GGMyShareCell::setHighlighted(bool highlighted, bool animated) {
    // The base class runs first so that the colour set here has the last word. It changes at once
    // even when animated is true, and the white restored must match the builder's background.
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}
