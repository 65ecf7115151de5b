/*
 * Lets the user edit a text and post it to one of two microblogs, holding edits to
 * kCharacterLimit. Loading builds the views, then sends the starting text through the same
 * notification as a user's edit, so counter and button have one update path. An edit takes two
 * steps: shouldChangeTextInRange refuses it or notes a possible overflow in pendingEdit_, and
 * textDidChange has clampPendingEdit trim it once no text is marked. Sending runs from
 * onClickCompose, through showAuthView if needed, to startToShare. Set shareType_ and defaultText_
 * before the view loads, since loading reads both.
 */
#include "sharing/ShareEditViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "core/GGUtil.h"
#include "foundation/Strings.h"
#include "services/SharingKit.h"
#include "sharing/ShareRoads.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibContext.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TextBoundaries.h"
#include "widgets/StatusBarBanner.h"

namespace {

constexpr ui::Color kPanelFieldColor = ui::Color::rgb255(247, 247, 247);
constexpr ui::Color kFieldBorderColor = ui::Color::rgb255(221, 221, 221);
constexpr ui::Color kCounterColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kSendColor = ui::Color::rgb255(10, 173, 202);

// The editor's interface: a white panel near the top (the keyboard covers the lower half)
// with the text on the left over its background, the picture on the right, the counter
// under the text and the send button under the picture.
void buildEditor(ui::NibContext& nib) {
    auto owner = nib.ownerAs<ShareEditViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    auto panel = ui::make<ui::View>(ui::Rect(10, 10, screen.width() - 20, 172));
    panel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(panel);
    // The columns are measured from this width. On a screen 320 wide it is 300: the text
    // background spans 8 to 196 and the picture 204 to 292, which leaves gaps of 8.
    const double panelWidth = panel->bounds().width();

    auto textBackground = ui::make<ui::ImageView>(ui::Rect(8, 8, panelWidth - 112, 128));
    textBackground->setBackgroundColor(kPanelFieldColor);
    textBackground->layer().setCornerRadius(4);
    textBackground->layer().setBorderWidth(0.5);
    textBackground->layer().setBorderColor(kFieldBorderColor);
    textBackground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    panel->addSubview(textBackground);

    // Inset by 2 on every side of the background, which shows through because this view's own
    // background is clear.
    auto text = ui::make<ui::TextView>(ui::Rect(10, 10, panelWidth - 116, 124));
    text->setBackgroundColor(ui::Color::clear());
    text->setFont(ui::Font::systemFont(15));
    text->setTextColor(ui::Color::rgb255(51, 51, 51));
    text->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    panel->addSubview(text);

    auto counter = ui::make<ui::Label>(ui::Rect(8, 142, panelWidth - 112, 22));
    counter->setBackgroundColor(ui::Color::clear());
    counter->setFont(ui::Font::systemFont(13));
    counter->setTextColor(kCounterColor);
    counter->setTextAlignment(ui::TextAlignment::Right);
    counter->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    panel->addSubview(counter);

    auto picture = ui::make<ui::ImageView>(ui::Rect(panelWidth - 96, 8, 88, 88));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setBackgroundColor(kPanelFieldColor);
    picture->layer().setCornerRadius(3);
    // The right column keeps its width and follows the panel's right edge, while the text column
    // stretches.
    picture->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    panel->addSubview(picture);

    auto send = ui::Button::withType(ui::ButtonType::Custom);
    // Ends at 164, level with the counter's bottom edge (142 + 22), 8 above the end of the panel.
    send->setFrame(ui::Rect(panelWidth - 96, 134, 88, 30));
    send->setTitle(std::string("分享"), ui::ControlState::Normal);
    send->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    send->setTitleColor(ui::Color::withWhite(1, 0.6), ui::ControlState::Disabled);
    send->titleLabel()->setFont(ui::Font::boldSystemFont(15));
    send->setBackgroundColor(kSendColor);
    send->layer().setCornerRadius(4);
    send->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    panel->addSubview(send);

    // Without an owner the views are still built, but nothing is wired to them.
    if (owner) {
        owner->setView(root);
        owner->setShareContentView(panel);
        owner->setTextBgImage(textBackground);
        owner->setTextView(text);
        owner->setInputCountLabel(counter);
        owner->setShareImage(picture);
        owner->setRightButton(send);
        // As the delegate, the editor sees an edit before it is applied. The limit depends on
        // this, since clampPendingEdit cuts only what shouldChangeTextInRange has noted.
        text->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(owner));
        send->addTarget<ShareEditViewController>(
            owner, ui::ControlEvent::TouchUpInside,
            [](ShareEditViewController& editor, ui::Control&) { editor.onClickCompose(); });
    }
    nib.addTopLevel(root);
}

