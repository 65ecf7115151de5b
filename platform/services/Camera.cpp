/*
 * Hands out the one process-wide camera and, on first use, registers its reset with the test
 * reset.
 */
#include "services/Camera.h"

#include <mutex>

#include "foundation/RunLoop.h"

namespace services {

Camera& Camera::shared() {
    static Camera instance;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { instance.reset(); }); });
    return instance;
}

void Camera::reset() {
    available_ = false;
    image_ = ui::Image();
}

}  // namespace services
