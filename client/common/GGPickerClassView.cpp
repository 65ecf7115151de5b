/*
 * Lets the user pick a grade and a class on a two-column wheel and reports the pair as a title and
 * two codes. hadleSchoolType chooses the grades for the school type and fills the lists that the
 * wheel reads through column(). showWithAnimation lays a dark overlay and the sheet on the window;
 * OK, cancel, Escape and a tap on the overlay all leave through dismissWithAnimation. OK turns the
 * selected rows back into codes. selectClass searches the filled lists, so it has to come after
 * showWithDelegate or hadleSchoolType.
 */
#include "common/GGPickerClassView.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <mutex>

#include "foundation/Value.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NibRegistry.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace {

// One row of the grade wheel. The stage is a character so that it can be looked up directly in the
// school type's text. Codes rise by one through the table, from -7 to 12, with 0 for "学前班" and 1
// for the first primary year.
struct Grade {
    char stage;  // the digit of the school type that offers it
    const char* title;
    int code;
};

// Kindergarten to the last senior year, in the order the wheel lists them.
constexpr std::array<Grade, 20> kGrades{{
    {'0', "幼儿园托儿班", -7}, {'0', "幼儿园小小班", -6}, {'0', "幼儿园小班", -5}, {'0', "幼儿园中班", -4},
    {'0', "幼儿园大班", -3},   {'0', "幼儿园学前班", -2}, {'0', "幼儿园", -1},     {'0', "学前班", 0},
    {'1', "小一", 1},          {'1', "小二", 2},          {'1', "小三", 3},        {'1', "小四", 4},
    {'1', "小五", 5},          {'1', "小六", 6},          {'2', "初一", 7},        {'2', "初二", 8},
    {'2', "初三", 9},          {'3', "高一", 10},         {'3', "高二", 11},       {'3', "高三", 12},
}};

// Classes 1 to 30, then the two special classes 51 and 52.
constexpr int kPlainClasses = 30;
constexpr std::array<int, 2> kSpecialClasses{51, 52};

// Row 0 is class 1, row 29 is class 30, and rows 30 and 31 are classes 51 and 52. A row of 32 or
// more would read past the array, so callers must stay within the 32 titles.
int classNumberOfRow(int row) {
    if (row >= kPlainClasses) return kSpecialClasses[static_cast<std::size_t>(row - kPlainClasses)];
    return row + 1;
}

// Titles are built from the same row-to-number rule that OK uses, so the text shown and the number
// reported cannot differ.
std::vector<std::string> classTitles() {
    std::vector<std::string> titles;
    for (int row = 0; row < kPlainClasses + static_cast<int>(kSpecialClasses.size()); ++row)
        titles.push_back(fmt::format("({})班", classNumberOfRow(row)));
    return titles;
}

foundation::Value asArray(const std::vector<std::string>& list) {
    foundation::Array array;
    for (const auto& s : list) array.emplace_back(s);
    return array;
}

// The interface "GGPickerClassView": a bar with cancel and OK over the two wheels.
constexpr double kPickerClassViewWidth = 320;
constexpr double kPickerClassViewBarHeight = 44;
constexpr double kPickerClassViewWheelHeight = 216;
constexpr ui::Color kPickerClassViewBarBlue = ui::Color::rgb255(10, 173, 202);

