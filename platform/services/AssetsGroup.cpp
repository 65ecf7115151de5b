/*
 * Answers for one album by passing its id and the current filter to the shared PhotoLibrary on
 * each call. Nothing about the album is stored here, so two calls in a row can differ if the
 * library changed between them.
 */
#include "services/AssetsGroup.h"

namespace services {

AssetsGroup::AssetsGroup(long long albumId) : albumId_(albumId) {}

std::string AssetsGroup::name() const {
    // An album the library no longer knows gives an empty name, and in type() a 0 that matches no
    // kind mask.
    const auto album = PhotoLibrary::shared().album(albumId_);
    return album ? album->name : std::string();
}

unsigned AssetsGroup::type() const {
    const auto album = PhotoLibrary::shared().album(albumId_);
    return album ? album->type : 0u;
}

std::string AssetsGroup::url() const { return "assets-library://group/?id=" + std::to_string(albumId_); }

std::vector<std::shared_ptr<const PhotoLibrary::AssetRecord>> AssetsGroup::filtered() const {
    return PhotoLibrary::shared().albumAssets(albumId_, filter_);
}

long AssetsGroup::numberOfAssets() const { return PhotoLibrary::shared().assetCount(albumId_, filter_); }

ui::Image AssetsGroup::posterImage() const {
    const auto asset = posterAsset();
    return asset ? asset->thumbnail() : ui::Image();
}

std::shared_ptr<Asset> AssetsGroup::posterAsset() const {
    auto newest = PhotoLibrary::shared().newestAsset(albumId_, filter_);
    return newest ? std::make_shared<Asset>(std::move(newest)) : nullptr;
}

void AssetsGroup::enumerateAssets(unsigned options, const AssetBlock& block) const {
    if (!block) return;
    // The list is taken once, so a block that changes the library does not shift the indices of
    // the walk.
    const auto assets = filtered();
    const bool reverse = (options & EnumerationOptions::Reverse) != 0;
    const long n = static_cast<long>(assets.size());
    bool stop = false;
    for (long k = 0; k < n && !stop; ++k) {
        // With three assets, Reverse visits 2, 1, 0, each with the index it has in a forward walk.
        const long index = reverse ? n - 1 - k : k;
        block(std::make_shared<Asset>(assets[static_cast<std::size_t>(index)]), index, stop);
    }
    if (!stop) block(nullptr, kAssetIndexNotFound, stop);
}

}  // namespace services
