#pragma once
// What the drop-down list tells its owner. Every operation is optional: each answers
// whether the delegate took it, the base answering false.

#include <memory>

#include "foundation/ValueDecl.h"

class GGStatusType;

class GGMenuViewDelegate {
  public:
    virtual ~GGMenuViewDelegate() = default;
    // A plain title row was chosen.
    virtual bool didSelectMenuItem(const foundation::Value& item) {
        (void)item;
        return false;
    }
    // A filter row was chosen.
    virtual bool didSelectTopicType(const std::shared_ptr<GGStatusType>& entry) {
        (void)entry;
        return false;
    }
    // The list has finished closing, after a choice or a tap beside it.
    virtual bool didHideMenuView() { return false; }
};
