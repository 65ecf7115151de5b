/*
 * Builds a user panel once and then rearranges the same controls for each type number. initParams
 * creates them in a fixed order, as most frames are worked out from controls made earlier.
 * loadView passes the user and type to the detail block, then picks one of six layouts, and all of
 * these end in layOut, which sets visibility, the block's top and the panel's height. Taps on the
 * buttons and the picture, and the detail block's two callbacks, are relayed to the delegate and
 * dropped when there is none.
 */
#include "me/ZJPersonalInfoView.h"

#include "core/GGUserItem.h"
#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"

namespace {

constexpr ui::Color kGreyBlue = ui::Color::rgb255(90, 109, 117);

}  // namespace

ZJPersonalInfoView::~ZJPersonalInfoView() = default;

std::shared_ptr<ZJPersonalInfoView> ZJPersonalInfoView::selfView() {
    // Valid only once a shared_ptr owns the panel, so the controls that register it as target are
    // made in initParams, not in a constructor.
    return std::static_pointer_cast<ZJPersonalInfoView>(shared_from_this());
}

// Creates, wires and adds one image button. A null highlighted name leaves that state without an
// image of its own; the action is a member function called on the panel with the tapped control as
// its argument.
std::shared_ptr<ui::Button> ZJPersonalInfoView::button(const ui::Rect& frame, const char* normal,
                                                       const char* highlighted,
                                                       void (ZJPersonalInfoView::*action)(ui::Control*)) {
    auto b = ui::Button::withType(ui::ButtonType::Custom);
    b->setFrame(frame);
    b->setImage(ui::Image::named(normal), ui::ControlState::Normal);
    if (highlighted) b->setImage(ui::Image::named(highlighted), ui::ControlState::Highlighted);
    b->addTarget<ZJPersonalInfoView>(selfView(), ui::ControlEvent::TouchUpInside,
                                     [action](ZJPersonalInfoView& v, ui::Control& s) { (v.*action)(&s); });
    addSubview(b);
    return b;
}

void ZJPersonalInfoView::initParams() {
    QVBaseView::initParams();
    setBackgroundColor(ui::Color::rgb255(45, 54, 60));
    // The order below is a dependency chain: nickname needs the picture, the signature needs the
    // nickname, follow needs the signature, help needs follow, the count needs help, phone needs
    // message, and the detail block needs the count. Moving a call ahead of what it measures from
    // would dereference a null pointer.
    p_initIntegralLabel();
    p_initModifyButton();
    p_initHeaderImageView();
    p_initSmallHeaderView();
    p_initNicknameLabel();
    p_initIdImageView();
    p_initSignatureLabel();
    p_initFollowButton();
    p_initHelpButton();
    p_initHelpCountLabel();
    p_initMessageButton();
    p_initPhoneButton();
    p_initDetailView();
}

void ZJPersonalInfoView::p_initIntegralLabel() {
    integralLabel_ = ui::make<ui::Label>(ui::Rect{10, 0, 100, 30});
    integralLabel_->setText("积分:10012");
    integralLabel_->setTextAlignment(ui::TextAlignment::Left);
    integralLabel_->setFont(ui::Font::systemFont(11));
    integralLabel_->setTextColor(kGreyBlue);
    addSubview(integralLabel_);
}

void ZJPersonalInfoView::p_initModifyButton() {
    modifyButton_ =
        button({bounds().width() - 47, 0, 37, 26}, "btn_modify_nor", nullptr, &ZJPersonalInfoView::modifyButtonClick);
}

void ZJPersonalInfoView::p_initHeaderImageView() {
    // Centred by the panel's width at this moment: 320 gives an x of 125. The radius of 35 is half
    // the side, which together with clipping makes the picture a circle.
    headerImageView_ = ui::make<ui::ImageView>(ui::Rect{(bounds().width() - 70) / 2, 11, 70, 70});
    headerImageView_->setImage(ui::Image::named("icon_my_information"));
    headerImageView_->layer().setCornerRadius(35);
    headerImageView_->setClipsToBounds(true);
    // Turned on explicitly so that the tap recogniser added below receives touches.
    headerImageView_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget<ZJPersonalInfoView>(selfView(),
                                       [](ZJPersonalInfoView& v, ui::GestureRecognizer&) { v.tapImageAction(); });
    headerImageView_->addGestureRecognizer(tap);
    addSubview(headerImageView_);
}

