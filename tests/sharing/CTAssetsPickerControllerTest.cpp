// The multi-photo picker as a user meets it: presented over a screen, it lands on the
// camera roll's grid; ticks obey the limit and the selection filter; the badge counts the
// ticks; finishing hands the ticked assets and positions to the delegate.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Queues.h"
#include "services/AssetsGroup.h"
#include "services/AssetsLibrary.h"
#include "sharing/ALAsset+isEqual.h"
#include "sharing/CTAssetsGroupViewCell.h"
#include "sharing/CTAssetsGroupViewController.h"
#include "sharing/CTAssetsSupplementaryView.h"
#include "sharing/CTAssetsTitleView.h"
#include "sharing/CTAssetsViewCell.h"
#include "sharing/NSDate+TimeInterval.h"
#include "sharing/PhotoAlbumModel.h"
#include "tests/sharing/PhotoFixture.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/CollectionViewFlowLayout.h"
#include "ui/DecodedImageCache.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/internal/ImagePaint.h"
#include "ui/test/Finders.h"
#include "ui/test/KeyDriver.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using phototest::PickerSpy;
using phototest::solid;

class CTAssetsPickerControllerTest : public phototest::PhotoTest {
  protected:
    std::shared_ptr<PickerSpy> spy = std::make_shared<PickerSpy>();

    static std::shared_ptr<CTAssetsGroupViewController> albumList(
        const std::shared_ptr<CTAssetsPickerController>& picker) {
        return std::dynamic_pointer_cast<CTAssetsGroupViewController>(picker->viewControllers().front());
    }
    static std::shared_ptr<CTAssetsViewCell> cell(const std::shared_ptr<CTAssetsPickerController>& picker, int item) {
        return std::dynamic_pointer_cast<CTAssetsViewCell>(
            grid(picker)->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
    }
    static void tapCancel(const std::shared_ptr<ui::ViewController>& screen) {
        ui::test::tapBarButtonItem(screen->navigationItem()->rightBarButtonItem());
        settle();
    }
    // A picture of the folder, its time `seconds` after the tests' fixed now.
    static void writePicture(const std::filesystem::path& file, const ui::Color& color, long seconds) {
        ASSERT_TRUE(solid(color).writePng(file.string()));
        const auto time =
            std::chrono::sys_seconds(std::chrono::seconds(static_cast<long>(tolvane::test::kFixedWallTime) + seconds));
        std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(time));
    }
    static std::vector<std::string> gridFiles(const std::shared_ptr<CTAssetsPickerController>& picker) {
        std::vector<std::string> names;
        if (auto g = grid(picker))
            for (const auto& a : g->assets()) names.push_back(a->defaultRepresentation().filename());
        return names;
    }
};

TEST_F(CTAssetsPickerControllerTest, LandsOnTheCameraRollGridOverTheAlbumList) {
    addPhotos(3);
    const long long trip = library().addAlbum("旅行");
    library().addPhoto(solid(ui::Color::red()), trip);
    library().addAlbum("空相册");

    auto picker = openPicker(spy);

    ASSERT_EQ(picker->viewControllers().size(), 2u);
    auto list = albumList(picker);
    EXPECT_EQ(list->title(), "照片");
    // The empty album is not listed; the camera roll comes first.
    ASSERT_EQ(list->groups().size(), 2u);
    EXPECT_EQ(list->groups()[0]->name(), services::PhotoLibrary::cameraRollName());
    EXPECT_EQ(list->groups()[1]->name(), "旅行");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);

    auto g = grid(picker);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->title(), services::PhotoLibrary::cameraRollName());
    EXPECT_EQ(g->assets().size(), 3u);
    EXPECT_EQ(g->groupArray().size(), 1u);
    EXPECT_TRUE(ui::test::findByText("取消"));
}

TEST_F(CTAssetsPickerControllerTest, AnAlbumEmptiedByTheFilterIsSkipped) {
    library().addVideo(solid(ui::Color::blue()), 12);  // the camera roll holds only a video
    const long long trip = library().addAlbum("旅行");
    library().addPhoto(solid(ui::Color::red()), trip);
    library().addPhoto(solid(ui::Color::green()), trip);

    auto picker = ui::make<CTAssetsPickerController>();
    picker->setAssetsFilter(services::AssetsFilter::AllPhotos);
    open(picker);

    ASSERT_TRUE(grid(picker));
    EXPECT_EQ(grid(picker)->title(), "旅行");
    EXPECT_EQ(grid(picker)->assets().size(), 2u);
    EXPECT_EQ(albumList(picker)->groups().size(), 1u);
}

TEST_F(CTAssetsPickerControllerTest, WithNothingToListTheAlbumListExplainsAndOnlyCancels) {
    auto picker = openPicker(spy);

    ASSERT_EQ(picker->viewControllers().size(), 1u);
    EXPECT_TRUE(ui::test::isTextShown("没有照片或视频"));
    EXPECT_TRUE(ui::test::isTextShown("你可以使用 iTunes 将照片和视频同步到 iPhone。"));

    tapCancel(albumList(picker));
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"cancel(up)"}));
    EXPECT_FALSE(host->presentedViewController());
}

