/*
 * Shows a fixed list of teacher rows and hands the chosen name to a delegate, then returns to the
 * screen before it. The controller is its table's data source and delegate. Every row carries the
 * same constant name, so neither the cells nor the selection look at the index path.
 */
#include "campus/GGVipTeacherViewController.h"

#include "campus/GGVipTeacherCell.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

void GGVipTeacherViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText("指定老师");
    tableView_ = ui::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // Needs the controller to be owned by a shared_ptr, which holds by the time its view loads.
    auto self = std::static_pointer_cast<GGVipTeacherViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    view()->addSubview(tableView_);
}

int GGVipTeacherViewController::numberOfRowsInSection(ui::TableView&, int) { return kRows; }

std::shared_ptr<ui::TableViewCell> GGVipTeacherViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath&) {
    auto cell = table.dequeueReusableCellWithIdentifier(GGVipTeacherCell::kReuseIdentifier);
    if (!cell) cell = ui::make<GGVipTeacherCell>();
    // The text is the same for new and reused cells, so reuse needs no other reset.
    if (auto label = cell->textLabel()) label->setText(kSampleTeacher);
    return cell;
}

std::optional<double> GGVipTeacherViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return 56;
}

void GGVipTeacherViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    auto d = delegate_.lock();
    // Without a delegate a tap does nothing, and the screen stays open.
    if (!d) return;
    d->didSelectedVipTeacher(kSampleTeacher);
    if (auto nav = navigationController()) nav->popViewController(true);
}
