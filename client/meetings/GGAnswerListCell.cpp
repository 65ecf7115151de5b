/*
 * Builds the answer cell in code, fills it from its reply item and computes the row height for a
 * reply. Measuring and filling go through the same label setup and the same height helper, so the
 * height reported for a row fits the text later shown in it. Setting the question only stores it:
 * layoutCellSubviews must run afterwards for the cell to show it.
 */
#include "meetings/GGAnswerListCell.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "core/ViewImageLoader.h"
#include "foundation/NotificationCenter.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/MeetingCommentLayout.h"
#include "meetings/MeetingLine.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGAnswerListCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGAnswerListCell>(ui::Rect{0, 0, 320, 80}, ui::TableViewCellStyle::Default,
                                           GGAnswerListCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::white());
    auto content = cell->contentView();
    auto photo = ui::make<ui::ImageView>(ui::Rect(12, 12, 40, 40));
    content->addSubview(photo);
    auto name = plainLabel(*content, ui::Rect(60, 12, 100, 18), 14, ui::Color::rgb255(48, 48, 48));
    auto mark = plainLabel(*content, ui::Rect(164, 13, 36, 16), 11, ui::Color::white());
    mark->setBackgroundColor(ui::Color::rgb255(255, 150, 40));
    mark->setTextAlignment(ui::TextAlignment::Center);
    mark->layer().setCornerRadius(2);
    mark->setClipsToBounds(true);
    auto time = plainLabel(*content, ui::Rect(200, 12, 108, 18), 11, ui::Color::rgb255(153, 153, 153));
    time->setTextAlignment(ui::TextAlignment::Right);
    auto text = plainLabel(*content, ui::Rect(60, 36, 248, 20), 14, ui::Color::rgb255(70, 70, 70));
    text->setNumberOfLines(10);
    // The hairline occupies the last half point of the 80-point cell (79.5 + 0.5). The flexible
    // top margin keeps it on the bottom edge when the row gets another height.
    auto line = addMeetingLine(*content, ui::Rect(0, 79.5, 320, 0.5));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    // Four of these arguments are labels of the same type, so a swapped order would still compile
    // and put texts in the wrong places.
    cell->connect(photo, name, time, text, mark);
    nib.addTopLevel(cell);
}

// Empty text takes no height. Otherwise the text gets what it needs, capped at ten lines to match
// the label's line limit: with 17-point lines, twelve lines need 204 points and get 170.
double answerListContentHeight(const ui::Label& label, const std::string& text) {
    if (text.empty()) return 0;
    const double line = label.font().lineHeight();
    const double needed = meeting_comment::textHeight(label, text);
    return std::min(needed, line * 10);
}

}  // namespace

GGAnswerListCell::~GGAnswerListCell() = default;

std::shared_ptr<GGAnswerListCell> GGAnswerListCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGAnswerListCellNib); });
    return ui::NibRegistry::loadAs<GGAnswerListCell>(kNibName);
}

void GGAnswerListCell::connect(std::shared_ptr<ui::ImageView> photo, std::shared_ptr<ui::Label> name,
                               std::shared_ptr<ui::Label> time, std::shared_ptr<ui::Label> content,
                               std::shared_ptr<ui::Label> mark) {
    teacherPhotos_ = std::move(photo);
    teacherName_ = std::move(name);
    answerTime_ = std::move(time);
    answerContent_ = std::move(content);
    markLabel_ = std::move(mark);
}

// The text starts 36 points down in the prototype, so a 20-point text gives a row of 36 + 20 + 10
// = 66, and an empty one 46. Each call overwrites the prototype's text and height, so nothing
// carries over from the previous answer.
double GGAnswerListCell::cellHeightWith(const GGReplyMsgItem& answer) {
    static const std::shared_ptr<GGAnswerListCell> prototype = cellFromNib();
    auto& text = *prototype->answerContent_;
    const std::string content = shownText(answer.replyContent);
    text.setText(content);
    QVView::setHeight(text, answerListContentHeight(text, content));
    return text.frame().maxY() + 10;
}

void GGAnswerListCell::layoutCellSubviews() {
    if (!question_) return;
    const auto& user = question_->replyUser;
    teacherName_->setText(user ? shownText(user->userName()) : "");
    answerTime_->setText(meeting_comment::dateText(question_->replyTime));
    const std::string content = shownText(question_->replyContent);
    answerContent_->setText(content);
    QVView::setHeight(*answerContent_, answerListContentHeight(*answerContent_, content));
    static const char* const kMarks[] = {"级长", "校长", "辅导员", "班主任"};
    // A reply without a user counts as role 0 and so gets no badge. Roles 2 to 5 index the four
    // marks from 0 to 3, so a new mark needs the range check below widened with it.
    const int role = user ? user->role.intValue() : 0;
    // A reused cell must not keep the badge of the answer it showed before: only the staff
    // roles have one.
    const bool staff = role >= 2 && role <= 5;
    markLabel_->setHidden(!staff);
    markLabel_->setText(staff ? kMarks[role - 2] : "");
    teacherName_->sizeToFit();
    markLabel_->sizeToFit();
    // The extra 6 points leave 3 on each side of the centred mark. The name must already be sized
    // by now: if it ends at 102, the badge starts at 105.
    QVView::setWidth(*markLabel_, markLabel_->frame().width() + 6);
    QVView::setLeft(*markLabel_, teacherName_->frame().maxX() + 3);
    QVView::setCenterY(*markLabel_, teacherName_->center().y);
    teacherPhotos_->layer().setCornerRadius(4);
    teacherPhotos_->setClipsToBounds(true);
    teacherPhotos_->setUserInteractionEnabled(true);
    ViewImageLoader::setImageForView(teacherPhotos_, user ? user->imageUrl : foundation::Value(),
                                     foundation::Value("placeholder_header_teacher"));
    // The cell owns the photo, which holds this block, so a strong capture would keep the cell
    // alive in a cycle.
    std::weak_ptr<GGAnswerListCell> weak = std::static_pointer_cast<GGAnswerListCell>(self());
    QVView::setTapActionWithBlock(*teacherPhotos_, [weak] {
        if (auto cell = weak.lock()) cell->postViewController();
    });
}

// Reads the question at the time of the tap, so a reused cell posts the id of the answer it holds
// now. Without a question or its user nothing is posted.
void GGAnswerListCell::postViewController() {
    if (!question_ || !question_->replyUser) return;
    foundation::NotificationCenter::defaultCenter().post(kPushUserNotification, question_->replyUser->userId);
}
