/*
 * Builds the row's views in code, registers that builder under a nib name, and decides at layout
 * time what the row shows. The owner sets the member, index path, delegate and removal right on a
 * new or reused cell and then asks for layout, where a null member selects the add row. A tap on
 * the remove button goes to the delegate with the member and path last set. The cell refers to its
 * subviews and delegate weakly, so they are locked before use.
 */
#include "contacts/GGSetupGroupCell.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "contacts/GGContactCell.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGSetupGroupCellNib(ui::NibContext& nib) {
    const double h = GGSetupGroupCell::kRowHeight;
    auto cell = ui::make<GGSetupGroupCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                           GGSetupGroupCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::clear());
    const auto& content = cell->contentView();
    auto back = ui::make<ui::ImageView>(ui::Rect{10, 0, 300, h});
    auto avatar = ui::make<ui::ImageView>(ui::Rect{22, 10, 40, 40});
    auto name = ui::make<ui::Label>(ui::Rect{72, 12, 155, 20});
    name->setFont(ui::Font::systemFont(15));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    name->setBackgroundColor(ui::Color::clear());
    auto job = ui::make<ui::Label>(ui::Rect{72, 33, 180, 16});
    job->setFont(ui::Font::systemFont(12));
    job->setTextColor(ui::Color::rgb255(145, 145, 145));
    job->setBackgroundColor(ui::Color::clear());
    auto remove = ui::make<ui::Button>(ui::Rect{246, 15, 56, 30});
    remove->setTitle(std::string("移除"), ui::ControlState::Normal);
    remove->setTitleColor(ui::Color::rgb255(235, 70, 60), ui::ControlState::Normal);
    if (auto title = remove->titleLabel()) title->setFont(ui::Font::systemFont(14));
    // Starts at the same x as the name and fills the row's height; layoutSubviews shows either
    // this label or the name and job pair.
    auto add = ui::make<ui::Label>(ui::Rect{72, 0, 200, h});
    add->setText("添加成员");
    add->setFont(ui::Font::systemFont(15));
    add->setTextColor(ui::Color::rgb255(87, 163, 221));
    add->setBackgroundColor(ui::Color::clear());
    // Ends at x 310, the right edge of the background (10 + 300). With a row height of 60 it
    // starts at y 59.
    auto line = ui::make<ui::View>(ui::Rect{22, h - 1, 288, 1});
    line->setBackgroundColor(ui::Color::rgb255(213, 213, 213));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{back, avatar, name, job, remove, add, line})
        content->addSubview(v);
    cell->backgroundImageView = back;
    cell->headerImageView = avatar;
    cell->nameLabel = name;
    cell->jobLabel = job;
    cell->removeButton = remove;
    cell->addMemberLabel = add;
    cell->separatorView = line;
    // The button sits inside the cell, so a strong pointer in its handler would form a cycle and
    // the cell would never be freed.
    std::weak_ptr<GGSetupGroupCell> weak = cell;
    remove->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock()) me->removeButtonAction();
    });
    nib.addTopLevel(cell);
}

}  // namespace

GGSetupGroupCell::~GGSetupGroupCell() = default;

std::shared_ptr<GGSetupGroupCell> GGSetupGroupCell::cellFromNib() {
    static std::once_flag once;
    // Registration has to come before the first load by name, and call_once keeps it to a single
    // run however many cells are made.
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGSetupGroupCellNib); });
    auto cell = ui::NibRegistry::loadAs<GGSetupGroupCell>(kNibName);
    if (!cell) return cell;
    if (auto line = cell->separatorView.lock()) {
        ui::Rect f = line->frame();
        // Only the height changes, so the line covers y 59 to 59.5.
        f.size.height = 0.5;
        line->setFrame(f);
    }
    if (auto avatar = cell->headerImageView.lock()) {
        avatar->layer().setCornerRadius(4);
        // Without clipping, the picture's square corners would show outside the rounded layer.
        avatar->setClipsToBounds(true);
    }
    return cell;
}

void GGSetupGroupCell::removeButtonAction() {
    if (auto d = delegate.lock()) d->didClickRemovebutton(member, indexPath);
}

// Views are hidden rather than taken out, so a reused row gets them back.
void GGSetupGroupCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto avatar = headerImageView.lock();
    auto name = nameLabel.lock();
    auto job = jobLabel.lock();
    auto remove = removeButton.lock();
    auto add = addMemberLabel.lock();
    auto line = separatorView.lock();
    // Visibility is worked out again on each pass, because the same cell may have shown the other
    // kind of row before.
    const bool addRow = !member;
    if (add) add->setHidden(!addRow);
    // The owner hides the line on a section's last row; layout only ever takes it away.
    if (line && addRow) line->setHidden(true);
    if (name) name->setHidden(addRow);
    if (job) job->setHidden(addRow);
    if (remove) remove->setHidden(addRow || !canRemove);
    if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        if (name) name->setText(shownText(student->studentName));
        if (avatar)
            ViewImageLoader::setImageForView(avatar, student->imageUrl,
                                             foundation::Value("placeholder_header_student"));
        if (job) job->setText(GGContactCell::parentsLine(*student));
        return;
    }
    if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
        auto me = SessionStore::currentUser();
        // Ids are compared as text. An empty id of the current user matches nobody, so a missing
        // id cannot mark a row as one's own.
        const bool own =
            me && !me->userId.description().empty() && user->userId.description() == me->userId.description();
        // Overrides canRemove: even the creator gets no remove button on their own row.
        if (remove && own) remove->setHidden(true);
        if (name) {
            name->setText(shownText(user->userName()));
            ui::Rect f = name->frame();
            // Measured at a width of 10000 so the text is not limited, then rounded up so it is
            // not cut: 83.2 gives 84, while 190.4 gives 191 and is capped at 155.
            f.size.width = std::min(std::ceil(name->sizeThatFits({10000, f.height()}).width), kMaxNameWidth);
            name->setFrame(f);
        }
        if (avatar)
            ViewImageLoader::setImageForView(avatar, user->imageUrl, foundation::Value("placeholder_header_teacher"));
        if (job) job->setText(shownText(user->compName));
        return;
    }
    // Reached when the member is neither a student nor a user, which includes the add row's null.
    if (avatar) avatar->setImage(ui::Image::named("btn_add_child"));
}
