#pragma once
// Constants of the photo library, with the platform's raw values.

#include <cstddef>
#include <limits>

namespace services {

enum class AssetType { Unknown = 0, Photo = 1, Video = 2 };

// Album kinds, as bits of the enumeration's mask.
namespace AssetsGroupType {
enum : unsigned {
    Library = 1u << 0,
    Album = 1u << 1,
    Event = 1u << 2,
    Faces = 1u << 3,
    SavedPhotos = 1u << 4,
    PhotoStream = 1u << 5,
    All = 0xFFFFFFFFu,
};
}

enum class AssetsFilter { AllAssets = 0, AllPhotos = 1, AllVideos = 2 };

// enumerateAssets options (the platform's enumeration options).
namespace EnumerationOptions {
enum : unsigned { Concurrent = 1u << 0, Reverse = 1u << 1 };
}

// The index handed with the final, empty call of an asset enumeration.
inline constexpr long kAssetIndexNotFound = std::numeric_limits<long>::max();

enum class PhotoAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

}  // namespace services