// On a desktop the album is a folder of the person's pictures: an empty one is named, and
// a picture put there while the app runs is offered the next time the picker opens.
TEST_F(CTAssetsPickerControllerTest, AFolderAlbumNamesItsFolderAndOffersPicturesPutThereLater) {
    const std::filesystem::path folder = tempDir() / "Pictures";
    std::filesystem::create_directories(folder);
    library().loadFolder(folder);

    auto picker = openPicker(spy);
    showThumbnails();
    ASSERT_EQ(picker->viewControllers().size(), 1u);
    EXPECT_TRUE(ui::test::isTextShown("没有照片或视频"));
    EXPECT_TRUE(ui::test::isTextShown("把照片放进 " + folder.string() + "，即可在这里选用。"));
    EXPECT_FALSE(ui::test::isTextShown("你可以使用 iTunes 将照片和视频同步到 iPhone。"));
    tapCancel(albumList(picker));

    ASSERT_TRUE(solid(ui::Color::red()).writePng((folder / "beach.png").string()));
    picker = openPicker(spy);
    showThumbnails();
    ASSERT_TRUE(grid(picker));
    ASSERT_EQ(grid(picker)->assets().size(), 1u);
    EXPECT_EQ(grid(picker)->assets().front()->defaultRepresentation().filename(), "beach.png");
}

// Each sub-folder of the pictures is an album: the grid's back button leads to the album
// list, whose rows open the albums.
TEST_F(CTAssetsPickerControllerTest, TheGridsBackButtonLeadsToTheAlbumsAndARowOpensItsAlbum) {
    const std::filesystem::path folder = tempDir() / "Pictures";
    std::filesystem::create_directories(folder / "旅行");
    writePicture(folder / "home.png", ui::Color::red(), 10);
    writePicture(folder / "旅行" / "sea.png", ui::Color::blue(), 20);
    writePicture(folder / "旅行" / "sand.png", ui::Color::green(), 30);
    library().loadFolder(folder);

    // The callers' pickers wear a translucent bar that the album list extends under.
    auto picker = ui::make<CTAssetsPickerController>();
    picker->navigationBar()->setTranslucent(true);
    picker->setDelegate(spy);
    open(picker);
    ASSERT_TRUE(grid(picker));
    EXPECT_EQ(grid(picker)->title(), services::PhotoLibrary::cameraRollName());
    EXPECT_TRUE(ui::test::isTextShown("照片")) << "the back button names the album list";
    ASSERT_TRUE(ui::test::tapBackButton());
    settle();
    ASSERT_EQ(picker->viewControllers().size(), 1u);
    auto list = albumList(picker);
    ASSERT_EQ(list->groups().size(), 2u);
    EXPECT_EQ(list->groups()[1]->name(), "旅行");
    // The camera roll's row shows whole below the bar.
    auto roll = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(roll);
    const auto bar = picker->navigationBar();
    EXPECT_GE(roll->convertRectToView(roll->bounds(), nullptr).minY(),
              bar->convertRectToView(bar->bounds(), nullptr).maxY());

    ASSERT_TRUE(ui::test::selectRow(*list->tableView(), ui::IndexPath::forRow(1, 0)));
    settle();
    ASSERT_TRUE(grid(picker));
    EXPECT_EQ(grid(picker)->title(), "旅行");
    EXPECT_EQ(gridFiles(picker), (std::vector<std::string>{"sand.png", "sea.png"}));
    ASSERT_TRUE(tapItem(picker, 0));
    ui::test::tap(grid(picker)->finishButton());
    ASSERT_EQ(spy->finishes.size(), 1u);
    EXPECT_EQ(spy->finishes[0].urls, std::vector<std::string>{url(library().albums()[1].assetIds.back())});

    ASSERT_TRUE(ui::test::tapBackButton());
    settle();
    EXPECT_EQ(picker->topViewController(), list);
}

