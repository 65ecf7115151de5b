#include "Model.h"

namespace tolvane_server {

void addFeedRoutes(Routes&) {}

}  // namespace tolvane_server
