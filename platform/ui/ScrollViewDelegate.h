#pragma once
// The scroll view's delegate: every method optional (empty by default). Table, collection
// and text view delegates extend it (virtually, so one object can serve several).

namespace ui {

class ScrollView;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;

    // Every change of the content offset, programmatic ones included.
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `decelerate`: the view moves on by itself after the release (spring-back or paging).
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
};

}  // namespace ui
