#pragma once
// The bubble under a reply that quotes the reply it answers: a small icon, the quoted
// author's name and floor, and the start of the quoted text, in a light box whose arrow
// points up at the reply above. Built from the interface "ZJCircleDetailViewResponsedView".

#include <memory>
#include <optional>
#include <string>

#include "kit/QVBaseView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Path.h"
#include "ui/ShapeLayer.h"
#include "widgets/LinkLabel.h"

class ZJCircleDetailViewResponsedView : public QVBaseView {
  public:
    static constexpr const char* kNibName = "ZJCircleDetailViewResponsedView";
    static constexpr double kHeight = 76;
    // Quoted texts of this many UTF-16 units or more are cut to the first 20 and "...".
    static constexpr std::size_t kCutLength = 21;
    static constexpr std::size_t kKeptLength = 20;

    // From the interface, prepared.
    static std::shared_ptr<ZJCircleDetailViewResponsedView> view();
    // The bubble's height: the same whatever the text.
    static double heightWithContent(const std::optional<std::string>& content) {
        (void)content;
        return kHeight;
    }
    static void registerNib();

    ~ZJCircleDetailViewResponsedView() override;

    void prepared() override;
    void drawShapeLayer();
    ui::Path pathForLayer() const;
    void setName(const std::string& name, const std::optional<std::string>& content, int index);

    // --- Outlets ---
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> indexLabel() const { return indexLabel_.lock(); }
    std::shared_ptr<widgets::LinkLabel> contentLabel() const { return contentLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> name, std::weak_ptr<ui::Label> index,
                    std::weak_ptr<widgets::LinkLabel> content) {
        imageView_ = std::move(image);
        nameLabel_ = std::move(name);
        indexLabel_ = std::move(index);
        contentLabel_ = std::move(content);
    }
    const std::shared_ptr<ui::ShapeLayer>& arrowLayer() const { return arrowLayer_; }

  private:
    std::weak_ptr<ui::ImageView> imageView_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> indexLabel_;
    std::weak_ptr<widgets::LinkLabel> contentLabel_;
    std::shared_ptr<ui::ShapeLayer> arrowLayer_;
};
