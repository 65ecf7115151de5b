/*
 * Builds, fills and measures one numbered reply of a post. The interface builder creates the fixed
 * parts, awakeFromNib adds the text view and prepares the bubble for a quoted reply, and setName
 * fills them and stacks them from top to bottom. cellHeightForContent measures the same content
 * without a cell, so its text settings have to match the real ones. Taps are passed on through
 * weak blocks together with the row number, which is kept as the reply button's tag.
 */
#include "circles/ZJCircleDetailViewCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "circles/CircleNibs.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/RemoteImage.h"

namespace {

constexpr double kTopHeight = 56;
constexpr double kCircleDetailBottomHeight = 40;
// The name label's width in the interface: a reused row measures every name against it,
// not against the last name's width.
constexpr double kNameMaxWidth = 150;

// Shared by the real text view and the one used for measuring; a font or inset changed for only
// one of them would make the computed height differ from the shown one.
void configureTextView(GGDetailView& view) {
    view.setEdgeInsets(ui::EdgeInsets{8, 15, 0, 15});
    view.setTitleHeight(0);
    view.titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    view.contentLabel()->setFont(ui::Font::withName("MicrosoftYaHei", 15));
    view.contentLabel()->setTextColor(ui::Color::rgb255(51, 51, 51));
}

void circleDetailBuildCell(ui::NibContext& nib) {
    auto cell = ui::make<ZJCircleDetailViewCell>(ui::Rect{0, 0, 320, ZJCircleDetailViewCell::kLayoutHeight},
                                                 ui::TableViewCellStyle::Default);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::white());
    cell->layoutIfNeeded();
    auto content = cell->contentView();

    auto top = ui::make<ui::View>(ui::Rect{0, 0, 320, kTopHeight});
    auto avatar = ui::make<ui::ImageView>(ui::Rect{15, 10, 36, 36});
    avatar->setClipsToBounds(true);
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatar->setUserInteractionEnabled(true);
    auto name = circle_nibs::label(ui::Rect{60, 10, kNameMaxWidth, 18}, 14, ui::Color::rgb255(77, 77, 77));
    // The x of 0 is provisional: setName moves the mark next to the name once the name's width is
    // known.
    auto mark = ui::make<ui::ImageView>(ui::Rect{0, 11, 16, 16});
    mark->setImage(ui::Image::named("icon_circle_expert"));
    // Hidden from the start; setName shows it for teachers only.
    mark->setHidden(true);
    auto tips = circle_nibs::label(ui::Rect{60, 30, 170, 16}, 11, ui::Color::rgb255(153, 153, 153));
    auto floor = circle_nibs::label(ui::Rect{235, 10, 70, 18}, 12, ui::Color::rgb255(153, 153, 153));
    floor->setTextAlignment(ui::TextAlignment::Right);
    auto time = circle_nibs::label(ui::Rect{205, 30, 100, 16}, 11, ui::Color::rgb255(153, 153, 153));
    time->setTextAlignment(ui::TextAlignment::Right);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatar, name, mark, tips, floor, time}) {
        top->addSubview(v);
    }

    // The width of 310 is also the one cellHeightForContent measures with; text would wrap
    // differently if they parted.
    auto mid = ui::make<ui::View>(ui::Rect{5, kTopHeight, 310, ZJCircleDetailViewCell::kMiddleHeight});
    mid->setBackgroundColor(ui::Color::clear());
    auto bottom = ui::make<ui::View>(
        ui::Rect{0, kTopHeight + ZJCircleDetailViewCell::kMiddleHeight, 320, kCircleDetailBottomHeight});
    auto reply = ui::Button::withType(ui::ButtonType::Custom);
    reply->setFrame(ui::Rect{250, 6, 55, 28});
    reply->setTitle("回复", ui::ControlState::Normal);
    reply->setTitleColor(ui::Color::rgb255(56, 204, 158), ui::ControlState::Normal);
    if (auto label = reply->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    reply->layer().setBorderWidth(1);
    reply->layer().setBorderColor(ui::Color::rgb255(56, 204, 158));
    reply->layer().setCornerRadius(4);
    bottom->addSubview(reply);
    // Half a point high and set against the lower edge of the bottom view: at a height of 40 it
    // starts at 39.5.
    auto line = ui::make<ui::View>(ui::Rect{15, kCircleDetailBottomHeight - 0.5, 290, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    bottom->addSubview(line);

    content->addSubview(top);
    content->addSubview(mid);
    content->addSubview(bottom);
    // The cell's view tree holds the button and the button holds the handler, so the handler must
    // not own the cell.
    std::weak_ptr<ZJCircleDetailViewCell> weak = cell;
    reply->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto c = weak.lock()) c->didClickReplyBtn();
    });
    // The outlets are filled before the cell is handed over, because awakeFromNib relies on them
    // to attach taps and the text view.
    cell->setOutlets({top, avatar, name, mark, tips, floor, time, mid, bottom, reply});
    nib.addTopLevel(cell);
}

}  // namespace

void ZJCircleDetailViewCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // An interface already registered under this name is kept, not replaced.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, circleDetailBuildCell);
    });
    ZJCircleDetailViewResponsedView::registerNib();
}

std::shared_ptr<ZJCircleDetailViewCell> ZJCircleDetailViewCell::cell() {
    // Registering first lets the cell be loaded without any earlier setup by the caller; repeated
    // calls cost little because of the once flag.
    registerNib();
    return ui::NibRegistry::loadAs<ZJCircleDetailViewCell>(kNibName);
}

double ZJCircleDetailViewCell::cellHeightForContent(const foundation::Value& content,
                                                    const std::vector<std::shared_ptr<GGImageItem>>& contentImages,
                                                    bool hasResponsed,
                                                    const std::optional<std::string>& responseContent) {
    auto measure = QVBaseView::viewWithFrame<GGDetailView>(ui::Rect{0, 0, 310, kMiddleHeight});
    configureTextView(*measure);
    measure->prepared();
    // The title is nil, as in setName, so only the text and pictures count towards the height.
    measure->setTitle(foundation::Value(), content, contentImages);
    double height = measure->contentHeight();
    // The bubble's height depends on its content, so it is added only when the caller says the
    // bubble is shown; showsResponsedBubble gives the matching answer.
    if (hasResponsed) height += ZJCircleDetailViewResponsedView::heightWithContent(responseContent);
    // The difference of the two layout constants is the part of the row around the content, which
    // does not grow with it.
    return height + (kLayoutHeight - kMiddleHeight);
}

bool ZJCircleDetailViewCell::showsResponsedBubble(const std::optional<std::string>& responsedName) {
    // A missing name and an empty one both mean no bubble, whatever the quoted content is.
    return responsedName && !responsedName->empty();
}

ZJCircleDetailViewCell::~ZJCircleDetailViewCell() = default;

void ZJCircleDetailViewCell::awakeFromNib() {
    // The bubble is created once per cell but not added to the view here; setName inserts and
    // removes it as the content requires.
    responsedView_ = ZJCircleDetailViewResponsedView::view();
    if (responsedView_) responsedView_->setFrame(ui::Rect{5, 0, 310, ZJCircleDetailViewResponsedView::kHeight});

    std::weak_ptr<ZJCircleDetailViewCell> weak = selfCell();
    if (auto avatar = topImageView()) {
        // Half the width turns the square picture into a circle: 36 wide gives a radius of 18.
        avatar->layer().setCornerRadius(avatar->frame().width() / 2);
        QVView::setTapActionWithBlock(*avatar, [weak] {
            if (auto c = weak.lock()) c->didClickUserHeaderImage();
        });
    }
    // The action is held in a member so that it lives as long as the cell, and it reaches the cell
    // weakly to avoid a cycle.
    didClickImageBlock_ = std::make_shared<GGDetailView::ImageAction>([weak](int index) {
        if (auto c = weak.lock()) c->didClickCellContentImageAtIndex(index);
    });
    if (auto mid = midView()) {
        // Starts at the size of the middle view; setName later gives both the height of the actual
        // content.
        textView_ = QVBaseView::viewWithFrame<GGDetailView>(mid->bounds());
        configureTextView(*textView_);
        textView_->setDidClickImageBlock(didClickImageBlock_);
        textView_->prepared();
        mid->addSubview(textView_);
    }
}