// Its lower right corner meets that of the picture's frame. It is added to the panel and not to
// the picture, whose circular clipping would cut it.
void ZJPersonalInfoView::p_initSmallHeaderView() {
    smallheaderView_ = ui::make<ui::ImageView>(
        ui::Rect{QVView::right(*headerImageView_) - 20, QVView::bottom(*headerImageView_) - 16, 20, 16});
    smallheaderView_->setImage(ui::Image::named("icon_my_camera"));
    addSubview(smallheaderView_);
}

void ZJPersonalInfoView::p_initNicknameLabel() {
    // Takes the picture's left edge and its width of 70, so the centred name sits under the
    // picture, from y 86 to 106.
    nicknameLabel_ =
        ui::make<ui::Label>(ui::Rect{QVView::left(*headerImageView_), QVView::bottom(*headerImageView_) + 5, 70, 20});
    nicknameLabel_->setText("陈明");
    nicknameLabel_->setTextAlignment(ui::TextAlignment::Center);
    nicknameLabel_->setFont(ui::Font::systemFont(16));
    nicknameLabel_->setTextColor(ui::Color::white());
    addSubview(nicknameLabel_);
}

void ZJPersonalInfoView::p_initIdImageView() {
    // Placed by the name label's fixed width, so the mark stays put whatever the length of the
    // name.
    idImageView_ =
        ui::make<ui::ImageView>(ui::Rect{QVView::right(*nicknameLabel_), QVView::top(*nicknameLabel_), 36, 14});
    idImageView_->setImage(ui::Image::named("icon_my_banzhuren"));
    addSubview(idImageView_);
}

void ZJPersonalInfoView::p_initSignatureLabel() {
    // 100 wide against the name's 70, so it starts 15 points further left to share the same centre
    // line. It ends at y 126, from which the layouts without a follow button measure.
    signatureLabel_ =
        ui::make<ui::Label>(ui::Rect{QVView::left(*nicknameLabel_) - 15, QVView::bottom(*nicknameLabel_), 100, 20});
    signatureLabel_->setText("广州 高三 爸爸");
    signatureLabel_->setTextAlignment(ui::TextAlignment::Center);
    signatureLabel_->setFont(ui::Font::systemFont(12));
    signatureLabel_->setTextColor(kGreyBlue);
    addSubview(signatureLabel_);
}

void ZJPersonalInfoView::p_initFollowButton() {
    // Two points wider than the picture on each side; it spans y 128 to 153.
    followButton_ = button({QVView::left(*headerImageView_) - 2, QVView::bottom(*signatureLabel_) + 2, 74, 25},
                           "btn_my_follow_nor", "btn_my_follow_HL", &ZJPersonalInfoView::followButtonClick);
}

void ZJPersonalInfoView::p_initHelpButton() {
    helpButton_ = button({QVView::left(*followButton_), QVView::bottom(*followButton_) + 5, 70, 20}, "btn_my_help_nor",
                         "btn_my_help_HL", &ZJPersonalInfoView::helpButtonClick);
}

void ZJPersonalInfoView::p_initHelpCountLabel() {
    // Aligned with the signature, which has the same width, and ends at y 203, the lowest point
    // above the detail block.
    helpCountLabel_ =
        ui::make<ui::Label>(ui::Rect{QVView::left(*signatureLabel_), QVView::bottom(*helpButton_) + 5, 100, 20});
    helpCountLabel_->setText("帮助了1000人");
    helpCountLabel_->setFont(ui::Font::systemFont(12));
    helpCountLabel_->setTextAlignment(ui::TextAlignment::Center);
    helpCountLabel_->setTextColor(ui::Color::white());
    helpCountLabel_->setBackgroundColor(ui::Color::black());
    addSubview(helpCountLabel_);
}

