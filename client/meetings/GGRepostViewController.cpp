/*
 * Runs a text composer whose views are built in code and loaded through the nib registry. Loading
 * connects the views to the controller, then the keyboard observers, the placeholder and the two
 * bar buttons are set up. The right button passes the typed text and the theme's id to the
 * request, and a successful reply goes to the delegate before the screen closes. Keyboard
 * notifications switch the layout between a text view that scrolls itself and one that grows
 * inside the outer scroll view. Blocks that outlive a call hold the controller weakly and do
 * nothing once it is gone.
 */
#include "meetings/GGRepostViewController.h"

#include <algorithm>
#include <mutex>

#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

void buildGGRepostViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGRepostViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto scroll = ui::make<ui::ScrollView>(root->bounds());
    scroll->setBackgroundColor(ui::Color::white());
    root->addSubview(scroll);
    auto text = ui::make<QVTextView>();
    text->setFrame(ui::Rect(4, 4, 312, 160));
    text->setFont(ui::Font::systemFont(16));
    text->setBackgroundColor(ui::Color::clear());
    scroll->addSubview(text);
    if (owner) {
        // The controller keeps weak references to these two views, so they live on through the
        // view tree: root holds the scroll view, which holds the text view, and setView hands root
        // to the controller.
        owner->connect(scroll, text);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGRepostViewController::~GGRepostViewController() = default;

std::shared_ptr<GGRepostViewController> GGRepostViewController::selfScreen() {
    return std::static_pointer_cast<GGRepostViewController>(shared_from_this());
}

void GGRepostViewController::connect(std::weak_ptr<ui::ScrollView> scroll, std::weak_ptr<QVTextView> text) {
    contentScrollView_ = std::move(scroll);
    contentTextView_ = std::move(text);
}

void GGRepostViewController::loadView() {
    static std::once_flag registered;
    // The builder is registered once per process, while the load below runs for each controller
    // and passes it in as the owner the builder connects to.
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGRepostViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // If the nib left the controller without a view, the base class makes one; the getters for the
    // text and scroll views then return null, which is why their users check them.
    if (!isViewLoaded()) FirstBaseViewController::loadView();
}

void GGRepostViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    // The observers go in before the text view asks for the keyboard, so a keyboard that comes up
    // at once already finds its handler and the layout is adjusted.
    addNotification();
    setupSubViews();
    if (auto text = contentTextView()) text->becomeFirstResponder();
}

void GGRepostViewController::viewDidAppear(bool animated) {
    FirstBaseViewController::viewDidAppear(animated);
    // A view takes the keyboard only once it is in the window: the first try, while the
    // view loads, comes too early when the composer is presented.
    auto text = contentTextView();
    if (text && !raisedKeyboard_) {
        // Set on the first appearance with a text view, so coming back to this screen later does
        // not raise a keyboard the user had put away.
        raisedKeyboard_ = true;
        if (!text->isFirstResponder()) text->becomeFirstResponder();
    }
}

void GGRepostViewController::addNotification() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The notification center outlives this screen; a strong pointer captured in the block would
    // keep the controller alive for as long as the observer is registered.
    std::weak_ptr<GGRepostViewController> weak = selfScreen();
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillShowNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillShow(note);
    }));
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillHideNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillHide(note);
    }));
}

void GGRepostViewController::setupSubViews() {
    configTitleViewWithText("提问");
    auto text = contentTextView();
    auto scroll = contentScrollView();
    if (text) {
        text->setPlaceholder(kPlaceholder);
        // Read back after the plain placeholder is set, so the grey colour is laid over that text.
        // The range runs from 0 to its full length, and the changed string has to be set again to
        // be shown.
        if (auto placeholder = text->attributedPlaceholder()) {
            ui::TextAttributes grey;
            grey.foregroundColor = ui::Color::rgb255(161, 161, 161);
            placeholder->addAttributes(grey, ui::Range(0, placeholder->length()));
            text->setAttributedPlaceholder(placeholder);
        }
        text->setDelegate(selfScreen());
    }
    if (scroll) {
        if (auto v = view()) scroll->setFrame(v->bounds());
        std::weak_ptr<GGRepostViewController> weak = selfScreen();
        // A tap on the scroll view ends editing anywhere in the view, which lowers the keyboard
        // and leads to keyboardWillHide.
        QVView::setTapActionWithBlock(*scroll, [weak] {
            auto self = weak.lock();
            if (self && self->view()) self->view()->endEditing(true);
        });
    }
    std::weak_ptr<GGRepostViewController> weak = selfScreen();
    configLeftItemWithTitle("取消", [weak] {
        if (auto self = weak.lock()) self->close();
    });
    configRightItemWithTitle("发布", [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto text = self->contentTextView();
        // Without a text view an empty string is passed on, which askQuestionWithContent turns
        // away with its warning. Without a theme an empty Value stands in for the id.
        self->askQuestionWithContent(text ? text->text() : std::string(),
                                     self->theme_ ? self->theme_->themeId : Value());
    });
}

