#pragma once
// The taps of the personal page's dark panel and of the block inside it.

#include "ui/Button.h"
#include "ui/ImageView.h"

class ZJPersonalInfoViewDelegate {
  public:
    virtual ~ZJPersonalInfoViewDelegate() = default;
    virtual void personalInfoViewClickModify() = 0;
    virtual void personalInfoViewClickHeaderImageView(ui::ImageView& imageView) = 0;
    virtual void personalInfoViewClickPhone() = 0;
    virtual void personalInfoViewClickMessage() = 0;
    virtual void personalInfoViewClickFollow(ui::Button& button) = 0;
    virtual void personalInfoViewClickHelp() = 0;
    virtual void personalInfoViewDetailViewClickModify() = 0;
    virtual void personalInfoViewDetailViewClickAddInfo() = 0;
};