void ZJPersonalInfoView::p_initMessageButton() {
    // Centres the 35 point button on the picture's middle: 46 - 17.5 gives a top of 28.5.
    const double top = headerImageView_->center().y - 35.0 / 2;
    messageButton_ = button({QVView::left(*headerImageView_) - 10 - 35, top, 35, 35}, "btn_my_message", nullptr,
                            &ZJPersonalInfoView::messageButtonClick);
}

void ZJPersonalInfoView::p_initPhoneButton() {
    // Mirrors the message button, with the same 10 point gap to the picture, and takes its top
    // from it.
    phoneButton_ = button({QVView::right(*headerImageView_) + 10, QVView::top(*messageButton_), 35, 35}, "btn_phone",
                          nullptr, &ZJPersonalInfoView::phoneButtonClick);
}

void ZJPersonalInfoView::p_initDetailView() {
    // This top is provisional, as layOut moves the block under whichever control is lowest for the
    // type.
    detailView_ =
        ZJDetailMessageView::detailViewWithFrame({0, QVView::bottom(*helpCountLabel_), bounds().width(), 124});
    if (!detailView_) return;
    detailView_->setDelegate(std::static_pointer_cast<ZJDetailMessageViewDelegate>(selfView()));
    addSubview(detailView_);
}

// --- Taps ---

void ZJPersonalInfoView::modifyButtonClick(ui::Control*) {
    if (auto d = delegate()) d->personalInfoViewClickModify();
}
void ZJPersonalInfoView::followButtonClick(ui::Control* sender) {
    // The delegate takes a button and the action receives a general control, so a sender of
    // another kind is dropped.
    auto* b = dynamic_cast<ui::Button*>(sender);
    if (auto d = delegate(); d && b) d->personalInfoViewClickFollow(*b);
}
void ZJPersonalInfoView::helpButtonClick(ui::Control*) {
    if (auto d = delegate()) d->personalInfoViewClickHelp();
}
void ZJPersonalInfoView::messageButtonClick(ui::Control*) {
    if (auto d = delegate()) d->personalInfoViewClickMessage();
}
void ZJPersonalInfoView::phoneButtonClick(ui::Control*) {
    if (auto d = delegate()) d->personalInfoViewClickPhone();
}
void ZJPersonalInfoView::tapImageAction() {
    if (auto d = delegate()) d->personalInfoViewClickHeaderImageView(*headerImageView_);
}
// The block's modify tap gets a delegate call of its own, so a delegate can tell it from the
// panel's modify button.
void ZJPersonalInfoView::detailMessageViewClickAddInfo() {
    if (auto d = delegate()) d->personalInfoViewDetailViewClickAddInfo();
}
void ZJPersonalInfoView::detailMessageViewClickModify() {
    if (auto d = delegate()) d->personalInfoViewDetailViewClickModify();
}

// --- Layout by type ---

void ZJPersonalInfoView::loadView(const std::shared_ptr<GGUserItem>& user, int type) {
    // Runs before the layout because layOut shows the block again and measures its bottom edge;
    // the other way round, visibility or height set by the block itself would come too late.
    if (detailView_) detailView_->loadView(user, type);
    // Even numbers pick a role's own layout and the odd number after each picks the layout for
    // another user of that role. An unknown number keeps the previous arrangement, although the
    // detail block has already been given that number.
    switch (type) {
        case 0: return p_loadParentView(user);
        case 1: return p_loadOtherParentView(user);
        case 2: return p_loadTeacherView(user);
        case 3: return p_loadOtherTeacherView(user);
        case 4: return p_loadExpertView(user);
        case 5: return p_loadOtherExpertView(user);
        default: return;
    }
}

