#include "me/ZJInformationViewController.h"

#include "ui/Color.h"

ZJInformationViewController::~ZJInformationViewController() = default;

void ZJInformationViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    view()->setBackgroundColor(ui::Color::white());
    p_initUserInfoView();
}

void ZJInformationViewController::p_initUserInfoView() {
    userInfoView_ = QVBaseView::viewWithFrame<ZJUserInfoView>(view()->frame());
    userInfoView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    userInfoView_->setDelegate(std::static_pointer_cast<ZJUserInfoViewDelegate>(
        std::static_pointer_cast<ZJInformationViewController>(shared_from_this())));
    userInfoView_->prepared();
    view()->addSubview(userInfoView_);
}

void ZJInformationViewController::willAppear() {
    QVAFViewController::willAppear();
    p_findUserType();
    p_loadData();
}

void ZJInformationViewController::p_findUserType() { userType_ = kPageUserType; }

void ZJInformationViewController::p_loadData() {
    if (userInfoView_) userInfoView_->loadViewWithUserInfo(nullptr, userType_);
}
