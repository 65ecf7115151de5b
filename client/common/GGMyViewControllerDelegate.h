#pragma once
// Told by a user's page about follow changes made on it. Optional: answers whether the
// delegate took it, the base answering false.

#include <string>

class GGMyViewControllerDelegate {
  public:
    virtual ~GGMyViewControllerDelegate() = default;
    virtual bool didChangeFollowState(bool followState, const std::string& userId) {
        (void)followState;
        (void)userId;
        return false;
    }
};
