/*
 * Keeps the title nowhere but in the label that setUp creates, so setUp has to run before title or
 * setTitle is called.
 */
#pragma once
// The heading over the ready-made topics.

#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/View.h"

class GGShareTopicsHeader : public ui::View {
  public:
    static constexpr const char* kReuseIdentifier = "GGSHARETOPICSHEADERIDENTIFIER";
    static double headerHeight() { return 38; }

    void setUp() override;
    std::string title() const { return titleLabel_->text(); }
    void setTitle(const std::string& title) { titleLabel_->setText(title); }

  private:
    std::shared_ptr<ui::Label> titleLabel_;
};
