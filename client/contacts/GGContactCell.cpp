/*
 * Draws one row of the contact list and reports taps on its two buttons. cellFromNib loads a cell
 * through the registered builder and finishes its styling in awakeFromNib; the owner then fills
 * contactType, memberItem, indexPath and delegate. Those fields reach the screen when
 * layoutSubviews runs, which keeps the button that fits the mode and picks texts by the kind of
 * member. A tap goes back to the delegate, and the row does not alter its own tick on the way.
 */
#include "contacts/GGContactCell.h"

#include <mutex>

#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

constexpr ui::Color kGrey = ui::Color::rgb255(145, 145, 145);

void buildGGContactCellNib(ui::NibContext& nib) {
    const double h = GGContactCell::kRowHeight;
    auto cell = ui::make<GGContactCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                        GGContactCell::kReuseIdentifier);
    const auto& content = cell->contentView();
    auto avatar = ui::make<ui::ImageView>(ui::Rect{15, 8, 40, 40});
    auto name = ui::make<ui::Label>(ui::Rect{65, 10, 180, 20});
    name->setFont(ui::Font::systemFont(15));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    name->setBackgroundColor(ui::Color::clear());
    auto sub = ui::make<ui::Label>(ui::Rect{65, 31, 180, 16});
    sub->setFont(ui::Font::systemFont(12));
    sub->setTextColor(kGrey);
    sub->setBackgroundColor(ui::Color::clear());
    // Centred by (57 - 30) / 2 = 13.5. The tick box and the invite button overlap at the right
    // edge, which works because layoutSubviews takes one of them out.
    auto check = ui::make<ui::Button>(ui::Rect{284, (h - 30) / 2, 30, 30});
    check->setImage(ui::Image::named("btn_contact_check_normal"), ui::ControlState::Normal);
    check->setImage(ui::Image::named("btn_contact_check_selected"), ui::ControlState::Selected);
    auto invite = ui::make<ui::Button>(ui::Rect{250, (h - 30) / 2, 62, 30});
    if (auto title = invite->titleLabel()) title->setFont(ui::Font::systemFont(13));
    auto line = ui::make<ui::View>(ui::Rect{15, h - 1, 305, 1});
    line->setBackgroundColor(ui::Color::rgb255(213, 213, 213));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatar, name, sub, check, invite, line})
        content->addSubview(v);
    // The cell's own references are weak; the content view is what keeps these views alive. Hence
    // every later use locks first, and a view taken out of its superview can expire.
    cell->headerImageView = avatar;
    cell->contactNameLabel = name;
    cell->subLabel = sub;
    cell->checkButton = check;
    cell->inviteButton = invite;
    cell->spearatorView = line;
    // The cell owns the button and the button owns its handler, so a shared pointer captured here
    // would keep the cell alive for ever.
    std::weak_ptr<GGContactCell> weak = cell;
    check->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock()) me->checkButtonAction();
    });
    invite->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock()) me->inviteAction();
    });
    cell->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    nib.addTopLevel(cell);
}

}  // namespace

GGContactCell::~GGContactCell() = default;

std::shared_ptr<GGContactCell> GGContactCell::cellFromNib() {
    // The builder must be registered before the first load, and once is enough for the whole
    // process.
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGContactCellNib); });
    auto cell = ui::NibRegistry::loadAs<GGContactCell>(kNibName);
    if (cell) cell->awakeFromNib();
    return cell;
}

void GGContactCell::awakeFromNib() {
    if (auto invite = inviteButton.lock()) {
        invite->setImage(ui::Image::named("icon_invite_phone"), ui::ControlState::Normal);
        invite->setTitle(std::string("邀请"), ui::ControlState::Normal);
        invite->setTintColor(kGrey);
        invite->setTitleColor(kGrey, ui::ControlState::Normal);
        invite->setTitleEdgeInsets({0, 4, 0, 0});
    }
    if (auto line = spearatorView.lock()) {
        ui::Rect f = line->frame();
        f.size.height = 0.5;
        line->setFrame(f);
    }
    if (auto avatar = headerImageView.lock()) {
        avatar->layer().setCornerRadius(4);
        avatar->setClipsToBounds(true);
    }
}

std::string GGContactCell::parentsLine(const GGStudentItem& student) {
    const bool father = student.fatherItem != nullptr;
    const bool mother = student.motherItem != nullptr;
    if (father && mother) return "爸妈已加入";
    if (father) return "爸爸已加入";
    if (mother) return "妈妈已加入";
    return "爸妈未加入";
}

// Stores the state and asks for a layout; the button itself changes when layoutSubviews copies
// isChecked into it.
void GGContactCell::changeCheckButtonWithChecked(bool checked) {
    isChecked = checked;
    setNeedsLayout();
}

// Passes on the member and path the row was last given, so both must be refreshed whenever a cell
// is reused.
void GGContactCell::checkButtonAction() {
    if (auto d = delegate.lock()) d->didSelectMember(memberItem, indexPath);
}

void GGContactCell::inviteAction() {
    if (auto d = delegate.lock()) d->clickInviteButtonWithIndexPath(indexPath, memberItem);
}

void GGContactCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // The resting colour repeats the one set by the builder, so releasing a row brings back its
    // first look.
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::rgb255(242, 242, 242));
}

void GGContactCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The removal is not undone anywhere in this class, so contactType has to be set before the
    // first layout and a cell cannot change between address book and chooser afterwards.
    if (contactType != 0) {
        if (auto check = checkButton.lock()) check->setSelected(isChecked);
        if (auto invite = inviteButton.lock()) invite->removeFromSuperview();
    } else if (auto check = checkButton.lock()) {
        check->removeFromSuperview();
    }
    if (!memberItem) return;
    auto avatar = headerImageView.lock();
    auto name = contactNameLabel.lock();
    auto sub = subLabel.lock();
    auto invite = inviteButton.lock();
    if (auto student = std::dynamic_pointer_cast<GGStudentItem>(memberItem)) {
        if (avatar)
            ViewImageLoader::setImageForView(avatar, student->imageUrl,
                                             foundation::Value("placeholder_header_student"));
        if (name) name->setText(shownText(student->studentName));
        if (sub) sub->setText(parentsLine(*student));
        // One joined parent is enough to hide the button: with a father and no mother the second
        // line reads "爸爸已加入" and there is no invitation. In the chooser modes the button has
        // already been taken out above.
        if (invite) invite->setHidden(student->fatherItem || student->motherItem);
        return;
    }
    // Invitations are for pupils' parents, so a teacher's row hides the button, which a reused
    // cell may still be showing.
    if (invite) invite->setHidden(true);
    if (auto user = std::dynamic_pointer_cast<GGUserItem>(memberItem)) {
        if (avatar)
            ViewImageLoader::setImageForView(avatar, user->imageUrl, foundation::Value("placeholder_header_teacher"));
        if (name) name->setText(shownText(user->userName()));
        if (sub) sub->setText(shownText(user->compName));
    }
}
