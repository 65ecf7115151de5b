#pragma once
// What the shared share-sheet opener tells the screen that opened it. Every callback is
// optional: a screen that does not override one is not told (the sheet just closes).

#include <memory>

#include "core/GGTopicItem.h"
#include "sharing/ShareType.h"

class MoreMenuHelperDelegate {
  public:
    virtual ~MoreMenuHelperDelegate() = default;

    // The user chose a target; the screen builds the content for the topic and shares it.
    virtual void didClickShareType(ShareType /*type*/, const std::shared_ptr<GGTopicItem>& /*topic*/) {}
    virtual void didClickDeletebuttonWithTopic(const std::shared_ptr<GGTopicItem>& /*topic*/) {}
    virtual void didClickReportbuttonWithTopic(const std::shared_ptr<GGTopicItem>& /*topic*/) {}
    virtual void didClickRepostbuttonWithTopic(const std::shared_ptr<GGTopicItem>& /*topic*/) {}
    virtual void didclickUnSiginListButtonWithTopic(const std::shared_ptr<GGTopicItem>& /*topic*/) {}
};
