#pragma once
// A plain view base for interface files; it adds no behaviour of its own.

#include "ui/View.h"

class GGBaseView : public ui::View {
  public:
    GGBaseView() = default;
};
