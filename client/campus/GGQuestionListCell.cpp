/*
 * Builds the question card in code, registers that builder under the nib name, and fills and sizes
 * the card from a GGAsk. setAsk stores the question and asks for layout; layoutSubviews then
 * writes the labels and stretches the text and the card. cellAskHeightWith predicts the same
 * height on a separate prototype, so its sums and those of layoutSubviews have to change together.
 * Both take their text from questionListQuestionText, which keeps the measured string equal to the
 * shown one.
 */
#include "campus/GGQuestionListCell.h"

#include <fmt/format.h>

#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/ReplyTime.h"
#include "foundation/Strings.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

constexpr double kQuestionListCardWidth = 304;
// Leaves 10 points on either side of the text inside the card: 304 - 20 = 284.
constexpr double kQuestionListTextWidth = kQuestionListCardWidth - 20;

std::string questionListQuestionText(const GGAsk* ask) {
    return fmt::format("问 ：{}", ask ? shownText(ask->content) : "");
}

void questionListBuildCell(ui::NibContext& nib) {
    auto cell = ui::make<GGQuestionListCell>(ui::Rect{0, 0, 320, 70}, ui::TableViewCellStyle::Default,
                                             GGQuestionListCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    content->setBackgroundColor(ui::Color::clear());
    auto card = ui::make<ui::View>(ui::Rect{8, 8, kQuestionListCardWidth, 62});
    card->setBackgroundColor(ui::Color::white());
    auto name = plainLabel(ui::Rect{10, 9, 180, 18}, 14, ui::Color::rgb255(87, 107, 149));
    auto time = plainLabel(ui::Rect{194, 9, 100, 18}, 11, ui::Color::rgb255(153, 153, 153));
    time->setTextAlignment(ui::TextAlignment::Right);
    auto text = plainLabel(ui::Rect{10, 33, kQuestionListTextWidth, 20}, 15, ui::Color::rgb255(51, 51, 51));
    text->setNumberOfLines(0);
    card->addSubview(name);
    card->addSubview(time);
    card->addSubview(text);
    content->addSubview(card);
    GGQuestionListCell::Outlets o;
    o.customContentView = card;
    o.nameLabel = name;
    o.timeLabel = time;
    o.contentLabel = text;
    cell->connect(std::move(o));
    nib.addTopLevel(cell);
}

}  // namespace

GGQuestionListCell::~GGQuestionListCell() = default;

std::shared_ptr<GGQuestionListCell> GGQuestionListCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, questionListBuildCell); });
    return ui::NibRegistry::loadAs<GGQuestionListCell>(kNibName);
}

void GGQuestionListCell::awakeFromNib() {
    if (auto card = outlets_.customContentView.lock()) {
        card->layer().setBorderWidth(0.5);
        card->layer().setBorderColor(ui::Color::rgb255(199, 199, 199));
    }
}

// Without an asker the name is empty and mother is false, so the result ends in "同学爸爸".
std::string GGQuestionListCell::askerText(const GGUserItem* asker) {
    // The name's first letter is cut from the name as it came and then isolated.
    const std::string name = asker ? asker->sentUserName() : std::string();
    const bool mother = asker && asker->userGender.boolValue();
    return fmt::format("{}{}{}", outside_text::isolated(foundation::utf16Prefix(name, 1)), "同学",
                       mother ? "妈妈" : "爸爸");
}

double GGQuestionListCell::cellAskHeightWith(const std::shared_ptr<GGAsk>& ask) {
    static std::shared_ptr<GGQuestionListCell> prototype;
    static std::once_flag once;
    // This flag is separate from the one inside cellFromNib, so the nested call_once does not wait
    // on itself.
    std::call_once(once, [] { prototype = cellFromNib(); });
    auto text = prototype->outlets_.contentLabel.lock();
    if (!text) return 0;
    text->setText(questionListQuestionText(ask.get()));
    // The 18 is the 10 below the text inside the card plus the card's own offset of 8 in the row.
    // With the text at 33 and 40 tall this gives 33 + 40 + 18 = 91, the same as 8 + (33 + 40 +
    // 10).
    return QVView::top(*text) + fittingHeight(*text) + 18;
}

void GGQuestionListCell::setAsk(std::shared_ptr<GGAsk> ask) {
    ask_ = std::move(ask);
    setNeedsLayout();
}

void GGQuestionListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!ask_) return;
    if (auto name = outlets_.nameLabel.lock()) name->setText(askerText(ask_->asker.get()));
    if (auto time = outlets_.timeLabel.lock()) {
        const std::optional<foundation::Date> date = reply_time::date(ask_->createTime);
        // No date blanks the label, which also wipes the day left by an earlier question in a
        // reused cell.
        time->setText(date ? GGUtil::tranDate(*date, "yyyy-MM-dd") : std::string());
    }
    if (auto text = outlets_.contentLabel.lock()) {
        text->setText(questionListQuestionText(ask_.get()));
        // The card's height is taken from the bottom of the text, so the text must be resized
        // first.
        QVView::setHeight(*text, fittingHeight(*text));
        if (auto card = outlets_.customContentView.lock()) QVView::setHeight(*card, QVView::bottom(*text) + 10);
    }
}
