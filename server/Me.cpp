#include "Model.h"

namespace tolvane_server {

void addMeRoutes(Routes&) {}

}  // namespace tolvane_server