std::shared_ptr<ui::Button> pickerClassViewBarButton(const std::string& title, const ui::Rect& frame,
                                                     unsigned autoresizing) {
    auto button = ui::make<ui::Button>(frame);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(kPickerClassViewBarBlue, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(10, 173, 202, 0.4), ui::ControlState::Highlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    button->setAutoresizingMask(autoresizing);
    return button;
}

void buildGGPickerClassViewNib(ui::NibContext& nib) {
    // The sheet is 260 high: 44 for the bar and 216 for the wheel.
    auto root = ui::make<GGPickerClassView>(
        ui::Rect{0, 0, kPickerClassViewWidth, kPickerClassViewBarHeight + kPickerClassViewWheelHeight});
    root->setBackgroundColor(ui::Color::white());

    auto bar = ui::make<ui::View>(ui::Rect{0, 0, kPickerClassViewWidth, kPickerClassViewBarHeight});
    bar->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // The hairline lies at y 43.5, on the bar's lower edge, and its flexible top margin keeps it
    // there.
    auto line = ui::make<ui::View>(ui::Rect{0, kPickerClassViewBarHeight - 0.5, kPickerClassViewWidth, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(200, 199, 204));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    bar->addSubview(line);
    auto cancel =
        pickerClassViewBarButton("取消", {0, 0, 70, kPickerClassViewBarHeight}, ui::Autoresizing::FlexibleRightMargin);
    auto ok = pickerClassViewBarButton("确定", {kPickerClassViewWidth - 70, 0, 70, kPickerClassViewBarHeight},
                                       ui::Autoresizing::FlexibleLeftMargin);
    bar->addSubview(cancel);
    bar->addSubview(ok);
    root->addSubview(bar);

    auto wheel = ui::make<ui::PickerView>(
        ui::Rect{0, kPickerClassViewBarHeight, kPickerClassViewWidth, kPickerClassViewWheelHeight});
    wheel->setShowsSelectionIndicator(true);
    wheel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(wheel);

    // awakeFromNib reaches the wheel through this link, so it must be set while the sheet is being
    // built.
    root->setChildClassPicker(wheel);
    cancel->addTarget<GGPickerClassView>(root, ui::ControlEvent::TouchUpInside,
                                         [](GGPickerClassView& p, ui::Control& c) { p.cancelButtonAction(&c); });
    ok->addTarget<GGPickerClassView>(root, ui::ControlEvent::TouchUpInside,
                                     [](GGPickerClassView& p, ui::Control& c) { p.okButtonAction(&c); });
    nib.addTopLevel(root);
}

// Showing and dismissing both ask here, so the overlay is searched for on the window it was added
// to.
std::shared_ptr<ui::Window> pickerClassViewMainWindow() { return ui::Application::shared().delegateWindow(); }

}  // namespace

GGPickerClassView::~GGPickerClassView() = default;

// Registers the layout on the first call only; every call then loads a sheet from it.
std::shared_ptr<GGPickerClassView> GGPickerClassView::pickerClassView() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGPickerClassViewNib); });
    return ui::NibRegistry::loadAs<GGPickerClassView>(kNibName);
}

// The wheel gets its rows from the sheet only after this; if no wheel was stored, nothing is
// connected.
void GGPickerClassView::awakeFromNib() {
    auto me = std::static_pointer_cast<GGPickerClassView>(self());
    if (auto wheel = childClassPicker(); wheel && me) {
        wheel->setDataSource(me);
        wheel->setDelegate(me);
    }
}

// The lists are ready before the sheet appears. The index path is not interpreted here: OK hands
// it back to the delegate with the choice.
void GGPickerClassView::showWithDelegate(std::weak_ptr<GGPickerClassViewDelegate> delegate,
                                         std::shared_ptr<ui::View> view, const std::optional<std::string>& schoolType,
                                         std::optional<ui::IndexPath> indexPath) {
    hadleSchoolType(schoolType);
    delegate_ = std::move(delegate);
    indexPath_ = std::move(indexPath);
    presentView_ = std::move(view);
    showWithAnimation();
}

// A school type "12" offers nine grades, six primary and three junior. With no type at all the
// twelve grades from "小一" to "高三" are offered and the kindergarten ones left out.
void GGPickerClassView::hadleSchoolType(const std::optional<std::string>& schoolType) {
    // The keys below are written into a dictionary, so one has to exist first.
    if (!pickerDict_.isDictionary()) pickerDict_ = foundation::Value(foundation::Dictionary{});
    grades_.clear();
    for (const Grade& grade : kGrades) {
        // The type is a set of stage digits; without one the school counts as primary to
        // senior, the common case before types were recorded.
        const bool offered = schoolType ? schoolType->find(grade.stage) != std::string::npos : grade.stage != '0';
        if (offered) grades_.emplace_back(grade.title);
    }
    classes_ = classTitles();
    // The wheel's column count is the number of keys in this dictionary, so these two give the
    // grade and class columns. Another key would add a column, which column() would leave empty.
    auto& dict = pickerDict_.mutableDictionary();
    dict[kGradeKey] = asArray(grades_);
    dict[kClassKey] = asArray(classes_);
    if (auto wheel = childClassPicker()) wheel->reloadAllComponents();
}

