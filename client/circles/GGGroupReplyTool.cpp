/*
 * Builds the reply tool bar in code and registers that builder under a nib name, so that tool()
 * can load the bar by name. The subview list keeps the controls alive, while the bar itself
 * reaches them through weak outlets. Colours and the font are set in paramsPrepared(), corners and
 * hidden controls in prepared(), which the reply view calls after loading the bar.
 */
#include "circles/GGGroupReplyTool.h"

#include <mutex>

#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildTool(ui::NibContext& nib) {
    auto tool = ui::make<GGGroupReplyTool>(ui::Rect{0, 0, 320, 50});
    auto photo = ui::Button::withType(ui::ButtonType::Custom);
    photo->setFrame(ui::Rect{10, 5, 40, 40});
    photo->setImage(ui::Image::named("icon_reply_photo"), ui::ControlState::Normal);
    photo->setClipsToBounds(true);
    auto anonymous = ui::Button::withType(ui::ButtonType::Custom);
    anonymous->setFrame(ui::Rect{60, 10, 80, 30});
    anonymous->setTitle("匿名", ui::ControlState::Normal);
    anonymous->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlState::Normal);
    // Shares its place with the anonymous button; prepared() hides both.
    auto mess = ui::make<ui::Label>(ui::Rect{60, 15, 150, 20});
    auto reply = ui::Button::withType(ui::ButtonType::Custom);
    reply->setFrame(ui::Rect{245, 10, 65, 30});
    reply->setTitle("回复", ui::ControlState::Normal);
    reply->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    // The right margin stays at 320 - 245 - 65 = 10 points when the bar grows wider.
    reply->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{photo, anonymous, mess, reply}) {
        tool->addSubview(v);
    }
    // The outlets are weak, so the controls need their parent before the local pointers go out of
    // scope.
    tool->setOutlets(photo, anonymous, reply, mess);
    nib.addTopLevel(tool);
}

}  // namespace

void GGGroupReplyTool::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A builder already registered under this name is kept.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildTool);
    });
}

std::shared_ptr<GGGroupReplyTool> GGGroupReplyTool::tool() {
    registerNib();
    return ui::NibRegistry::loadAs<GGGroupReplyTool>(kNibName);
}

GGGroupReplyTool::~GGGroupReplyTool() = default;

void GGGroupReplyTool::initParams() { QVBaseView::initParams(); }

void GGGroupReplyTool::paramsPrepared() {
    QVBaseView::paramsPrepared();
    setBackgroundColor(ui::Color::rgb255(234, 237, 239));
    if (auto label = messLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 15));
    if (auto reply = replyBtn()) reply->setBackgroundColor(ui::Color::rgb255(0, 122, 255));
}

void GGGroupReplyTool::prepared() {
    QVBaseView::prepared();
    if (auto reply = replyBtn()) reply->layer().setCornerRadius(4);
    if (auto label = messLabel()) label->setHidden(true);
    if (auto anonymous = anonymousBtn()) anonymous->setHidden(true);
}
