/*
 * Gives a view its background picture and a one-time set-up, and turns later events into hook
 * calls. setUp() builds the background through the shared maker and only then calls initParams(),
 * so a subclass can already reach the image view there.
 */
#include "kit/QVBaseView.h"

std::shared_ptr<ui::ImageView> QVMakeBackgroundImageView(ui::View& host, bool autoLayout, const ui::Image& image) {
    auto imageView = ui::make<ui::ImageView>();
    imageView->setImage(image);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    host.addSubview(imageView);
    // Subviews the host already has stay in front of the picture.
    host.sendSubviewToBack(imageView.get());
    if (autoLayout) {
        imageView->makeLayoutRule([](const ui::Rect& superviewBounds) {
            return ui::Rect{0, 0, superviewBounds.size.width, superviewBounds.size.height};
        });
        imageView->applyLayoutRule();
    } else {
        imageView->setFrame(host.bounds());
        imageView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    }
    return imageView;
}

QVBaseView::~QVBaseView() = default;

void QVBaseView::setUp() {
    ui::View::setUp();
    // The base set-up runs on every call, but this flag keeps a second call from rebuilding the
    // background and repeating initParams().
    if (setUpDone_) return;
    setUpDone_ = true;
    preparedBackgroundImageIsAutoLayout(constructAutoLayout_);
    initParams();
}

void QVBaseView::preparedBackgroundImageIsAutoLayout(bool autoLayout) {
    isAutoLayout_ = autoLayout;
    if (backgroundImageView_) backgroundImageView_->removeFromSuperview();
    backgroundImageView_ = QVMakeBackgroundImageView(*this, autoLayout, backgroundImage());
}

void QVBaseView::prepared() { paramsPrepared(); }

void QVBaseView::setBackgroundImage(const ui::Image& image) {
    if (backgroundImageView_) backgroundImageView_->setImage(image);
}

void QVBaseView::willMoveToWindow(ui::View* newWindow) {
    ui::View::willMoveToWindow(newWindow);
    willAppear();
}
