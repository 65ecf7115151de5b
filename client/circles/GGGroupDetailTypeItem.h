#pragma once
// One reply filter of a post header: a count over a title. The tag is the filter (0 all
// replies, 1 the experts', 2 the author's). A tap selects the item and reports its tag.

#include <functional>
#include <memory>
#include <string>

#include "kit/QVBaseView.h"
#include "ui/Label.h"

class GGGroupDetailTypeItem : public QVBaseView {
  public:
    using TapAction = std::function<void(int)>;

    // Object 2 of the interface "GGGroupDetailHeaderView", showing `number` and `title`.
    static std::shared_ptr<GGGroupDetailTypeItem> GGGroupDetailTypeItemWithNumber(int number, const std::string& title);

    ~GGGroupDetailTypeItem() override;

    void initParams() override;
    void didClickAction();
    void behaviorsChanged();
    bool selected() const { return isSelected_; }
    bool isSelected() const { return isSelected_; }
    void setSelected(bool on);
    void setNumberLabelCount(int count);

    std::shared_ptr<ui::Label> numberLabel() const { return numberLabel_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::Label> number, std::weak_ptr<ui::Label> title) {
        numberLabel_ = std::move(number);
        titleLabel_ = std::move(title);
    }
    // The owning header keeps the callback alive.
    void setTapActionBlock(std::weak_ptr<TapAction> action) { tapActionBlock_ = std::move(action); }

  private:
    std::weak_ptr<ui::Label> numberLabel_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<TapAction> tapActionBlock_;
    bool isSelected_ = false;
};
