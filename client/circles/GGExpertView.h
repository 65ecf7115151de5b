#pragma once
// The floating badge of a post detail with the number of experts taking part.

#include <memory>

#include "ui/Label.h"
#include "ui/View.h"

class GGExpertView : public ui::View {
  public:
    static constexpr const char* kFormat = "{}位专家参与";

    // Object 3 of the interface "GGGroupDetailHeaderView".
    static std::shared_ptr<GGExpertView> expertView();

    using ui::View::View;
    ~GGExpertView() override;

    // 0 hides the badge.
    void setExpertsNumber(int number);

    std::shared_ptr<ui::Label> expertsLabel() const { return expertsLabel_.lock(); }
    void setExpertsLabel(std::weak_ptr<ui::Label> label) { expertsLabel_ = std::move(label); }

  private:
    std::weak_ptr<ui::Label> expertsLabel_;
};
