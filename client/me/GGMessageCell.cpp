/*
 * Builds a message row in code, fills it from a notice and works out the height it needs. The
 * notice's type code is the key: typeInfo turns it into a label, a layout and a choice of text,
 * and isSystemType decides whether the sender is shown. layoutCellSubView sets the sender part
 * first and then places the texts below it, each position resting on the frames set before.
 * cellHeightWith runs that same layout on a hidden prototype row, so its sums must change together
 * with the layout. Taps on the picture or the name end in jumpToPersonPage, which tells the
 * delegate.
 */
#include "me/GGMessageCell.h"

#include <algorithm>
#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/ReplyTime.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

// A full-width name ends at 55 + 174 = 229, just short of the time label at 232. With a role mark
// beside it the name gives up 31 points.
constexpr double kMessageNameMaxWidth = 174;
constexpr double kNameWithMarkMaxWidth = 143;
// Texts start at 55 and end at 310, which leaves 10 to the right edge of a 320-wide row.
constexpr double kMessageTextWidth = 255;

// Zero lines means no limit; the two body texts use it so that they wrap and their fitted height
// can grow.
std::shared_ptr<ui::Label> messageLabel(const ui::Rect& frame, double size, const ui::Color& color, int lines = 1) {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setNumberOfLines(lines);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

void buildGGMessageCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGMessageCell>(ui::Rect{0, 0, 320, 80}, ui::TableViewCellStyle::Default,
                                        GGMessageCell::kReuseIdentifier);
    auto content = cell->contentView();
    auto header = ui::make<ui::ImageView>(ui::Rect{10, 10, 40, 40});
    content->addSubview(header);
    auto name = messageLabel({55, 6, kMessageNameMaxWidth, 23}, 15, ui::Color::rgb255(10, 140, 170));
    content->addSubview(name);
    auto mark = messageLabel({0, 9, 40, 17}, 11, ui::Color::white());
    mark->setBackgroundColor(ui::Color::rgb255(255, 153, 0));
    mark->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(mark);
    auto time = messageLabel({232, 6, 80, 23}, 11, ui::Color::rgb255(160, 160, 160));
    time->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(time);
    auto type = messageLabel({55, 29, kMessageTextWidth, 18}, 13, ui::Color::rgb255(120, 120, 120));
    content->addSubview(type);
    auto line = ui::make<ui::ImageView>(ui::Rect{55, 49, 2, 20});
    content->addSubview(line);
    // Set in by 8 to clear the vertical line and narrowed by the same 8, so it ends at 310 like
    // the text below it.
    auto quoted = messageLabel({63, 53, kMessageTextWidth - 8, 17}, 13, ui::Color::rgb255(130, 130, 130), 0);
    content->addSubview(quoted);
    auto text = messageLabel({55, 49, kMessageTextWidth, 18}, 14, ui::Color::rgb255(51, 51, 51), 0);
    content->addSubview(text);
    // The order must follow the fields of Outlets. Six of them are labels, so a swap would still
    // compile: here the quoted label becomes content and the notice's text label becomes
    // exContent.
    cell->connect({header, name, time, type, quoted, text, mark, line});
    nib.addTopLevel(cell);
}

// The height a label's text needs at its width.
double messageFittedHeight(const ui::Label& l) {
    // Empty text counts as exactly 0, which the quote layout relies on to drop the line and its
    // gaps.
    if (l.text().empty()) return 0;
    // The height of 1e6 is in effect unlimited. The label's present width decides the wrapping, so
    // the width has to be final before this is called.
    return l.sizeThatFits({l.frame().width(), 1e6}).height;
}

}  // namespace

GGMessageCell::~GGMessageCell() = default;

GGMessageCell::TypeInfo GGMessageCell::typeInfo(long long type) {
    switch (type) {
        case 1: return {"对您说", Layout::Plain, true};
        case 2: return {"回复您的话题", Layout::Quote, false};
        case 3: return {"给了赞", Layout::Plain, false};
        case 4: return {"回复您的提问", Layout::Quote, false};
        case 5: return {"转发了您的", Layout::Quote, false};
        // These eight codes must match isSystemType, because the layout takes the label and text
        // choice from here but the name and position from there.
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 26: return {"", Layout::System, true};
        case 13: return {"评论了您的回复", Layout::Quote, false};
        case 14: return {"回复您的提问", Layout::Quote, false};
        case 16: return {"提醒签到", Layout::Plain, true};
        case 17: return {"签到", Layout::Plain, true};
        case 18: return {"家长会讨论", Layout::Quote, false};
        case 20: return {"回复分享", Layout::Quote, false};
        case 21: return {"@提醒", Layout::Plain, true};
        case 23: return {"回复了您的话题", Layout::Quote, false};
        case 24: return {"引用了您的回复", Layout::Quote, false};
        case 27: return {"向您求助", Layout::Quote, false};
        // Codes such as 15, 19, 22 and 25 end here: no label, and the quoted text as the one text
        // shown.
        default: return {"", Layout::Plain, false};
    }
}

