#pragma once
// A scrolling grid of items in sections placed by a layout object (the platform's
// collection view). Cells and supplementary views come from the data source for the
// visible band only and are reused by identifier. Selection by code calls no delegate;
// a user's tap highlights (should-highlight, did-highlight), unhighlights, then asks
// should-select (a veto keeps things as they are) and selects (did-select), or, for a
// selected item with multiple selection, should-deselect and deselects.
// indexPathsForSelectedItems() lists the selected items in the order they were
// selected (what a grid of ticked photos hands on).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/CollectionViewLayoutAttributes.h"
#include "ui/ScrollView.h"
#include "ui/internal/PressTracker.h"

namespace ui {

class CollectionReusableView;
class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;
class CollectionViewLayout;

namespace CollectionViewScrollPosition {
enum : unsigned {
    None = 0,
    Top = 1u << 0,
    CenteredVertically = 1u << 1,
    Bottom = 1u << 2,
    Left = 1u << 3,
    CenteredHorizontally = 1u << 4,
    Right = 1u << 5,
};
}

class CollectionView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    explicit CollectionView(std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;
    void setUp() override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
    // The new layout places everything at once (the change is recorded as an animation
    // when animated).
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
    // Also the scroll view's delegate (and the flow layout's, when it answers that).
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // --- Reuse ---
    template <class T>
    requires std::is_base_of_v<CollectionViewCell, T>
    void registerClass(const std::string& identifier) {
        registerCellFactory(identifier, [] { return make<T>(Rect{0, 0, 50, 50}); });
    }
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    template <class T>
    requires std::is_base_of_v<CollectionReusableView, T>
    void registerSupplementaryClass(const std::string& kind, const std::string& identifier) {
        registerSupplementaryFactory(kind, identifier, [] { return make<T>(Rect{0, 0, 50, 50}); });
    }
    void registerSupplementaryFactory(const std::string& kind, const std::string& identifier,
                                      SupplementaryFactory factory);
    // A queued view or a new one from the registration; nullptr when nothing is
    // registered for the identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                   const std::string& identifier,
                                                                                   const IndexPath& indexPath);

    // --- Data ---
    virtual void reloadData();
    virtual void reloadSections(const std::vector<int>& sections);
    virtual void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    int numberOfSections();
    int numberOfItemsInSection(int section);

    // --- Items (these bring the visible views up to date first) ---
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    std::optional<IndexPath> indexPathForItemAtPoint(Point p);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                            const IndexPath& indexPath);

    // --- Selection ---
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    // In selection order.
    const std::vector<IndexPath>& indexPathsForSelectedItems() const { return selected_; }
    // No delegate calls. Single selection replaces the previous one. Positions past the
    // data are ignored.
    virtual void selectItemAtIndexPath(std::optional<IndexPath> indexPath, bool animated, unsigned scrollPosition);
    virtual void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    // --- What a user's touch does (the touch handling and the test driver use these) ---
    bool userHighlightItem(const IndexPath& indexPath);
    void userUnhighlightItem(const IndexPath& indexPath);
    // Select, or deselect a selected item (multiple selection). True when something changed.
    bool userSelectItem(const IndexPath& indexPath);

    virtual void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned scrollPosition, bool animated);

    void layoutSubviews() override;
    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    // Brings the visible cells and supplementary views up to date now.
    void updateVisibleViews();

  private:
    using SupplementaryKey = std::pair<std::string, IndexPath>;
    void ensureLoaded();
    void loadCounts();
    bool validIndexPath(const IndexPath& ip) const;
    void enqueueCell(const IndexPath& ip, const std::shared_ptr<CollectionViewCell>& cell);
    void enqueueSupplementary(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind);
    void dropAllVisible();
    std::optional<IndexPath> itemAtTouch(const TouchSet& touches);
    std::size_t insertIndex() const;

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    std::shared_ptr<View> backgroundView_;
    std::vector<int> counts_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> visibleSupplementary_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> cellQueue_;
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<CollectionReusableView>>>
        supplementaryQueue_;
    std::map<std::pair<std::string, std::string>, SupplementaryFactory> supplementaryFactories_;
    std::vector<IndexPath> selected_;
    internal::PressTracker press_;
    internal::PressTracker::Hooks pressHooks();
    bool needsReload_ = true;
    bool updatingViews_ = false;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
};

}  // namespace ui
