#pragma once
// What a member row reports. Every message is optional: a delegate overrides those it
// answers, the others do nothing.

#include <memory>

#include "foundation/ValueDecl.h"
#include "ui/IndexPath.h"

class GGContactCell;

class GGContactCellDelegate {
  public:
    virtual ~GGContactCellDelegate() = default;
    // The tick box of a member row.
    virtual void didSelectMember(const std::shared_ptr<foundation::Object>& /*member*/, const ui::IndexPath& /*path*/) {
    }
    // The invite button of a member row.
    virtual void clickInviteButtonWithIndexPath(const ui::IndexPath& /*path*/,
                                                const std::shared_ptr<foundation::Object>& /*member*/) {}
    // Declared for the rows' owners; no row sends it.
    virtual void clickChectButtonWithCell(GGContactCell& /*cell*/) {}
};
