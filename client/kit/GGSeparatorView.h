#pragma once
// A hairline for interface files: when the file is loaded, the background colour set
// there becomes a border half a device pixel wide, and the background turns clear.

#include "ui/View.h"

class GGSeparatorView : public ui::View {
  public:
    GGSeparatorView() = default;

    void awakeFromNib();
};
