#pragma once
// The client's own tour: the screens a person reaches from the launch, in order.

#include <string>
#include <vector>

#include "Tour.h"

namespace app {

// The steps from a first launch: landing view, login, login as `phone`/`password`, each
// tab. Screens of later features add their steps here.
std::vector<TourStep> clientTour(const std::string& phone, const std::string& password);

}  // namespace app
