#pragma once
// What a row of the signers list reports: its reminder button was tapped.

#include <memory>

#include "core/GGUserItem.h"
#include "ui/IndexPath.h"

class GGSiginUserListCellDelegate {
  public:
    virtual ~GGSiginUserListCellDelegate() = default;
    virtual void didClickTipButtonWith(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& indexPath) = 0;
};
