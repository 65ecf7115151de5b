/*
 * Shows a placeholder over a host view: picture, text and, depending on the case, a refresh or
 * invite button. Each public show method fills in a Kind and passes it to show, which clears
 * earlier placeholders, loads a fresh view from the interface registered here, applies the Kind
 * and adds the view to the host. Layout rules keep the parts together as one block when the host
 * changes size. Taps go from the buttons to refreshAction or inviteButtonAction and on to the
 * delegate.
 */
#include "kit/GGLoadingView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

// The interface file "GGLoadingView": a picture, the text line, the refresh button with
// its hint below it and the invite button in the refresh button's place, stacked as one
// block in the middle of the placeholder whatever its size.
constexpr double kNibWidth = 320;
constexpr double kNibHeight = 360;
// Offsets below are measured from the top of the block. The picture ends at 130, the text runs
// from 140 to 164, the button from 176 to 210 and the hint from 216 to 236.
constexpr double kPictureHeight = 130;
constexpr double kTipTop = 140;
constexpr double kTipHeight = 24;
constexpr double kButtonTop = 176;
constexpr double kButtonWidth = 110;
constexpr double kButtonHeight = 34;
constexpr double kHintTop = 216;
constexpr double kHintHeight = 20;
// The hint is the lowest part, so its end gives the block's height, 236. A part added below it has
// to be counted here or the block sits too low.
constexpr double kBlockHeight = kHintTop + kHintHeight;

constexpr ui::Color kKitBlue = ui::Color::rgb255(87, 163, 221);

// The block's top edge in a placeholder of this height (a little above the middle).
double blockTop(const ui::Rect& bounds) {
    // At a height of 360 this gives (360 - 236) / 2 - 20 = 42. At 200 the sum is -38, which the
    // maximum turns into 0, so a small host cuts the block at its bottom and not at its top.
    return bounds.y() + std::max(0.0, std::floor((bounds.height() - kBlockHeight) / 2 - 20));
}

// A row of the block: full width less margins at a fixed offset in the block.
ui::View::LayoutRule row(double top, double height, double width) {
    // A width of 0 means the full width less 20 on either side: in 320 points that is 280 starting
    // at 20, while a 110-point button starts at 105. The rule captures its numbers by value
    // because it runs long after this function has returned.
    return [=](const ui::Rect& b) {
        double w = width > 0 ? width : std::max(0.0, b.width() - 40);
        return ui::Rect{b.x() + std::floor((b.width() - w) / 2), blockTop(b) + top, w, height};
    };
}

// Makes a button that starts hidden, so a Kind that says nothing of buttons shows none.
std::shared_ptr<ui::Button> makeButton(const std::string& title) {
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, kButtonWidth, kButtonHeight});
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setBackgroundColor(kKitBlue);
    button->layer().setCornerRadius(4);
    button->setClipsToBounds(true);
    button->setHidden(true);
    return button;
}

