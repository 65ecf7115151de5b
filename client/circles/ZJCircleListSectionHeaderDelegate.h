#pragma once
// What a circle page's section header asks of the list view and tells it.

#include <memory>

class ZJCircleListSectionHeaderUserView;

class ZJCircleListSectionHeaderDelegate {
  public:
    virtual ~ZJCircleListSectionHeaderDelegate() = default;
    virtual int zjCircleListSectionHeaderNumberOfExperts() = 0;
    virtual void zjCircleListSectionHeaderUserView(ZJCircleListSectionHeaderUserView& userView, int atIndex) = 0;
    // --- Optional ---
    virtual void zjCircleListSectionHeaderDidSelectedType(int type) { (void)type; }
    virtual void zjCircleListSectionHeaderReloadView() {}
    virtual void zjCircleListSectionHeaderDidSelectedExpertsAtIndex(int index) { (void)index; }
};
