/*
 * Offers six ways to send an invitation, and a row that leads to account creation for a parent. A
 * tap on a target logs an event and then takes one of three paths: the SMS composer, a direct
 * share through the sharing kit for WeChat and QQ, or, for the two microblogs, an editor that
 * opens after authorization if none is held. buildViews makes the views and configUI then hides,
 * thins and fills them from the invitation properties, so these must be set before the view loads
 * and the two must run in that order.
 */
#include "contacts/GGInviteViewController.h"

#include <fmt/format.h>

#include "contacts/GGInviteMomViewController.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "kit/QVNavigationController.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "services/MessageComposeViewController.h"
#include "services/ShareContent.h"
#include "services/SharingKit.h"
#include "sharing/ShareEditViewController.h"
#include "sharing/ShareRoads.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/StatusBarBanner.h"

namespace {

constexpr ui::Color kBorder = ui::Color::rgb255(206, 206, 206);

void inviteEvent(const char* name) { services::AnalyticsReporter::shared().event(name); }

struct Target {
    const char* title;
    const char* icon;
};
// Titles and icons are matched by position with the actions in buildViews; an entry moved, added
// or dropped here needs the same change there and in the loop's count of six.
constexpr Target kTargets[] = {{"短信", "icon_sms"},  {"微信好友", "icon_weixin"}, {"微信朋友圈", "icon_pengyou"},
                               {"QQ好友", "icon_qq"}, {"新浪微博", "icon_weibo"},  {"腾讯微博", "icon_tencent_weibo"}};

}  // namespace

GGInviteViewController::~GGInviteViewController() = default;

std::shared_ptr<GGInviteViewController> GGInviteViewController::selfScreen() {
    return std::static_pointer_cast<GGInviteViewController>(shared_from_this());
}

// --- Views -----------------------------------------------------------------------------

void GGInviteViewController::buildViews() {
    auto root = view();
    const double width = root->bounds().width();
    beInvitePersonLabel_ = ui::make<ui::Label>(ui::Rect(15, 15, width - 30, 20));
    beInvitePersonLabel_->setFont(ui::Font::systemFont(14));
    beInvitePersonLabel_->setTextColor(ui::Color::rgb255(105, 105, 105));
    beInvitePersonLabel_->setText("选择邀请方式");
    root->addSubview(beInvitePersonLabel_);

    // Two rows of three targets, with hairlines between them.
    const double cellWidth = (width - 30) / 3;
    const double cellHeight = 90;
    shareView_ = ui::make<ui::View>(ui::Rect(15, 45, width - 30, cellHeight * 2));
    shareView_->setBackgroundColor(ui::Color::white());
    // One weak pointer serves the handlers below; the screen holds the buttons, so strong ones
    // would keep it alive for good.
    std::weak_ptr<GGInviteViewController> weak = selfScreen();
    using Action = void (GGInviteViewController::*)();
    const Action actions[] = {
        &GGInviteViewController::smsButtonAction,        &GGInviteViewController::weixinButtonAction,
        &GGInviteViewController::weixinquanButtonAction, &GGInviteViewController::qqButtonAction,
        &GGInviteViewController::weiboButtonAction,      &GGInviteViewController::tecentWeiboButtonAction};
    // The column is the remainder by three and the row the quotient: index 4 lands at x =
    // cellWidth, y = 90, the middle of the second row, and gets the Sina Weibo title and action.
    for (int i = 0; i < 6; ++i) {
        const double x = (i % 3) * cellWidth;
        const double y = (i / 3) * cellHeight;
        auto button = ui::make<ui::Button>(ui::Rect(x, y, cellWidth, cellHeight));
        button->setImage(ui::Image::named(kTargets[i].icon), ui::ControlState::Normal);
        button->setImageEdgeInsets({-18, 0, 0, 0});
        auto title = ui::make<ui::Label>(ui::Rect(0, cellHeight - 30, cellWidth, 18));
        title->setText(kTargets[i].title);
        title->setFont(ui::Font::systemFont(12));
        title->setTextColor(ui::Color::rgb255(85, 85, 85));
        title->setTextAlignment(ui::TextAlignment::Center);
        // The title lies over the button, so it must not take touches, or a tap on the text would
        // miss the button's handler.
        title->setUserInteractionEnabled(false);
        button->addSubview(title);
        const Action action = actions[i];
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
        shareView_->addSubview(button);
        targetButtons_.push_back(button);
    }
    // The tag records the direction for configUI: 1 is horizontal, thinned by height, and 2
    // vertical, thinned by width. A line with the wrong tag would keep its thickness and shrink in
    // length to half a point.
    auto line = [&](const ui::Rect& frame, int tag) {
        auto v = ui::make<ui::View>(frame);
        v->setBackgroundColor(kBorder);
        v->setTag(tag);
        shareView_->addSubview(v);
        lineView_.push_back(v);
    };
    line(ui::Rect(0, cellHeight, width - 30, 1), 1);
    line(ui::Rect(cellWidth, 0, 1, cellHeight * 2), 2);
    line(ui::Rect(cellWidth * 2, 0, 1, cellHeight * 2), 2);
    root->addSubview(shareView_);

    // The account row for the child's other parent.
    const double rowY = shareView_->frame().maxY() + 20;
    inviteButton_ = ui::make<ui::Button>(ui::Rect(15, rowY, width - 30, 48));
    inviteButton_->setBackgroundColor(ui::Color::white());
    inviteButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->inviteAction();
    });
    inviteLabel_ = ui::make<ui::Label>(ui::Rect(12, 0, 120, 48));
    inviteLabel_->setText("创建家长账号");
    inviteLabel_->setFont(ui::Font::systemFont(15));
    inviteLabel_->setTextColor(ui::Color::rgb255(51, 51, 51));
    inviteLabel_->setUserInteractionEnabled(false);
    // The caption ends 8 points short of the arrow: in a view 320 wide it runs from 130 to 260 and
    // the arrow starts at 268.
    inviteUserLabel_ = ui::make<ui::Label>(ui::Rect(130, 0, width - 30 - 160, 48));
    inviteUserLabel_->setFont(ui::Font::systemFont(14));
    inviteUserLabel_->setTextColor(ui::Color::rgb255(145, 145, 145));
    inviteUserLabel_->setTextAlignment(ui::TextAlignment::Right);
    inviteUserLabel_->setUserInteractionEnabled(false);
    arrowImageView_ = ui::make<ui::ImageView>(ui::Rect(width - 30 - 22, 17, 8, 13));
    arrowImageView_->setImage(ui::Image::named("icon_my_arrow"));
    inviteButton_->addSubview(inviteLabel_);
    inviteButton_->addSubview(inviteUserLabel_);
    inviteButton_->addSubview(arrowImageView_);
    root->addSubview(inviteButton_);
}

void GGInviteViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    buildViews();
    configUI();
}

void GGInviteViewController::configUI() {
    configTitleViewWithText("邀请好友");
    auto me = SessionStore::currentUser();
    // The class list is optional, so no user, no list and an empty list all count as not joined.
    const bool joined = me && me->classItems && !me->classItems->empty();
    // The row needs both a caption from the opener and a joined class. The other branch hides its
    // views and nothing here unhides them, so configUI expects fresh views from buildViews.
    if (inviteUser_ && joined) {
        inviteUserLabel_->setText(*inviteUser_);
    } else {
        inviteLabel_->setHidden(true);
        arrowImageView_->setHidden(true);
        inviteUserLabel_->setHidden(true);
        inviteButton_->setHidden(true);
    }
    for (const auto& v : {shareView_, std::static_pointer_cast<ui::View>(inviteButton_)}) {
        v->layer().setBorderWidth(0.5);
        v->layer().setBorderColor(kBorder);
    }
    for (const auto& line : lineView_) {
        ui::Rect frame = line->frame();
        if (line->tag() == 1) {
            frame.size.height = 0.5;
        } else {
            frame.size.width = 0.5;
        }
        line->setFrame(frame);
    }
    // hasInvitee makes the dereference valid. The display form of the name is preferred on screen;
    // wrapped uses the plain one, since its text goes into the outgoing message.
    if (hasInvitee())
        beInvitePersonLabel_->setText(fmt::format("邀请{}加入", beInviteUserShown_.value_or(*beInviteUser_)));
}

void GGInviteViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGInviteViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

// --- Texts -----------------------------------------------------------------------------

std::string GGInviteViewController::downloadLink() { return foundation::Config::sharePageBase() + "app_download.html"; }

// Puts a greeting in front when an invitee is named: name A, user B and text T give "A,您好!我是B,T".
// Without an invitee the text goes out bare; without a signed-in user B is empty and the greeting
// stays.
std::string GGInviteViewController::wrapped(const std::string& text) const {
    if (!hasInvitee()) return text;
    auto me = SessionStore::currentUser();
    return fmt::format("{},您好!我是{},{}", *beInviteUser_, me ? me->sentUserName() : std::string(), text);
}

// The link is written into the text because an SMS body has no separate field for it; kitText
// omits it, as shareToPlatformWithType sends it as the share's url.
std::string GGInviteViewController::messageText() const {
    return wrapped(fmt::format("我正在【Tolvane】。{}{}", kPitch, downloadLink()));
}

std::string GGInviteViewController::kitText() const { return wrapped(kPitch); }

// --- Targets ---------------------------------------------------------------------------

void GGInviteViewController::smsButtonAction() {
    inviteEvent("addressbook_group_txtinvite");
    showMessageView(messageText());
}

void GGInviteViewController::weixinButtonAction() {
    inviteEvent("addressbook_invite_weixin");
    shareToPlatformWithType(ShareTypeWeChatSession);
}

void GGInviteViewController::weixinquanButtonAction() {
    inviteEvent("addressbook_invite_wxcircle");
    shareToPlatformWithType(ShareTypeWeChatTimeline);
}

void GGInviteViewController::qqButtonAction() {
    inviteEvent("addressbook_invite_qq");
    shareToPlatformWithType(ShareTypeQQ);
}

