/*
 * Builds the child's row in code, fills it from a student and turns taps into calls on a weakly
 * held delegate. The builder hands the subviews to connect, and awakeFromNib styles what connect
 * stored. After the owner has set a student, layoutCellSubViews writes the texts and also stores
 * the school that didSelectSchool checks later. A change of school takes the longest path: an
 * alert, a chooser pushed on the owner's navigation controller, then the answer back through the
 * row to the delegate.
 */
#include "me/GGClassTableViewCell.h"

#include <mutex>

#include "common/FeatureRoutes.h"
#include "core/OutsideText.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "me/ClassBadge.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/TapGestureRecognizer.h"
#include "widgets/BlockAlertView.h"

namespace {

using Cell = GGClassTableViewCell;

// Height of one text line. Three lines and two half-point separators make the box 3 * 44 + 1 = 133
// high; placed at 8 in a row of 150, it leaves 9 below.
constexpr double kLine = 44;
constexpr double kTextLeft = 90;

// The field is for display: with interaction off it cannot be edited by touch. The box owns it, so
// the outlets can hold it weakly.
std::shared_ptr<ui::TextField> lineField(ui::View& box, double top) {
    auto field = ui::make<ui::TextField>(ui::Rect{kTextLeft, top, 130, kLine});
    field->setFont(ui::Font::systemFont(15));
    field->setUserInteractionEnabled(false);
    box.addSubview(field);
    return field;
}

// Lays a button over one line, from the text's left edge to the box's right edge (90 + 210 = 300).
// With a null action no target is added, so a touch has no effect.
std::shared_ptr<ui::Button> lineButton(ui::View& box, double top, const std::shared_ptr<Cell>& cell,
                                       void (Cell::*action)(ui::Control*)) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({kTextLeft, top, 210, kLine});
    if (action) {
        button->addTarget<Cell>(cell, ui::ControlEvent::TouchUpInside,
                                [action](Cell& c, ui::Control& sender) { (c.*action)(&sender); });
    }
    box.addSubview(button);
    return button;
}

void buildGGClassTableViewCellNib(ui::NibContext& nib) {
    auto cell =
        ui::make<Cell>(ui::Rect{0, 0, 320, Cell::kRowHeight}, ui::TableViewCellStyle::Default, Cell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::clear());
    auto box = ui::make<ui::View>(ui::Rect{10, 8, 300, 3 * kLine + 1});
    box->setBackgroundColor(ui::Color::white());
    box->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(box);
    // The photo must stay square, because awakeFromNib rounds it by half its width to get a
    // circle.
    auto photo = ui::make<ui::ImageView>(ui::Rect{15, 33, 60, 60});
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    box->addSubview(photo);
    Cell::Outlets outlets;
    outlets.box = box;
    outlets.photo = photo;
    outlets.name = lineField(*box, 0);
    outlets.school = lineField(*box, kLine + 0.5);
    outlets.klass = lineField(*box, 2 * kLine + 1);
    // The separators fill the half-point gaps between fields: the first starts at 44 and the
    // school field at 44.5. They are made 1 high here and thinned to 0.5 in awakeFromNib.
    for (double top : {kLine, 2 * kLine + 0.5}) {
        auto line = ui::make<ui::View>(ui::Rect{kTextLeft, top, 300 - kTextLeft, 1});
        line->setBackgroundColor(ui::Color::rgb255(218, 218, 218));
        box->addSubview(line);
        outlets.separators.push_back(line);
    }
    auto badge = ui::make<ui::Label>(ui::Rect{222, 2 * kLine + 13, 60, 20});
    badge->setFont(ui::Font::systemFont(12));
    badge->setTextAlignment(ui::TextAlignment::Center);
    badge->setHidden(true);
    box->addSubview(badge);
    outlets.badge = badge;
    // The name editor would send the name as the signed-in parent's own `name`: no request
    // renames a child, so the name line has a button that does nothing (and stays hidden).
    outlets.nameButton = lineButton(*box, 0, cell, nullptr);
    // The buttons are added after the fields so that they lie above them and receive the touches.
    outlets.schoolButton = lineButton(*box, kLine + 0.5, cell, &Cell::schoolButtonAction);
    outlets.classButton = lineButton(*box, 2 * kLine + 1, cell, &Cell::classButtonAction);
    cell->connect(std::move(outlets));
    nib.addTopLevel(cell);
}

}  // namespace

GGClassTableViewCell::~GGClassTableViewCell() = default;

std::shared_ptr<GGClassTableViewCell> GGClassTableViewCell::cellFromNib() {
    // The builder is registered on the first call and not again, even when several threads ask for
    // a row at the same time.
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGClassTableViewCellNib); });
    return ui::NibRegistry::loadAs<GGClassTableViewCell>(kNibName);
}

// The base class supplies the shared pointer, so it is cast back to this type. The row must
// already be owned by a shared_ptr, which rules out calling this from a constructor.
std::shared_ptr<GGClassTableViewCell> GGClassTableViewCell::selfCell() {
    return std::static_pointer_cast<GGClassTableViewCell>(shared_from_this());
}

