#include "Model.h"

namespace tolvane_server {

void addCircleRoutes(Routes&) {}

}  // namespace tolvane_server
