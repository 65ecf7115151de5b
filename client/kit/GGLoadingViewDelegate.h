#pragma once
// What a placeholder tells the screen behind it. Both are optional: the defaults do
// nothing, as a delegate that does not answer them is not told.

class GGLoadingViewDelegate {
  public:
    virtual ~GGLoadingViewDelegate() = default;
    // The refresh button was tapped; the screen reloads.
    virtual void refreshData() {}
    // The invite button was tapped; `loadType` is the placeholder's `loadingType`.
    virtual void didClickMessageViewWithLoadType(long /*loadType*/) {}
};