// Moves the wheel to a known grade and class. The two are handled apart: a code that cannot be
// read, or is not offered, leaves its own column where it was and does not hinder the other. With
// school type "2", grade code "8" selects row 1, "初二".
void GGPickerClassView::selectClass(const std::string& gradeCode, const std::string& classIndex) {
    auto wheel = childClassPicker();
    if (!wheel) return;
    const auto number = [](const std::string& text) -> std::optional<int> {
        int value = 0;
        const char* end = text.data() + text.size();
        // Parsing stops at the first character that does not fit, so "3a" is refused because the
        // end was not reached. A leading minus is accepted, as the kindergarten codes need.
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
        return value;
    };
    if (const auto code = number(gradeCode)) {
        for (std::size_t row = 0; row < grades_.size(); ++row) {
            // The code is compared, not the row, because the rows shift with the school type.
            // Codes are unique, so at most one row matches.
            if (getGradeNumber(grades_[row]) == *code) wheel->selectRow(static_cast<int>(row), 0, false);
        }
    }
    if (const auto klass = number(classIndex)) {
        for (int row = 0; row < static_cast<int>(classes_.size()); ++row) {
            // Class "51" matches row 30, which a plain "number less one" would miss.
            if (classNumberOfRow(row) == *klass) wheel->selectRow(row, 1, false);
        }
    }
}

// The callers here pass titles taken from the grade list, so they do not reach the fallback. The 0
// it returns is also the code of "学前班" and cannot serve as a sign of failure.
int GGPickerClassView::getGradeNumber(const std::string& title) {
    for (const Grade& grade : kGrades)
        if (title == grade.title) return grade.code;
    return 0;
}

void GGPickerClassView::okButtonAction(ui::Control*) {
    auto wheel = childClassPicker();
    // Without a wheel both rows become -1 and fail the range checks below, so nothing is reported.
    const int g = wheel ? wheel->selectedRowInComponent(0) : -1;
    const int c = wheel ? wheel->selectedRowInComponent(1) : -1;
    const bool gradeOk = g >= 0 && static_cast<std::size_t>(g) < grades_.size();
    const bool classOk = c >= 0 && static_cast<std::size_t>(c) < classes_.size();
    // A school type without any stage digit leaves the grade wheel empty: nothing to
    // report, the sheet just closes.
    if (gradeOk && classOk) {
        // With school type "12", grade row 6 and class row 2 give the name "初一(3)班", grade code
        // "7" and class number "3".
        const std::string& gradeTitle = grades_[static_cast<std::size_t>(g)];
        classIndex_ = fmt::format("{}", classNumberOfRow(c));
        selectedClassName_ = gradeTitle + classes_[static_cast<std::size_t>(c)];
        gradeIndex_ = fmt::format("{}", getGradeNumber(gradeTitle));
        if (auto d = delegate()) d->didSelectedClassName(selectedClassName_, gradeIndex_, classIndex_, indexPath_);
    }
    dismissWithAnimation();
}

// Tells the delegate before the sheet leaves. Escape comes through here as well, but a tap on the
// overlay does not.
void GGPickerClassView::cancelButtonAction(ui::Control*) {
    if (auto d = delegate()) d->didClickCancelButton();
    dismissWithAnimation();
}

// While the sheet is already leaving the key is not taken, so one showing does not report a second
// cancel through it.
bool GGPickerClassView::escapeKeyPressed() {
    if (leaving_) return false;
    cancelButtonAction(nullptr);
    return true;
}

