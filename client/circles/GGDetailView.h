#pragma once
// The scrolling view of a post: its title at the top (left out when blank), the text below
// it, then the pictures, each as wide as the view; it scrolls when longer than the view.
//
//   auto view = ui::make<GGDetailView>(frame);
//   view->setTitle(title, content, images);

#include <memory>
#include <string>
#include <vector>

#include "core/GGImageItem.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class GGDetailView : public ui::ScrollView {
  public:
    static constexpr double kMargin = 10;

    // Replaces what the view shows.
    void setTitle(const std::string& title, const std::string& content,
                  const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup);
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    std::size_t imageCount() const { return imageViews_.size(); }

  private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::vector<std::shared_ptr<ui::View>> imageViews_;
};