bool GGMessageCell::isSystemType(long long type) { return (type >= 6 && type <= 12) || type == 26; }

std::shared_ptr<GGMessageCell> GGMessageCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMessageCellNib); });
    return ui::NibRegistry::loadAs<GGMessageCell>(kNibName);
}

void GGMessageCell::connect(const Outlets& o) {
    headerImageView_ = o.header;
    nameLabel_ = o.name;
    timeLabel_ = o.time;
    typeLabel_ = o.type;
    contentLabel_ = o.content;
    exContentLabel_ = o.exContent;
    markLabel_ = o.mark;
    lineView_ = o.line;
}

// The picture's tap is set once here, whereas the name's tap is set anew on each layout because it
// depends on the notice.
void GGMessageCell::awakeFromNib() {
    if (auto header = headerImageView()) {
        header->layer().setCornerRadius(4);
        header->layer().setMasksToBounds(true);
        header->setUserInteractionEnabled(true);
        // The row owns the picture through its views, and the picture keeps the block, so a strong
        // pointer here would form a cycle and the row would never be freed.
        std::weak_ptr<GGMessageCell> weak = std::static_pointer_cast<GGMessageCell>(shared_from_this());
        QVView::setTapActionWithBlock(*header, [weak] {
            if (auto self = weak.lock()) self->jumpToPersonInfoAction(nullptr);
        });
    }
    if (auto mark = markLabel()) {
        mark->layer().setCornerRadius(2);
        mark->layer().setMasksToBounds(true);
    }
}

void GGMessageCell::layoutCellSubView() {
    if (!message_) return;
    auto name = nameLabel();
    auto time = timeLabel();
    auto type = typeLabel();
    auto content = contentLabel();
    auto exContent = exContentLabel();
    auto mark = markLabel();
    auto line = lineView();
    auto header = headerImageView();
    // Checked before anything is written, so a row with a missing outlet is left untouched rather
    // than half filled.
    if (!name || !time || !type || !content || !exContent || !mark || !line || !header) return;

    const long long code = message_->messageType.integerValue();
    const TypeInfo info = typeInfo(code);
    time->setText(reply_time::text(message_->messageTime));
    type->setText(info.label);
    content->setText(shownText(message_->messageContent));
    exContent->setText(shownText(message_->messageExContent));

    // The sender part: set again on every row, so nothing of an earlier notice stays.
    name->setFrame({55, 6, kMessageNameMaxWidth, 23});
    name->setText("");
    mark->setHidden(true);
    name->setUserInteractionEnabled(false);
    QVView::setTapActionWithBlock(*name, nullptr);
    const bool system = isSystemType(code);
    // Code 11 is a system type that still shows who sent it, so it takes this branch and is left
    // out of the system name and picture further down.
    if (!system || code == 11) {
        const auto& sender = message_->userSender;
        if (sender) {
            // For these three codes the nickname wins: user name "A" with nickname "B" shows "B",
            // while other codes show "A". Either one stands in when the other is empty.
            const bool nickFirst = code == 23 || code == 24 || code == 27;
            const std::string userName = shownText(sender->userName());
            const std::string nick = shownText(sender->nickName);
            if (nickFirst) name->setText(!nick.empty() ? nick : userName);
            else name->setText(!userName.empty() ? userName : nick);
        }
        name->setUserInteractionEnabled(true);
        std::weak_ptr<GGMessageCell> weak = std::static_pointer_cast<GGMessageCell>(shared_from_this());
        QVView::setTapActionWithBlock(*name, [weak] {
            if (auto self = weak.lock()) self->didTapRepostUserName();
        });
        // Without a sender the role is -1, which matches no case and so gives no mark.
        const long long role = sender ? sender->role.integerValue() : -1;
        std::string markText;
        switch (role) {
            case 2: markText = "级长"; break;
            case 3: markText = "校长"; break;
            case 4: markText = "辅导员"; break;
            case 5: markText = "班主任"; break;
            default: break;
        }
        const double maxWidth = markText.empty() ? kMessageNameMaxWidth : kNameWithMarkMaxWidth;
        // The name shrinks to its text so that the mark can follow it closely. Text needing 60
        // gets 60; text needing 200 is cut to 174, or to 143 beside a mark.
        QVView::setWidth(*name, std::min(maxWidth, name->sizeThatFits({maxWidth, 23}).width));
        if (!markText.empty()) {
            mark->setText(markText);
            mark->setHidden(false);
            // The extra 6 leaves 3 on each side of the centred text. The left edge is taken from
            // the name, so the name's width must be set before: a name 60 wide ends at 115 and
            // puts the mark at 117.
            QVView::setWidth(*mark, mark->sizeThatFits({100, 17}).width + 6);
            QVView::setLeft(*mark, QVView::right(*name) + 2);
        }
        ViewImageLoader::setImageForView(header, sender ? sender->imageUrl : foundation::Value(),
                                         foundation::Value("placeholder_header_student"));
    }

    if (info.layout == Layout::Quote) {
        content->setHidden(false);
        line->setHidden(false);
        // The texts go crosswise: the notice's ex content is the quotation and fills the content
        // label, and its own content fills exContent below.
        content->setText(message_->getMessageExContent().value_or(""));
        exContent->setText(message_->getMessageContent().value_or(""));
        line->setImage(ui::Image::named("seperator_reply"));
        // Measure first, then place, since each step uses the one before. With the type label
        // ending at 47 and a quotation 20 high, the quotation starts at 51, the line is 28 high
        // and centred on it from 47 to 75, and the text starts at 77. With no quotation the line
        // has no height and the text starts at 51.
        const double contentHeight = messageFittedHeight(*content);
        QVView::setHeight(*content, contentHeight);
        QVView::setTop(*content, QVView::bottom(*type) + 4);
        QVView::setHeight(*line, contentHeight > 0 ? contentHeight + 8 : 0);
        QVView::setCenterY(*line, QVView::centerY(*content));
        QVView::setTop(*exContent, contentHeight > 0 ? QVView::bottom(*line) + 2 : QVView::top(*line));
        QVView::setHeight(*exContent, messageFittedHeight(*exContent));
        return;
    }

    content->setHidden(true);
    line->setHidden(true);
    // The plain and system layouts show one text, in the exContent label. Type 1 shows the
    // notice's own content, type 3 its ex content.
    exContent->setText(shownText(info.showsContent ? message_->messageContent : message_->messageExContent));
    if (system && code != 11) {
        name->setText(kSystemName);
        name->setFrame({55, 6, kMessageNameMaxWidth, 23});
        // Through the loader, so a load still under way for a reused row cannot land later.
        ViewImageLoader::setImageForView(header, foundation::Value(), foundation::Value("bg_message_system"));
        mark->setHidden(true);
    }
    QVView::setHeight(*exContent, messageFittedHeight(*exContent));
    // System types have an empty type label, so their text moves up under the name, to 29 + 2 =
    // 31, code 11 included. Other rows start below the type label, at 47 + 2 = 49.
    QVView::setTop(*exContent, (system ? QVView::bottom(*name) : QVView::bottom(*type)) + 2);
}

