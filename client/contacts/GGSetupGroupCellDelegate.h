#pragma once
// Told when the remove button of a member row is tapped.

#include <memory>

#include "foundation/ValueDecl.h"
#include "ui/IndexPath.h"

class GGSetupGroupCellDelegate {
  public:
    virtual ~GGSetupGroupCellDelegate() = default;
    virtual void didClickRemovebutton(const std::shared_ptr<foundation::Object>& member, const ui::IndexPath& path) = 0;
};
