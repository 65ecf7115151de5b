/*
 * Turns a number and a password into an account and carries a preset role through the whole flow.
 * role_ picks the wording in willAppear, goes into the request and selects the profile form at the
 * end, so setRole belongs before the screen appears. didClickRegistingAction checks the fields and
 * sends; didRegisteringActionSuccessWith stores the reply's session, shows the success prompt for
 * a moment and then has gotoCompleteUserInformation push the form. Controls are placed from the
 * bottom edge of earlier ones, so the init methods depend on the order in initLoadedView.
 */
#include "shell/ZJRegisteringViewController.h"

#include <cstdint>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/RunLoop.h"
#include "kit/QVHeaderView.h"
#include "kit/ScreenRequest.h"
#include "kit/UIView+QVView.h"
#include "shell/AccountScreenParts.h"
#include "shell/GGAppDelegate.h"
#include "shell/PasswordRule.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJUserInfoViewController.h"
#include "ui/Animation.h"
#include "ui/AttributedString.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/TextTypes.h"

namespace {

using foundation::Value;

using account_screen::kFontName;
constexpr ui::Color kRegisteringGrey = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kLinkColor = ui::Color::rgb255(29, 192, 139);
constexpr double kPhoneTop = 15;
constexpr double kMessHeight = 26;
constexpr double kProvisionHeight = 20;
constexpr double kContentBelowProvision = 50;
constexpr int kRegisteringMobileLength = 11;
constexpr int kRegisteringSingleUnderline = 1;

}  // namespace

ZJRegisteringViewController::~ZJRegisteringViewController() = default;

std::shared_ptr<ZJRegisteringViewController> ZJRegisteringViewController::self() {
    // Works only while a shared_ptr owns the screen, so neither the constructor nor the destructor
    // may call it.
    return std::static_pointer_cast<ZJRegisteringViewController>(shared_from_this());
}

std::string ZJRegisteringViewController::fixedValidCode() {
    // An empty setting counts as unset and gives the default. The setting is looked up for each
    // registration and not kept in the screen.
    const std::string code = foundation::Config::get(kValidCodeSetting);
    return code.empty() ? std::string(kDefaultValidCode) : code;
}

void ZJRegisteringViewController::initLoadedView() {
    // Each step leans on an earlier one: the phone row needs the scroll view, the password row
    // needs the hint label made with the phone row, and the button and the terms label need the
    // password row. Swapping them would dereference a null pointer.
    QVAFViewController::initLoadedView();
    view()->setBackgroundColor(account_screen::kGround);
    initScrollView();
    initPhoneTextField();
    initSecretTextField();
    initRegisterButton();
    initProvisionLabel();
}

// --- Header bar ---

std::vector<std::shared_ptr<ui::View>> ZJRegisteringViewController::getQVHeaderLeftViewsGroup() {
    return {account_screen::backButton(self())};
}

void ZJRegisteringViewController::didBackAction() {
    if (auto nav = navigationController()) nav->dismissViewController(true);
    else dismissViewController(true);
}

std::vector<std::shared_ptr<ui::View>> ZJRegisteringViewController::getQVHeaderMidViewsGroup() {
    // The label is kept but left without text here, because the title depends on the role;
    // willAppear fills it in.
    titleLabel_ = createNavLabelWithFont(ui::Font::withName(kFontName, 17));
    return {titleLabel_};
}

void ZJRegisteringViewController::deployQVHeaderView(QVHeaderView& header) {
    header.setBackgroundColor(account_screen::kHeaderColor);
}

void ZJRegisteringViewController::willAppear() {
    QVAFViewController::willAppear();
    // Role 0 is the parent and any other value the teacher, the same test as in
    // gotoCompleteUserInformation. The texts are set again at each appearance, so a role changed
    // in between shows up then. The null checks allow for a label that has not been built yet.
    const bool teacher = role_ != 0;
    if (titleLabel_) titleLabel_->setText(teacher ? "老师，您好!" : "家长，您好!");
    if (messLabel_) {
        messLabel_->setText(teacher ? "  号码用于登录和找回密码，方便同事跟您联系"
                                    : "  号码用于登录和找回密码，方便老师跟您联系");
    }
}

// --- Controls ---

void ZJRegisteringViewController::initScrollView() { scrollView_ = account_screen::addScrollView(*this); }

std::shared_ptr<QVTextField> ZJRegisteringViewController::makeField(double top) {
    // Expects scrollView_ to be set, as its width is read unchecked. Keyboard type, limits and
    // pattern differ between the two rows and are left to the callers.
    auto field = account_screen::inputRow(top, scrollView_->bounds().width());
    field->setIsOpenMatch(true);
    field->setDelegate(std::static_pointer_cast<QVTextFieldDelegate>(self()));
    return field;
}