// Posting needs an authorization held by the sharing kit. With one the editor opens directly;
// without one showAuthView asks first and opens the same editor on success.
void GGInviteViewController::weiboButtonAction() {
    inviteEvent("addressbook_invite_weibo");
    if (services::SharingKit::shared().hasAuthorized(ShareTypeSinaWeibo)) {
        showShareEditViewController(ShareTypeSinaWeibo);
    } else {
        showAuthView(ShareTypeSinaWeibo);
    }
}

void GGInviteViewController::tecentWeiboButtonAction() {
    inviteEvent("addressbook_invite_tqq");
    if (services::SharingKit::shared().hasAuthorized(ShareTypeTencentWeibo)) {
        showShareEditViewController(ShareTypeTencentWeibo);
    } else {
        showAuthView(ShareTypeTencentWeibo);
    }
}

void GGInviteViewController::inviteAction() {
    inviteEvent("addressbook_invite_");
    auto mom = ui::make<GGInviteMomViewController>();
    // Set before the push, because the pushed screen reads the flag when its view loads.
    mom->setIsMother(isMother_);
    if (auto nav = navigationController()) nav->pushViewController(mom, true);
}

void GGInviteViewController::showMessageView(const std::string& body) {
    if (!services::MessageComposeViewController::canSendText()) {
        widgets::StatusBarBanner::show(ShareRoads::kNoTextMessages, ShareRoads::kNoticeDuration,
                                       widgets::StatusBarBannerStyle::Error);
        return;
    }
    auto composer = ui::make<services::MessageComposeViewController>();
    composer->setRecipients(std::nullopt);
    composer->setBody(body);
    composer->setMessageComposeDelegate(
        std::static_pointer_cast<services::MessageComposeViewControllerDelegate>(selfScreen()));
    std::weak_ptr<services::MessageComposeViewController> weakComposer = composer;
    // Blanking the title waits for the end of the presentation, and the weak pointer lets the
    // callback do nothing if the composer has gone by then.
    presentViewController(composer, true, [weakComposer] {
        auto composer = weakComposer.lock();
        if (!composer) return;
        composer->setTitle(std::string());
    });
}

void GGInviteViewController::messageComposeViewControllerDidFinish(services::MessageComposeViewController& controller,
                                                                   services::MessageComposeResult result) {
    ShareRoads::finishMessageComposer(controller, result);
}

void GGInviteViewController::shareToPlatformWithType(ShareType type) {
    // Checked before the spinner starts, so that the offline exit leaves none turning.
    if (!GGUtil::checkNetworkConnection()) {
        ShareRoads::showOfflineNotice();
        return;
    }
    widgets::StatusBarBanner::showActivityIndicator(true, ui::ActivityIndicatorStyle::Gray);
    services::ShareContent share;
    share.content = kitText();
    share.defaultContent.clear();
    share.image = services::ShareAttachment::fromUrl(ServerAddress::base() + ShareRoads::kLogoPath);
    share.title = kShareTitle;
    share.url = downloadLink();
    share.description.clear();
    share.mediaType = services::ShareMediaType::News;
    // The callback captures the type alone and works through shared helpers, so it can arrive
    // after this screen is gone.
    services::SharingKit::shared().share(
        share, type, ShareRoads::standardAuthOptions(), false,
        [type](int, int state, const foundation::Value&, const std::optional<foundation::Error>& error, bool) {
            // An error without a message falls through to showShareResult, which gets the state
            // alone.
            if (error && !error->message.empty()) {
                // For QQ the kit's own message is replaced by the fixed hint, whatever the error
                // was.
                widgets::ProgressPrompt::showWarning(type == ShareTypeQQ ? kQQErrorText : error->message);
                // The banner's spinner, started before sharing, must not keep spinning
                // over a failure that the prompt reports.
                widgets::StatusBarBanner::dismiss();
                return;
            }
            ShareRoads::showShareResult(state);
        });
}

void GGInviteViewController::showShareEditViewController(ShareType type) {
    auto editor = ui::make<ShareEditViewController>();
    editor->setShareType(type);
    editor->setDefaultText(messageText());
    auto navigation = ui::make<QVNavigationController>(editor);
    std::weak_ptr<ShareEditViewController> weakEditor = editor;
    // The icon is set once the presentation is done, and only if the editor then has a picture
    // view.
    presentViewController(navigation, true, [weakEditor] {
        auto editor = weakEditor.lock();
        if (!editor) return;
        if (auto picture = editor->shareImage()) picture->setImage(ui::Image::named("icon_new_share"));
    });
}

void GGInviteViewController::showAuthView(ShareType type) {
    std::weak_ptr<GGInviteViewController> weak = selfScreen();
    // A failed authorization ends here with nothing opened; the weak pointer covers a screen
    // closed while the authorization was still open.
    ShareRoads::showAuthView(type, [weak, type](bool success) {
        auto self = weak.lock();
        if (self && success) self->showShareEditViewController(type);
    });
}
