/*
 * Builds and runs one editable class row, whose data lives in a shared GGClassItem while the text
 * fields are only its view. Setting an item asks for a layout pass, and layoutSubviews copies the
 * item into the fields. In the other direction, a typed or picked phone goes through storePhone
 * into the item and then to the delegate. Choosing a class and deleting the row are only reported,
 * with the row's index path, and left to the delegate. The outlets must be set before
 * awakeFromNib, which styles the fields and makes the row the phone field's delegate.
 */
#include "shell/GGTeacherInfoCell.h"

#include <algorithm>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "core/OutsideText.h"
#include "foundation/Strings.h"
#include "kit/ShownText.h"
#include "shell/ProfileFields.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

// Used for the cell, its content view and the separator, so that they stay in step: at 60 the
// separator lies at y = 59, the last unit of the row.
constexpr double kTeacherInfoRowHeight = 60;

void buildGGTeacherInfoCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGTeacherInfoCell>(ui::Rect{0, 0, 320, kTeacherInfoRowHeight}, ui::TableViewCellStyle::Default,
                                            GGTeacherInfoCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    auto content = ui::make<ui::View>(ui::Rect{0, 0, 320, kTeacherInfoRowHeight});
    content->setBackgroundColor(ui::Color::clear());
    cell->contentView()->addSubview(content);

    auto label = ui::make<ui::Label>(ui::Rect{10, 10, 36, 40});
    label->setText("班级");
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    content->addSubview(label);
    auto classField = profile_fields::makeField({46, 10, 104, 40}, "选择班级");
    content->addSubview(classField);
    // Has the class field's frame and is added after it, so it lies on top and takes the taps: the
    // class is chosen, not typed.
    auto cover = profile_fields::makeCover(classField->frame());
    content->addSubview(cover);
    auto phoneField = profile_fields::makeField({155, 10, 100, 40}, "班主任手机");
    phoneField->setKeyboardType(ui::KeyboardType::NumberPad);
    content->addSubview(phoneField);
    auto contact = profile_fields::makeTitleButton({255, 10, 36, 40}, "通讯录", false);
    if (auto title = contact->titleLabel()) title->setFont(ui::Font::systemFont(11));
    content->addSubview(contact);
    // The widths add up to the full row: the contact button ends at 255 + 36 = 291, where this one
    // starts, and 291 + 29 = 320. Widening one means moving the others.
    auto remove = profile_fields::makeTitleButton({291, 10, 29, 40}, "删除", false);
    remove->setTitleColor(ui::Color::rgb255(230, 90, 80), ui::ControlState::Normal);
    if (auto title = remove->titleLabel()) title->setFont(ui::Font::systemFont(11));
    content->addSubview(remove);
    auto line = ui::make<ui::View>(ui::Rect{0, kTeacherInfoRowHeight - 1, 320, 1});
    line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    content->addSubview(line);

    cell->setOutlets(classField, phoneField, label, line, remove, contact, cover);
    // The handlers end up stored in buttons inside the cell, so a strong pointer here would make
    // the cell own itself and never be freed.
    std::weak_ptr<GGTeacherInfoCell> weak = cell;
    // Wraps a member function of the cell as a button handler that does nothing once the cell is
    // gone.
    auto send = [weak](void (GGTeacherInfoCell::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto me = weak.lock()) ((*me).*action)();
        };
    };
    cover->addTarget(ui::ControlEvent::TouchUpInside, send(&GGTeacherInfoCell::chooseClassButtonAction));
    remove->addTarget(ui::ControlEvent::TouchUpInside, send(&GGTeacherInfoCell::deleteClassButtonAction));
    contact->addTarget(ui::ControlEvent::TouchUpInside, send(&GGTeacherInfoCell::contactButtonAction));
    nib.addTopLevel(cell);
}

}  // namespace

GGTeacherInfoCell::~GGTeacherInfoCell() = default;

std::shared_ptr<GGTeacherInfoCell> GGTeacherInfoCell::cellFromNib() {
    // The builder is registered once per process, even with concurrent first calls; each call then
    // loads its own row.
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGTeacherInfoCellNib); });
    return ui::NibRegistry::loadAs<GGTeacherInfoCell>(kNibName);
}