double GGMessageCell::cellHeightWith(const std::shared_ptr<GGMessageNew>& message) {
    // One prototype is made on first use and kept for later calls. Each call overwrites its
    // message and frames, so calls must not overlap.
    static std::shared_ptr<GGMessageCell> prototype;
    if (!prototype) prototype = cellFromNib();
    if (!message || !prototype) return 0;
    prototype->setMessage(message);
    // Has to run before the measuring below, which reads the texts, widths and positions it leaves
    // behind.
    prototype->layoutCellSubView();
    const long long code = message->messageType.integerValue();
    const TypeInfo info = typeInfo(code);
    auto type = prototype->typeLabel();
    auto name = prototype->nameLabel();
    auto content = prototype->contentLabel();
    auto exContent = prototype->exContentLabel();
    if (info.layout == Layout::Quote) {
        const double quoted = messageFittedHeight(*content);
        // A quotation 20 high and a text 18 high give 47 + 28 + 18 + 15 = 108. The layout puts the
        // text from 77 to 95, so 13 stay free below it.
        return QVView::bottom(*type) + (quoted > 0 ? quoted + 8 : 0) + messageFittedHeight(*exContent) + 15;
    }
    if (isSystemType(code)) return QVView::bottom(*name) + messageFittedHeight(*exContent) - 5 + 15;
    // For a text 18 high this is 47 + 18 - 5 + 15 = 75; the text ends at 67, which leaves 8 below.
    // The system case above keeps the same 8, counted from the name.
    return QVView::bottom(*type) + messageFittedHeight(*exContent) - 5 + 15;
}

void GGMessageCell::jumpToPersonInfoAction(ui::Control*) { jumpToPersonPage(); }

void GGMessageCell::didTapRepostUserName() { jumpToPersonPage(); }

// Does nothing for a notice without a sender, though the name can be tapped then too. The delegate
// gets the sender's id as text and the role as a yes or no, not as its number.
void GGMessageCell::jumpToPersonPage() {
    if (!message_ || !message_->userSender) return;
    if (auto d = delegate())
        d->didClickUserNameWithUserId(outside_text::text(message_->userSender->userId),
                                      message_->userSender->role.boolValue());
}