// Applies one layout. A control in neither list keeps its visibility. The gap is the space between
// the control named as above and the detail block, the tail the space left under the block; above
// should be the lowest control shown, or the block would cover what lies beneath it.
void ZJPersonalInfoView::layOut(std::initializer_list<ui::View*> shown, std::initializer_list<ui::View*> hidden,
                                const ui::View& above, double gap, double tail) {
    for (auto* v : shown) v->setHidden(false);
    for (auto* v : hidden) v->setHidden(true);
    if (!detailView_) return;
    // The block moves first, because the panel's height is taken from its new bottom edge.
    // Anything stacked under the panel should therefore read the height after loadView.
    QVView::setTop(*detailView_, QVView::bottom(above) + gap);
    QVView::setHeight(*this, QVView::bottom(*detailView_) + tail);
}

void ZJPersonalInfoView::p_loadParentView(const std::shared_ptr<GGUserItem>&) {
    // With the signature ending at 126, the block starts at 129; at its initial height of 124 the
    // panel ends up 253 high.
    layOut({integralLabel_.get(), modifyButton_.get(), headerImageView_.get(), smallheaderView_.get(),
            nicknameLabel_.get(), signatureLabel_.get(), detailView_.get()},
           {idImageView_.get(), followButton_.get(), helpButton_.get(), helpCountLabel_.get(), messageButton_.get(),
            phoneButton_.get()},
           *signatureLabel_, 3, 0);
}

void ZJPersonalInfoView::p_loadOtherParentView(const std::shared_ptr<GGUserItem>&) {
    // The block hides itself for this type; the panel shows it all the same.
    layOut({integralLabel_.get(), headerImageView_.get(), nicknameLabel_.get(), signatureLabel_.get(),
            followButton_.get(), messageButton_.get(), phoneButton_.get(), detailView_.get()},
           {modifyButton_.get(), smallheaderView_.get(), idImageView_.get(), helpButton_.get(), helpCountLabel_.get()},
           *followButton_, 5, 5);
}

void ZJPersonalInfoView::p_loadTeacherView(const std::shared_ptr<GGUserItem>&) {
    // Same anchor as the parent layout, with the identity mark added and wider spacing: the block
    // starts at 131 and, if still 124 high, the panel is 260.
    layOut({integralLabel_.get(), modifyButton_.get(), headerImageView_.get(), smallheaderView_.get(),
            nicknameLabel_.get(), idImageView_.get(), signatureLabel_.get(), detailView_.get()},
           {followButton_.get(), helpButton_.get(), helpCountLabel_.get(), messageButton_.get(), phoneButton_.get()},
           *signatureLabel_, 5, 5);
}

void ZJPersonalInfoView::p_loadOtherTeacherView(const std::shared_ptr<GGUserItem>&) {
    // The camera mark keeps whatever state it had.
    layOut({integralLabel_.get(), headerImageView_.get(), nicknameLabel_.get(), idImageView_.get(),
            signatureLabel_.get(), followButton_.get(), messageButton_.get(), phoneButton_.get(), detailView_.get()},
           {modifyButton_.get(), helpButton_.get(), helpCountLabel_.get()}, *followButton_, 5, 5);
}

void ZJPersonalInfoView::p_loadExpertView(const std::shared_ptr<GGUserItem>&) {
    // Has the teacher layout's spacing but hides the modify button, while the camera mark stays.
    layOut({integralLabel_.get(), headerImageView_.get(), smallheaderView_.get(), nicknameLabel_.get(),
            idImageView_.get(), signatureLabel_.get(), detailView_.get()},
           {modifyButton_.get(), followButton_.get(), helpButton_.get(), helpCountLabel_.get(), messageButton_.get(),
            phoneButton_.get()},
           *signatureLabel_, 5, 5);
}

void ZJPersonalInfoView::p_loadOtherExpertView(const std::shared_ptr<GGUserItem>&) {
    // The only layout with the help button and its count, so the block goes under the count: 203 +
    // 5 gives 208, and a block of 124 makes the panel 337 high. It is also the only one that hides
    // the points label.
    layOut({headerImageView_.get(), nicknameLabel_.get(), idImageView_.get(), signatureLabel_.get(),
            followButton_.get(), helpButton_.get(), helpCountLabel_.get(), messageButton_.get(), detailView_.get()},
           {integralLabel_.get(), modifyButton_.get(), smallheaderView_.get(), phoneButton_.get()}, *helpCountLabel_, 5,
           5);
}
