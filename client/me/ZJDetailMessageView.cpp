/*
 * Builds the detail block of a profile and dresses it for one of six kinds of viewer and user.
 * detailViewWithFrame loads the block, and loadView then picks one handler by type. Handlers set
 * texts, visibility and positions on shared subviews; whatever a handler doesn't name keeps the
 * state that the builder or an earlier call left. Taps on the two buttons go to the delegate.
 */
#include "me/ZJDetailMessageView.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "foundation/Strings.h"
#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

using View = ZJDetailMessageView;

constexpr const char* kSampleClasses = "实验小学 小三(2)班 审核失败\n实验小学 小五(1)班 审核中";
constexpr const char* kSampleChild = "小明";

void buildZJDetailMessageViewNib(ui::NibContext& nib) {
    auto block = QVBaseView::viewWithFrame<View>(ui::Rect{0, 0, 320, 110});
    block->setBackgroundColor(ui::Color::clear());
    View::Outlets o;
    auto title = ui::make<ui::Label>(ui::Rect{10, 6, 200, 20});
    title->setFont(ui::Font::systemFont(13));
    title->setTextColor(ui::Color::rgb255(90, 109, 117));
    block->addSubview(title);
    auto child = ui::make<ui::ImageView>(ui::Rect{40, 30, 36, 36});
    child->setImage(ui::Image::named("placeholder_header_student"));
    block->addSubview(child);
    auto name = ui::Button::withType(ui::ButtonType::Custom);
    name->setFrame({180, 4, 130, 24});
    name->titleLabel()->setFont(ui::Font::systemFont(13));
    // The block is the target of its own buttons and passes the tap on through addInfoClick.
    name->addTarget<View>(block, ui::ControlEvent::TouchUpInside, [](View& v, ui::Control& s) { v.addInfoClick(&s); });
    block->addSubview(name);
    auto modify = ui::Button::withType(ui::ButtonType::Custom);
    modify->setFrame({270, 36, 40, 24});
    modify->setTitle("修改", ui::ControlState::Normal);
    modify->setTitleColor(ui::Color::rgb255(165, 199, 224), ui::ControlState::Normal);
    modify->titleLabel()->setFont(ui::Font::systemFont(13));
    modify->addTarget<View>(block, ui::ControlEvent::TouchUpInside, [](View& v, ui::Control& s) { v.modifyClick(&s); });
    block->addSubview(modify);
    // Lies across the middle of the block, over the child image and the modify button, and starts
    // visible. The parent and teacher handlers therefore hide it before showing their own content.
    auto big = ui::make<ui::Label>(ui::Rect{10, 30, 300, 70});
    big->setText("暂无更多资料");
    big->setTextAlignment(ui::TextAlignment::Center);
    big->setFont(ui::Font::systemFont(15));
    big->setTextColor(ui::Color::rgb255(90, 109, 117));
    block->addSubview(big);
    auto detail = ui::make<ui::Label>(ui::Rect{80, 70, 230, 36});
    // Zero means no limit on lines; the sample classes hold a line break and need two.
    detail->setNumberOfLines(0);
    detail->setFont(ui::Font::systemFont(12));
    detail->setTextColor(ui::Color::white());
    block->addSubview(detail);
    o.title = title;
    o.childImage = child;
    o.name = name;
    o.modify = modify;
    o.bigDetail = big;
    o.detail = detail;
    block->connect(o);
    nib.addTopLevel(block);
}

}  // namespace

ZJDetailMessageView::~ZJDetailMessageView() = default;

// The frame passed in is not used: the block arrives with the builder's 320 by 110, and placing it
// is up to the caller.
std::shared_ptr<ZJDetailMessageView> ZJDetailMessageView::detailViewWithFrame(const ui::Rect&) {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildZJDetailMessageViewNib); });
    auto objects = ui::NibRegistry::load(kNibName);
    // Null when nothing was loaded or the last top-level object is of another type, so the result
    // needs a test.
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<ZJDetailMessageView>(objects.back());
}

void ZJDetailMessageView::connect(const Outlets& o) {
    titleLabel_ = o.title;
    bigDetailLabel_ = o.bigDetail;
    detailLabel_ = o.detail;
    childImageView_ = o.childImage;
    nameButton_ = o.name;
    modifyButton_ = o.modify;
}

void ZJDetailMessageView::addInfoClick(ui::Control*) {
    // Without a living delegate the tap does nothing.
    if (auto d = delegate()) d->detailMessageViewClickAddInfo();
}

void ZJDetailMessageView::modifyClick(ui::Control*) {
    if (auto d = delegate()) d->detailMessageViewClickModify();
}

void ZJDetailMessageView::loadView(const std::shared_ptr<GGUserItem>& user, int type) {
    switch (type) {
        case 0: return p_handleParentView(user);
        case 1: return p_handleOtherParentView(user);
        case 2: return p_handleTeacherView(user);
        case 3: return p_handleOtherTeacherView(user);
        case 4: return p_handleExpertView(user);
        // Takes every value outside 0 to 4, negative ones too.
        default: return p_handleOtherExpertView(user);
    }
}

