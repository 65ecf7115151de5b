/*
 * Puts the shared PhotoLibrary behind callbacks. Lookups and writes queue a closure on the main
 * loop, and album listings go through the library's whenRead when access is granted. The checks
 * for access and failures run inside those closures, so they reflect the state at answering time,
 * not at the call. saveImageToSavedPhotos is the exception: it does its work before returning and
 * reports nothing.
 */
#include "services/AssetsLibrary.h"

#include "foundation/RunLoop.h"

namespace services {

const foundation::Error& AssetsLibrary::accessDeniedError() {
    // Static, so the returned reference stays valid for callers that keep it.
    static const foundation::Error error{"ALAssetsLibraryErrorDomain", -3311, "User denied access"};
    return error;
}

std::shared_ptr<AssetsLibrary> AssetsLibrary::create() { return std::shared_ptr<AssetsLibrary>(new AssetsLibrary()); }

void AssetsLibrary::assetForURL(const std::string& url, ResultBlock result, FailureBlock failure) {
    // The URL and blocks are captured by value because the closure runs after the caller's
    // arguments may be gone.
    foundation::dispatchAsyncMain([url, result = std::move(result), failure = std::move(failure)] {
        auto& library = PhotoLibrary::shared();
        if (!library.accessGranted()) {
            if (failure) failure(accessDeniedError());
            return;
        }
        if (const auto error = library.lookupFailure()) {
            if (failure) failure(*error);
            return;
        }
        if (!result) return;
        // A URL that yields no id and an id the library does not hold both end in the result block
        // with null, not in the failure block.
        const auto id = PhotoLibrary::assetIdFromUrl(url);
        auto record = id ? library.asset(*id) : nullptr;
        result(record ? std::make_shared<Asset>(std::move(record)) : nullptr);
    });
}

void AssetsLibrary::enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure) {
    // Listing the albums is when a person looks for pictures: the folder is read again, off
    // the main loop, and the listing answers with what is known meanwhile, once the folder
    // has been read at all (the first listing is when it is first read).
    auto answer = [types, block = std::move(block), failure = std::move(failure)] {
        // Access is tested again here, since it may have changed while the answer waited for the
        // folder to be read.
        auto& library = PhotoLibrary::shared();
        if (!library.accessGranted()) {
            if (failure) failure(accessDeniedError());
            return;
        }
        if (!block) return;
        bool stop = false;
        // The camera roll is the first album of the library, so it comes first.
        for (const auto& [id, type] : library.albumKinds()) {
            // Any shared bit is enough: a SavedPhotos album (16) passes a mask of Album and
            // SavedPhotos (18), as 16 & 18 is 16.
            if ((type & types) == 0) continue;
            block(std::make_shared<AssetsGroup>(id), stop);
            // Returning here also skips the closing null call, so a block that stops must not wait
            // for it.
            if (stop) return;
        }
        block(nullptr, stop);
    };
    auto& library = PhotoLibrary::shared();
    // Refused access is answered without starting a read of the folder.
    if (!library.accessGranted()) {
        foundation::dispatchAsyncMain(std::move(answer));
        return;
    }
    library.refreshInBackground();
    library.whenRead(std::move(answer));
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const ui::Image& image, ui::ImageOrientation orientation,
                                                 WriteCompletion completion) {
    foundation::dispatchAsyncMain([image, orientation, completion = std::move(completion)] {
        auto& library = PhotoLibrary::shared();
        std::optional<foundation::Error> error;
        // The first failing test decides the error: a null image with access refused reports the
        // refusal.
        if (!library.accessGranted()) error = accessDeniedError();
        else if (auto injected = library.writeFailure()) error = std::move(injected);
        else if (image.isNull())
            error = foundation::Error{"ALAssetsLibraryErrorDomain", -3304, "Failed to encode image for saved photos."};
        if (error) {
            if (completion) completion(std::string(), error);
            return;
        }
        const long long id = library.savePhoto(image, orientation);
        if (completion) completion(PhotoLibrary::urlForAsset(id), std::nullopt);
    });
}

void AssetsLibrary::saveImageToSavedPhotos(const ui::Image& image) {
    auto& library = PhotoLibrary::shared();
    // The same three conditions as the reporting write, tested in the caller's turn; the image's
    // own orientation is stored.
    if (image.isNull() || !library.accessGranted() || library.writeFailure()) return;
    library.savePhoto(image, image.orientation());
}

}  // namespace services
