#pragma once
// What the photo editor reports to its opener before it closes. A delegate overrides what
// it answers to; the bodies here do nothing.

#include <cstdint>
#include <string>

class GGEditImageViewControllerDelegate {
  public:
    virtual ~GGEditImageViewControllerDelegate() = default;
    // The user confirmed the deletion of the photo with this asset URL at this position.
    virtual void didDeletePhotoWithAlAsset(const std::string& alasset, std::int32_t itemIndex) {
        (void)alasset, (void)itemIndex;
    }
    // A rotated copy of the photo at this position was saved as a new asset.
    virtual void didRotatePhotoInIndex(std::int32_t index, const std::string& newAlAsset) {
        (void)index, (void)newAlAsset;
    }
};
