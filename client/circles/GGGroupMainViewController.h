#pragma once
// The circles tab's root screen (tab 1): the circles the user has joined. For now it
// shows its title in the kit's header bar and nothing else. The circles tab is made by the
// kit's class operation: QVViewController::navigationController<GGGroupMainViewController>().

#include <memory>
#include <vector>

#include "kit/QVAFViewController.h"

class GGGroupMainViewController : public QVAFViewController {
  public:
    static constexpr const char* kTitle = "圈子";

    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
};
