#pragma once
// What a class heading reports. Every message is optional: a delegate overrides those it
// answers, the others do nothing.

#include <memory>

#include "contacts/GGContactGroupItem.h"
#include "ui/IndexPath.h"

class GGContactGroupCell;

class GGContactGroupCellDelegate {
  public:
    virtual ~GGContactGroupCellDelegate() = default;
    // The tick box of a whole class.
    virtual void didSelectedContactGroup(const std::shared_ptr<GGContactGroupItem>& /*group*/,
                                         const ui::IndexPath& /*path*/) {}
    // Declared for the headings' owners; no heading sends it.
    virtual void clickCheckButtonWithCell(GGContactGroupCell& /*cell*/) {}
};