// A person switching albums taps the album's name over the grid: it leads to the album list
// just as the back button does, keeping the caller's preselection and letting the ticks'
// positions go with the grid; from there any album opens, and its name does the same.
TEST_F(CTAssetsPickerControllerTest, TheAlbumsNameLeadsToTheAlbumListAsTheBackButtonDoes) {
    addPhotos(3);
    const long long trip = library().addAlbum("旅行");
    library().addPhoto(solid(ui::Color::red()), trip);
    library().addPhoto(solid(ui::Color::green()), trip);
    const std::vector<ui::IndexPath> preselection{ui::IndexPath::forItem(0, 0)};

    struct Route {
        const char* what;
        std::function<bool(const std::shared_ptr<CTAssetsPickerController>&)> leave;
    };
    const Route routes[] = {
        {"the back button", [](const auto&) { return ui::test::tapBackButton(); }},
        {"the album's name", [](const auto& picker) { return ui::test::tapReaches(grid(picker)->titleView()); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        auto picker = ui::make<CTAssetsPickerController>();
        picker->setSelectedItems(preselection);
        picker->setDelegate(spy);
        open(picker);
        ASSERT_TRUE(grid(picker));
        ASSERT_TRUE(tapItem(picker, 0));
        ASSERT_TRUE(picker->indexPathsForSelectedItems());

        ASSERT_TRUE(route.leave(picker));
        settle();
        EXPECT_EQ(picker->topViewController(), albumList(picker));
        EXPECT_EQ(picker->viewControllers().size(), 1u);
        EXPECT_FALSE(picker->indexPathsForSelectedItems());
        EXPECT_EQ(picker->selectedItems(), preselection);
        host->dismissViewController(false);
        settle();
    }

    auto picker = openPicker(spy);
    ASSERT_TRUE(ui::test::tapReaches(grid(picker)->titleView()));
    settle();
    auto list = albumList(picker);
    ASSERT_EQ(picker->topViewController(), list);
    ASSERT_TRUE(ui::test::selectRow(*list->tableView(), ui::IndexPath::forRow(1, 0)));
    settle();
    ASSERT_TRUE(grid(picker));
    EXPECT_EQ(grid(picker)->titleView()->title(), "旅行");
    ASSERT_TRUE(ui::test::tapReaches(grid(picker)->titleView()));
    settle();
    EXPECT_EQ(picker->topViewController(), list);
}

// The name shows as the bar's own title would, with the mark after it in the title's colour;
// a name longer than the room between the back and cancel buttons is cut, its mark still
// shown and tappable. Ticks leave the name alone: their count is the badge's.
TEST_F(CTAssetsPickerControllerTest, TheAlbumsNameWearsTheBarsTitleWithItsMarkAfterIt) {
    const std::vector<std::string> names{"旅行", "二〇二四年暑假全家去海边旅行拍的照片和视频"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        const long long album = library().addAlbum(name);
        library().addPhoto(solid(ui::Color::red()), album);
        library().addPhoto(solid(ui::Color::blue()), album);
        // The camera roll is empty, so the picker lands on the first album; the others are
        // reached through the list.
        auto picker = openPicker(spy);
        if (i > 0) {
            ASSERT_TRUE(ui::test::tapReaches(grid(picker)->titleView()));
            settle();
            ASSERT_TRUE(
                ui::test::selectRow(*albumList(picker)->tableView(), ui::IndexPath::forRow(static_cast<int>(i), 0)));
            settle();
        }
        auto g = grid(picker);
        ASSERT_TRUE(g);
        auto title = g->titleView();
        auto bar = picker->navigationBar();
        ASSERT_EQ(title->superview(), bar);
        EXPECT_TRUE(bar->titleLabel()->isHidden());
        EXPECT_EQ(title->title(), name);
        EXPECT_EQ(title->titleLabel()->font(), bar->titleLabel()->font());
        EXPECT_EQ(title->titleLabel()->textColor(), bar->titleLabel()->textColor());

        // Between the back button and the cancel button, the mark inside and after the name.
        const ui::Rect frame = title->frame();
        EXPECT_GE(frame.minX(), bar->backButton()->frame().maxX());
        EXPECT_LE(frame.maxX(), g->navigationItem()->rightBarButtonItem()->itemView()->frame().minX());
        const ui::Rect mark = title->markFrame();
        EXPECT_GE(mark.minX(), title->titleLabel()->frame().maxX());
        EXPECT_LE(mark.maxX(), title->bounds().maxX());
        const ui::Image picture = ui::renderView(*title, 1);
        EXPECT_EQ(picture.pixelAt(static_cast<int>(mark.midX()), static_cast<int>(mark.minY())),
                  title->titleLabel()->textColor());

        ASSERT_TRUE(tapItem(picker, 1));
        EXPECT_EQ(g->numLabel()->text(), "1");
        EXPECT_EQ(title->title(), name);
        EXPECT_EQ(title->frame(), frame);

        // A finger on the mark itself reaches the title.
        const ui::Point markInWindow = title->convertPointToView({mark.midX(), mark.midY()}, nullptr);
        EXPECT_EQ(ui::test::tapAt(markInWindow), title);
        settle();
        EXPECT_EQ(picker->topViewController(), albumList(picker));
        host->dismissViewController(false);
        settle();
    }
}

// The first thumbnail is the newest picture at every opening; pictures of one time come in
// name order.
TEST_F(CTAssetsPickerControllerTest, OneOrderNewestFirstAtEveryOpening) {
    const std::filesystem::path folder = tempDir() / "Pictures";
    std::filesystem::create_directories(folder);
    writePicture(folder / "c.png", ui::Color::red(), 300);
    writePicture(folder / "a.png", ui::Color::green(), 100);
    writePicture(folder / "b.png", ui::Color::blue(), 300);
    writePicture(folder / "d.png", ui::Color::black(), 200);
    library().loadFolder(folder);
    const std::vector<std::string> order{"b.png", "c.png", "d.png", "a.png"};

    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        auto s = std::make_shared<PickerSpy>();
        auto picker = openPicker(s);
        showThumbnails();
        EXPECT_EQ(gridFiles(picker), order);
        ASSERT_TRUE(tapItem(picker, 0));
        ui::test::tap(grid(picker)->finishButton());
        ASSERT_EQ(s->finishes.size(), 1u);
        ASSERT_EQ(s->finishes[0].urls.size(), 1u);
        const auto asset = library().asset(*services::PhotoLibrary::assetIdFromUrl(s->finishes[0].urls[0]));
        EXPECT_EQ(asset->name, "b.png");
        host->dismissViewController(false);
        settle();
    }
}

// The library reads its folder while the picker is up: the list that had nothing to show
// lands on the camera roll once the pictures are known, and a grid takes a new picture in
// while its ticks stay on the pictures ticked.
TEST_F(CTAssetsPickerControllerTest, PicturesFoundWhileThePickerIsUpAreShown) {
    const std::filesystem::path folder = tempDir() / "Pictures";
    std::filesystem::create_directories(folder);
    writePicture(folder / "a.png", ui::Color::red(), 100);
    writePicture(folder / "b.png", ui::Color::blue(), 200);
    library().useFolder(folder);

    auto picker = openPicker(spy);
    EXPECT_EQ(picker->viewControllers().size(), 1u) << "nothing is known before the folder is read";
    showThumbnails();
    ASSERT_TRUE(grid(picker));
    EXPECT_EQ(gridFiles(picker), (std::vector<std::string>{"b.png", "a.png"}));
    ASSERT_TRUE(tapItem(picker, 1));  // a.png
    EXPECT_EQ(picker->indexPathsForSelectedItems(), std::vector<ui::IndexPath>{ui::IndexPath::forItem(0, 0)});

    writePicture(folder / "c.png", ui::Color::green(), 300);
    library().refreshInBackground();
    showThumbnails();
    EXPECT_EQ(picker->viewControllers().size(), 2u) << "no second grid is pushed";
    EXPECT_EQ(gridFiles(picker), (std::vector<std::string>{"c.png", "b.png", "a.png"}));
    EXPECT_EQ(ticked(picker), std::vector<int>{2});
    EXPECT_EQ(picker->indexPathsForSelectedItems(), std::vector<ui::IndexPath>{ui::IndexPath::forItem(0, 0)});
    ASSERT_TRUE(tapItem(picker, 0));
    ui::test::tap(grid(picker)->finishButton());
    ASSERT_EQ(spy->finishes.size(), 1u);
    ASSERT_EQ(spy->finishes[0].urls.size(), 2u);
    EXPECT_EQ(library().asset(*services::PhotoLibrary::assetIdFromUrl(spy->finishes[0].urls[1]))->name, "c.png");
}

// The grid appears without waiting for its thumbnails: each is made off the main loop and
// shown by its cell when it comes. After the picker is cancelled nothing of the pictures is
// held decoded but their thumbnails, which the next opening shows at once.
TEST_F(CTAssetsPickerControllerTest, ThumbnailsAreMadeOffTheMainLoopAndShownWhenTheyCome) {
    const std::filesystem::path folder = tempDir() / "Pictures";
    std::filesystem::create_directories(folder);
    const std::vector<ui::Color> colors{ui::Color::red(), ui::Color::green(), ui::Color::blue()};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const std::filesystem::path file = folder / ("IMG_" + std::to_string(i) + ".jpg");
        const auto bytes = solid(colors[i], 1600, 1200).jpegData(0.9);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const auto time = std::chrono::sys_seconds(
            std::chrono::seconds(static_cast<long>(tolvane::test::kFixedWallTime) + static_cast<long>(i)));
        std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(time));
    }
    library().loadFolder(folder);
    // Newest first: the last colour leads.
    const std::vector<ui::Color> shown{colors.rbegin(), colors.rend()};

    auto picker = openPicker(spy);
    ASSERT_TRUE(grid(picker));
    for (int item = 0; item < 3; ++item) EXPECT_FALSE(cell(picker, item)->image()) << item;
    showThumbnails();
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        auto c = cell(picker, item);
        ASSERT_EQ(c->image().pixelWidth(), services::Asset::kThumbnailPixels);
        const ui::Color drawn = ui::renderView(*c, 1).pixelAt(39, 50);
        EXPECT_NEAR(drawn.r, shown[item].r, 0.05);
        EXPECT_NEAR(drawn.g, shown[item].g, 0.05);
        EXPECT_NEAR(drawn.b, shown[item].b, 0.05);
    }

    tapCancel(grid(picker));
    for (const auto& record : library().albumAssets(rollId(), services::AssetsFilter::AllAssets))
        EXPECT_FALSE(record->kept) << "the library holds no picture of a file";
    EXPECT_EQ(ui::DecodedImageCache::shared().bytes(),
              3u * services::Asset::kThumbnailPixels * services::Asset::kThumbnailPixels * 4)
        << "nothing but the thumbnails stays decoded";

    picker = openPicker(spy);
    for (int item = 0; item < 3; ++item) EXPECT_TRUE(cell(picker, item)->image()) << item;
}

