/*
 * Shows how many learning assessments have been booked and takes a mobile number for a new
 * booking. The nib builder makes the controls and connects them to the screen as weak outlets, so
 * the view tree owns them and every use locks them first. Each appearance fetches the booking
 * state, and the reply decides whether the form or the booked notice is visible. Tapping the
 * button checks the number, sends it, and on success leaves the screen. Replies hold the screen
 * weakly, so one that comes after the screen has gone does nothing.
 */
#include "campus/GGYuYueViewController.h"

#include <mutex>
#include <string>

#include "core/GGUtil.h"
#include "foundation/Value.h"
#include "kit/PlainLabel.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& color, const std::string& text) {
    auto l = plainLabel(frame, size, color);
    l->setText(text);
    return l;
}

// Builds the view tree in code in place of an interface file. The controls are laid out for a
// width of 320 and keep fixed frames; only the root is set to stretch with its container.
void buildGGYuYueViewControllerNib(ui::NibContext& nib) {
    using Screen = GGYuYueViewController;
    auto owner = nib.ownerAs<Screen>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto intro = label(ui::Rect(20, 24, 280, 40), 14, ui::Color::rgb255(102, 102, 102),
                       "留下您的手机号码，我们的教学专员会为孩子安排一次学习评测。");
    intro->setNumberOfLines(2);
    auto countTitle = label(ui::Rect(20, 76, 110, 24), 15, ui::Color::rgb255(51, 51, 51), "已预约人数：");
    auto count = label(ui::Rect(130, 76, 170, 24), 20, ui::Color::rgb255(254, 90, 60), "");
    count->setFont(ui::Font::boldSystemFont(20));
    auto phone = ui::make<ui::TextField>(ui::Rect(20, 116, 280, 42));
    phone->setBackgroundColor(ui::Color::white());
    phone->setFont(ui::Font::systemFont(16));
    phone->setPlaceholder(std::string("请输入您的手机号码"));
    auto book = ui::make<ui::Button>(ui::Rect(20, 174, 280, 44));
    book->setTitle(std::string("立即预约"), ui::ControlState::Normal);
    book->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    book->setBackgroundColor(ui::Color::rgb255(56, 204, 158));
    book->layer().setCornerRadius(4);
    // Has the same frame as the phone field, because the two are never meant to show together: it
    // starts hidden and searchAssessment() swaps them.
    auto booked = label(ui::Rect(20, 116, 280, 42), 15, ui::Color::rgb255(56, 170, 130),
                        "您已预约，我们的教学专员会尽快跟您联系！");
    booked->setTextAlignment(ui::TextAlignment::Center);
    booked->setHidden(true);
    for (const auto& v :
         {std::shared_ptr<ui::View>(intro), std::shared_ptr<ui::View>(countTitle), std::shared_ptr<ui::View>(count),
          std::shared_ptr<ui::View>(phone), std::shared_ptr<ui::View>(book), std::shared_ptr<ui::View>(booked)})
        root->addSubview(v);
    // Without an owner of this class the tree is still built and returned as a top-level object,
    // but nothing is wired. With one, the outlets are connected before the view is set, so they
    // are ready by the time viewDidLoad() styles them.
    if (owner) {
        // The handler is given the screen when it fires instead of capturing it, so the button
        // adds no strong reference of its own here.
        book->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                [](Screen& s, ui::Control& c) { s.bookAction(&c); });
        owner->connect({phone, count, book, booked});
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGYuYueViewController::~GGYuYueViewController() = default;

std::shared_ptr<GGYuYueViewController> GGYuYueViewController::selfScreen() {
    return std::static_pointer_cast<GGYuYueViewController>(shared_from_this());
}

// Registers the builder once per process, however many of these screens are made, then loads the
// nib with this screen as owner; the builder sets the view through that owner.
void GGYuYueViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGYuYueViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Covers a load that left the screen without a view: the base class then supplies one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGYuYueViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
}

void GGYuYueViewController::setupSubViews() {
    configTitleViewWithText("学习评测预约");
    view()->setBackgroundColor(ui::Color::rgb255(243, 241, 241));
    if (auto phone = outlets_.phoneTextField.lock()) {
        phone->setTextColor(ui::Color::rgb255(153, 153, 153));
        phone->layer().setBorderWidth(0.5);
        phone->layer().setBorderColor(ui::Color::rgb255(199, 199, 199));
        // Moves the field's sublayers 13 points right, so the text does not touch the left border;
        // the border belongs to the layer itself and stays in place.
        phone->layer().setSublayerTransform(ui::Transform3D::makeTranslation(13, 0, 0));
    }
}

// Asking here and not in viewDidLoad() refreshes the count and the booking state when the user
// returns to a screen that is already loaded.
void GGYuYueViewController::viewWillAppear(bool animated) {
    SubBaseViewController::viewWillAppear(animated);
    searchAssessment();
}

// Until the first reply arrives the builder's state stands: empty count, field and button visible,
// notice hidden. A later reply can switch in either direction, since each visibility is set
// outright from the "booked" value.
void GGYuYueViewController::searchAssessment() {
    std::weak_ptr<GGYuYueViewController> weak = selfScreen();
    ScreenRequest::get(kAssessmentPath, Value(foundation::Dictionary{})).send(*this, [weak](ReplyEnvelope& reply) {
        auto self = weak.lock();
        if (!self) return;
        const auto& o = self->outlets_;
        if (auto count = o.prebookCountLabel.lock())
            count->setText(std::to_string(reply.payload("count").integerValue()));
        const bool booked = reply.payload("booked").boolValue();
        // The button and the field are hidden by the same value that reveals the notice, so
        // exactly one of form and notice shows. With booked true, both form controls go and the
        // notice takes the field's place.
        if (auto book = o.bookButton.lock()) book->setHidden(booked);
        if (auto phone = o.phoneTextField.lock()) phone->setHidden(booked);
        if (auto notice = o.hadPreBookLabel.lock()) notice->setHidden(!booked);
    });
}

void GGYuYueViewController::bookAction(ui::Control*) { assessmentPrebook(); }

// Sends the number only if it passes the mobile check; otherwise it warns and leaves the screen as
// it was, so the user can correct the entry.
void GGYuYueViewController::assessmentPrebook() {
    auto phone = outlets_.phoneTextField.lock();
    // A missing field is treated as an empty number and goes through the same check.
    const std::string number = phone ? phone->text() : std::string();
    if (!GGUtil::validateMobile(number)) {
        widgets::ProgressPrompt::showWarning("请输入正确的手机号码");
        return;
    }
    std::weak_ptr<GGYuYueViewController> weak = selfScreen();
    // Of the failure kinds, only those other than offline and refused get the general warning, so
    // the user does not see two messages for one failure.
    ScreenRequest::get(kPrebookPath, Value{{"phone", number}})
        .onFailure([](const ScreenRequest::Failure& failure) {
            // Offline, the engine's own prompt stays, as a refusal's does.
            if (failure.kind != ScreenRequest::Failure::Kind::Offline &&
                failure.kind != ScreenRequest::Failure::Kind::Refused)
                widgets::ProgressPrompt::showWarning("预约失败");
        })
        .send(*this, [weak](ReplyEnvelope&) {
            auto self = weak.lock();
            if (!self) return;
            // Pops first, then shows the prompt, which therefore appears over the screen the user
            // returns to. If the screen is already gone, neither happens.
            if (auto nav = self->navigationController()) nav->popViewController(true);
            widgets::ProgressPrompt::showSuccess("预约成功！我们的教学专员会尽快跟您联系！");
        });
}