bool shareEditIsMicroblog(ShareType type) { return type == ShareTypeSinaWeibo || type == ShareTypeTencentWeibo; }

}  // namespace

ShareEditViewController::~ShareEditViewController() = default;

std::shared_ptr<ShareEditViewController> ShareEditViewController::selfEditor() {
    return std::static_pointer_cast<ShareEditViewController>(shared_from_this());
}

void ShareEditViewController::loadView() {
    static std::once_flag registered;
    // The builder is registered once per process, however many editors are opened.
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildEditor); });
    ui::NibRegistry::load(kNibName, selfEditor());
    // Falls back to the base's view if the interface left the editor without one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void ShareEditViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    if (auto panel = shareContentView()) {
        panel->layer().setCornerRadius(5);
        panel->setBackgroundColor(ui::Color::white());
    }
    configNavigationItem();
    // The observer has to be in place before setUpTextForShare posts, or the counter and button
    // would miss the starting text. The weak pointer keeps the handler from extending the editor's
    // life.
    std::weak_ptr<ShareEditViewController> weak = selfEditor();
    textObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const foundation::Notification& note) {
            if (auto editor = weak.lock()) editor->textDidChange(note);
        });
    setUpTextForShare();
    // The view reaches the window only after loading; the keyboard then comes up as it
    // appears.
    if (auto text = textView()) keyboardPending_ = !text->becomeFirstResponder();
}

void ShareEditViewController::viewWillAppear(bool animated) {
    SubBaseViewController::viewWillAppear(animated);
    // Once the text view has accepted the focus, later appearances leave the keyboard alone.
    if (!keyboardPending_) return;
    if (auto text = textView()) keyboardPending_ = !text->becomeFirstResponder();
}

void ShareEditViewController::viewDidAppear(bool animated) { SubBaseViewController::viewDidAppear(animated); }

void ShareEditViewController::setUpTextForShare() {
    auto text = textView();
    if (!text) return;
    // The starting text is not cut: no edit is pending on loading, so a text of 150 units stays
    // whole and the counter shows -10.
    text->setText(defaultText_);
    // The text view goes along as the object because textDidChange ignores notifications from any
    // other sender.
    foundation::NotificationCenter::defaultCenter().post(ui::kTextViewTextDidChangeNotification,
                                                         foundation::Value(text));
}

void ShareEditViewController::configNavigationItem() {
    std::weak_ptr<ShareEditViewController> weak = selfEditor();
    configRightItemWithTitle("分享", [weak] {
        if (auto editor = weak.lock()) editor->onClickCompose();
    });
    if (shareType_ == ShareTypeSinaWeibo) {
        configTitleViewWithText("新浪微博");
    } else if (shareType_ == ShareTypeTencentWeibo) {
        configTitleViewWithText("腾讯微博");
    }
}

void ShareEditViewController::didReceiveMemoryWarning() { SubBaseViewController::didReceiveMemoryWarning(); }

void ShareEditViewController::backBtnAction(ui::Control*) { dismissViewController(true); }

// Both the send button and the bar item end here. The empty check matters for the bar item, which
// updateCounter does not disable.
void ShareEditViewController::onClickCompose() {
    auto text = textView();
    if (!text || text->text().empty()) return;
    if (services::SharingKit::shared().hasAuthorized(shareType_)) {
        startToShare();
    } else {
        showAuthView();
    }
}

void ShareEditViewController::showAuthView() {
    std::weak_ptr<ShareEditViewController> weak = selfEditor();
    // The answer may come after the editor has closed, in which case nothing is posted. If
    // authorising fails, the editor stays open with its text.
    ShareRoads::showAuthView(shareType_, [weak](bool success) {
        if (!success) return;
        if (auto editor = weak.lock()) editor->startToShare();
    });
}