// The grid's cells and the album rows show a thumbnail at its own pixels on the phone's
// screen: drawn in a frame, it leaves no scaled copy kept beside it, which for a screenful of
// cells would hold every picture twice.
TEST_F(CTAssetsPickerControllerTest, ThumbnailsAreDrawnAtTheirOwnPixelsWithNoScaledCopyKept) {
    addPhotos(3);
    auto picker = openPicker(spy);
    ASSERT_TRUE(grid(picker));
    showThumbnails();
    auto row = ui::make<CTAssetsGroupViewCell>(ui::TableViewCell::kDefaultFrame, "Cell");
    row->setFrame({0, 0, 320, 78});
    row->bind(std::make_shared<services::AssetsGroup>(rollId()));
    showThumbnails();
    ASSERT_TRUE(row->imageView()->image());

    const std::size_t before = ui::internal::keptCopiesBytes();
    for (int item = 0; item < 3; ++item) {
        auto c = cell(picker, item);
        ASSERT_TRUE(c->image()) << item;
        ui::renderView(*c, ui::Screen::main().scale());
    }
    ui::renderView(*row, ui::Screen::main().scale());
    EXPECT_EQ(ui::internal::keptCopiesBytes(), before);
}

// A cell taken for another asset before its thumbnail came shows the thumbnail of the asset
// it now shows, never the one asked for before.
TEST_F(CTAssetsPickerControllerTest, ACellReboundBeforeItsThumbnailCameShowsItsNewAssets) {
    const auto ids = addPhotos(2);
    auto first = std::make_shared<services::Asset>(library().asset(ids[0]));
    auto second = std::make_shared<services::Asset>(library().asset(ids[1]));
    auto c = ui::make<CTAssetsViewCell>(ui::Rect{0, 0, 78, 78});
    c->bind(first);
    c->bind(second);
    showThumbnails();
    EXPECT_EQ(c->asset(), second);
    EXPECT_EQ(c->image(), second->readyThumbnail());
    EXPECT_FALSE(first->readyThumbnail()) << "the first request was let go before its decode";
}

