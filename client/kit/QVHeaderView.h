#pragma once
// The header bar: three groups of item views (left, middle, right) laid across the bar's
// width by proportions and gaps. prepared() pins the bar to the top of its superview at
// expectHeight and gives every item a layout rule, so positions and widths follow later
// changes of the bar's width. Add the items before prepared(); it is sent once, and items
// added later are not laid out.
//
// An item keeps its own width (its bounds width when prepared) where that fits its share
// of the inner width; a left or middle item wider than its share shrinks to it, a right
// item keeps its width regardless. An item of width 0 takes its share.

#include <memory>
#include <type_traits>
#include <vector>

#include "kit/QVBaseView.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

// Weights of the three groups in the bar's inner width, and the gap around and between
// the items of each group, in points. All zero unless given (the compound screens use
// {1, 1, 3, 10, 10, 10}); proportions that add up to 0 or less are laid out as 1, 1, 1.
struct QVHeaderStruct {
    double leftProportion = 0;
    double rightProportion = 0;
    double midProportion = 0;
    double leftHorizontalGap = 0;
    double rightHorizontalGap = 0;
    double midHorizontalGap = 0;
};

class QVHeaderView : public QVBaseView {
  public:
    // Positions of a group.
    static constexpr int kPositionLeft = 0;
    static constexpr int kPositionMiddle = 1;
    static constexpr int kPositionRight = 2;

    static constexpr double kDefaultHeight = 60;
    // What the status bar takes at the top on system release 7.0 and later.
    static constexpr double kStatusBarInset = 20;

    // A bar of the receiving class, placed by layout rules, with the structure and height.
    template <class T = QVHeaderView>
    requires std::is_base_of_v<QVHeaderView, T>
    static std::shared_ptr<T> headerWithStruct(const QVHeaderStruct& headerStruct, double height) {
        auto bar = QVBaseView::view<T>();
        bar->setHeaderStruct(headerStruct);
        bar->setExpectHeight(height);
        return bar;
    }

    ~QVHeaderView() override;

    void initParams() override;
    // paramsPrepared, then the bar's own rule and the three groups.
    void prepared() override;
    // Pins the bar to the top of its superview, full width, expectHeight high.
    virtual void preparedSelfLayout();
    // The status bar's inset (once per prepared) and a fallback for proportions that
    // add up to nothing.
    void paramsPrepared() override;
    ui::Image backgroundImage() const override { return {}; }
    virtual void preparedLeftItems();
    virtual void preparedRightItems();
    virtual void preparedMidItems();

    // Appends the view to the group at `position`; other positions are ignored.
    void addItemToHeader(const std::shared_ptr<ui::View>& item, int position);
    // Gives the view that bounds width first.
    void addItemToHeader(const std::shared_ptr<ui::View>& item, double expectWidth, int position);
    void addItemsToHeader(const std::vector<std::shared_ptr<ui::View>>& items, int position);

    const std::vector<std::shared_ptr<ui::View>>& leftItems() const { return leftItems_; }
    const std::vector<std::shared_ptr<ui::View>>& rightItems() const { return rightItems_; }
    const std::vector<std::shared_ptr<ui::View>>& midItems() const { return midItems_; }

    ui::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(ui::EdgeInsets insets) { edgeInsets_ = insets; }
    const QVHeaderStruct& headerStruct() const { return headerStruct_; }
    void setHeaderStruct(const QVHeaderStruct& s) { headerStruct_ = s; }
    double expectHeight() const { return expectHeight_; }
    void setExpectHeight(double h) { expectHeight_ = h; }
    bool autoFixIOSVersion() const { return autoFixIOSVersion_; }
    void setAutoFixIOSVersion(bool on) { autoFixIOSVersion_ = on; }

  private:
    void layOutGroup(int position);
    std::vector<std::shared_ptr<ui::View>>* group(int position);

    std::vector<std::shared_ptr<ui::View>> leftItems_;
    std::vector<std::shared_ptr<ui::View>> rightItems_;
    std::vector<std::shared_ptr<ui::View>> midItems_;
    bool autoFixIOSVersion_ = true;
    double expectHeight_ = kDefaultHeight;
    ui::EdgeInsets edgeInsets_{5, 5, 5, 5};
    QVHeaderStruct headerStruct_;
};
