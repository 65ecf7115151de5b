/*
 * Offers a list of subjects on a one-wheel sheet and reports the name and code chosen.
 * pickSubjectView loads the sheet from a layout built in code, and awakeFromNib connects the wheel
 * to it. showWithDelegate then stores the delegate, fills two parallel lists for the school type
 * and has the base class show the sheet. The wheel displays the names, while OK reads both lists
 * at the selected row. OK and cancel both end by dismissing the sheet.
 */
#include "common/GGPickSubjectView.h"

#include <mutex>

#include "core/SubjectCodes.h"
#include "foundation/Value.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

constexpr double kPickSubjectViewWidth = 320;
constexpr double kPickSubjectViewBarHeight = 44;
constexpr double kPickSubjectViewWheelHeight = 216;
constexpr ui::Color kBarBlue = ui::Color::rgb255(10, 173, 202);

std::shared_ptr<ui::Button> pickSubjectViewBarButton(const std::string& title, const ui::Rect& frame,
                                                     unsigned autoresizing) {
    auto button = ui::make<ui::Button>(frame);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(kBarBlue, ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    button->setAutoresizingMask(autoresizing);
    return button;
}

// A bar with cancel and OK over the wheel.
void buildGGPickSubjectViewNib(ui::NibContext& nib) {
    // The sheet is 260 high: the bar's 44 plus the wheel's 216.
    auto sheet = ui::make<GGPickSubjectView>(
        ui::Rect{0, 0, kPickSubjectViewWidth, kPickSubjectViewBarHeight + kPickSubjectViewWheelHeight});
    sheet->setBackgroundColor(ui::Color::white());
    auto bar = ui::make<ui::View>(ui::Rect{0, 0, kPickSubjectViewWidth, kPickSubjectViewBarHeight});
    bar->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto cancel =
        pickSubjectViewBarButton("取消", {0, 0, 70, kPickSubjectViewBarHeight}, ui::Autoresizing::FlexibleRightMargin);
    // OK starts at x 250, which is 320 less its width of 70. The flexible left margin keeps it at
    // the right edge when the bar is stretched.
    auto ok = pickSubjectViewBarButton("确定", {kPickSubjectViewWidth - 70, 0, 70, kPickSubjectViewBarHeight},
                                       ui::Autoresizing::FlexibleLeftMargin);
    bar->addSubview(cancel);
    bar->addSubview(ok);
    sheet->addSubview(bar);
    auto wheel = ui::make<ui::PickerView>(
        ui::Rect{0, kPickSubjectViewBarHeight, kPickSubjectViewWidth, kPickSubjectViewWheelHeight});
    wheel->setShowsSelectionIndicator(true);
    wheel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    sheet->addSubview(wheel);
    // The sheet holds the wheel weakly; being a subview is what keeps it alive. awakeFromNib finds
    // the wheel through this link.
    sheet->setSubjectPicker(wheel);
    cancel->addTarget<GGPickSubjectView>(sheet, ui::ControlEvent::TouchUpInside,
                                         [](GGPickSubjectView& s, ui::Control& c) { s.cancelButtonAction(&c); });
    ok->addTarget<GGPickSubjectView>(sheet, ui::ControlEvent::TouchUpInside,
                                     [](GGPickSubjectView& s, ui::Control& c) { s.okButtonAction(&c); });
    nib.addTopLevel(sheet);
}

// A missing key or a value that is not an array reads as an empty list. The static array lets that
// case return a reference too. Otherwise the reference points into the given data and lasts only
// until that data is changed.
const foundation::Array& list(const foundation::Value& data, const char* key) {
    static const foundation::Array none;
    const auto* array = data[key].asArray();
    return array ? *array : none;
}

}  // namespace

GGPickSubjectView::~GGPickSubjectView() = default;

// The layout has to be registered before it can be loaded, and the once flag does that on the
// first call only.
std::shared_ptr<GGPickSubjectView> GGPickSubjectView::pickSubjectView(std::shared_ptr<foundation::Object> owner) {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGPickSubjectViewNib); });
    return ui::NibRegistry::loadAs<GGPickSubjectView>(kNibName, std::move(owner));
}