void ZJCircleDetailViewCell::setName(const std::string& name, bool isTeacher, int index, const std::string& tips,
                                     const std::string& timeStr, int tagIndex, const foundation::Value& content,
                                     const std::vector<std::shared_ptr<GGImageItem>>& contentImages,
                                     const std::optional<std::string>& responsedName, int responsedIndex,
                                     const std::optional<std::string>& responsedContent) {
    // Taps on the avatar, the pictures and the button all report this tag through row(), so it
    // must be renewed whenever the cell is reused.
    if (auto button = bottomBtn()) button->setTag(tagIndex);
    auto nameLabel = topNameLabel();
    if (nameLabel) {
        nameLabel->setText(name);
        const auto fits = nameLabel->sizeThatFits(ui::Size{kNameMaxWidth, nameLabel->frame().height()});
        // Short names shrink the label so the mark can follow closely, and long ones stop at 150.
        QVView::setWidth(*nameLabel, std::min(fits.width, kNameMaxWidth));
    }
    if (auto label = topIndexLabel()) label->setText(fmt::format("{}楼", index));
    if (auto label = topTipsLabel()) label->setText(tips);
    if (auto label = topTimeLabel()) label->setText(timeStr);
    if (auto mark = symbolImageView()) {
        if (isTeacher && nameLabel) {
            // Uses the width just set: a name at x 60 that is 80 wide ends at 140, so the mark
            // starts at 141.
            QVView::setLeft(*mark, nameLabel->frame().maxX() + 1);
            QVView::setCenterY(*mark, QVView::centerY(*nameLabel));
            mark->setHidden(false);
        } else {
            // A reused cell may still show the mark of an earlier teacher.
            mark->setHidden(true);
        }
    }
    auto mid = midView();
    if (textView_ && mid) {
        textView_->setTitle(foundation::Value(), content, contentImages);
        // The height can be read only after setTitle has taken the new content. Text view and
        // middle view get the same value, and the parts below are placed from it.
        QVView::setHeight(*textView_, textView_->contentHeight());
        QVView::setHeight(*mid, textView_->contentHeight());
    }
    const bool showsBubble = showsResponsedBubble(responsedName) && responsedView_;
    if (showsBubble) {
        // The bubble is filled before its lower edge is read for the bottom view further down. The
        // name is dereferenced without a check because showsBubble already requires it.
        responsedView_->setName(*responsedName, responsedContent, responsedIndex);
        responsedView_->setHidden(false);
        contentView()->addSubview(responsedView_);
        if (mid) QVView::setTop(*responsedView_, mid->frame().maxY());
    } else if (responsedView_) {
        responsedView_->setHidden(true);
        // Taken out as well as hidden, so a reused cell keeps no bubble from its former reply.
        responsedView_->removeFromSuperview();
    }
    if (auto bottom = bottomView()) {
        if (showsBubble) {
            QVView::setTop(*bottom, responsedView_->frame().maxY());
        } else if (mid) {
            QVView::setTop(*bottom, mid->frame().maxY());
        }
        // The row ends one point below the bottom view. Without a bubble, content 120 high puts
        // the middle at 56 to 176 and the bottom view at 176 to 216, which makes the row 217 high.
        QVView::setHeight(*this, bottom->frame().maxY() + 1);
    }
}

void ZJCircleDetailViewCell::setImageWithUrl(const std::optional<std::string>& url, ImageLoaded completeBlock) {
    // A missing address is passed on as empty text, along with the placeholder's name. Loaded and
    // directly given pictures go through the same picture_ object.
    picture_.load(topImageView(), url.value_or(""), kAvatarPlaceholder, std::move(completeBlock));
}

void ZJCircleDetailViewCell::setImage(const ui::Image& image) { picture_.show(topImageView().get(), image); }

int ZJCircleDetailViewCell::row() const {
    auto button = bottomBtn();
    // Without the button there is no stored number and 0 is returned, the same value as for tag 0.
    return button ? button->tag() : 0;
}

void ZJCircleDetailViewCell::didClickReplyBtn() {
    services::AnalyticsReporter::shared().event(kReplyEvent);
    // The block is held weakly, so whoever set it must keep it alive. It is locked for the length
    // of the call, and an empty function is skipped; the event above is reported either way.
    if (auto block = clickBlock_.lock(); block && *block) (*block)(row());
}

void ZJCircleDetailViewCell::didClickUserHeaderImage() {
    services::AnalyticsReporter::shared().event(kAvatarEvent);
    if (auto block = userClickBlock_.lock(); block && *block) (*block)(row());
}

void ZJCircleDetailViewCell::didClickCellContentImageAtIndex(int index) {
    // The receiver gets the row first and the picture's index within that row second.
    if (auto block = clickContentImageBlock_.lock(); block && *block) (*block)(row(), index);
}

void ZJCircleDetailViewCell::setClickUrlBlock(std::weak_ptr<GGDetailView::LinkAction> block) {
    // The text view is created in awakeFromNib, so a block set before that is dropped. The pointer
    // stays weak, and the caller keeps the block alive.
    if (textView_) textView_->setDidClickLinkUrl(std::move(block));
}
