#pragma once
// What a class row of the staff profile form reports. Every operation is optional: each
// answers whether this delegate handles it (the base does not), and the row asks before
// relying on it.

#include <memory>

#include "core/GGClassItem.h"
#include "ui/IndexPath.h"

class GGTeacherInfoCellDelegate {
  public:
    virtual ~GGTeacherInfoCellDelegate() = default;
    // The user wants this row removed.
    virtual bool didclickDeleteButton(const ui::IndexPath& indexPath) {
        (void)indexPath;
        return false;
    }
    // The user wants to choose this row's class.
    virtual bool didclickChooseClassbutton(const ui::IndexPath& indexPath) {
        (void)indexPath;
        return false;
    }
    // The row's head-teacher phone changed; the item holds it already.
    virtual bool didPickClassItem(const std::shared_ptr<GGClassItem>& item, const ui::IndexPath& indexPath) {
        (void)item, (void)indexPath;
        return false;
    }
};
