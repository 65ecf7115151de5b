#pragma once
// One person of the phone's address book: the name and the mobile numbers offered. Made
// from the interface "GGPhoneContactTableViewCell".

#include <memory>

#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGPhoneContactTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGPhoneContactTableViewCell";
    static constexpr const char* kReuseIdentifier = "GGPhoneContactTableViewCell";
    static constexpr double kRowHeight = 70;

    using ui::TableViewCell::TableViewCell;
    ~GGPhoneContactTableViewCell() override;

    static std::shared_ptr<GGPhoneContactTableViewCell> cellFromNib();

    std::weak_ptr<ui::Label> nameLabel;
    std::weak_ptr<ui::Label> phoneLabel;
};
