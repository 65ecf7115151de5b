#pragma once
// What the ask composer hands back: the question the server took.

#include <memory>

#include "core/GGQuestionItem.h"

class GGRepostViewControllerDelegate {
  public:
    virtual ~GGRepostViewControllerDelegate() = default;
    virtual void didSuccessFullAskWithQuestion(const std::shared_ptr<GGQuestionItem>& question) = 0;
};