// The separators are kept by strong pointers and the rest by weak ones, which is why the other
// accessors can return null and their callers test the result.
void GGClassTableViewCell::connect(Outlets outlets) {
    nameTextField_ = outlets.name;
    schoolTextField_ = outlets.school;
    classTextField_ = outlets.klass;
    containtView_ = outlets.box;
    separatoViews_ = std::move(outlets.separators);
    headerImageView_ = outlets.photo;
    valideStateLabel_ = outlets.badge;
    schoolButton_ = outlets.schoolButton;
    classButton_ = outlets.classButton;
    nameButton_ = outlets.nameButton;
}

// Needs connect to have run first: an outlet that is not set is skipped without notice and keeps
// its unstyled look.
void GGClassTableViewCell::awakeFromNib() {
    for (const auto& line : separatoViews_) QVView::setHeight(*line, 0.5);
    if (auto box = containtView()) {
        box->layer().setBorderWidth(0.5);
        box->layer().setBorderColor(ui::Color::rgb255(218, 218, 218));
    }
    if (auto photo = headerImageView()) {
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget<GGClassTableViewCell>(
            selfCell(), [](GGClassTableViewCell& c, ui::GestureRecognizer&) { c.tapHeadImageView(); });
        photo->addGestureRecognizer(tap);
        photo->setUserInteractionEnabled(true);
        // Half of 60 gives a radius of 30, a full circle. Clipping is needed as well, since an
        // aspect-fill picture can reach beyond the frame.
        photo->layer().setCornerRadius(photo->frame().width() / 2);
        photo->setClipsToBounds(true);
    }
    if (auto badge = valideStateLabel()) badge->layer().setBorderWidth(1);
    if (auto button = nameButton()) button->setHidden(true);
}

void GGClassTableViewCell::layoutCellSubViews() {
    if (!student_) return;
    if (auto photo = headerImageView())
        ViewImageLoader::setImageForView(photo, student_->imageUrl, "placeholder_new_user_big");
    if (auto name = nameTextField()) name->setText(outside_text::text(student_->studentName));
    auto schoolField = schoolTextField();
    if (schoolField) {
        // A missing school or a nil name writes an empty string, so the name of an earlier child
        // does not stay in a reused row.
        const auto& school = student_->schoolItem;
        schoolField->setText(school && !school->schoolName.isNilOrNull() ? school->schoolName.description()
                                                                         : std::string());
    }
    if (const auto& item = student_->classItem) {
        auto classField = classTextField();
        if (classField) classField->setText(ClassBadge::classText(*item));
        if (auto badge = valideStateLabel()) ClassBadge::applyBadge(*badge, *item);
        // A refused class keeps its names black; only a class under verification greys them.
        const ui::Color colour = ClassBadge::isWaiting(item.get()) ? ClassBadge::kGreyText : ui::Color::black();
        if (classField) classField->setTextColor(colour);
        if (schoolField) schoolField->setTextColor(colour);
    }
    // Remembered for didSelectSchool, which passes an answer on only if the last filled student
    // had a school.
    school_ = student_->schoolItem;
}

void GGClassTableViewCell::tapHeadImageView() { uploadCallBack(); }

void GGClassTableViewCell::uploadCallBack() {
    if (auto d = delegate()) d->didClickUserHeaderImageView();
}

// The event is reported before the check, so taps refused because of a waiting class are counted
// too.
void GGClassTableViewCell::schoolButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("user_edit_school");
    if (ClassBadge::isWaiting(student_ ? student_->classItem.get() : nullptr)) return;
    // The alert can outlive the row, so its block holds the row weakly and gives up if the row,
    // its controller or the navigation controller is gone.
    std::weak_ptr<GGClassTableViewCell> weak = selfCell();
    widgets::BlockAlertView::show(
        "提示", "修改学校需重新验证班级，您确定修改？", std::string("取消"), {"确定"},
        [weak](long) {
            auto self = weak.lock();
            if (!self) return;
            auto controller = self->superController();
            auto nav = controller ? controller->navigationController() : nullptr;
            if (!nav) return;
            // The row makes itself the chooser's delegate, so the choice comes back to
            // didSelectSchool.
            auto chooser =
                FeatureRoutes::schoolChooser(std::static_pointer_cast<GGChooseSchoolViewControllerDelegate>(self));
            nav->pushViewController(chooser, true);
        },
        nullptr);
}

// The test is on the row's present school, not on the one chosen. Neither the text nor school_
// changes here; the row shows the new school once its student is updated and layoutCellSubViews
// runs again.
void GGClassTableViewCell::didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) {
    if (!school_) return;
    if (auto d = delegate()) d->didSelectedSchool(school);
}

void GGClassTableViewCell::classButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("user_edit_class");
    // The student is tested first because the second half dereferences it.
    if (!student_ || ClassBadge::isWaiting(student_->classItem.get())) return;
    foundation::Value classId;
    auto field = classTextField();
    // An empty field on a student who still has a class item means the shown class was cleared, so
    // the former id goes along. While the field shows a class name, classId stays nil.
    if (field && field->text().empty() && student_->classItem) classId = student_->classItem->classId;
    if (auto d = delegate()) d->didClickClassButtonWithStudent(student_, classId);
}