TEST_F(CTAssetsPickerControllerTest, RefusedAccessShowsTheNoAccessTexts) {
    addPhotos(2);
    library().setAccessGranted(false);

    auto picker = openPicker(spy);

    ASSERT_EQ(picker->viewControllers().size(), 1u);
    EXPECT_EQ(albumList(picker)->title(), "");
    EXPECT_TRUE(ui::test::isTextShown("此应用无权访问你的照片或视频。"));
    EXPECT_TRUE(ui::test::isTextShown("你可以在“设置 - 隐私”中允许访问。"));
    EXPECT_FALSE(ui::test::isTextShown("没有照片或视频"));
}

TEST_F(CTAssetsPickerControllerTest, TicksStopAtTheLimitWithAWarningWhileUntickingStaysFree) {
    struct Case {
        long limit;
        int taps;
        std::size_t ticked;
        std::size_t warnings;
    };
    const std::vector<Case> cases{
        {-1, 8, 8, 0},  // no limit set: everything
        {6, 7, 6, 1},   // the seventh tap warns and is refused
        {0, 3, 0, 3},   // nothing can be ticked
    };
    addPhotos(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        auto s = std::make_shared<PickerSpy>();
        auto picker = openPicker(s, c.limit);
        for (int i = 0; i < c.taps; ++i) tapItem(picker, i);
        EXPECT_EQ(ticked(picker).size(), c.ticked);
        EXPECT_EQ(warnings(), std::vector<std::string>(c.warnings, "已达选择上限"));
        EXPECT_EQ(s->selected.size(), c.ticked);
        host->dismissViewController(false);
        settle();
    }

    // At the limit an untick still works, and frees a place.
    auto picker = openPicker(spy, 2);
    tapItem(picker, 0);
    tapItem(picker, 1);
    EXPECT_TRUE(tapItem(picker, 0));
    EXPECT_EQ(ticked(picker), (std::vector<int>{1}));
    EXPECT_TRUE(tapItem(picker, 5));
    EXPECT_EQ(ticked(picker), (std::vector<int>{1, 5}));
    // The delegate hears album positions: the grid's first item is the album's newest.
    EXPECT_EQ(spy->deselected, (std::vector<ui::IndexPath>{ui::IndexPath::forItem(7, 0)}));
}

