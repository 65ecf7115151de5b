#pragma once
// The kit's section header and footer view, with a prepared() hook for subclasses.

#include <string>

#include "ui/TableViewHeaderFooterView.h"

class QVTableHeaderFooter : public ui::TableViewHeaderFooterView {
  public:
    explicit QVTableHeaderFooter(std::string reuseIdentifier = {});
    ~QVTableHeaderFooter() override;

    // The platform's set-up, then prepared().
    void setUp() override;
    virtual void prepared() {}
};
