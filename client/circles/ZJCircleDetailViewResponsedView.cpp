/*
 * Builds the quote bubble in code, styles it and fills it with one quoted reply. view() registers
 * the builder, loads a bubble and runs prepared(), which sets fonts and colours and adds the grey
 * box as a shape layer behind the labels. setName() then writes the texts and picks between two
 * arrangements, for one or two lines of quoted text. The bubble's own height stays the same in
 * both; only the icon and labels inside it move.
 */
#include "circles/ZJCircleDetailViewResponsedView.h"

#include <fmt/format.h>

#include <limits>
#include <mutex>

#include "core/OutsideText.h"
#include "foundation/Strings.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

// Serves both as the text label's width and as the width the text is measured at, so the measured
// line breaks match the drawn ones.
constexpr double kMeasureWidth = 230;

// The outlets are weak pointers, so it is addSubview() that keeps the icon and labels alive once
// this function returns. The frames here are those of the one-line arrangement in setName(), and
// the two must agree.
void buildResponsedView(ui::NibContext& nib) {
    auto bubble =
        ui::make<ZJCircleDetailViewResponsedView>(ui::Rect{0, 0, 310, ZJCircleDetailViewResponsedView::kHeight});
    bubble->setBackgroundColor(ui::Color::clear());
    auto icon = ui::make<ui::ImageView>(ui::Rect{25, 20, 12, 12});
    icon->setImage(ui::Image::named("icon_circle_quote"));
    auto name = ui::make<ui::Label>(ui::Rect{42, 18, 170, 16});
    auto index = ui::make<ui::Label>(ui::Rect{215, 18, 70, 16});
    index->setTextAlignment(ui::TextAlignment::Right);
    auto content = ui::make<widgets::LinkLabel>(ui::Rect{42, 38, kMeasureWidth, 17});
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{icon, name, index, content}) {
        view->setBackgroundColor(ui::Color::clear());
        bubble->addSubview(view);
    }
    bubble->setOutlets(icon, name, index, content);
    nib.addTopLevel(bubble);
}

}  // namespace

void ZJCircleDetailViewResponsedView::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A builder already registered under this name is left in place.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildResponsedView);
    });
}

std::shared_ptr<ZJCircleDetailViewResponsedView> ZJCircleDetailViewResponsedView::view() {
    registerNib();
    auto bubble = ui::NibRegistry::loadAs<ZJCircleDetailViewResponsedView>(kNibName);
    // Runs after loading because prepared() styles the labels through the outlets, which the
    // builder sets. A failed load gives the caller null.
    if (bubble) bubble->prepared();
    return bubble;
}

ZJCircleDetailViewResponsedView::~ZJCircleDetailViewResponsedView() = default;

void ZJCircleDetailViewResponsedView::prepared() {
    QVBaseView::prepared();
    if (auto label = nameLabel()) {
        label->setFont(ui::Font::withName("MicrosoftYaHei", 12));
        label->setTextColor(ui::Color::rgb255(121, 181, 228));
    }
    if (auto label = indexLabel()) {
        label->setFont(ui::Font::withName("MicrosoftYaHei", 12));
        label->setTextColor(ui::Color::rgb255(102, 102, 102));
    }
    if (auto label = contentLabel()) {
        label->setFont(ui::Font::withName("MicrosoftYaHei", 13));
        label->setTextColor(ui::Color::rgb255(102, 102, 102));
        label->setNumberOfLines(2);
        label->setLineBreakMode(ui::LineBreakMode::WordWrap);
        label->setMinimumLineHeight(15);
    }
    // Created once, so running prepared() again restyles the labels and redraws the path without
    // stacking a second layer.
    if (!arrowLayer_) {
        arrowLayer_ = std::make_shared<ui::ShapeLayer>();
        arrowLayer_->setFillColor(ui::Color::rgb255(246, 246, 246));
        arrowLayer_->setPosition({0, 0});
        if (const auto& background = backgroundImageView()) background->layer().addSublayer(arrowLayer_);
    }
    drawShapeLayer();
}

// The path is computed from the bounds at the time of the call, so call this again after the
// bubble changes size.
void ZJCircleDetailViewResponsedView::drawShapeLayer() {
    if (arrowLayer_) arrowLayer_->setPath(pathForLayer());
}

// Traces the box and its arrow as one outline. At 310 by 76 the box spans x 15 to 295 and y 7.5 to
// 76, and the arrow rises from its top edge between x 40 and 54 to a tip at (47.5, 0).
ui::Path ZJCircleDetailViewResponsedView::pathForLayer() const {
    const double w = bounds().width();
    const double h = bounds().height();
    ui::Path path;
    path.moveTo({47.5, 0});
    path.addLineTo({40, 7.5});
    path.addLineTo({15, 7.5});
    path.addLineTo({15, h});
    path.addLineTo({w - 15, h});
    path.addLineTo({w - 15, 7.5});
    path.addLineTo({54, 7.5});
    path.close();
    return path;
}

void ZJCircleDetailViewResponsedView::setName(const std::string& name, const std::optional<std::string>& content,
                                              int index) {
    auto nameView = nameLabel();
    auto indexView = indexLabel();
    auto textView = contentLabel();
    auto icon = imageView();
    if (nameView) nameView->setText(name);
    std::string text = content.value_or("");
    // A text of 20 units stays whole; one of 21 keeps 20 and gains the dots. Missing content
    // counts as empty text.
    if (foundation::utf16Length(text) >= kCutLength) text = outside_text::cut(text, kKeptLength) + "...";
    if (textView && icon && nameView && indexView) {
        textView->setText(text);
        const double fits = textView->sizeThatFits(ui::Size{kMeasureWidth, std::numeric_limits<double>::max()}).height;
        if (fits > textView->frame().height()) {
            // Two-line arrangement: the icon's centre goes to 22 and the text fills y 34 to 68,
            // inside the 76-point bubble. The icon moves first because the name and floor take
            // their centres from it.
            QVView::setHeight(*textView, 34);
            textView->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
            QVView::setTop(*icon, 16);
            QVView::setCenterY(*nameView, QVView::centerY(*icon));
            QVView::setCenterY(*indexView, QVView::centerY(*icon));
            QVView::setTop(*textView, 34);
        } else {
            // Writes back everything the two-line arrangement changes, so a short text leaves no
            // trace of a longer one shown before.
            QVView::setTop(*icon, 20);
            QVView::setCenterY(*nameView, QVView::centerY(*icon));
            QVView::setCenterY(*indexView, QVView::centerY(*icon));
            QVView::setTop(*textView, 38);
            QVView::setHeight(*textView, 17);
            textView->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Center);
        }
    }
    if (indexView) indexView->setText(fmt::format("{}楼", index));
}
