#include "kit/FailedListLoad.h"

#include "kit/GGLoadingView.h"

void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& table, bool hasRows) {
    using Kind = ScreenRequest::Failure::Kind;
    if (failure.kind == Kind::Cancelled || failure.kind == Kind::SessionEnded) return;
    if (!hasRows && table) GGLoadingView::showLoadingEmptyData1To(table);
}
