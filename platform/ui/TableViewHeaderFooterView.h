#pragma once
// A reusable section header or footer (the platform's header-footer view): a content
// view, a text label and an optional background view. The table also makes one for a
// section title when its delegate gives no view.

#include <memory>
#include <string>

#include "ui/View.h"

namespace ui {

class Label;

class TableViewHeaderFooterView : public View {
  public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
    ~TableViewHeaderFooterView() override;
    void setUp() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // Made on first use, in the content view.
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    virtual void prepareForReuse() {}
    void layoutSubviews() override;

  private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<View> backgroundView_;
};

}  // namespace ui
