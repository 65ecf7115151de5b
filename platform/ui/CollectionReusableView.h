#pragma once
// A view a collection view reuses (cells, section headers and footers): its reuse
// identifier and the hooks the collection calls.

#include <string>

#include "ui/CollectionViewLayoutAttributes.h"
#include "ui/View.h"

namespace ui {

class CollectionReusableView : public View {
  public:
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Set by the collection view when it makes the view from a registration.
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    // Before a queued view is handed out again.
    virtual void prepareForReuse() {}
    // The layout's placement (the frame is already set).
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes&) {}

  private:
    std::string reuseIdentifier_;
};

}  // namespace ui
