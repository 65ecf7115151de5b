/*
 * Builds and fills the placeholder shown to a user without a class. The factory registers the nib
 * builder once, loads the view and calls prepared(), which sets the styling that the later text
 * layout depends on. setContentMess() then sizes the label to its text and moves the button below
 * it. The label, button and scroll view are held weakly, since the view tree owns them.
 */
#include "campus/ZJNoneClassView.h"

#include <mutex>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

// Starts with the same 30-point gap that setContentMess() keeps: the label ends at 60 + 140 = 200
// and the button begins at 230.
void buildZJNoneClassViewNib(ui::NibContext& nib) {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ZJNoneClassView>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto scroll = ui::make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto label = ui::make<ui::Label>(ui::Rect(30, 60, screen.width() - 60, 140));
    label->setBackgroundColor(ui::Color::clear());
    auto button = ui::make<ui::Button>(ui::Rect((screen.width() - 200) / 2, 230, 200, 36));
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    if (auto title = button->titleLabel()) title->setFont(ui::Font::systemFont(16));
    scroll->addSubview(label);
    scroll->addSubview(button);
    root->addSubview(scroll);
    // The outlets are set before the view is handed to the nib, because prepared() and
    // setContentMess() reach the controls only through them.
    root->setContentLabel(label);
    root->setAddClassBtn(button);
    root->setScrollView(scroll);
    nib.addTopLevel(root);
}

}  // namespace

ZJNoneClassView::~ZJNoneClassView() = default;

std::shared_ptr<ZJNoneClassView> ZJNoneClassView::zjNoneClassView() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildZJNoneClassViewNib); });
    auto view = ui::NibRegistry::loadAs<ZJNoneClassView>(kNibName);
    // A failed load gives a null view, which is returned as it is, so callers must check for it.
    if (view) view->prepared();
    return view;
}

// The line limit and font set here decide the height measured in setContentMess(), so this must
// run before any text is given.
void ZJNoneClassView::prepared() {
    QVBaseView::prepared();
    if (auto label = contentLabel()) {
        label->setNumberOfLines(5);
        label->setLineBreakMode(ui::LineBreakMode::CharWrap);
        label->setTextColor(ui::Color::rgb255(153, 153, 153));
        label->setFont(ui::Font::systemFont(19));
    }
    if (auto button = addClassBtn()) {
        button->setBackgroundColor(ui::Color::rgb255(92, 211, 174));
        // Half the button's height of 36, which makes its ends fully round; change the two
        // together.
        button->layer().setCornerRadius(18);
    }
    if (auto scroll = scrollView()) scroll->setContentSize(scroll->bounds().size);
}

void ZJNoneClassView::setContentMess(const std::string& text, const std::string& buttonTitle) {
    if (auto label = contentLabel()) {
        // The text hangs from the label's top: the label keeps its top and takes the text's
        // height, up to its five lines.
        label->setText(text);
        ui::Rect f = label->frame();
        // Measures at the label's current width with a height limit far above what five lines
        // need, so the line limit and not this number bounds the result.
        f.size.height = label->sizeThatFits({f.width(), 10000}).height;
        label->setFrame(f);
        if (auto button = addClassBtn()) {
            ui::Rect b = button->frame();
            // Follows the label's new bottom edge. A label at top 60 with a text 46 high ends at
            // 106, so the button moves to 136.
            b.origin.y = f.maxY() + 30;
            button->setFrame(b);
        }
    }
    if (auto button = addClassBtn()) button->setTitle(buttonTitle, ui::ControlState::Normal);
}
