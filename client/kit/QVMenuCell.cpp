/*
 * Builds the menu's row in code and registers the builder under a nib name, so that a table can
 * make cells from it. buildMenuCell lays out the title and the tick and hands them to the cell as
 * weak outlets, which is why the methods check each one before use. The look is then driven by two
 * states: setSelected shows the tick and colours the text, setHighlighted paints the background
 * during a touch.
 */
#include "kit/QVMenuCell.h"

#include <mutex>

#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/NibRegistry.h"

namespace {

constexpr ui::Color kMenuKitBlue = ui::Color::rgb255(87, 163, 221);
constexpr double kRowWidth = 140;
constexpr double kMarkSize = 12;
constexpr double kMenuInset = 10;

// The chosen row's mark: a blue tick.
ui::Image tickImage() {
    ui::ImageContext image({kMarkSize, kMarkSize});
    auto& ctx = image.context();
    ctx.setStrokeColor(kMenuKitBlue);
    ctx.setLineWidth(2);
    ctx.setLineCap(ui::LineCap::Round);
    ctx.setLineJoin(ui::LineJoin::Round);
    ctx.beginPath();
    ctx.moveTo(1.5, 6.5);
    ctx.addLineTo(4.5, 9.5);
    ctx.addLineTo(10.5, 2.5);
    ctx.strokePath();
    return image.image();
}

void buildMenuCell(ui::NibContext& nib) {
    double height = QVMenuCell::cellHeight();
    auto cell = ui::make<QVMenuCell>(ui::Rect{0, 0, kRowWidth, height}, ui::TableViewCellStyle::Default,
                                     QVMenuCell::kReuseIdentifier);
    // The table's own selection look is off; the overrides of setSelected and setHighlighted draw
    // it instead.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    // The content view gets the cell's size at the first layout; the parts below are
    // placed (and stretch) against that size.
    cell->layoutIfNeeded();
    const auto& content = cell->contentView();
    content->setBackgroundColor(ui::Color::clear());

    // The width leaves room for the tick: 140 - 20 - 12 - 4 = 104, so the title spans 10 to 114
    // and the tick starts at 118.
    auto title = ui::make<ui::Label>(ui::Rect{kMenuInset, 0, kRowWidth - 2 * kMenuInset - kMarkSize - 4, height});
    title->setTextColor(ui::Color::white());
    title->setBackgroundColor(ui::Color::clear());
    title->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    content->addSubview(title);

    auto mark = ui::make<ui::ImageView>(
        ui::Rect{kRowWidth - kMenuInset - kMarkSize, (height - kMarkSize) / 2, kMarkSize, kMarkSize});
    mark->setImage(tickImage());
    mark->setHidden(true);
    // The flexible left margin keeps the tick 10 points from the right edge: in a row widened to
    // 200 it moves from 118 to 178, while the title grows by the same 60 points.
    mark->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin |
                              ui::Autoresizing::FlexibleBottomMargin);
    content->addSubview(mark);

    cell->setTitleLabel(title);
    cell->setSymbolImageView(mark);
    nib.addTopLevel(cell);
}

}  // namespace

// Can be called for each new menu: the flag lets the block run once, even across threads, and a
// builder already registered under the name is kept.
void QVMenuCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildMenuCell);
    });
}

QVMenuCell::~QVMenuCell() = default;

void QVMenuCell::awakeFromNib() {
    if (auto label = titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 16));
}

std::string QVMenuCell::title() const {
    auto label = titleLabel();
    return label ? label->text() : std::string();
}

void QVMenuCell::setTitle(const std::string& title) {
    if (auto label = titleLabel()) label->setText(title);
}

// The tick's visibility is the state itself; there is no separate flag to keep in step. Without a
// tick view the answer is false.
bool QVMenuCell::isMenuItemSelected() const {
    auto mark = symbolImageView();
    return mark && !mark->isHidden();
}

void QVMenuCell::setIsMenuItemSelected(bool selected) {
    if (auto mark = symbolImageView()) mark->setHidden(!selected);
    if (auto label = titleLabel()) label->setTextColor(selected ? kMenuKitBlue : ui::Color::white());
}

void QVMenuCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    setIsMenuItemSelected(selected);
}

// The text turns white as well because a chosen row's text is the same blue as the touched
// background and would vanish on it.
void QVMenuCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    const auto& content = contentView();
    if (highlighted) {
        if (auto label = titleLabel()) label->setTextColor(ui::Color::white());
        if (content) content->setBackgroundColor(kMenuKitBlue);
    } else if (content) {
        content->setBackgroundColor(ui::Color::clear());
    }
}
