#pragma once
// What the owner pages of a circle's intro and description panels share: a round picture
// that shows the placeholder until the owner's picture arrives, and the owner's name.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "circles/CircleNibs.h"
#include "kit/QVSwipeCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class CircleOwnerPage : public QVSwipeCell {
  public:
    static constexpr const char* kPlaceholder = "icon_new_user";
    using ImageLoaded = std::function<void(const ui::Image&)>;

    ~CircleOwnerPage() override;

    void prepared() override;
    std::shared_ptr<ui::ImageView> authorImageView() const { return authorImageView_.lock(); }
    // What a tap on the picture does; none (the picture takes no taps) when empty.
    void setPictureTap(std::function<void()> tap);

  protected:
    struct PageViews {
        std::shared_ptr<ui::ImageView> picture;
        std::shared_ptr<ui::Label> name;
    };
    // Adds the picture and the name, centred, at the given frames, then `desc`, all on clear
    // backgrounds. The outlets are left to the caller.
    PageViews addPageViews(const ui::Rect& pictureFrame, const ui::Rect& nameFrame,
                           const std::shared_ptr<ui::View>& desc);
    // The page from its interface, prepared.
    template <class Page>
    static std::shared_ptr<Page> loadPage(const char* nibName, circle_nibs::Build build) {
        auto page = circle_nibs::load<Page>(nibName, build);
        if (page) page->prepared();
        return page;
    }

    void setPageOutlets(std::weak_ptr<ui::ImageView> picture, std::weak_ptr<ui::Label> name) {
        authorImageView_ = std::move(picture);
        ownerNameLabel_ = std::move(name);
    }
    std::shared_ptr<ui::Label> ownerNameLabel() const { return ownerNameLabel_.lock(); }
    // The placeholder, then the picture at `url` once it arrives, unless another picture was
    // given since; `completeBlock` gets the downloaded picture.
    void loadAuthorImage(const std::optional<std::string>& url, ImageLoaded completeBlock);
    void showAuthorImage(const ui::Image& image);

  private:
    std::weak_ptr<ui::ImageView> authorImageView_;
    std::weak_ptr<ui::Label> ownerNameLabel_;
    unsigned long long generation_ = 0;
    std::function<void()> pictureTap_;
    bool pictureTapInstalled_ = false;
};
