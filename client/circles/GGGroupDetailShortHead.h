/*
 * Declares a header view whose labels and containers are weak outlets, whose contents are pushed
 * in through setters, and whose filter taps go out through a weakly held delegate. The filter
 * items are owned here in typeArray_, together with the one callback they report to. Because an
 * item holds that callback weakly, this object has to stay alive for taps to be heard.
 */
#pragma once
// The compact post header shown above the replies on every page but the first: the
// author, the title, the three reply filters and the number of experts. The full header
// owns it and hands it everything it shows.

#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupDetailShortHeadDelegate.h"
#include "circles/GGGroupDetailTypeItem.h"
#include "foundation/ValueDecl.h"
#include "kit/QVBaseView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class GGGroupDetailShortHead : public QVBaseView {
  public:
    static constexpr const char* kNibName = "GGGroupDetailShortHead";
    // The braces take the number of experts when the text is formatted, so 3 gives 3位专家参与.
    static constexpr const char* kExpertsFormat = "{}位专家参与";

    // The first object of the interface "GGGroupDetailShortHead" (not yet prepared).
    static std::shared_ptr<GGGroupDetailShortHead> view();
    static void registerNib();

    ~GGGroupDetailShortHead() override;

    void initParams() override;
    void prepared() override;
    ui::Image backgroundImage() const override;
    void initBlocks();
    void initTypeItems();
    void responseTypeClickAction(int tag);
    void setAuthorImage(const foundation::Value& url, const foundation::Value& name, const foundation::Value& tips,
                        const std::string& timeString);
    void setArticleTitle(const foundation::Value& title);
    void setCountRepliesAll(int all, int experts, int owners);
    void setViewTypeWithIndex(int index);
    void setExpertsNumber(int number);

    // The outlets are weak, so this struct does not keep a view alive. A label that has gone from
    // the interface makes its accessor return null, and callers have to test the result before
    // use.
    struct Outlets {
        std::weak_ptr<ui::View> topView;
        std::weak_ptr<ui::ImageView> authorImageView;
        std::weak_ptr<ui::Label> authorNameLabel;
        std::weak_ptr<ui::Label> authorTipsLabel;
        std::weak_ptr<ui::Label> authorTimeLabel;
        std::weak_ptr<ui::View> contentView;
        std::weak_ptr<ui::Label> titleLabel;
        std::weak_ptr<ui::View> countView;
        std::weak_ptr<ui::View> typeView;
        std::weak_ptr<ui::View> expertView;
        std::weak_ptr<ui::Label> expertLabel;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }
    std::shared_ptr<ui::Label> titleLabel() const { return outlets_.titleLabel.lock(); }
    std::shared_ptr<ui::View> expertView() const { return outlets_.expertView.lock(); }
    std::shared_ptr<ui::Label> expertLabel() const { return outlets_.expertLabel.lock(); }
    std::shared_ptr<ui::Label> authorNameLabel() const { return outlets_.authorNameLabel.lock(); }
    const std::vector<std::shared_ptr<GGGroupDetailTypeItem>>& typeArray() const { return typeArray_; }
    std::shared_ptr<GGGroupDetailShortHeadDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupDetailShortHeadDelegate> d) { delegate_ = std::move(d); }

  private:
    Outlets outlets_;
    std::vector<std::shared_ptr<GGGroupDetailTypeItem>> typeArray_;
    // Shared ownership sits here because GGGroupDetailTypeItem stores the callback as a weak_ptr;
    // dropping or replacing this pointer silences the items that were given the old one.
    std::shared_ptr<GGGroupDetailTypeItem::TapAction> responseTypeChangedAction_;
    std::weak_ptr<GGGroupDetailShortHeadDelegate> delegate_;
};