// Acts only once the tap is complete. It closes the sheet without telling the delegate.
void GGPickerClassView::tapDetector(ui::GestureRecognizer& gesture) {
    if (gesture.state() == ui::GestureState::Ended) dismissWithAnimation();
}

void GGPickerClassView::showWithAnimation() {
    auto window = pickerClassViewMainWindow();
    auto sheet = std::static_pointer_cast<GGPickerClassView>(self());
    if (!window || !sheet) return;
    // Cleared on each showing, since a dismissed sheet shown again would otherwise ignore Escape.
    leaving_ = false;
    const ui::Rect wb = window->bounds();
    const double h = wb.height();

    auto overlay = ui::make<ui::View>(wb);
    overlay->setBackgroundColor(ui::Color::black());
    overlay->setAlpha(0);
    // The sheet keeps no pointer to the overlay; dismissWithAnimation finds it again by this tag.
    overlay->setTag(kOverlayTag);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget<GGPickerClassView>(sheet, [](GGPickerClassView& s, ui::GestureRecognizer& g) { s.tapDetector(g); });
    overlay->addGestureRecognizer(tap);
    // The overlay goes in first so that the sheet lies above it. In the other order it would
    // darken the sheet and catch the touches meant for it.
    window->addSubview(overlay);
    window->addSubview(sheet);

    const ui::Size size = bounds().size;
    // Starts just below the window and ends flush with its lower edge. In a window 568 high, a
    // sheet of 260 moves its centre from 698 to 438.
    setCenter({size.width / 2, h + size.height / 2});
    ui::animate(kShowDuration, [overlay, sheet, size, h] {
        overlay->setAlpha(kOverlayAlpha);
        sheet->setCenter({size.width / 2, h - size.height / 2});
    });
}

void GGPickerClassView::dismissWithAnimation() {
    auto window = pickerClassViewMainWindow();
    auto sheet = std::static_pointer_cast<GGPickerClassView>(self());
    if (!window || !sheet) return;
    // Set before the animation begins, so Escape is refused for as long as the sheet is sliding
    // out.
    leaving_ = true;
    const double h = window->bounds().height();
    auto overlay = window->viewWithTag(kOverlayTag);
    // A second tap during the fade would otherwise start another dismissal.
    if (overlay) overlay->removeAllGestureRecognizers();
    const ui::Size size = bounds().size;
    ui::animate(
        kHideDuration,
        [overlay, sheet, size, h] {
            if (overlay) overlay->setAlpha(0);
            sheet->setCenter({size.width / 2, h + size.height / 2});
        },
        [overlay, sheet](bool) {
            // Both views are removed only after the movement has ended, or they would vanish at
            // once. The captured pointers keep them alive until then, even if nobody else holds
            // the sheet.
            if (overlay) overlay->removeFromSuperview();
            sheet->removeFromSuperview();
        });
}

int GGPickerClassView::numberOfComponentsInPickerView(ui::PickerView&) { return static_cast<int>(pickerDict_.count()); }

int GGPickerClassView::numberOfRowsInComponent(ui::PickerView&, int component) {
    return static_cast<int>(column(component).size());
}

// A row outside the column, or any row of an unknown column, has no title.
std::optional<std::string> GGPickerClassView::titleForRow(ui::PickerView&, int row, int component) {
    const auto& list = column(component);
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return std::nullopt;
    return list[static_cast<std::size_t>(row)];
}

// Turning the wheel records nothing; the selected rows are read when OK is pressed.
void GGPickerClassView::didSelectRow(ui::PickerView&, int, int) {}

// Column 0 holds the grades and column 1 the classes, the same order in which OK reads the wheel.
// The empty list is static because a reference to it is returned.
const std::vector<std::string>& GGPickerClassView::column(int component) const {
    static const std::vector<std::string> none;
    if (component == 0) return grades_;
    if (component == 1) return classes_;
    return none;
}
