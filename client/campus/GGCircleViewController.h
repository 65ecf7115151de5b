#pragma once
// The campus tab's root screen (tab 0): the class feed. For now it shows its title in the
// kit's header bar and nothing else.

#include <memory>
#include <string>
#include <vector>

#include "kit/QVAFViewController.h"

class GGCircleViewController : public QVAFViewController {
  public:
    static constexpr const char* kTitle = "校园";

    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
};
