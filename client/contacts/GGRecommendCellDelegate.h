#pragma once
// What a follow row tells its list. Every message is optional: a list overrides those it
// answers, the others do nothing.

#include <memory>

#include "ui/IndexPath.h"

class GGUserItem;

class GGRecommendCellDelegate {
  public:
    virtual ~GGRecommendCellDelegate() = default;
    virtual void didFollowUser(const std::shared_ptr<GGUserItem>& /*user*/, const ui::IndexPath& /*path*/) {}
    virtual void didUnFollowUser(const std::shared_ptr<GGUserItem>& /*user*/, const ui::IndexPath& /*path*/) {}
    virtual void showTeacherDetail(const std::shared_ptr<GGUserItem>& /*user*/) {}
};
