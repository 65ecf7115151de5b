#pragma once
// One banner page of the circles tab: the banner's picture filling the page. Built from
// the interface "GGSwipeCell".

#include <optional>
#include <string>

#include "kit/QVSwipeCell.h"

class GGSwipeCell : public QVSwipeCell {
  public:
    static constexpr const char* kNibName = "GGSwipeCell";
    static constexpr const char* kIdentifier = "GGSwipeCellIdentifier";
    static constexpr const char* kPlaceholder = "placeholder_focus_photo";

    static void registerNib();

    ~GGSwipeCell() override;
    std::string cellIdentifier() const override { return kIdentifier; }
    void initParams() override;
    // The picture at `url` (absolute, or nothing: the placeholder only).
    void setImageWithUrlString(const std::optional<std::string>& url);
};
