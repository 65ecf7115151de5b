#pragma once
// One class of the signed-in teacher on the profile editor: its name and its verification
// badge. It only shows; the editor handles a tap on the row. Made from the interface
// "GGTeacherClassTableViewCell".

#include <memory>

#include "core/GGClassItem.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/ViewController.h"

class GGTeacherClassTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGTeacherClassTableViewCell";
    static constexpr const char* kReuseIdentifier = "GGTeacherClassTableViewCell";
    static constexpr double kRowHeight = 45;

    using ui::TableViewCell::TableViewCell;
    ~GGTeacherClassTableViewCell() override;

    static std::shared_ptr<GGTeacherClassTableViewCell> cellFromNib();
    void awakeFromNib();
    // Fills the row from its class; a row without one is left as it is.
    void layoutCellSubViews();

    std::shared_ptr<ui::View> inputView() const { return inputView_.lock(); }
    std::shared_ptr<ui::TextField> classTextField() const { return classTextField_.lock(); }
    std::shared_ptr<ui::Label> valideStateLabel() const { return valideStateLabel_.lock(); }
    const std::shared_ptr<GGClassItem>& classItem() const { return classItem_; }
    void setClassItem(std::shared_ptr<GGClassItem> item) { classItem_ = std::move(item); }
    std::shared_ptr<ui::ViewController> superController() const { return superController_.lock(); }
    void setSuperController(std::weak_ptr<ui::ViewController> c) { superController_ = std::move(c); }
    void connect(std::weak_ptr<ui::View> box, std::weak_ptr<ui::TextField> field, std::weak_ptr<ui::Label> badge);

  private:
    std::weak_ptr<ui::View> inputView_;
    std::weak_ptr<ui::TextField> classTextField_;
    std::weak_ptr<ui::Label> valideStateLabel_;
    std::shared_ptr<GGClassItem> classItem_;
    std::weak_ptr<ui::ViewController> superController_;
};
