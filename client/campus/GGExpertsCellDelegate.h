#pragma once
// What an answer row tells its screen: the answering user's avatar was tapped.

#include <memory>

class GGReply;

class GGExpertsCellDelegate {
  public:
    virtual ~GGExpertsCellDelegate() = default;
    virtual void didTapHeaderImageView(const std::shared_ptr<GGReply>& reply) = 0;
};
