#pragma once
// What a theme row of the meeting composer reports: its delete button was tapped.

#include "ui/IndexPath.h"

class GGPostListCellDelegate {
  public:
    virtual ~GGPostListCellDelegate() = default;
    virtual void didClickDeleteButton(const ui::IndexPath& indexPath) = 0;
};
