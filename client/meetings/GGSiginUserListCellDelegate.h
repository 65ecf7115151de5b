#pragma once
// What a row of the signers list reports: its reminder button was tapped.

#include <memory>

#include "ui/IndexPath.h"

class GGUserItem;

class GGSiginUserListCellDelegate {
  public:
    virtual ~GGSiginUserListCellDelegate() = default;
    virtual void didClickTipButtonWith(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& indexPath) = 0;
};
