#pragma once
// The post menu's two choices; the menu closes itself after telling.

class GGPostMenuViewDelegate {
  public:
    virtual ~GGPostMenuViewDelegate() = default;
    virtual void didClickMeetingButton() = 0;
    virtual void didClickShareButton() = 0;
};
