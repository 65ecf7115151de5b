#pragma once
// The full header of a circle post above its replies: the author with school and time,
// the title, text and pictures, the readers strip, an optional attachments panel or
// seek-help banner, praise and reply, the experts taking part and the three reply
// filters with their counts. It owns the compact header shown on later pages and hands it
// everything it shows, so both always show the same post.
//
// The interface "GGGroupDetailHeaderView" holds four objects: 0 this header, 1 the readers
// strip, 2 a filter item, 3 the experts badge; each request builds a fresh copy.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/GGGroupAttachView.h"
#include "circles/GGGroupDetailHeaderViewDelegate.h"
#include "circles/GGGroupDetailShortHead.h"
#include "circles/GGGroupDetailShortHeadDelegate.h"
#include "circles/GGGroupDetailTypeItem.h"
#include "circles/ZJCircleListSectionHeaderUserView.h"
#include "common/GGDetailView.h"
#include "core/GGImageItem.h"
#include "foundation/ValueDecl.h"
#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"
#include "widgets/LinkLabel.h"

class GGGroupDetailHeaderView : public QVBaseView,
                                public GGGroupDetailShortHeadDelegate,
                                public virtual ui::ScrollViewDelegate {
  public:
    static constexpr const char* kNibName = "GGGroupDetailHeaderView";
    static constexpr const char* kBackground = "icon_new_circle_detail_top";
    static constexpr const char* kAvatarPlaceholder = "placeholder_new_user";
    static constexpr const char* kExpertsFormat = "{}位专家参与讨论";
    static constexpr const char* kSlideEvent = "content_expert_slide";
    static constexpr const char* kReplyEvent = "content_replylist_reply";
    static constexpr const char* kAuthorEvent = "content_floorhosthead";
    // The tag of the panel or banner shown under the text.
    static constexpr int kAttachTag = 1024;

    using PraiseAction = std::function<void(bool)>;
    using PlainAction = std::function<void()>;

    // Object 0 of the interface (not yet prepared).
    static std::shared_ptr<GGGroupDetailHeaderView> view();
    static void registerNib();

    ~GGGroupDetailHeaderView() override;

    void initParams() override;
    void initBlocks();
    void initTypeItems();
    void responseTypeClickAction(int tag);
    void setViewTypeWithIndex(int index);
    void prepared() override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void gGGroupDetailShortHeadDidClickTypeForTag(int tag) override;
    void praiseBtnCancel();
    void praiseBtnTouchDown();
    ui::Image backgroundImage() const override;
    void initTextView();
    void setAuthorImage(const foundation::Value& url, const foundation::Value& name, const foundation::Value& tips,
                        const std::string& timeString);
    void setArticleTitle(const foundation::Value& title, const foundation::Value& content,
                         const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup);
    // A nil count only enables the button and shows the state.
    void setPraiseCount(const foundation::Value& count, bool isSelected);
    void setExpertsNumber(int number);
    void setReaders(int readers, int responses);
    void setCountRepliesAll(int all, int experts, int owners);
    void didClickPraiseBtn();
    void didClickResponseBtn();
    const std::shared_ptr<GGGroupDetailShortHead>& getShortHeadView() const { return shortHeadView_; }
    // Replaces the panel under the text (nil: only removes the old one).
    void setAttachsView(const std::shared_ptr<ui::View>& view);
    void didClickUserHeaderImage();

    // --- Outlets ---
    struct Outlets {
        std::weak_ptr<ui::View> authorView;
        std::weak_ptr<ui::ImageView> authorImageView;
        std::weak_ptr<ui::Label> authorNameLabel;
        std::weak_ptr<ui::Label> authorTipsLabel;
        std::weak_ptr<ui::Label> authorTimeLabel;
        std::weak_ptr<ui::View> contentView;
        std::weak_ptr<ui::View> bottomView;
        std::weak_ptr<ui::Button> praiseBtn;
        std::weak_ptr<ui::Button> replyBtn;
        std::weak_ptr<ui::Label> praiseLabel;
        std::weak_ptr<ui::View> countView;
        std::weak_ptr<ui::View> countContentView;
        std::weak_ptr<widgets::LinkLabel> countLabel;
        std::weak_ptr<ui::ScrollView> scrollView;
        std::weak_ptr<ui::View> typeView;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }
    std::shared_ptr<ui::Button> praiseBtn() const { return outlets_.praiseBtn.lock(); }
    std::shared_ptr<ui::Button> replyBtn() const { return outlets_.replyBtn.lock(); }
    std::shared_ptr<ui::Label> praiseLabel() const { return outlets_.praiseLabel.lock(); }
    std::shared_ptr<ui::View> contentView() const { return outlets_.contentView.lock(); }
    std::shared_ptr<ui::View> bottomView() const { return outlets_.bottomView.lock(); }
    std::shared_ptr<ui::View> countView() const { return outlets_.countView.lock(); }
    std::shared_ptr<ui::View> countContentView() const { return outlets_.countContentView.lock(); }
    std::shared_ptr<widgets::LinkLabel> countLabel() const { return outlets_.countLabel.lock(); }
    std::shared_ptr<ui::ScrollView> scrollView() const { return outlets_.scrollView.lock(); }
    std::shared_ptr<ui::View> typeView() const { return outlets_.typeView.lock(); }
    std::shared_ptr<ui::ImageView> authorImageView() const { return outlets_.authorImageView.lock(); }
    std::shared_ptr<ui::Label> authorNameLabel() const { return outlets_.authorNameLabel.lock(); }
    std::shared_ptr<ui::Label> authorTimeLabel() const { return outlets_.authorTimeLabel.lock(); }

    const std::shared_ptr<GGGroupAttachView>& attachView() const { return attachView_; }
    const std::shared_ptr<GGDetailView>& textView() const { return textView_; }
    const std::vector<std::shared_ptr<GGGroupDetailTypeItem>>& typeArray() const { return typeArray_; }
    std::shared_ptr<GGGroupDetailHeaderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupDetailHeaderViewDelegate> d) { delegate_ = std::move(d); }
    // Set by the post detail view, which keeps them alive.
    void setPraiseClickAction(std::weak_ptr<PraiseAction> a) { praiseClickAction_ = std::move(a); }
    void setResponseClickAction(std::weak_ptr<PlainAction> a) { responseClickAction_ = std::move(a); }
    void setDidClickLinkAction(std::weak_ptr<GGDetailView::LinkAction> a) { didClickLinkAction_ = std::move(a); }
    void setDidClickImageViewAction(std::weak_ptr<GGDetailView::ImageAction> a) {
        didClickImageViewAction_ = std::move(a);
    }

  private:
    std::shared_ptr<GGGroupDetailHeaderView> selfHeader() {
        return std::static_pointer_cast<GGGroupDetailHeaderView>(self());
    }
    void restackBelowContent();

    Outlets outlets_;
    std::shared_ptr<GGGroupAttachView> attachView_;
    std::shared_ptr<GGDetailView> textView_;
    std::vector<std::shared_ptr<GGGroupDetailTypeItem>> typeArray_;
    std::shared_ptr<GGGroupDetailShortHead> shortHeadView_;
    std::shared_ptr<ZJCircleListSectionHeaderUserView::ImageAction> userImageClickAction_;
    std::shared_ptr<GGGroupDetailTypeItem::TapAction> responseTypeChangedAction_;
    std::weak_ptr<PraiseAction> praiseClickAction_;
    std::weak_ptr<PlainAction> responseClickAction_;
    std::weak_ptr<GGDetailView::LinkAction> didClickLinkAction_;
    std::weak_ptr<GGDetailView::ImageAction> didClickImageViewAction_;
    std::weak_ptr<GGGroupDetailHeaderViewDelegate> delegate_;
};
