#pragma once
// The base of the page views that delegates hand to a banner: a kit view with a string
// identifier, taken from the cellIdentifier() hook at construction. Page classes override
// the hook with their own constant.

#include <string>

#include "kit/QVBaseView.h"

class QVSwipeCell : public QVBaseView {
  public:
    static constexpr const char* kDefaultIdentifier = "QVSWIPECELLIDENTIFIER";

    ~QVSwipeCell() override;

    void initParams() override;
    virtual std::string cellIdentifier() const;
    const std::string& identifier() const { return identifier_; }

  private:
    std::string identifier_;
};