TEST_F(CTAssetsPickerControllerTest, TheCallersFilterVeilsShortVideos) {
    library().addVideo(solid(ui::Color::blue()), 4.9);
    library().addVideo(solid(ui::Color::blue()), 5.0);
    library().addPhoto(solid(ui::Color::red()));

    auto picker = ui::make<CTAssetsPickerController>();
    picker->setSelectionFilter(&PhotoAlbumModel::acceptsAsset);
    picker->setMaximumNumberOfSelections(2);
    picker->setDelegate(spy);
    open(picker);

    // Newest first: the photo, the 5-second video, the short one.
    EXPECT_TRUE(cell(picker, 2)->disabled());
    EXPECT_FALSE(cell(picker, 1)->disabled());
    EXPECT_FALSE(cell(picker, 0)->disabled());
    // The running time rounds to the nearest second, so the refused one reads 0:05 too.
    EXPECT_EQ(cell(picker, 2)->title(), "0:05");
    EXPECT_EQ(cell(picker, 1)->title(), "0:05");
    EXPECT_EQ(cell(picker, 0)->title(), "");

    EXPECT_FALSE(tapItem(picker, 2));  // refused without a word
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(tapItem(picker, 1));
    EXPECT_TRUE(tapItem(picker, 0));
    EXPECT_FALSE(tapItem(picker, 2));  // at the limit the veiled one warns too
    EXPECT_EQ(warnings(), (std::vector<std::string>{"已达选择上限"}));
    EXPECT_EQ(ticked(picker), (std::vector<int>{1, 0}));
}

TEST_F(CTAssetsPickerControllerTest, PreselectionIsTickedAndFinishingUnchangedReportsNoPositions) {
    const auto ids = addPhotos(4);
    auto picker = ui::make<CTAssetsPickerController>();
    // Position 9 names a photo the album no longer has: it is skipped.
    picker->setSelectedItems(std::vector<ui::IndexPath>{ui::IndexPath::forItem(2, 0), ui::IndexPath::forItem(9, 0),
                                                        ui::IndexPath::forItem(0, 0)});
    picker->setDelegate(spy);
    open(picker);

    // Album positions 2 and 0 are the grid's items 1 and 3 (newest first).
    EXPECT_EQ(ticked(picker), (std::vector<int>{1, 3}));
    auto g = grid(picker);
    EXPECT_FALSE(g->numBgImgeView()->isHidden());
    EXPECT_EQ(g->numLabel()->text(), "2");
    EXPECT_TRUE(cell(picker, 1)->isSelected());

    ui::test::tap(g->finishButton());
    ASSERT_EQ(spy->finishes.size(), 1u);
    EXPECT_EQ(spy->finishes[0].urls, (std::vector<std::string>{url(ids[2]), url(ids[0])}));
    EXPECT_FALSE(spy->finishes[0].indexPaths);
    // The picker stays up: its delegate closes it.
    EXPECT_EQ(host->presentedViewController(), picker);

    tapItem(picker, 0);
    ui::test::tap(g->finishButton());
    ASSERT_EQ(spy->finishes.size(), 2u);
    EXPECT_EQ(spy->finishes[1].urls, (std::vector<std::string>{url(ids[2]), url(ids[0]), url(ids[3])}));
    EXPECT_EQ(spy->finishes[1].indexPaths,
              (std::vector<ui::IndexPath>{ui::IndexPath::forItem(2, 0), ui::IndexPath::forItem(0, 0),
                                          ui::IndexPath::forItem(3, 0)}));
}

TEST_F(CTAssetsPickerControllerTest, BadgeCountsTheTicksAndFinishingWithNoneWarns) {
    addPhotos(3);
    auto picker = openPicker(spy);
    auto g = grid(picker);
    EXPECT_TRUE(g->numBgImgeView()->isHidden());
    EXPECT_EQ(g->numLabel()->text(), "");

    ui::test::tap(g->finishButton());
    EXPECT_EQ(warnings(), (std::vector<std::string>{"请选择图片！"}));
    EXPECT_TRUE(spy->finishes.empty());

    tapItem(picker, 1);
    tapItem(picker, 2);
    EXPECT_FALSE(g->numBgImgeView()->isHidden());
    EXPECT_EQ(g->numLabel()->text(), "2");
    EXPECT_EQ(g->title(), services::PhotoLibrary::cameraRollName());
    tapItem(picker, 1);
    tapItem(picker, 2);
    EXPECT_TRUE(g->numBgImgeView()->isHidden());
    EXPECT_EQ(g->numLabel()->text(), "");
    // The positions the picker reports follow every change, and go when the grid goes.
    EXPECT_EQ(picker->indexPathsForSelectedItems(), std::vector<ui::IndexPath>{});
    g->viewWillDisappear(false);
    EXPECT_FALSE(picker->indexPathsForSelectedItems());
}

