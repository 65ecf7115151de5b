#pragma once
// What an answered question's row tells its list: its expert's avatar was tapped.

#include <memory>

#include "campus/GGReply.h"

class GGExpertsListCellDelegate {
  public:
    virtual ~GGExpertsListCellDelegate() = default;
    virtual void didTapHeaderImageViewWithReply(const std::shared_ptr<GGReply>& reply) = 0;
};