void GGRepostViewController::close() {
    // The composer is the root of the navigation controller that was presented.
    if (auto nav = navigationController()) {
        nav->dismissViewController(true);
    } else {
        dismissViewController(true);
    }
}

void GGRepostViewController::askQuestionWithContent(const std::string& content, const Value& themeId) {
    // Empty text stops here, before editing is ended below, so the keyboard stays up and the user
    // can type on.
    if (content.empty()) {
        widgets::ProgressPrompt::showWarning("请输入问题内容");
        return;
    }
    if (auto v = view()) v->endEditing(true);
    foundation::Dictionary parameters;
    parameters["content"] = Value(content);
    parameters["themeId"] = Value(outside_text::text(themeId));
    std::weak_ptr<GGRepostViewController> weak = selfScreen();
    ScreenRequest::post(kAskPath, Value(std::move(parameters)))
        .spinner()
        .submitFromBarItem()
        .send(*this, [weak](ReplyEnvelope& reply) {
            // If the controller is gone when the reply comes, nothing happens: no message, no call
            // to the delegate, no closing.
            auto self = weak.lock();
            if (!self) return;
            widgets::ProgressPrompt::showSuccess("留言成功");
            // The question in the reply is optional here. Without a dictionary under "question"
            // the success message still shows and the screen still closes, but the delegate is not
            // called.
            if (reply.payload("question").isDictionary()) {
                auto question = GGQuestionItem::createByParameters(reply.payload("question"));
                if (self->askerUser_) {
                    // The asker goes in as the one entry of a new list, so the delegate gets a
                    // question that already names its own asker.
                    auto askers = makeMutableList<GGUserItem>();
                    askers->push_back(self->askerUser_);
                    question->setAlsoAskers(askers);
                }
                if (auto d = self->delegate()) d->didSuccessFullAskWithQuestion(question);
            }
            self->close();
        });
}

void GGRepostViewController::keyboardWillShow(const foundation::Notification& note) {
    auto text = contentTextView();
    auto scroll = contentScrollView();
    auto v = view();
    if (!text || !scroll || !v) return;
    const ui::Rect keyboard = ui::GeometryValue::rectValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    // Measured before the animation and captured by value, so the block works with the height the
    // view had when the notification arrived.
    const double viewHeight = v->bounds().height();
    std::weak_ptr<GGRepostViewController> weak = selfScreen();
    ui::animate(duration, [weak, keyboard, viewHeight] {
        auto self = weak.lock();
        if (!self) return;
        auto t = self->contentTextView();
        auto s = self->contentScrollView();
        if (!t || !s) return;
        // While the keyboard is up the text view scrolls its own text; the outer scroll view gets
        // a content size equal to its frame and so has nothing to scroll.
        t->setBounces(true);
        t->setScrollEnabled(true);
        // The 4 makes up for the text view's top edge at y = 4. With a view 504 high and a
        // keyboard of 216, the text gets 504 - 220 = 284 and ends at 288, which is exactly where
        // the keyboard starts; the scroll view then takes that same height.
        QVView::setHeight(*t, viewHeight - (keyboard.height() + 4));
        QVView::setHeight(*s, t->frame().maxY());
        s->setContentSize(s->frame().size);
    });
}

void GGRepostViewController::keyboardWillHide(const foundation::Notification& note) {
    auto v = view();
    if (!v) return;
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    const double viewHeight = v->bounds().height();
    std::weak_ptr<GGRepostViewController> weak = selfScreen();
    ui::animate(duration, [weak, viewHeight] {
        auto self = weak.lock();
        if (!self) return;
        auto t = self->contentTextView();
        auto s = self->contentScrollView();
        if (!t || !s) return;
        t->setBounces(false);
        // With the keyboard down the roles change: the text view stops scrolling and is sized to
        // its text, and the outer scroll view moves it.
        t->setScrollEnabled(false);
        if (!t->text().empty()) {
            // The height of 100000 leaves the measurement practically unbounded, so the result
            // depends on the text at the current width. A text needing 40 still gets 80, one
            // needing 600 gets 600. Empty text skips this and keeps the height it had.
            const double needed = t->sizeThatFits(ui::Size(t->frame().width(), 100000)).height;
            QVView::setHeight(*t, std::max(80.0, needed));
        }
        QVView::setHeight(*s, viewHeight);
        // The extra 8 is the gap of 4 above the text view and the same below it: a text view 600
        // high gives a content height of 608, which scrolls if the view is shorter.
        s->setContentSize(ui::Size(s->frame().width(), t->frame().height() + 8));
    });
}