// Stands in for an interface file: builds the view tree in code, links the parts to the root's
// outlets and hands the root over as the top-level object.
void buildGGLoadingViewNib(ui::NibContext& nib) {
    auto root = ui::make<GGLoadingView>(ui::Rect{0, 0, kNibWidth, kNibHeight});
    root->setBackgroundColor(std::nullopt);
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    auto picture = ui::make<ui::ImageView>(ui::Rect{0, 0, kNibWidth - 40, kPictureHeight});
    // Pictures rest on the bottom edge of their 130-point row, so one of any lesser height keeps
    // the same 10-point gap to the text.
    picture->setContentMode(ui::ContentMode::Bottom);
    picture->makeLayoutRule(row(0, kPictureHeight, 0));
    root->addSubview(picture);

    auto tip = ui::make<ui::Label>(ui::Rect{0, 0, kNibWidth - 40, kTipHeight});
    tip->setFont(ui::Font::systemFont(15));
    tip->setTextColor(ui::Color::withWhite(0.55));
    tip->setTextAlignment(ui::TextAlignment::Center);
    // The longer invitations ("...去学校 > 推荐关注看看!") shrink to the width, not cut.
    tip->setAdjustsFontSizeToFitWidth(true);
    tip->setMinimumScaleFactor(0.7);
    tip->setBackgroundColor(std::nullopt);
    tip->makeLayoutRule(row(kTipTop, kTipHeight, 0));
    root->addSubview(tip);

    auto refresh = makeButton("刷新");
    refresh->makeLayoutRule(row(kButtonTop, kButtonHeight, kButtonWidth));
    root->addSubview(refresh);

    auto hint = ui::make<ui::Label>(ui::Rect{0, 0, kNibWidth - 40, kHintHeight});
    hint->setText("轻触按钮重新加载");
    hint->setFont(ui::Font::systemFont(12));
    hint->setTextColor(ui::Color::withWhite(0.7));
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setBackgroundColor(std::nullopt);
    hint->setHidden(true);
    hint->makeLayoutRule(row(kHintTop, kHintHeight, 0));
    root->addSubview(hint);

    // Takes the same place as the refresh button, so no more than one of the two may be visible.
    // The kinds that show one hide the other.
    auto invite = makeButton("去看看");
    invite->makeLayoutRule(row(kButtonTop, kButtonHeight, kButtonWidth));
    root->addSubview(invite);

    // The rest of the class reaches the parts through these outlets and not by their position
    // among the subviews.
    root->setShowImage(picture);
    root->setShowTip(tip);
    root->setRefreshButton(refresh);
    root->setClickRefreshTip(hint);
    root->setIniteButton(invite);
    refresh->addTarget<GGLoadingView>(root, ui::ControlEvent::TouchUpInside,
                                      [](GGLoadingView& v, ui::Control&) { v.refreshAction(); });
    invite->addTarget<GGLoadingView>(root, ui::ControlEvent::TouchUpInside,
                                     [](GGLoadingView& v, ui::Control&) { v.inviteButtonAction(); });
    nib.addTopLevel(root);
}

void registerNibOnce() {
    static std::once_flag once;
    // The registration has to come before the first load by name; call_once makes later calls do
    // nothing, also when several threads arrive together.
    std::call_once(once, [] { ui::NibRegistry::registerNib(GGLoadingView::kNibName, buildGGLoadingViewNib); });
}

}  // namespace

// What one show method wants from the placeholder. An unset optional leaves that property alone,
// which is different from setting it to false or zero.
struct GGLoadingView::Kind {
    std::string text;
    // A bare pointer that is not copied; the show methods assign string literals, which last for
    // the whole run.
    const char* picture = "";
    // Unset: as the interface file has it.
    std::optional<bool> refreshShown;
    std::optional<bool> inviteShown;
    std::optional<bool> hintShown;
    std::optional<long> loadType;
    // Two kinds of absence: unset means setDelegate is not called, while a set but expired pointer
    // is passed on.
    std::optional<std::weak_ptr<GGLoadingViewDelegate>> delegate;
    std::optional<double> centerY;
};

// The frame is ignored and the view comes at its design size of 320 by 360; show gives it its real
// frame.
std::shared_ptr<GGLoadingView> GGLoadingView::initWithFrame(const ui::Rect&) {
    registerNibOnce();
    return ui::NibRegistry::loadAs<GGLoadingView>(kNibName);
}

void GGLoadingView::show(const std::shared_ptr<ui::View>& host, const Kind& kind) {
    // Clearing first leaves the host with a single placeholder, however often a load fails.
    hideAllLoadingViews(host);
    auto view = initWithFrame(host ? host->frame() : ui::Rect{});
    if (!view) return;
    // The interface file's size is a design size: the placeholder covers what the host
    // shows, and keeps covering it when the host is resized.
    if (host) view->setFrame(host->bounds());
    if (kind.loadType) view->setLoadingType(*kind.loadType);
    if (kind.delegate) view->setDelegate(*kind.delegate);
    if (kind.refreshShown)
        if (auto b = view->refreshButton()) b->setHidden(!*kind.refreshShown);
    if (kind.inviteShown)
        if (auto b = view->initeButton()) b->setHidden(!*kind.inviteShown);
    if (kind.hintShown)
        if (auto l = view->clickRefreshTip()) l->setHidden(!*kind.hintShown);
    // Has to follow setFrame, which would reset the centre. The whole view moves and keeps its
    // size: in a host 480 high, a y of 300 makes it span 60 to 540.
    if (kind.centerY) view->setCenter({view->center().x, *kind.centerY});
    if (auto tip = view->showTip()) tip->setText(kind.text);
    if (auto picture = view->showImage()) picture->setImage(ui::Image::named(kind.picture));
    if (host) host->addSubview(view);
}

