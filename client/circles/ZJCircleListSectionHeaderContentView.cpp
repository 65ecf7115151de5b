/*
 * Builds the header's content and the expert tile in code, registers both under one interface
 * name, and runs the button row and the scrolling strip. A tap on a type button moves the mark
 * first and then calls the header's callback with the tag. The strip is replaced as a whole
 * whenever a new list of tiles is given. Fold button, strip and caption are held weakly here and
 * live through the view tree.
 */
#include "circles/ZJCircleListSectionHeaderContentView.h"

#include <fmt/format.h>

#include <mutex>

#include "circles/ZJCircleListSectionHeaderUserView.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

constexpr ui::Color kChosen = ui::Color::rgb255(204, 204, 204).withAlpha(0.8);

std::shared_ptr<ZJCircleListSectionHeaderContentView> buildContentView() {
    auto content = ui::make<ZJCircleListSectionHeaderContentView>(ui::Rect{0, 0, 320, 138});
    content->setBackgroundColor(ui::Color::rgb255(234, 234, 234));
    content->setClipsToBounds(true);
    std::vector<std::shared_ptr<ui::Button>> buttons;
    const char* titles[] = {"全部", "求助", "资料"};
    // The content view owns the buttons, and their targets hold this pointer; a strong one would
    // form a cycle.
    std::weak_ptr<ZJCircleListSectionHeaderContentView> weak = content;
    for (int i = 0; i < 3; ++i) {
        auto button = ui::Button::withType(ui::ButtonType::Custom);
        // The middle button is one point wider, and the third moves right by one to make room:
        // they span 5 to 108, 108 to 212 and 212 to 315, leaving 5 on both sides of the 320 width.
        button->setFrame(ui::Rect{5 + i * 103.0 + (i == 2 ? 1 : 0), 5, i == 1 ? 104.0 : 103.0, 41});
        button->setTag(i);
        button->setTitle(titles[i], ui::ControlState::Normal);
        button->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlState::Normal);
        button->setTitleColor(ui::Color::rgb255(0, 213, 147), ui::ControlState::Selected);
        if (auto label = button->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 15));
        button->setBackgroundColor(ui::Color::white());
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
            auto view = weak.lock();
            auto* tapped = dynamic_cast<ui::Button*>(&control);
            if (view && tapped) view->didClickButtonAction(*tapped);
        });
        content->addSubview(button);
        buttons.push_back(button);
    }
    // Caption and fold button share the row from 51 to 78, and the strip fills 78 to 138. The
    // header's heights of 51, 78 and 138 cut at these edges, and clipping hides the rows below, so
    // change both places together.
    auto caption = ui::make<ui::Label>(ui::Rect{15, 51, 240, 27});
    caption->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    caption->setTextColor(ui::Color::rgb255(102, 102, 102));
    caption->setBackgroundColor(ui::Color::clear());
    caption->setText(ZJCircleListSectionHeaderContentView::kCaption);
    auto fold = ui::Button::withType(ui::ButtonType::Custom);
    fold->setFrame(ui::Rect{260, 51, 60, 27});
    fold->setTitle("收起", ui::ControlState::Normal);
    // Selected stands for folded, so the title names what the next tap will do: "展开" while folded,
    // "收起" while open.
    fold->setTitle("展开", ui::ControlState::Selected);
    fold->setTitleColor(ui::Color::rgb255(0, 213, 147), ui::ControlState::Normal);
    if (auto label = fold->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    auto strip = ui::make<ui::ScrollView>(ui::Rect{0, 78, 320, 60});
    strip->setBackgroundColor(ui::Color::white());
    strip->setShowsHorizontalScrollIndicator(false);
    content->addSubview(caption);
    content->addSubview(fold);
    content->addSubview(strip);
    content->setButtons(std::move(buttons));
    // The outlets are weak, so these views must already be subviews here; otherwise they would die
    // with the local pointers on return.
    content->setOutlets(fold, strip, caption);
    return content;
}

