#pragma once
// The picker's album list: a plain table of the library's albums, camera roll first. It
// lists the albums as the library reports them and, once the first album is in, pushes
// that album's grid without animation; the grid's back button comes back here, and a row
// opens its album. With nothing to list it shows the no-assets texts; when the library
// refuses access, the no-access texts. Its cancel button is then the only way out.
//
// The library answers with what it knows and reads its folder meanwhile: when that read
// changes the library, the list is made again (and, if no grid was shown yet because
// nothing was known, the first album's grid is pushed then).

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "services/AssetsGroup.h"
#include "services/AssetsLibrary.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

class CTAssetsPickerController;

class CTAssetsGroupViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
  public:
    static constexpr double kRowHeight = 78;
    static constexpr const char* kCellIdentifier = "Cell";

    CTAssetsGroupViewController();
    ~CTAssetsGroupViewController() override;

    // The library shared by every album list of the process.
    static std::shared_ptr<services::AssetsLibrary> defaultAssetsLibrary();

    // A plain table.
    void loadView() override;
    // setupViews, setupButtons, localize, setupGroup.
    void viewDidLoad() override;
    // The rows start below a translucent bar the list extends under, as the phone's own
    // inset adjustment places them.
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMask::AllButUpsideDown; }

    void setupViews();
    void setupButtons();
    void localize();
    // Lists the albums: the camera roll first, then the other kinds.
    void setupGroup();
    // The no-assets texts when nothing is listed, then the table reloads.
    void reloadData();
    void showNotAllowed();
    void showNoAssets();
    // The cancel button: tells the delegate, then the picker is dismissed.
    void dismiss();

    // --- Table ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    // Pushes the album's grid, animated.
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // --- Accessors ---
    std::shared_ptr<ui::TableView> tableView();
    std::shared_ptr<CTAssetsPickerController> picker() const;
    const std::shared_ptr<services::AssetsLibrary>& assetsLibrary() const { return assetsLibrary_; }
    void setAssetsLibrary(std::shared_ptr<services::AssetsLibrary> library) { assetsLibrary_ = std::move(library); }
    const std::vector<std::shared_ptr<services::AssetsGroup>>& groups() const { return groups_; }

  private:
    void addGroup(const std::shared_ptr<services::AssetsGroup>& group);
    // A background of centred, stacked views (image views and labels), spaced by 8 points.
    void setBackground(const std::vector<std::shared_ptr<ui::View>>& stack);

    void observeLibrary();

    std::shared_ptr<services::AssetsLibrary> assetsLibrary_;
    std::vector<std::shared_ptr<services::AssetsGroup>> groups_;
    // A grid was pushed: a later listing pushes none.
    bool showedGrid_ = false;
    std::uint64_t listing_ = 0;
    foundation::ObserverToken libraryObserver_;
};