// Sets no button flags and no delegate, so the picture and text stand alone until the caller
// reveals the button and hint itself.
void GGLoadingView::showLoadingEmptyData1To(const std::shared_ptr<ui::View>& host) {
    Kind kind;
    kind.text = "服务器君开小差了，暂时没有数据！";
    kind.picture = "bg_tip_empty1";
    show(host, kind);
}

// Same words and picture as the form without a delegate, but with the refresh button and hint
// shown, since there is now someone to answer the tap.
void GGLoadingView::showLoadingEmptyData1To(const std::shared_ptr<ui::View>& host,
                                            std::weak_ptr<GGLoadingViewDelegate> delegate) {
    Kind kind;
    kind.text = "服务器君开小差了，暂时没有数据！";
    kind.picture = "bg_tip_empty1";
    kind.refreshShown = true;
    kind.inviteShown = false;
    kind.hintShown = true;
    kind.delegate = std::move(delegate);
    show(host, kind);
}

void GGLoadingView::showLoadingEmptyData2To(const std::shared_ptr<ui::View>& host, const std::string& text) {
    Kind kind;
    kind.text = text;
    kind.picture = "bg_tip_empty2";
    show(host, kind);
}

// `y` is the placeholder's centre in the host's coordinates, not its top edge.
void GGLoadingView::showLoadingEmptyData2To(const std::shared_ptr<ui::View>& host, const std::string& text, double y) {
    Kind kind;
    kind.text = text;
    kind.picture = "bg_tip_empty2";
    kind.centerY = y;
    show(host, kind);
}

// Offers the invite button in place of refresh. `loadType` is kept by the view and given back to
// the delegate on a tap, so one delegate can tell several placeholders apart.
void GGLoadingView::showMessageToView(const std::shared_ptr<ui::View>& host, const std::string& message, long loadType,
                                      std::weak_ptr<GGLoadingViewDelegate> delegate) {
    Kind kind;
    kind.text = message;
    kind.picture = "bg_tip_empty2";
    kind.refreshShown = false;
    kind.inviteShown = true;
    kind.loadType = loadType;
    kind.delegate = std::move(delegate);
    show(host, kind);
}

void GGLoadingView::showLoadingErrorViewTo(const std::shared_ptr<ui::View>& host,
                                           std::weak_ptr<GGLoadingViewDelegate> delegate) {
    Kind kind;
    kind.text = "网络异常，刷新一下吧!";
    kind.picture = "bg_tip_error";
    kind.refreshShown = true;
    kind.inviteShown = false;
    kind.hintShown = true;
    kind.delegate = std::move(delegate);
    show(host, kind);
}

// Works as showMessageToView does, with a different picture.
void GGLoadingView::showPostViewTo(const std::shared_ptr<ui::View>& host, const std::string& text, long loadType,
                                   std::weak_ptr<GGLoadingViewDelegate> delegate) {
    Kind kind;
    kind.text = text;
    kind.picture = "bg_tip_post";
    kind.refreshShown = false;
    kind.inviteShown = true;
    kind.loadType = loadType;
    kind.delegate = std::move(delegate);
    show(host, kind);
}

std::vector<std::shared_ptr<GGLoadingView>> GGLoadingView::allLoadingViewForView(
    const std::shared_ptr<ui::View>& host) {
    std::vector<std::shared_ptr<GGLoadingView>> found;
    if (!host) return found;
    // Looks at direct subviews and no deeper, so a placeholder inside a nested view is neither
    // found nor hidden through this host. A missing host gives an empty list.
    for (const auto& subview : host->subviews())
        if (auto placeholder = std::dynamic_pointer_cast<GGLoadingView>(subview)) found.push_back(placeholder);
    return found;
}

void GGLoadingView::hideAllLoadingViews(const std::shared_ptr<ui::View>& host) {
    // Walks the separate list returned by the search, so removing views does not disturb the
    // host's own list during the loop.
    for (const auto& placeholder : allLoadingViewForView(host)) placeholder->removeFromSuperview();
}

void GGLoadingView::refreshAction() {
    // The delegate is looked up at tap time; without one the tap does nothing, and the placeholder
    // stays up until someone hides it.
    if (auto d = delegate()) d->refreshData();
}

void GGLoadingView::inviteButtonAction() {
    if (auto d = delegate()) d->didClickMessageViewWithLoadType(loadingType_);
}
