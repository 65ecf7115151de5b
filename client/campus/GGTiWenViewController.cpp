/*
 * Builds a question form in code, posts its text and leaves the screen once the reply handler
 * runs. The teacher row opens a second screen, which reports the chosen name back through
 * didSelectedVipTeacher. The back button asks for confirmation when text would be lost. Callbacks
 * that may run later hold the screen weakly and do nothing if it has gone.
 */
#include "campus/GGTiWenViewController.h"

#include "campus/GGVipTeacherViewController.h"
#include "core/NotificationNames.h"
#include "foundation/NotificationCenter.h"
#include "kit/ScreenRequest.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

}  // namespace

void GGTiWenViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubView();
}

void GGTiWenViewController::setupSubView() {
    configTitleViewWithText("提问");
    // The bar item's block holds the screen weakly, since a strong capture stored by the screen's
    // own bar would keep the screen alive.
    std::weak_ptr<GGTiWenViewController> weak = std::static_pointer_cast<GGTiWenViewController>(shared_from_this());
    configRightItemWithTitle("发布", [weak] {
        if (auto self = weak.lock()) self->publishAction();
    });
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    const double width = root->bounds().width();
    contentTextView_ = ui::make<widgets::GrowingTextViewInternal>(ui::Rect(10, 10, width - 20, 160));
    contentTextView_->setFont(ui::Font::systemFont(15));
    contentTextView_->layer().setBorderWidth(0.5);
    contentTextView_->layer().setBorderColor(ui::Color::rgb255(215, 210, 210));
    contentTextView_->setPlaceholder("这里提交您的问题");
    contentTextView_->setPlaceholderColor(ui::Color::rgb255(202, 202, 202));
    root->addSubview(contentTextView_);

    auto row = ui::make<ui::View>(ui::Rect(0, 180, width, 44));
    row->setBackgroundColor(ui::Color::white());
    auto title = ui::make<ui::Label>(ui::Rect(12, 0, 90, 44));
    title->setText("指定老师");
    title->setFont(ui::Font::systemFont(15));
    row->addSubview(title);
    // At a width of 320 the name spans 100 to 270, which ends before the check image's area at
    // 276.
    nameLabel_ = ui::make<ui::Label>(ui::Rect(100, 0, width - 150, 44));
    nameLabel_->setFont(ui::Font::systemFont(15));
    nameLabel_->setTextColor(ui::Color::rgb255(102, 102, 102));
    row->addSubview(nameLabel_);
    // Covers the whole row and is added last, so a tap anywhere on the row reaches it, not just
    // one on the check image.
    checkButton_ = ui::make<ui::Button>(ui::Rect(0, 0, width, 44));
    checkButton_->setImage(ui::Image::named("icon_photo_uncheck"), ui::ControlState::Normal);
    checkButton_->setImage(ui::Image::named("icon_photo_checked"), ui::ControlState::Selected);
    // The left inset pushes the image into the last 44 points of the row: 320 - 44 = 276.
    checkButton_->setImageEdgeInsets(ui::EdgeInsets{0, width - 44, 0, 0});
    checkButton_->addTarget<GGTiWenViewController>(
        std::static_pointer_cast<GGTiWenViewController>(shared_from_this()), ui::ControlEvent::TouchUpInside,
        [](GGTiWenViewController& self, ui::Control&) { self.checkButtonAction(); });
    row->addSubview(checkButton_);
    root->addSubview(row);
}

void GGTiWenViewController::publishAction() {
    // Only a completely empty text is refused; one made of spaces is sent.
    if (contentTextView_->text().empty()) {
        widgets::ProgressPrompt::showWarning("请输入内容");
        return;
    }
    askQuestion();
}

void GGTiWenViewController::askQuestion() {
    std::weak_ptr<GGTiWenViewController> weak = std::static_pointer_cast<GGTiWenViewController>(shared_from_this());
    // The text is read now, at the time of sending; the chosen teacher is not part of the request.
    ScreenRequest::post(kAskPath, Value{{"content", contentTextView_->text()}})
        .submitFromBarItem()
        .send(*this, [weak](ReplyEnvelope&) {
            // If the screen was destroyed before the reply, neither the pop nor the refresh
            // notification happens.
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->popViewController(true);
            foundation::NotificationCenter::defaultCenter().post(NOTI_REFRESH_ASK);
        });
}

void GGTiWenViewController::backBtnAction(ui::Control*) {
    std::weak_ptr<GGTiWenViewController> weak = std::static_pointer_cast<GGTiWenViewController>(shared_from_this());
    // Shared by both ways out: called at once when nothing was typed, or from the alert otherwise.
    // It captures only the weak pointer, so an open alert does not hold the screen.
    auto leave = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto nav = self->navigationController()) nav->popViewController(true);
    };
    if (contentTextView_->text().empty()) {
        leave();
        return;
    }
    widgets::BlockAlertView::show(
        "提示", "当前有内容在编辑，是否要退出?", std::string("取消"), {"退出"}, [leave](long) { leave(); }, nullptr);
}

// Does not toggle the check mark itself; that happens only when a teacher comes back through
// didSelectedVipTeacher.
void GGTiWenViewController::checkButtonAction() {
    auto choice = ui::make<GGVipTeacherViewController>();
    choice->setDelegate(std::static_pointer_cast<GGTiWenViewController>(shared_from_this()));
    if (auto nav = navigationController()) nav->pushViewController(choice, true);
}

void GGTiWenViewController::didSelectedVipTeacher(const std::string& name) {
    // An empty name leaves an earlier choice and its check mark as they were.
    if (name.empty()) return;
    nameLabel_->setText(name);
    // The selected state is what switches the button to the checked image.
    checkButton_->setSelected(true);
}