void GGPickSubjectView::awakeFromNib() {
    auto me = std::static_pointer_cast<GGPickSubjectView>(self());
    if (auto wheel = subjectPicker(); wheel && me) {
        wheel->setDataSource(me);
        wheel->setDelegate(me);
    }
}

// Anything but a dictionary, including the initial value, is replaced by an empty dictionary, so
// callers can set keys on the result at once.
foundation::Value& GGPickSubjectView::pickerData() {
    if (!pickerData_.isDictionary()) pickerData_ = foundation::Value(foundation::Dictionary{});
    return pickerData_;
}

// Replaces both lists on an existing sheet; it constructs nothing. The two vectors must match in
// order and length, because OK pairs a name with its code by position. The wheel is not reloaded
// here.
void GGPickSubjectView::initWithSubjectName(const std::vector<std::string>& names,
                                            const std::vector<std::string>& codes) {
    foundation::Array nameList(names.begin(), names.end());
    foundation::Array codeList(codes.begin(), codes.end());
    pickerData().set("SubjectName", foundation::Value(std::move(nameList)));
    pickerData().set("SubjectCode", foundation::Value(std::move(codeList)));
}

void GGPickSubjectView::handleSchoolType(const std::optional<std::string>& schoolType) {
    std::vector<std::string> names;
    std::vector<std::string> codes;
    // An absent school type is passed on as a null pointer, which stands for no restriction.
    for (const Subject& subject : subjects::forSchoolType(schoolType ? &*schoolType : nullptr)) {
        names.emplace_back(subject.name);
        codes.emplace_back(subject.code);
    }
    initWithSubjectName(names, codes);
    // The wheel asked for its rows under the old lists, so it has to ask again.
    if (auto wheel = subjectPicker()) wheel->reloadAllComponents();
}

void GGPickSubjectView::showWithDelegate(std::weak_ptr<GGPickSubjectViewDelegate> delegate,
                                         std::shared_ptr<ui::View> view) {
    showWithDelegate(std::move(delegate), std::nullopt, std::move(view));
}

// The lists are filled before the sheet appears, so the wheel already has the right rows when it
// comes into view.
void GGPickSubjectView::showWithDelegate(std::weak_ptr<GGPickSubjectViewDelegate> delegate,
                                         const std::optional<std::string>& schoolType, std::shared_ptr<ui::View> view) {
    delegate_ = std::move(delegate);
    setPresentView(std::move(view));
    handleSchoolType(schoolType);
    showWithAnimation();
}

void GGPickSubjectView::okButtonAction(ui::Control*) {
    auto wheel = subjectPicker();
    // Without a wheel the first row counts as chosen.
    const int row = wheel ? wheel->selectedRowInComponent(0) : 0;
    const auto& names = list(pickerData(), "SubjectName");
    const auto& codes = list(pickerData(), "SubjectCode");
    const auto index = static_cast<std::size_t>(row);
    // The sign is tested as well because a negative row turns into a huge index when cast. Both
    // lists are checked, so a name without a code is not reported; the sheet then closes without
    // telling the delegate of a choice.
    if (row >= 0 && index < names.size() && index < codes.size())
        if (auto d = delegate()) d->didSelectedSubjectName(names[index].description(), codes[index].description());
    dismissWithAnimation();
}

// The sender is not used, which is why Escape can pass null. The delegate hears of the cancel
// before the sheet starts to leave.
void GGPickSubjectView::cancelButtonAction(ui::Control*) {
    if (auto d = delegate()) d->didClickCancelButton();
    dismissWithAnimation();
}

int GGPickSubjectView::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }

int GGPickSubjectView::numberOfRowsInComponent(ui::PickerView&, int) {
    return static_cast<int>(list(pickerData(), "SubjectName").size());
}

// With ten names, rows 0 to 9 have a title and any other row has none.
std::optional<std::string> GGPickSubjectView::titleForRow(ui::PickerView&, int row, int) {
    const auto& names = list(pickerData(), "SubjectName");
    if (row < 0 || static_cast<std::size_t>(row) >= names.size()) return std::nullopt;
    return names[static_cast<std::size_t>(row)].description();
}