TEST_F(CTAssetsPickerControllerTest, CancelTellsTheDelegateThenDismisses) {
    addPhotos(1);
    auto picker = openPicker(spy);
    tapCancel(grid(picker));
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"cancel(up)"}));
    EXPECT_FALSE(host->presentedViewController());
}

// Escape and Alt+Left go back a step from the grid as its back button does, and from the
// album list (the picker's first screen) they cancel the picker as its 取消 does.
TEST_F(CTAssetsPickerControllerTest, TheKeysGoBackToTheAlbumsThenCancelThePicker) {
    addPhotos(1);
    for (bool (*press)() : {ui::test::pressEscape, ui::test::pressBackKey}) {
        spy->calls.clear();
        auto picker = openPicker(spy);
        ASSERT_TRUE(grid(picker));
        ASSERT_TRUE(press());
        settle();
        EXPECT_EQ(picker->viewControllers().size(), 1u);
        EXPECT_EQ(host->presentedViewController(), picker) << "a step back, not out";
        EXPECT_TRUE(spy->calls.empty());
        ASSERT_TRUE(press());
        settle();
        EXPECT_EQ(spy->calls, (std::vector<std::string>{"cancel(up)"}));
        EXPECT_FALSE(host->presentedViewController());
    }
}

TEST_F(CTAssetsPickerControllerTest, TheFooterCountsPhotosAndVideos) {
    struct Case {
        long photos, videos;
        std::string text;
    };
    const std::vector<Case> cases{{3, 0, ""}, {0, 2, "2 个视频"}, {3, 2, "3 张照片、2 个视频"}};
    for (const Case& c : cases) {
        auto footer = ui::make<CTAssetsSupplementaryView>(ui::Rect{0, 0, 320, 50});
        footer->setNumberOfPhotos(c.photos, c.videos);
        EXPECT_EQ(footer->sectionLabel()->text(), c.text);
    }

    addPhotos(3);
    library().addVideo(solid(ui::Color::blue()), 30);
    library().addVideo(solid(ui::Color::blue()), 65.4);
    auto picker = openPicker(spy);
    auto g = grid(picker);
    EXPECT_EQ(g->numberOfPhotos(), 3);
    EXPECT_EQ(g->numberOfVideos(), 2);
    g->collectionView()->setContentOffset(g->collectionView()->maximumContentOffset());
    auto footer =
        std::dynamic_pointer_cast<CTAssetsSupplementaryView>(g->collectionView()->supplementaryViewForElementKind(
            ui::kCollectionElementKindSectionFooter, ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->sectionLabel()->text(), "3 张照片、2 个视频");
}

TEST_F(CTAssetsPickerControllerTest, RunningTimesOfVideos) {
    struct Case {
        double seconds;
        const char* text;
    };
    // The whole duration is rounded to seconds before it is split: 59.6 s is "1:00", never "0:60".
    for (const Case& c :
         {Case{5, "0:05"}, Case{65.4, "1:05"}, Case{3725, "1:02:05"}, Case{0, "0:00"}, Case{3600, "1:00:00"},
          Case{0.4, "0:00"}, Case{0.6, "0:01"}, Case{59.4, "0:59"}, Case{59.6, "1:00"}, Case{61, "1:01"},
          Case{119.5, "2:00"}, Case{3599.4, "59:59"}, Case{3599.6, "1:00:00"}, Case{7199.7, "2:00:00"}}) {
        EXPECT_EQ(timeDescriptionOfTimeInterval(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(CTAssetsPickerControllerTest, GridFollowsTheOrientation) {
    addPhotos(2);
    auto picker = openPicker(spy);
    auto layout = grid(picker)->layout();
    EXPECT_EQ(layout->sectionInset(), (ui::EdgeInsets{9, 0, 0, 0}));
    EXPECT_EQ(layout->minimumInteritemSpacing(), 2);
    EXPECT_EQ(layout->itemSize(), (ui::Size{78, 78}));

    grid(picker)->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_EQ(layout->sectionInset(), (ui::EdgeInsets{9, 2, 0, 2}));
    EXPECT_EQ(layout->minimumInteritemSpacing(), 3);
    EXPECT_EQ(layout->minimumLineSpacing(), 3);
}

TEST_F(CTAssetsPickerControllerTest, TheBottomBarStaysInViewWhenTheGridScrolls) {
    addPhotos(40);
    auto picker = openPicker(spy);
    auto g = grid(picker);
    auto collection = g->collectionView();
    // The grid opens at its top, the newest pictures.
    EXPECT_EQ(collection->contentOffset().y, 0);
    EXPECT_EQ(g->bottomBar()->frame().y(), collection->bounds().maxY() - 92);
    EXPECT_TRUE(ui::test::tapReaches(g->finishButton()));
    ui::test::scrollTo(*collection, collection->maximumContentOffset());
    EXPECT_GT(collection->contentOffset().y, 0);
    const ui::Rect visible = collection->bounds();
    EXPECT_EQ(g->bottomBar()->frame().maxY(), visible.maxY() - 44);
    EXPECT_TRUE(ui::test::tapReaches(g->finishButton()));
}

// A row's poster is its album's newest thumbnail, made off the main loop as the grid's are:
// the row shows its name and count at once and its poster when it comes.
TEST_F(CTAssetsPickerControllerTest, AlbumRowsShowPosterNameAndCount) {
    addPhotos(3);
    auto group = std::make_shared<services::AssetsGroup>(rollId());
    auto row = ui::make<CTAssetsGroupViewCell>(ui::TableViewCell::kDefaultFrame, "Cell");
    row->setFrame({0, 0, 320, 78});
    row->bind(group);
    EXPECT_EQ(row->textLabel()->text(), services::PhotoLibrary::cameraRollName());
    EXPECT_EQ(row->detailTextLabel()->text(), "（3）");
    EXPECT_FALSE(row->imageView()->image()) << "nothing decoded on the main loop";
    EXPECT_EQ(row->accessibilityLabel(), services::PhotoLibrary::cameraRollName() + "3 张照片");
    showThumbnails();
    ASSERT_EQ(row->imageView()->image(), group->posterAsset()->readyThumbnail().withScaleAndOrientation(
                                             services::Asset::kThumbnailPixels / 78.0, ui::ImageOrientation::Up));
    EXPECT_EQ(row->imageView()->image().size().height, 78);
    row->layoutIfNeeded();
    EXPECT_EQ(row->imageView()->frame(), (ui::Rect{0, 0, 78, 78}));
    EXPECT_EQ(row->textLabel()->frame().x(), 82);
    EXPECT_EQ(row->detailTextLabel()->frame().x(), row->textLabel()->frame().maxX() + 4);

    // Bound again with its poster made, it shows it at once.
    row->bind(std::make_shared<services::AssetsGroup>(rollId()));
    EXPECT_EQ(row->imageView()->image().size().height, 78);
}

// A row taken for another album before its poster came shows the poster of the album it now
// shows, and the first album's poster is never decoded.
TEST_F(CTAssetsPickerControllerTest, ARowReboundBeforeItsPosterCameShowsItsNewAlbums) {
    addPhotos(2);
    const long long trip = library().addAlbum("旅行");
    library().addPhoto(solid(ui::Color::red()), trip);
    auto roll = std::make_shared<services::AssetsGroup>(rollId());
    auto tripGroup = std::make_shared<services::AssetsGroup>(trip);
    auto row = ui::make<CTAssetsGroupViewCell>(ui::TableViewCell::kDefaultFrame, "Cell");
    row->bind(roll);
    row->bind(tripGroup);
    showThumbnails();
    EXPECT_EQ(row->textLabel()->text(), "旅行");
    const ui::Image poster = tripGroup->posterAsset()->readyThumbnail();
    ASSERT_TRUE(poster);
    EXPECT_EQ(row->imageView()->image().pixelWidth(), poster.pixelWidth());
    EXPECT_GT(row->imageView()->image().pixelAt(75, 75).r, 0.9) << "the red album's poster";
    EXPECT_FALSE(roll->posterAsset()->readyThumbnail()) << "the first ask was let go before its decode";
}

TEST_F(CTAssetsPickerControllerTest, AssetsAreEqualByTheirAddress) {
    const auto ids = addPhotos(2);
    auto first = std::make_shared<services::Asset>(library().asset(ids[0]));
    auto again = std::make_shared<services::Asset>(library().asset(ids[0]));
    auto other = std::make_shared<services::Asset>(library().asset(ids[1]));
    EXPECT_EQ(defaultURL(*first), url(ids[0]));
    EXPECT_TRUE(isEqual(*first, again.get()));
    EXPECT_FALSE(isEqual(*first, other.get()));
    EXPECT_FALSE(isEqual(*first, std::make_shared<services::AssetsGroup>(rollId()).get()));
    EXPECT_FALSE(isEqual(*first, nullptr));
}

TEST_F(CTAssetsPickerControllerTest, GridSnapshot) {
    for (int i = 0; i < 9; ++i) library().addPhoto(solid(ui::Color::rgb255(30 * i, 140, 220 - 20 * i), 120, 90));
    library().addVideo(solid(ui::Color::rgb255(90, 60, 40)), 3);
    library().addVideo(solid(ui::Color::rgb255(60, 90, 40)), 65.4);
    auto picker = ui::make<CTAssetsPickerController>();
    picker->setSelectionFilter(&PhotoAlbumModel::acceptsAsset);
    picker->setMaximumNumberOfSelections(6);
    picker->setDelegate(spy);
    open(picker);
    // Newest first: the two videos lead, the short one veiled.
    tapItem(picker, 0);
    tapItem(picker, 4);
    tapItem(picker, 10);
    showThumbnails();
    snapshot("photo_picker_grid");
    EXPECT_EQ(ticked(picker).size(), 3u);
}

}  // namespace