void ZJDetailMessageView::showSampleChildren() {
    if (auto detail = detailLabel()) detail->setAttributedText(p_handleString(kSampleClasses));
    if (auto name = nameButton()) {
        name->setTitle(kSampleChild, ui::ControlState::Normal);
        name->setTitleColor(ui::Color::rgb255(165, 199, 224), ui::ControlState::Normal);
        name->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    }
}

void ZJDetailMessageView::p_handleParentView(const std::shared_ptr<GGUserItem>&) {
    if (auto l = titleLabel()) l->setText("我的孩子");
    if (auto l = bigDetailLabel()) l->setHidden(true);
    if (auto b = modifyButton()) b->setHidden(false);
    showSampleChildren();
    auto detail = detailLabel();
    auto child = childImageView();
    // The image starts at 40, so the text moves to 40 - 30 = 10, in line with the title. Measuring
    // from the image and not from the label's own position gives the same place when the handler
    // runs again.
    if (detail && child) QVView::setLeft(*detail, QVView::left(*child) - 30);
}

void ZJDetailMessageView::p_handleOtherParentView(const std::shared_ptr<GGUserItem>&) {
    if (auto l = titleLabel()) l->setText("Ta的孩子");
    if (auto l = bigDetailLabel()) l->setHidden(true);
    if (auto b = modifyButton()) b->setHidden(true);
    // Hides the whole block, title included. No handler shows it again, so a caller that reuses
    // the block for another type has to do that.
    setHidden(true);
}

void ZJDetailMessageView::p_handleTeacherView(const std::shared_ptr<GGUserItem>&) {
    if (auto l = titleLabel()) l->setText("我的资料");
    if (auto l = bigDetailLabel()) l->setHidden(true);
    if (auto c = childImageView()) c->setHidden(true);
    if (auto b = modifyButton()) b->setHidden(true);
    auto detail = detailLabel();
    if (detail) detail->setAttributedText(p_handleString("加入所教班级,与家长,老师分享新鲜事~"));
    auto child = childImageView();
    // The image is hidden but keeps its frame, so it still serves as the anchor: 40 - 20 = 20.
    if (detail && child) QVView::setLeft(*detail, QVView::left(*child) - 20);
    // The button that carries the child's name for a parent becomes the entry for adding details
    // here; its tap goes to addInfoClick in both cases.
    if (auto name = nameButton()) {
        name->setTitle("+补充资料", ui::ControlState::Normal);
        name->setTitleColor(ui::Color::rgb255(70, 182, 142), ui::ControlState::Normal);
    }
}

void ZJDetailMessageView::p_handleOtherTeacherView(const std::shared_ptr<GGUserItem>&) {
    if (auto l = titleLabel()) l->setText("Ta的资料");
    if (auto l = bigDetailLabel()) l->setHidden(true);
    if (auto b = modifyButton()) b->setHidden(true);
    if (auto c = childImageView()) c->setHidden(true);
    showSampleChildren();
    auto detail = detailLabel();
    auto child = childImageView();
    if (detail && child) QVView::setLeft(*detail, QVView::left(*child) - 30);
}

void ZJDetailMessageView::p_handleExpertView(const std::shared_ptr<GGUserItem>&) {
    // The label is visible from the start, so this has an effect just when an earlier call hid it.
    if (auto l = bigDetailLabel()) l->setHidden(false);
}

void ZJDetailMessageView::p_handleOtherExpertView(const std::shared_ptr<GGUserItem>&) {
    if (auto l = bigDetailLabel()) l->setHidden(false);
}

// Finds the places of sign in text as ranges in UTF-16 units, which the styling works in, while
// the search itself runs on bytes. For "小三(2)班 审核失败" and "审核失败" in UTF-8, the match is at byte 13;
// the text before it counts 7 units, so the range is 7 with length 4.
std::vector<ui::Range> ZJDetailMessageView::p_findSignInString(const std::string& text, const std::string& sign) {
    std::vector<ui::Range> ranges;
    // An empty sign would match at the same position again and again, and the loop below would not
    // end.
    if (text.empty() || sign.empty()) return ranges;
    const std::size_t signLength = foundation::utf16Length(sign);
    // The search goes on behind the match, so matches don't overlap: "aa" in "aaaa" is found at 0
    // and 2, not at 1.
    for (std::size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + sign.size())) {
        ranges.emplace_back(foundation::utf16Length(std::string_view(text).substr(0, at)), signLength);
    }
    return ranges;
}

ui::AttributedString ZJDetailMessageView::p_handleString(const std::string& text) const {
    ui::AttributedString styled(text);
    const ui::Font small = ui::Font::systemFont(10);
    for (const auto& range : p_findSignInString(text, kReviewing)) {
        styled.addForegroundColor(ui::Color::orange(), range);
        styled.addFont(small, range);
    }
    // Runs after the first loop, so red would win over orange if two ranges ever shared
    // characters.
    for (const auto& range : p_findSignInString(text, kReviewFailed)) {
        styled.addForegroundColor(ui::Color::red(), range);
        styled.addFont(small, range);
    }
    return styled;
}
