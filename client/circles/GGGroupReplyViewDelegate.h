#pragma once
// What the reply input tells the reply composer.

class GGGroupReplyViewDelegate {
  public:
    virtual ~GGGroupReplyViewDelegate() = default;
    // Whether a photo is attached already.
    virtual void gGGReplyViewDidClickSelectImageButton(bool selected) = 0;
    virtual void gGGReplyViewDidClickAnonymousButton(bool anonymous) = 0;
    // Editing has ended.
    virtual void gGGReplyViewDidClickReplyButton() = 0;
};
