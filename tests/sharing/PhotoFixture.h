#pragma once
// The set-up of the photo tests: the app's screen fixture with a host screen in a kit
// navigation controller, an in-memory photo library filled by the test, and helpers to
// open the multi-photo picker over the host, reach its grid and tick its cells as a user
// does.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Queues.h"
#include "kit/QVViewController.h"
#include "services/PhotoLibrary.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsPickerControllerDelegate.h"
#include "sharing/CTAssetsViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/CollectionView.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/AppPromptRecord.h"
#include "widgets/ProgressPrompt.h"

namespace phototest {

// A plain photo of one colour, `w` x `h` pixels.
inline ui::Image solid(const ui::Color& color, int w = 40, int h = 30) {
    return ui::Image::filled({static_cast<double>(w), static_cast<double>(h)}, color, 1.0);
}

// A small picture whose every pixel differs, to see how it was turned.
inline ui::Image asymmetric(int w = 3, int h = 2) {
    auto ctx = ui::GraphicsContext::bitmap({static_cast<double>(w), static_cast<double>(h)}, 1.0, true);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ctx->setFillColor(ui::Color::rgb255(40 * x + 20, 60 * y + 30, 10 * (x + y) + 5));
            ctx->fillRect({static_cast<double>(x), static_cast<double>(y), 1, 1});
        }
    }
    return ctx->image();
}

// What a picker delegate heard.
class PickerSpy : public CTAssetsPickerControllerDelegate {
  public:
    struct Finish {
        std::vector<std::string> urls;
        std::optional<IndexPaths> indexPaths;
    };
    std::vector<Finish> finishes;
    int cancels = 0;
    std::vector<ui::IndexPath> selected;
    std::vector<ui::IndexPath> deselected;
    std::vector<std::string> calls;

    void assetsPickerControllerDidFinishPickingAssets(CTAssetsPickerController&, const Assets& assets,
                                                      const std::optional<IndexPaths>& indexPaths) override {
        Finish f;
        for (const auto& a : assets) f.urls.push_back(a->defaultRepresentation().url());
        f.indexPaths = indexPaths;
        finishes.push_back(f);
        calls.push_back("finish");
    }
    void assetsPickerControllerDidCancel(CTAssetsPickerController& picker) override {
        ++cancels;
        // The picker is still up when the delegate hears of the cancel.
        calls.push_back(picker.presentingViewController() ? "cancel(up)" : "cancel(gone)");
    }
    void assetsPickerControllerDidSelectItemAtIndexPath(CTAssetsPickerController&, const ui::IndexPath& ip) override {
        selected.push_back(ip);
    }
    void assetsPickerControllerDidDeselectItemAtIndexPath(CTAssetsPickerController&, const ui::IndexPath& ip) override {
        deselected.push_back(ip);
    }
};

class PhotoTest : public tolvane::test::AppScreenTest {
  protected:
    PhotoTest() {
        host = QVViewController::controller<QVViewController>();
        nav = showInNavigation(host);
    }

    static services::PhotoLibrary& library() { return services::PhotoLibrary::shared(); }
    static std::string url(long long id) { return services::PhotoLibrary::urlForAsset(id); }
    static long long rollId() { return library().cameraRollId(); }
    // `n` photos in the camera roll, each of its own colour; their ids.
    static std::vector<long long> addPhotos(int n) {
        std::vector<long long> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back(library().addPhoto(solid(ui::Color::rgb255(20 * i, 100, 200 - 10 * i))));
        return ids;
    }

    // The library's work on the background queue (its read of the folder, the thumbnails),
    // taken on the main loop and handed to the cells.
    static void showThumbnails() {
        foundation::BackgroundQueue::runPending();
        settle();
    }
    // Presents `picker` over the host and lets the albums be listed (the grid is pushed).
    void open(const std::shared_ptr<CTAssetsPickerController>& picker) {
        host->presentViewController(picker, false);
        settle();
    }
    std::shared_ptr<CTAssetsPickerController> openPicker(std::shared_ptr<PickerSpy> spy, long limit = -1) {
        auto picker = ui::make<CTAssetsPickerController>();
        if (limit >= 0) picker->setMaximumNumberOfSelections(limit);
        picker->setDelegate(spy);
        open(picker);
        return picker;
    }
    static std::shared_ptr<CTAssetsViewController> grid(const std::shared_ptr<CTAssetsPickerController>& picker) {
        return std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController());
    }
    // A user's tap on the grid's item. True when the ticks changed.
    static bool tapItem(const std::shared_ptr<CTAssetsPickerController>& picker, int item) {
        auto g = grid(picker);
        return g && ui::test::selectItem(*g->collectionView(), ui::IndexPath::forItem(item, 0));
    }
    static std::vector<int> ticked(const std::shared_ptr<CTAssetsPickerController>& picker) {
        std::vector<int> items;
        if (auto g = grid(picker))
            for (const auto& ip : g->collectionView()->indexPathsForSelectedItems()) items.push_back(ip.row);
        return items;
    }
    // The texts of the app-wide warnings shown so far.
    static std::vector<std::string> warnings() {
        std::vector<std::string> texts;
        for (const auto& r : widgets::ProgressPrompt::appPromptLog())
            if (r.kind == widgets::AppPromptKind::Warning) texts.push_back(r.text);
        return texts;
    }

    std::shared_ptr<QVViewController> host;
    std::shared_ptr<QVNavigationController> nav;
};

}  // namespace phototest