// The labels start at 57 and are 88 wide, which reaches the tile's edge at 145. The tile's
// layoutSubviews relies on the same 57.
std::shared_ptr<ZJCircleListSectionHeaderUserView> buildUserView() {
    auto tile = ui::make<ZJCircleListSectionHeaderUserView>(ui::Rect{0, 0, 145, 60});
    auto picture = ui::make<ui::ImageView>(ui::Rect{10, 10, 40, 40});
    auto name = ui::make<ui::Label>(ui::Rect{57, 12, 88, 18});
    name->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    auto desc = ui::make<ui::Label>(ui::Rect{57, 32, 88, 16});
    desc->setFont(ui::Font::withName("MicrosoftYaHei", 11));
    desc->setTextColor(ui::Color::rgb255(153, 153, 153));
    tile->addSubview(picture);
    tile->addSubview(name);
    tile->addSubview(desc);
    tile->setOutlets(picture, name, desc);
    return tile;
}

}  // namespace

// Called by the factories of both the content view and the tile, so whichever runs first registers
// the pair. The order of the two addTopLevel calls is fixed: the tile factory asks for object 1.
void ZJCircleListSectionHeaderContentView::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (ui::NibRegistry::has(kNibName)) return;
        ui::NibRegistry::registerNib(kNibName, [](ui::NibContext& nib) {
            nib.addTopLevel(buildContentView());
            nib.addTopLevel(buildUserView());
        });
    });
}

// Returns null when the interface yields no such object, which the header checks for.
std::shared_ptr<ZJCircleListSectionHeaderContentView>
ZJCircleListSectionHeaderContentView::ZJCircleListSectionHeaderContentViewMake() {
    registerNib();
    auto content = ui::NibRegistry::loadAs<ZJCircleListSectionHeaderContentView>(kNibName);
    if (content) content->prepared();
    return content;
}

ZJCircleListSectionHeaderContentView::~ZJCircleListSectionHeaderContentView() = default;

void ZJCircleListSectionHeaderContentView::prepared() {
    if (auto strip = scrollView()) {
        // The strip reports to this view, which is how a drag reaches scrollViewWillBeginDragging.
        // self() is cast to this class first, since ScrollViewDelegate is a separate base.
        strip->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
            std::static_pointer_cast<ZJCircleListSectionHeaderContentView>(self())));
    }
}

void ZJCircleListSectionHeaderContentView::didClickButtonAction(ui::Button& button) {
    // The lock keeps the callback alive for the whole call. Leaving here comes before the mark
    // moves, so a tap that cannot be reported changes nothing on screen.
    auto block = didClickButtonBlock_.lock();
    if (!block || !*block || button.isSelected()) return;
    bool ours = false;
    // Compares addresses, not tags, so a foreign button that carries tag 0, 1 or 2 is still turned
    // away.
    for (const auto& b : buttons_) ours = ours || b.get() == &button;
    if (!ours) return;
    for (const auto& b : buttons_) {
        b->setSelected(false);
        b->setBackgroundColor(ui::Color::white());
    }
    // The row is fully updated before the callback runs, so the header's reload already finds the
    // new button marked.
    button.setSelected(true);
    button.setBackgroundColor(kChosen);
    (*block)(button.tag());
}

void ZJCircleListSectionHeaderContentView::setCurrentType(int type) {
    for (const auto& b : buttons_) {
        // A type that matches no tag marks nothing.
        if (b->tag() != type) continue;
        b->setSelected(true);
        b->setBackgroundColor(kChosen);
    }
}

void ZJCircleListSectionHeaderContentView::setScrollViewWithUserViews(
    const std::vector<std::shared_ptr<ui::View>>* views) {
    auto strip = scrollView();
    if (!strip) return;
    strip->setContentSize(ui::Size{0, 0});
    // The old tiles must go first, or a second load would lay the new ones over them.
    QVView::removeAllSubviews(*strip);
    if (!views) {
        if (auto caption = messLabel()) caption->setText(kCaption);
        return;
    }
    double x = 0;
    for (const auto& view : *views) {
        // x is both the left edge of the next tile and the width so far. Three tiles of 145 land
        // at 0, 145 and 290 and give a content width of 435, which scrolls in a strip 320 wide.
        QVView::setLeft(*view, x);
        x += view->frame().width();
        strip->addSubview(view);
    }
    strip->setContentSize(ui::Size{x, strip->frame().height()});
    // The number counts the tiles really given, so one that could not be made is not in it.
    if (auto caption = messLabel()) caption->setText(fmt::format("{}({})", kCaption, views->size()));
}

// Runs at the start of a drag: offsetX_ keeps where the strip stood before it moved, and one slide
// event is reported per drag.
void ZJCircleListSectionHeaderContentView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    offsetX_ = scrollView.contentOffset().x;
    services::AnalyticsReporter::shared().event(kSlideEvent);
}
