#pragma once
// What the nickname box reports, each call naming the box by its tag. Every operation is
// optional: it answers whether the delegate took it, the base answering false.

#include <string>

class ZJNickNameViewDelegate {
  public:
    virtual ~ZJNickNameViewDelegate() = default;
    virtual bool zjNickNameViewDidShow(long tag) {
        (void)tag;
        return false;
    }
    virtual bool zjNickNameViewDidHide(long tag) {
        (void)tag;
        return false;
    }
    // The text as typed, spaces included.
    virtual bool zjNickNameViewDidConfirmWithNickname(long tag, const std::string& nickname) {
        (void)tag, (void)nickname;
        return false;
    }
    // The box's placeholder, not the typed text.
    virtual bool zjNickNameViewDidCancelWithNickname(long tag, const std::string& placeholder) {
        (void)tag, (void)placeholder;
        return false;
    }
};
