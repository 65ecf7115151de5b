/*
 * Builds the question row and decides what its button offers the current viewer. On layout the
 * session's user is compared with the ids of those who asked, which picks the button's wording and
 * whether it takes taps. A tap goes to the delegate with the question and its row, and the count
 * shown is not changed here.
 */
#include "meetings/GGMeetingDetailQesionCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGMeetingDetailQesionCellNib(ui::NibContext& nib) {
    const double h = GGMeetingDetailQesionCell::kRowHeight;
    auto cell = ui::make<GGMeetingDetailQesionCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                                    GGMeetingDetailQesionCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::white());
    auto content = cell->contentView();
    auto icon = ui::make<ui::ImageView>(ui::Rect(12, 11, 20, 20));
    content->addSubview(icon);
    // Shares the icon's frame and is added after it, so the number is drawn over the rank mark;
    // its clear background lets the mark show through.
    auto number = ui::make<ui::Label>(ui::Rect(12, 11, 20, 20));
    number->setFont(ui::Font::systemFont(13));
    number->setTextColor(ui::Color::rgb255(153, 153, 153));
    number->setTextAlignment(ui::TextAlignment::Center);
    number->setBackgroundColor(ui::Color::clear());
    content->addSubview(number);
    // The title runs from 40 to 236 and the button from 242 to 310, which leaves six points
    // between them.
    auto title = ui::make<ui::Label>(ui::Rect(40, 0, 196, h));
    title->setFont(ui::Font::systemFont(14));
    title->setTextColor(ui::Color::rgb255(51, 51, 51));
    title->setBackgroundColor(ui::Color::clear());
    content->addSubview(title);
    // Centred in the 42-point row: 8 above, 26 high, 8 below.
    auto button = ui::make<ui::Button>(ui::Rect(242, 8, 68, 26));
    button->titleLabel()->setFont(ui::Font::systemFont(12));
    button->setTitleColor(ui::Color::rgb255(3, 162, 221), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(160, 160, 160), ui::ControlState::Disabled);
    button->layer().setBorderWidth(0.5);
    button->layer().setBorderColor(ui::Color::rgb255(200, 200, 200));
    button->layer().setCornerRadius(3);
    content->addSubview(button);
    auto line = ui::make<ui::View>(ui::Rect(0, h - 0.5, 320, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    content->addSubview(line);
    // connect() takes icon, title, button, number, which is not the order in which the views are
    // created above.
    cell->connect(icon, title, button, number);
    button->addTarget<GGMeetingDetailQesionCell>(
        cell, ui::ControlEvent::TouchUpInside,
        [](GGMeetingDetailQesionCell& c, ui::Control& sender) { c.sameQuestionButtonAction(&sender); });
    cell->awakeFromNib();
    nib.addTopLevel(cell);
}

}  // namespace

GGMeetingDetailQesionCell::~GGMeetingDetailQesionCell() = default;

std::shared_ptr<GGMeetingDetailQesionCell> GGMeetingDetailQesionCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingDetailQesionCellNib); });
    return ui::NibRegistry::loadAs<GGMeetingDetailQesionCell>(kNibName);
}

void GGMeetingDetailQesionCell::connect(std::shared_ptr<ui::ImageView> icon, std::shared_ptr<ui::Label> title,
                                        std::shared_ptr<ui::Button> button, std::shared_ptr<ui::Label> number) {
    iconImageView_ = std::move(icon);
    titleLabel_ = std::move(title);
    sameQuetionButton_ = std::move(button);
    numberLabel_ = std::move(number);
}

void GGMeetingDetailQesionCell::layoutCellSubviews() {
    // Without a question the row keeps its former text and button state.
    if (!question_) return;
    titleLabel_->setText(shownText(question_->questionContent));
    const int asked = question_->amountAsker.intValue();
    auto user = SessionStore::currentUser();
    // With nobody signed in the viewer is treated as a parent who has not asked, so the button
    // still takes taps.
    const bool parent = !user || user->role.intValue() == 0;
    // Staff start as having asked, which gives them the plain count without a search through the
    // ids.
    bool hasAsked = !parent;
    if (parent && user) {
        const std::string me = outside_text::text(user->userId);
        const auto& ids = *question_->arkerUIds();
        // Ids come as numbers or as text: compared by their text.
        hasAsked = std::any_of(ids.begin(), ids.end(), [&](const foundation::Value& id) {
            // Nil and null entries are skipped first, so their description can never match the
            // user's id. An id held as the number 57 matches the text "57".
            return !id.isNil() && !id.isNull() && id.description() == me;
        });
    }
    // The format is picked at run time, so it needs fmt::runtime in place of the compile-time
    // check. With 3 askers the title is "已问3" or "+同问3".
    sameQuetionButton_->setTitle(fmt::format(fmt::runtime(hasAsked ? kAskedFormat : kAlsoAskFormat), asked),
                                 ui::ControlState::Normal);
    // Set in both directions on each layout, because a reused row may still carry the state of the
    // question it showed before.
    sameQuetionButton_->setUserInteractionEnabled(!hasAsked);
}

void GGMeetingDetailQesionCell::sameQuestionButtonAction(ui::Control*) {
    // The row is sent as last set through setIndexPath(), so the screen has to renew it when rows
    // move.
    if (auto d = delegate()) d->didClickSameQuestionWithQuestion(question_, indexPath_);
}