void ZJRegisteringViewController::initPhoneTextField() {
    phoneTextField_ = makeField(kPhoneTop);
    phoneTextField_->setTag(kPhoneTag);
    phoneTextField_->setMatchExp(std::string(GGUtil::kMobilePattern));
    phoneTextField_->setMaxInputTextLength(kRegisteringMobileLength);
    // With a lower limit of 0, a number that is too short is refused by the pattern and not by its
    // length.
    phoneTextField_->setMinInputTextLength(0);
    phoneTextField_->setPlaceholder(std::string("手机号码"));
    phoneTextField_->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
    phoneTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    phoneTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
    phoneTextField_->prepared();
    scrollView_->addSubview(phoneTextField_);

    // The hint sits directly under the phone row, without a gap, and starts at the left edge; the
    // two leading spaces in its texts set it off from there. It has no text until willAppear.
    messLabel_ =
        ui::make<ui::Label>(ui::Rect{0, QVView::bottom(*phoneTextField_), scrollView_->bounds().width(), kMessHeight});
    messLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    messLabel_->setFont(ui::Font::withName(kFontName, 13));
    messLabel_->setTextAlignment(ui::TextAlignment::Left);
    messLabel_->setTextColor(kRegisteringGrey);
    messLabel_->setBackgroundColor(ui::Color::clear());
    scrollView_->addSubview(messLabel_);
}

void ZJRegisteringViewController::initSecretTextField() {
    // Placed 20 below the hint. If a row is 50 high, the phone row ends at 65, the hint at 91, and
    // this row runs from 111 to 161.
    secretTextField_ = makeField(QVView::bottom(*messLabel_) + 20);
    secretTextField_->setTag(kSecretTag);
    secretTextField_->setMinInputTextLength(kMinPasswordLength);
    secretTextField_->setMaxInputTextLength(kMaxPasswordLength);
    // The one password rule, so that login takes every password set here.
    secretTextField_->setMatchExp(std::string(PasswordRule::kPattern));
    secretTextField_->setPlaceholder(std::string("设置密码，用于登录Tolvane"));
    secretTextField_->setKeyboardType(ui::KeyboardType::ASCIICapable);
    secretTextField_->setSecureTextEntry(true);
    secretTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    secretTextField_->prepared();
    scrollView_->addSubview(secretTextField_);
}

void ZJRegisteringViewController::initRegisterButton() {
    // Hangs 30 below the password row, so it moves along when a row or the hint changes its
    // height. With the 50-high rows of that example it starts at 191.
    registerButton_ =
        account_screen::wideButton("注 册", QVView::bottom(*secretTextField_) + 30, scrollView_->bounds().width());
    registerButton_->addTarget<ZJRegisteringViewController>(
        self(), ui::ControlEvent::TouchUpInside,
        [](ZJRegisteringViewController& me, ui::Control&) { me.didClickRegistingAction(); });
    scrollView_->addSubview(registerButton_);
}

void ZJRegisteringViewController::initProvisionLabel() {
    const ui::Font font = ui::Font::withName(kFontName, 15);
    ui::AttributedString text;
    ui::TextAttributes plain;
    plain.font = font;
    plain.foregroundColor = kRegisteringGrey;
    text.append("我同意用户", plain);
    ui::TextAttributes link;
    link.font = font;
    link.foregroundColor = kLinkColor;
    link.underlineStyle = kRegisteringSingleUnderline;
    text.append("使用协议", link);

    // Placed from the password row and not from the button: the 100 must cover the gap of 30, the
    // button's height and the space after it. A taller button needs a larger number here, or the
    // two will overlap.
    provisionLabel_ = ui::make<ui::Label>(
        ui::Rect{0, QVView::bottom(*secretTextField_) + 100, scrollView_->bounds().width(), kProvisionHeight});
    provisionLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    provisionLabel_->setBackgroundColor(ui::Color::clear());
    provisionLabel_->setTextAlignment(ui::TextAlignment::Center);
    provisionLabel_->setAttributedText(text);
    provisionLabel_->setUserInteractionEnabled(true);
    // Held weakly because the screen owns the label and the label keeps the block; a strong
    // pointer would keep both alive for good.
    std::weak_ptr<ZJRegisteringViewController> weak = self();
    QVView::setTapActionWithBlock(*provisionLabel_, [weak] {
        if (auto me = weak.lock()) me->didClickUserProvisionAction();
    });
    scrollView_->addSubview(provisionLabel_);
    // The terms label is the lowest control, so its bottom edge gives the scrollable height. With
    // 50-high rows it ends at 281 and the content is 331 high.
    scrollView_->setContentSize(
        {scrollView_->bounds().width(), QVView::bottom(*provisionLabel_) + kContentBelowProvision});
}

// --- Registering ---