// The last three parameters share one type, as do the first two, so swapped arguments still
// compile. The order is delete, contact, choose class.
void GGTeacherInfoCell::setOutlets(std::weak_ptr<ui::TextField> classField, std::weak_ptr<ui::TextField> phoneField,
                                   std::weak_ptr<ui::Label> classLabel, std::weak_ptr<ui::View> separator,
                                   std::weak_ptr<ui::Button> deleteButton, std::weak_ptr<ui::Button> contactButton,
                                   std::weak_ptr<ui::Button> chooseClassButton) {
    classTextField_ = std::move(classField);
    headTeacherTextField_ = std::move(phoneField);
    classLabel_ = std::move(classLabel);
    spearatorView_ = std::move(separator);
    deleteButton_ = std::move(deleteButton);
    contactButton_ = std::move(contactButton);
    chooseClassButton_ = std::move(chooseClassButton);
}

void GGTeacherInfoCell::awakeFromNib() {
    auto self = std::static_pointer_cast<GGTeacherInfoCell>(shared_from_this());
    if (auto phone = headTeacherTextField()) phone->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    profile_fields::thinLines({spearatorView_.lock()});
    if (auto field = classTextField()) profile_fields::frameField(*field);
    if (auto field = headTeacherTextField()) profile_fields::frameField(*field);
    if (auto contact = contactButton()) contact->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
}

// Leaves the fields alone; they are filled when the requested layout pass runs.
void GGTeacherInfoCell::setClassItem(std::shared_ptr<GGClassItem> item) {
    classItem_ = std::move(item);
    setNeedsLayout();
}

// Every pass writes the item back over the fields, which is why an edit has to reach the item
// through storePhone to last. Without an item the fields keep their text.
void GGTeacherInfoCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!classItem_) return;
    if (auto field = classTextField()) field->setText(outside_text::text(classItem_->className));
    // The platform's phone of a class is its own record; the row never shows it.
    if (classItem_->zezClasss) return;
    const auto& phone = classItem_->headerTeacherPhoneNumber;
    if (auto field = headTeacherTextField()) field->setText(outside_text::text(phone));
}

// Uses the index path held at the moment of the tap, so it has to be set again whenever the row's
// position changes. The delegate is weak, and without one the tap does nothing.
void GGTeacherInfoCell::chooseClassButtonAction() {
    if (auto d = delegate()) d->didclickChooseClassbutton(indexPath_);
}

void GGTeacherInfoCell::deleteClassButtonAction() {
    if (auto d = delegate()) d->didclickDeleteButton(indexPath_);
}

void GGTeacherInfoCell::contactButtonAction() { openContactPicker(); }

// Passes the row itself as receiver of the result, which comes back through selectContactPhone.
void GGTeacherInfoCell::openContactPicker() {
    FeatureRoutes::pushPhoneContactPicker(superViewController(),
                                          std::static_pointer_cast<GGTeacherInfoCell>(shared_from_this()));
}

// Stores the phone explicitly, because setting the text from code is not the end of an edit by the
// user.
void GGTeacherInfoCell::selectContactPhone(const std::string& phone) {
    if (auto field = headTeacherTextField()) field->setText(phone);
    storePhone();
}

// The item is updated before the delegate is called, so the delegate already finds the new phone
// in it. An empty field is stored too, as an empty string.
void GGTeacherInfoCell::storePhone() {
    auto field = headTeacherTextField();
    if (!field || !classItem_) return;
    classItem_->headerTeacherPhoneNumber = foundation::Value(field->text());
    if (auto d = delegate()) d->didPickClassItem(classItem_, indexPath_);
}

void GGTeacherInfoCell::textFieldDidEndEditing(ui::TextField& field) {
    if (&field == headTeacherTextField().get()) storePhone();
}

// Limits the phone by the length the field would have after the edit. With 11 digits in place,
// typing one more gives 11 - 0 + 1 = 12 and is refused, while pasting 3 over 3 selected gives 11 -
// 3 + 3 = 11 and passes. Only the length is tested, not whether the text is digits.
std::optional<bool> GGTeacherInfoCell::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                     const std::string& text) {
    // Lets the return key through before the length test, which would otherwise refuse it in a
    // full field.
    if (text == "\n") return true;
    if (&field != headTeacherTextField().get()) return true;
    const std::size_t current = foundation::utf16Length(field.text());
    // Capped at the current length, because the subtraction below is unsigned and would wrap to a
    // huge number if the range were longer than the text.
    const std::size_t removed = std::min(range.length, current);
    return current - removed + foundation::utf16Length(text) <= static_cast<std::size_t>(kPhoneLength);
}
