#pragma once
// What the link labels tell their delegate.

#include <string>

namespace widgets {

class LinkLabel;

class LinkLabelDelegate {
  public:
    virtual ~LinkLabelDelegate() = default;
    // A link was tapped: its URL (for mark-up labels, the href as written).
    virtual void didSelectLinkWithURL(LinkLabel& label, const std::string& url) = 0;
};

}  // namespace widgets
