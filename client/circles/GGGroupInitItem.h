#pragma once
// One tile of the join-circles grid: the circle's picture filling the tile, its name along
// the bottom, and an overlay with a tick while the circle is chosen. A button covers the
// tile; a tap flips the choice and reports (tag of the button, new choice) through the
// page's callback. Built from the interface "GGGroupInitItem".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/Label.h"

class GGGroupInitItem : public QVBaseView {
  public:
    // (index of the tile within its page, selected now)
    using ClickBlock = std::function<void(int, bool)>;

    static constexpr const char* kNibName = "GGGroupInitItem";
    static constexpr const char* kPlaceholder = "placeholder_topic_photo";

    // Registers the interface builder (once).
    static void registerNib();

    ~GGGroupInitItem() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void setImageWithImageUrl(const std::optional<std::string>& imageUrl, const std::string& title, bool selected);
    void clickBtnAction(ui::Control& sender);
    void setSelectedBehaviors(bool selected);
    void selectedBehaviors();
    void deSelectedBehaviors();

    // Outlets (weak: the tile owns its subviews).
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Button> clickBtn() const { return clickBtn_.lock(); }
    std::shared_ptr<ui::View> coverView() const { return coverView_.lock(); }
    // The grid owns the callback; a tile only borrows it.
    void setClickBlock(std::weak_ptr<ClickBlock> block) { clickBlock_ = std::move(block); }
    std::shared_ptr<ClickBlock> clickBlock() const { return clickBlock_.lock(); }

  private:
    friend struct GGGroupInitItemNib;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Button> clickBtn_;
    std::weak_ptr<ui::View> coverView_;
    std::weak_ptr<ClickBlock> clickBlock_;
    bool actionConnected_ = false;
};