void ZJRegisteringViewController::didClickRegistingAction() {
    // Editing ends before the checks, so the keyboard goes down even when a field is refused; the
    // login screen does this only after both have passed.
    view()->endEditing(true);
    if (!phoneTextField_ || !secretTextField_) return;
    if (!phoneTextField_->avaliableChecker()) return;
    if (!secretTextField_->avaliableChecker()) return;
    // Shown only after both checks, so a refused field cannot leave a waiting prompt behind.
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string(kWaitingTitle), std::nullopt, false, 0);

    // Built after the checks, so it holds the texts that have just passed. role_ is sent as the
    // number it is, 0 for a parent.
    const Value parameters{{"phone", phoneTextField_->text()},
                           {"validCode", fixedValidCode()},
                           {"password", secretTextField_->text()},
                           {"imei", GGUtil::getOpenUDID()},
                           {"role", role_},
                           {"source", 1},
                           {"token", ZJLaunchProgress::deviceToken()}};
    // The reply may arrive after the screen has gone; the handlers then find nothing to lock and
    // do nothing.
    std::weak_ptr<ZJRegisteringViewController> weak = self();
    // The refusal's text stays a while, then the prompt goes.
    ScreenRequest::post(kRegisterPath, parameters)
        .onRefusal([weak](const ReplyEnvelope&) {
            // This handler only schedules the hiding, 2 seconds after the refusal, and keeps both
            // fields as typed for another try.
            if (auto me = weak.lock())
                foundation::performAfterDelay<ZJRegisteringViewController>(
                    me, kRefusalPromtDelay, [](ZJRegisteringViewController& screen) { screen.hiddenPromt(); });
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->didRegisteringActionSuccessWith(reply.reply());
        });
}

void ZJRegisteringViewController::didRegisteringActionSuccessWith(const Value& reply) {
    // An account without its user (or whose token could not be kept) cannot go on to the
    // profile: the user is told and may try again instead of waiting on a success.
    if (!reply["user"].isDictionary() || !SessionStore::storeSignIn(reply)) {
        showPromtWithErrorTitle(std::string(kFailureTitle), std::nullopt, {}, kPromtDuration);
        return;
    }
    // The prompt and the step to the profile use the same delay of 1 second, so the form follows
    // as the prompt ends. Change them together, through kCompletionDelay.
    showPromtWithCompleteTitle(std::string(kSuccessTitle), std::nullopt, {}, kCompletionDelay);
    foundation::performAfterDelay<ZJRegisteringViewController>(
        self(), kCompletionDelay, [](ZJRegisteringViewController& me) { me.gotoCompleteUserInformation(); });
}

void ZJRegisteringViewController::gotoCompleteUserInformation() {
    auto completion = QVViewController::controller<ZJUserInfoViewController>();
    // The role chosen on the landing view decides the form, not the reply.
    completion->setIsTeacher(role_ != 0);
    pushViewController(completion, 1);
}

std::string ZJRegisteringViewController::termsAddress() {
    // Keeps only the host, and a port if there is one: after the scheme, "host:8080/app" becomes
    // "host:8080". The scheme has to go first, because the search for "/" would otherwise stop
    // inside "://". A base without a scheme is taken from its start, and one without a path is
    // kept whole.
    std::string base = ServerAddress::base();
    const auto scheme = base.find("://");
    std::string host = scheme == std::string::npos ? base : base.substr(scheme + 3);
    host = host.substr(0, host.find('/'));
    return "http://" + host + "/" + kTermsPage;
}

void ZJRegisteringViewController::didClickUserProvisionAction() { pushWebViewWithUrl(termsAddress(), true); }

// --- Fields and keyboard ---

std::optional<bool> ZJRegisteringViewController::textFieldShouldReturn(ui::TextField& textField) {
    // Return in the phone row moves on to the password. In the password row it closes the keyboard
    // and registers 0.15 seconds later through didClickRegistingAction, so the key and the button
    // run the same checks.
    if (textField.tag() == kPhoneTag) {
        if (secretTextField_) secretTextField_->becomeFirstResponder();
    } else if (textField.tag() == kSecretTag) {
        view()->endEditing(true);
        foundation::performAfterDelay<ZJRegisteringViewController>(
            self(), kReturnRegisterDelay, [](ZJRegisteringViewController& me) { me.didClickRegistingAction(); });
    }
    return true;
}

void ZJRegisteringViewController::keyboardWillShowWithSize(ui::Size size, double duration) {
    // Computed from the view's own height each time, so a keyboard that changes size while up does
    // not shrink the scroll view twice.
    account_screen::fitScrollView(*scrollView_, view()->bounds().height() - size.height, duration);
}

void ZJRegisteringViewController::keyboardWillHideWithSize(ui::Size, double duration) {
    // Needs no earlier show call to be right, since the full height comes from the view.
    account_screen::fitScrollView(*scrollView_, view()->bounds().height(), duration);
}
