#pragma once
// The footer of the picker's grid: how many photos and videos the album holds.

#include <memory>

#include "ui/CollectionReusableView.h"
#include "ui/Label.h"

class CTAssetsSupplementaryView : public ui::CollectionReusableView {
  public:
    void setUp() override;

    // No text without videos; "<n> Videos" without photos; else "<p> Photos, <v> Videos".
    void setNumberOfPhotos(long numberOfPhotos, long numberOfVideos);

    const std::shared_ptr<ui::Label>& sectionLabel() const { return sectionLabel_; }

  private:
    std::shared_ptr<ui::Label> sectionLabel_;
};
