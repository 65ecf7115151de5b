#include "kit/FailedListLoad.h"

#include "kit/GGLoadingView.h"

void showFailedListLoad(const ScreenRequest::Failure& failure, const std::shared_ptr<ui::View>& table, bool hasRows) {
    if (failure.saysNothing()) return;
    if (!hasRows && table) GGLoadingView::showLoadingEmptyData1To(table);
}
