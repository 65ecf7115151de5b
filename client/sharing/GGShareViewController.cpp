/*
 * Sets the share text limit to its default in initParams.
 */
#include "sharing/GGShareViewController.h"

GGShareViewController::~GGShareViewController() = default;

void GGShareViewController::initParams() {
    GGViewController::initParams();
    maxShareContentLength_ = ShareRoads::kDefaultMaxShareContent;
}
