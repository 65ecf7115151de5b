#pragma once
// One album of the library, read live: an asset added to the album later is seen by the
// next call. Positions are indices among the assets that pass the filter, oldest first.

#include <functional>
#include <memory>
#include <string>

#include "foundation/ValueDecl.h"
#include "services/Asset.h"
#include "services/AssetTypes.h"
#include "ui/Image.h"

namespace services {

class AssetsGroup : public foundation::Object {
  public:
    // (asset, index, stop). The enumeration ends with one more call with a null asset
    // and kAssetIndexNotFound, unless the block set stop.
    using AssetBlock = std::function<void(const std::shared_ptr<Asset>& asset, long index, bool& stop)>;

    explicit AssetsGroup(long long albumId);

    std::string name() const;
    unsigned type() const;
    long long groupId() const { return albumId_; }
    std::string url() const;  // "assets-library://group/?id=N"

    void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
    AssetsFilter assetsFilter() const { return filter_; }
    long numberOfAssets() const;
    // The newest asset's thumbnail; a null image for an empty album.
    ui::Image posterImage() const;
    // The newest asset, whose thumbnail is the poster (null for an empty album): a list that
    // shows the posters asks it for its thumbnail off the main loop.
    std::shared_ptr<Asset> posterAsset() const;

    void enumerateAssets(const AssetBlock& block) const { enumerateAssets(0, block); }
    // `options`: EnumerationOptions bits; Reverse walks newest first, indices unchanged.
    void enumerateAssets(unsigned options, const AssetBlock& block) const;

  private:
    std::vector<std::shared_ptr<const PhotoLibrary::AssetRecord>> filtered() const;
    long long albumId_;
    AssetsFilter filter_ = AssetsFilter::AllAssets;
};

}  // namespace services
