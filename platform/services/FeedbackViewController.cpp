/*
 * Builds the feedback form, keeps its Send button in step with the text, and appends what was
 * written to a local file. Each text change goes through updateSendItem(), which sets both the
 * placeholder and the button. A successful send() sets sending_, shows the thanks and schedules
 * close(); the buttons and the Escape key reach the same close(). Neither sending_ nor closing_ is
 * cleared again, so one controller sends at most once and is dismissed at most once. A separate
 * process-wide tally records appearances for tests.
 */
#include "services/FeedbackViewController.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "foundation/AppHome.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/View.h"
#include "widgets/ProgressPrompt.h"

namespace services {

namespace {

// Shared by all feedback screens of the process, so it outlives each of them until a test reset
// replaces it.
struct Presentations {
    int count = 0;
    std::string lastKey;
};

Presentations& presentations() {
    static Presentations p;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { p = Presentations{}; }); });
    return p;
}

// Gives 64 lowercase hex digits for the 32-byte digest, or an empty string when the digest call
// fails.
std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    // High half first: the byte 175 gives 10 and 15, written "af".
    for (unsigned i = 0; i < length; ++i) (hex += kHex[digest[i] >> 4]) += kHex[digest[i] & 15];
    return hex;
}

bool onlyBlanks(const std::string& text) {
    // The unsigned char matters: bytes of Chinese text can be negative as plain char, which
    // isspace does not accept. Empty text counts as blank.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

constexpr ui::Color kBackground = ui::Color::rgb255(240, 240, 240);
constexpr ui::Color kBorder = ui::Color::rgb255(210, 210, 210);

}  // namespace

FeedbackViewController::FeedbackViewController(std::string appKey) : appKey_(std::move(appKey)) { setTitle(kTitle); }

FeedbackViewController::~FeedbackViewController() {
    // The text view is shared through textView() and may outlive this controller, so it must not
    // keep it as delegate. It is null if the view was never loaded.
    if (textView_) textView_->setDelegate({});
}

std::filesystem::path FeedbackViewController::outboxFile() {
    return foundation::AppHome::root() / "Library" / "Feedback" / "outbox.log";
}

void FeedbackViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(kBackground);
    const double width = root->bounds().size.width;
    auto self = std::static_pointer_cast<FeedbackViewController>(shared_from_this());
    // The controller owns the bar items, so handlers holding it strongly would form a cycle and it
    // would never be destroyed.
    std::weak_ptr<FeedbackViewController> weak = self;

    // Under the status bar, as a presented screen's bar sits.
    bar_ = ui::make<ui::NavigationBar>(ui::Rect{0, 20, width, ui::NavigationBar::kHeight});
    bar_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto item = std::make_shared<ui::NavigationItem>(kTitle);
    closeItem_ = ui::BarButtonItem::withTitle("关闭", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->close();
    });
    sendItem_ = ui::BarButtonItem::withTitle("发送", ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->send();
    });
    item->setLeftBarButtonItem(closeItem_);
    item->setRightBarButtonItem(sendItem_);
    bar_->setItems({item});
    auto strip = ui::make<ui::View>(ui::Rect{0, 0, width, 20});
    strip->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
    strip->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(strip);
    root->addSubview(bar_);

    const double top = 20 + ui::NavigationBar::kHeight + 12;
    textView_ = ui::make<ui::TextView>(ui::Rect{12, top, width - 24, 150});
    textView_->setFont(ui::Font::systemFont(15));
    textView_->setBackgroundColor(ui::Color::white());
    textView_->layer().setBorderWidth(1);
    textView_->layer().setBorderColor(kBorder);
    textView_->layer().setCornerRadius(4);
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    root->addSubview(textView_);
    // A sibling laid over the text view, inset by 6 and 8 points from its corner to sit near where
    // typing starts.
    placeholder_ = ui::make<ui::Label>(ui::Rect{12 + 6, top + 8, width - 36, 20});
    placeholder_->setText("请写下您的意见和建议");
    placeholder_->setFont(ui::Font::systemFont(15));
    placeholder_->setTextColor(ui::Color::rgb255(170, 170, 170));
    // Lets touches on the hint reach the text view beneath it.
    placeholder_->setUserInteractionEnabled(false);
    root->addSubview(placeholder_);

    contactField_ = ui::make<ui::TextField>(ui::Rect{12, top + 150 + 12, width - 24, 36});
    contactField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    contactField_->setFont(ui::Font::systemFont(15));
    contactField_->setPlaceholder("联系方式：QQ、邮箱或手机号（选填）");
    contactField_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(contactField_);
    // Run once by hand, as no text change has happened yet: the empty box leaves Send off and the
    // hint visible.
    updateSendItem();
}

void FeedbackViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto& p = presentations();
    // Counts appearances, not controllers, so a screen that appears again adds another.
    ++p.count;
    p.lastKey = appKey_;
}

void FeedbackViewController::textViewDidChange(ui::TextView&) { updateSendItem(); }

void FeedbackViewController::updateSendItem() {
    const bool hasText = textView_ && !onlyBlanks(textView_->text());
    // The two tests differ on purpose: two typed spaces hide the hint, since the box is not empty,
    // but leave Send off.
    if (placeholder_) placeholder_->setHidden(textView_ && !textView_->text().empty());
    if (sendItem_) sendItem_->setEnabled(hasText && !sending_);
}

bool FeedbackViewController::escapeKeyPressed() {
    close();
    // Reports the key as handled even when a close is already under way and close() did nothing.
    return true;
}

void FeedbackViewController::close() {
    // The button, the Escape key and the delayed close after sending can all arrive; only the
    // first one dismisses.
    if (closing_) return;
    closing_ = true;
    if (isViewLoaded()) view()->endEditing(true);
    dismissViewController(true);
}

bool FeedbackViewController::send() {
    // Repeats the button's conditions because send() is public and can be called without the
    // button.
    if (sending_ || closing_ || !textView_ || onlyBlanks(textView_->text())) return false;
    const foundation::Value entry{{"appKeySha256", sha256Hex(appKey_)},
                                  {"time", foundation::RunLoop::main().wallTime()},
                                  {"version", foundation::Config::version()},
                                  {"content", textView_->text()},
                                  {"contact", contactField_ ? contactField_->text() : std::string()}};
    const auto line = foundation::toJson(entry);
    const auto path = outboxFile();
    // The steps stop at the first failure, and the folder has to exist before the write. JSON
    // escapes line breaks typed by the person, so the added newline is the only one and ends the
    // entry.
    if (!line || !foundation::createPrivateDirectories(path.parent_path()) ||
        !foundation::writeFile(path, *line + '\n', true)) {
        widgets::ProgressPrompt::showError("反馈保存失败，请重试");
        // sending_ is still false here and the text is untouched, so the person can press Send
        // again.
        return false;
    }
    // Set only once the entry is written; from here further sends are refused during the thanks.
    sending_ = true;
    updateSendItem();
    if (isViewLoaded()) view()->endEditing(true);
    widgets::ProgressPrompt::showSuccess(kThanks);
    std::weak_ptr<FeedbackViewController> weak = std::static_pointer_cast<FeedbackViewController>(shared_from_this());
    // The person may leave during this second. The weak pointer then finds nothing, or closing_
    // makes the late close() return at once.
    foundation::dispatchAfter(kThanksSeconds, [weak] {
        if (auto s = weak.lock()) s->close();
    });
    return true;
}

int FeedbackViewController::presentationCount() { return presentations().count; }

bool FeedbackViewController::lastPresentedWithKey(const std::string& key) {
    const auto& p = presentations();
    // An empty key never matches, so a screen opened without a key cannot pass for the expected
    // one.
    return p.count > 0 && !key.empty() && key == p.lastKey;
}

}  // namespace services
