// Built only by the layer test, which expects it not to compile: a platform library has
// no client header on its include path.
#include "core/GGUserItem.h"
