#pragma once
// What a theme question cell reports: its also-ask button was tapped.

#include <memory>

#include "core/GGQuestionItem.h"
#include "ui/IndexPath.h"

class GGMeetingDetailQesionCellDelegate {
  public:
    virtual ~GGMeetingDetailQesionCellDelegate() = default;
    virtual void didClickSameQuestionWithQuestion(const std::shared_ptr<GGQuestionItem>& question,
                                                  const ui::IndexPath& indexPath) = 0;
};
