#pragma once
// A screen base that carries the share actions (ShareActions) for screens built on
// GGViewController. Texts going to WeChat, QQ and the editor are cut to
// maxShareContentLength (100) UTF-16 units; the editor starts with the text,
// " 分享自【Tolvane】 " and the link.
//
// A sharing screen overrides didSelectedShareType (and, when it offers them, the button
// hooks and their flags) and calls the road of the chosen target with its own content.

#include "kit/GGViewController.h"
#include "sharing/ShareActions.h"

class GGShareViewController : public GGViewController, public ShareActions<GGShareViewController> {
  public:
    static constexpr const char* kEditorSignature = " 分享自【Tolvane】 ";

    using GGViewController::GGViewController;
    ~GGShareViewController() override;

    // The base's hook, then maxShareContentLength = 100.
    void initParams() override;

    int maxShareContentLength() const { return maxShareContentLength_; }
    void setMaxShareContentLength(int length) { maxShareContentLength_ = length; }

  private:
    friend class ShareActions<GGShareViewController>;
    int shareContentLimit() const { return maxShareContentLength_; }
    static const char* editorSeparator() { return kEditorSignature; }
    void prepareShareSheet() {}

    int maxShareContentLength_ = 100;
};