void ShareEditViewController::startToShare() {
    if (!shareEditIsMicroblog(shareType_)) return;
    auto text = textView();
    // Nothing to post: the editor stays open.
    if (!text || text->text().empty()) return;
    if (!GGUtil::checkNetworkConnection()) {
        ShareRoads::showOfflineNotice();
        return;
    }
    // Shown after the last early return, so a refused attempt does not leave the indicator
    // running.
    widgets::StatusBarBanner::showActivityIndicator(true, ui::ActivityIndicatorStyle::Gray);

    services::ShareContent content;
    content.content = text->text();
    content.defaultContent.clear();
    if (auto picture = shareImage(); picture && picture->image()) {
        content.image = services::ShareAttachment::jpegImage(picture->image(), 0.5);
    }
    content.mediaType = services::ShareMediaType::Text;
    services::SharingKit::shared().share(content, shareType_, ShareRoads::standardAuthOptions(), false,
                                         ShareRoads::shareResultHandler());
    // Closes without waiting for the result; the result handler is given nothing of the editor.
    dismissViewController(true);
}

// Judges an edit before it is applied, counting in UTF-16 units, so a character outside the basic
// plane counts as 2. False refuses the edit; true lets it in, with pendingEdit_ set if it may need
// cutting afterwards.
std::optional<bool> ShareEditViewController::shouldChangeTextInRange(ui::TextView& textView, ui::Range range,
                                                                     const std::string& text) {
    const std::size_t length = foundation::utf16Length(textView.text());
    if (auto marked = textView.markedTextRange()) {
        // During a composition everything passes. With 138 units of which 3 are marked at 135, the
        // note is {135, 135}. The min keeps the unsigned subtraction from wrapping.
        pendingEdit_ = PendingEdit{marked->location, length - std::min(marked->length, length)};
        return true;
    }
    // A range reaching past the end is cut to the text, so the subtractions below cannot wrap.
    const std::size_t location = std::min(range.location, length);
    const std::size_t replaced = std::min(range.length, length - location);
    const std::size_t kept = length - replaced;
    const std::size_t result = kept + foundation::utf16Length(text);
    pendingEdit_.reset();
    // The second test lets an overlong text shrink: replacing 5 units of 150 with 3 gives 148,
    // which passes.
    if (result <= kCharacterLimit || result <= length) return true;
    // What stays already fills the limit, so not one new unit would fit.
    if (kept >= kCharacterLimit) return false;
    // Part of it fits: it goes in, and what does not fit is cut once it is in (or, for a
    // composition that starts here, once the composition has ended).
    pendingEdit_ = PendingEdit{location, kept};
    return true;
}

void ShareEditViewController::textDidChange(const foundation::Notification& note) {
    auto text = textView();
    if (!text) return;
    const auto sender = note.object.asObject();
    // The observer is registered by name alone, so changes in other text views arrive here as
    // well.
    if (!sender || sender.get() != static_cast<foundation::Object*>(text.get())) return;
    if (!text->markedTextRange()) clampPendingEdit(*text);
    updateCounter(*text);
}

// Cuts the noted edit to the room left and keeps the text around it. For 20 units pasted after
// 130, added is 20 and room is 10, so the first 10 stay and the text ends at 140. If a two-unit
// character straddles that boundary, it is dropped whole and the text ends at 139.
void ShareEditViewController::clampPendingEdit(ui::TextView& textView) {
    if (!pendingEdit_) return;
    const PendingEdit edit = *pendingEdit_;
    // Cleared before the text is touched, so one note leads to at most one cut.
    pendingEdit_.reset();
    const std::string current = textView.text();
    const std::size_t length = foundation::utf16Length(current);
    // The second test leaves an overlong text alone when the edit added nothing, and keeps the
    // subtraction below from wrapping.
    if (length <= kCharacterLimit || length <= edit.lengthWithout) return;
    const std::size_t added = length - edit.lengthWithout;
    // Zero when the rest alone reaches the limit; the whole insertion is then removed.
    const std::size_t room = kCharacterLimit > edit.lengthWithout ? kCharacterLimit - edit.lengthWithout : 0;
    const std::string fits = ui::characterPrefix(foundation::utf16Substring(current, edit.location, added), room);
    textView.setText(foundation::utf16Substring(current, 0, edit.location) + fits +
                     foundation::utf16Substring(current, edit.location + added, length));
    // Puts the cursor right after the part that was kept.
    textView.setSelectedRange(ui::Range(edit.location + foundation::utf16Length(fits), 0));
}

void ShareEditViewController::updateCounter(const ui::TextView& textView) {
    // Signed, so a text over the limit shows a negative count instead of a huge unsigned one.
    const auto length = static_cast<long long>(foundation::utf16Length(textView.text()));
    if (auto counter = inputCountLabel()) {
        counter->setText(fmt::format("{}", static_cast<long long>(kCharacterLimit) - length));
    }
    if (auto button = rightButton()) button->setEnabled(length > 0);
}
